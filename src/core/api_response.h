#pragma once
// The service's reply envelope: {"code": int, "msg"/"message"/"mesage": text, "data": ...}.
#include <cstdint>
#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "platform/http.h"

struct ApiResponse {
    int32_t code = -1;       // envelope code, else the HTTP status, -1 on transport or parse failure
    std::string message;     // envelope message, or the transport / parse failure text
    std::string raw;         // the body exactly as received
    std::shared_ptr<rapidjson::Document> json;  // absent when the body is no JSON
};

inline constexpr const char* kServerUnavailable = "服务器暂不可用";
inline constexpr const char* kBadReplyFormat = "服务器返回数据格式异常";
inline constexpr const char* kRequestFailed = "Request failed";
// A reply that holds no payload in the place its parser reads.
inline constexpr const char* kInvalidResponse = "Invalid response";

// Parses JSON with a nesting cap, so a hostile reply cannot exhaust a worker's stack: the parser enters an
// object or array only after the cap allowed it.
inline constexpr unsigned kMaxJsonDepth = 256;
bool ParseJsonDocument(rapidjson::Document& doc, const char* data, size_t size);

ApiResponse ParseApiResponse(const HttpResult& result);
// How a reply's numbers are kept in its document. `DecimalsAsText` is for parsers that read every member
// of their rows as display text (MemberValueText): a decimal number already written in the form that text
// gives it but for trailing zeros of its fraction (at most six significant digits, no exponent, zero or
// from 0.0001 to below a million) becomes a string of that text, which spares turning it into a double
// and back; every other number is read exactly as `Values` reads it. Such a reply is also parsed in
// place, in a buffer the document owns.
enum class JsonNumbers { Values, DecimalsAsText };
// The same for a result handed over: its body becomes `raw` without a copy.
ApiResponse ParseApiResponse(HttpResult&& result, JsonNumbers numbers = JsonNumbers::Values);
void NormalizeResponseCode(ApiResponse& response, int32_t httpStatus);
std::string ErrorText(const HttpResult& result, const ApiResponse& response);
std::string FailureText(ApiResponse response, int32_t httpStatus);

// The envelope's code: its integer "code" member, or a "code" text that holds an integer ("500") when the
// root is an envelope (it also carries a message or "data"; a bare record's "code" text is a stock code).
// False when the reply has no such code. A code sent as text leaves the HTTP status in `code`, and under
// an error status that status is the envelope's code, whatever the text says. Under a 2xx status the text
// "200" is no such code: like any code that is no integer, it leaves success to the HTTP status.
bool EnvelopeCode(const ApiResponse& response, int32_t& code);

// Whether a reply fails by its code where its parser reads one record whatever else the envelope says: an
// envelope code other than 0, and other than 200 where the record came (as `EnvelopeFailureWithoutRecords`
// has it), or, without an envelope code, an HTTP status outside 2xx. `record` is the object the parser
// reads; it came when it stands apart from the envelope's root and holds something. Such a reply must not
// turn into a record of zeros that looks valid.
bool ReplyCodeFails(const ApiResponse& response, const rapidjson::Value* record);

// Whether a payload carries anything to show: an element of an array or a text, at any depth. Numbers,
// flags and nulls alone are counts and defaults of an empty page (`{"list":[]}`, `{"items":[],"total":0}`).
bool HoldsRecords(const rapidjson::Value& value);

// The failure text of a reply whose envelope carries an error code (`EnvelopeCode`, not 0 or 200) when
// no records came where its parser reads them: the envelope's message, or "Request failed". Empty for
// every other reply, so a parser that uses records whatever the code still does so where they came.
std::string EnvelopeFailureWithoutRecords(const ApiResponse& response, bool recordsCame);

// The same for a parser that reads its records from the root's "data": "data" missing, or holding no
// records (`HoldsRecords`).
std::string EnvelopeFailureWithoutData(const ApiResponse& response);

// Server failure: code -1, 408, 429, or 500 and above.
bool IsServerFailure(const ApiResponse& response);
