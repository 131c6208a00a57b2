/*
 * Shared helpers of the board parsers: locale-independent number reading, member lookup that
 * tolerates non-objects, optional label/value appending, and reduction of a response to its
 * failure text or payload object.
 */
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <locale.h>

#include <utility>

#include "api/boards/board_internal.h"
#include "api/boards/board_parsers.h"
#include "core/json_readers.h"

double StrtodClassic(const char* text, char** end) {
    // The C locale is made once and reused; if it cannot be made, plain strtod in the current
    // locale reads the text instead.
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (classic) return strtod_l(text, end, classic);
    return std::strtod(text, end);
}

const rapidjson::Value* FindMemberValue(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

void AppendPart(std::string& line, const char* label, const std::string& value) {
    if (value.empty()) return;
    line += label;
    line += value;
}

bool ParseJsonNumberText(const char* text, double& value) {
    if (!text || !*text) return false;
    std::string number;
    // Every character but digits, '.', signs and exponent letters is dropped first, so "1,234.5%"
    // becomes "1234.5"; anything after the first readable number is ignored, so "12-3" gives 12.
    for (const char* p = text; *p; ++p) {
        char c = *p;
        if ((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E') number += c;
    }
    if (number.empty() || number == "-" || number == "+") return false;
    try {
        errno = 0;
        char* end = nullptr;
        double parsed = StrtodClassic(number.c_str(), &end);
        if (end == number.c_str()) return false;  // nothing converted: "--", ".", "e5"
        if (errno == ERANGE) return false;         // out of range: "1e999"
        value = parsed;
        return true;
    } catch (...) {
        return false;
    }
}

std::string BoardFailureText(const ApiResponse& response) {
    // Only code, message and json are carried into a fresh envelope before FailureText takes it.
    ApiResponse envelope;
    envelope.code = response.code;
    envelope.message = response.message;
    envelope.json = response.json;
    return FailureText(std::move(envelope), 0);
}

const rapidjson::Value* GetPayloadObject(const ApiResponse& response) { return FindQuoteObject(response); }
