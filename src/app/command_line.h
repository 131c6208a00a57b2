#pragma once
// The program's command-line options: user-dir (u), auto-start (a), boy-hwnd (w), boy-pid (p), all
// with a string value.
#include <cstdint>

#include <wx/string.h>

class wxCmdLineParser;

struct StartupOptions {
    wxString userDir;
    bool autoStart = false;
    uint32_t hostReaderHwnd = 0;
    uint32_t hostReaderPid = 0;
};

// "1", "true" or "yes" in any case.
bool ParseAutoStartValue(const wxString& value);
// A whole unsigned decimal number of at most 64 bits; false for anything else.
bool ParseUnsignedDecimal(const wxString& value, uint64_t& out);

void DeclareStartupOptions(wxCmdLineParser& parser);
// Options that are absent or do not parse leave their fields as they were.
void ReadStartupOptions(const wxCmdLineParser& parser, StartupOptions& options);
