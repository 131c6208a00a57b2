/*
 * Declares the program's startup options on a wxWidgets command-line parser and copies the ones
 * present into StartupOptions, parsing the numeric ones by hand.
 */
#include "app/command_line.h"

#include <limits>

#include <wx/cmdline.h>

bool ParseAutoStartValue(const wxString& value) {
    wxString lower = value.Lower();
    return lower == "1" || lower == "true" || lower == "yes";
}

bool ParseUnsignedDecimal(const wxString& value, uint64_t& out) {
    if (value.empty()) return false;
    uint64_t number = 0;
    for (wxUniChar ch : value) {
        wxUint32 v = ch.GetValue();
        if (v < '0' || v > '9') return false;
        uint64_t digit = v - '0';
        // The overflow test runs before the multiply. With number 1844674407370955161, digit 5
        // gives exactly 2^64−1 and passes, while digit 6 fails because (max − 6) / 10 is
        // 1844674407370955160.
        if (number > (std::numeric_limits<uint64_t>::max() - digit) / 10) return false;
        number = number * 10 + digit;
    }
    out = number;
    return true;
}

// All four options take strings, so the parser never rejects a malformed number;
// ReadStartupOptions checks the values.
void DeclareStartupOptions(wxCmdLineParser& parser) {
    parser.AddOption("u", "user-dir", wxEmptyString, wxCMD_LINE_VAL_STRING);
    parser.AddOption("a", "auto-start", wxEmptyString, wxCMD_LINE_VAL_STRING);
    parser.AddOption("w", "boy-hwnd", wxEmptyString, wxCMD_LINE_VAL_STRING);
    parser.AddOption("p", "boy-pid", wxEmptyString, wxCMD_LINE_VAL_STRING);
}

void ReadStartupOptions(const wxCmdLineParser& parser, StartupOptions& options) {
    wxString value;
    if (parser.Found("user-dir", &value)) options.userDir = value;
    if (parser.Found("auto-start", &value)) options.autoStart = ParseAutoStartValue(value);
    uint64_t number = 0;
    // The host's window handle travels as 32 bits; a wider value keeps its low half.
    if (parser.Found("boy-hwnd", &value) && ParseUnsignedDecimal(value, number)) {
        options.hostReaderHwnd = static_cast<uint32_t>(number & 0xffffffffu);
    }
    // A process id wider than 32 bits is ignored rather than cut, which leaves the field as it
    // was.
    if (parser.Found("boy-pid", &value) && ParseUnsignedDecimal(value, number) &&
        number <= std::numeric_limits<uint32_t>::max()) {
        options.hostReaderPid = static_cast<uint32_t>(number);
    }
}
