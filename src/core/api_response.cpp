#include "core/api_response.h"

#include <charconv>
#include <cstring>
#include <utility>

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

namespace {

bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The display text (six significant digits, the shortest fixed form) of a decimal number that is its own
// text but for trailing zeros of its fraction: "-"? integer part "." fraction, at most six significant
// digits once those zeros are cut, zero or from 0.0001 up to below a million. Returns the length of that
// text (the number cut after its last nonzero fraction digit, or before the "." when there is none), or
// 0 for any other number. Such a value is a decimal of at most six digits, which the standard reading
// turns into its nearest double (the digits it drops are zeros), and the shortest form of that double
// is this very text.
size_t ShortDecimalTextLength(const char* s, size_t n) {
    size_t i = 0;
    if (i < n && s[i] == '-') ++i;
    const size_t intStart = i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i;
    const size_t intDigits = i - intStart;
    if (intDigits == 0 || i >= n || s[i] != '.') return 0;
    const bool zeroInt = intDigits == 1 && s[intStart] == '0';
    if (!zeroInt && s[intStart] == '0') return 0;
    const size_t point = i++;
    const size_t fracStart = i;
    size_t cut = point;  // after the last nonzero fraction digit
    size_t firstNonzero = 0;
    for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
        if (s[i] == '0') continue;
        if (cut == point) firstNonzero = i;
        cut = i + 1;
    }
    if (i != n || i == fracStart) return 0;
    if (cut == point) return zeroInt ? point : (intDigits <= 6 ? point : 0);  // an integral value
    size_t significant;
    if (zeroInt) {
        if (firstNonzero - fracStart > 3) return 0;  // below 0.0001
        significant = cut - firstNonzero;
    } else {
        significant = intDigits + (cut - fracStart);
    }
    return significant <= 6 ? cut : 0;
}

// A decimal number without exponent of at most fifteen digits: the standard reading keeps its digits
// exactly and divides once by an exact power of ten, so its value is the correctly rounded one that
// std::from_chars gives too.
bool ReadPlainDecimal(const char* s, size_t n, double& value) {
    size_t digits = 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            if (++digits > 15) return false;
        } else if (c != '-' && c != '.') {
            return false;
        }
    }
    auto [end, ec] = std::from_chars(s, s + n, value);
    return ec == std::errc() && end == s + n;
}

// Forwards a number's value events to the document (the standard reading of a number text).
struct NumberValueHandler : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, NumberValueHandler> {
    rapidjson::Document& doc;
    explicit NumberValueHandler(rapidjson::Document& d) : doc(d) {}
    bool Default() { return false; }
    bool Int(int i) { return doc.Int(i); }
    bool Uint(unsigned u) { return doc.Uint(u); }
    bool Int64(int64_t i) { return doc.Int64(i); }
    bool Uint64(uint64_t u) { return doc.Uint64(u); }
    bool Double(double d) { return doc.Double(d); }
};

// Forwards RapidJSON's parse events to the document and stops the parse beyond the nesting cap. With
// `decimalsAsText` numbers arrive as their text (kParseNumbersAsStringsFlag).
template <bool decimalsAsText>
struct DepthLimitedHandler {
    rapidjson::Document& doc;
    unsigned depth = 0;
    bool Null() { return doc.Null(); }
    bool Bool(bool b) { return doc.Bool(b); }
    bool Int(int i) { return doc.Int(i); }
    bool Uint(unsigned u) { return doc.Uint(u); }
    bool Int64(int64_t i) { return doc.Int64(i); }
    bool Uint64(uint64_t u) { return doc.Uint64(u); }
    bool Double(double d) { return doc.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) {
        if constexpr (!decimalsAsText) {
            return doc.RawNumber(s, n, copy);
        } else {
            // The root's own members (the envelope's code above all) keep their values, so that the
            // envelope reads as in the standard reading: a code 1.0 must not turn into the text code "1".
            if (const size_t shown = depth > 1 ? ShortDecimalTextLength(s, n) : 0) {
                return doc.String(s, static_cast<rapidjson::SizeType>(shown), true);  // copied: no NUL after it
            }
            // Plain integers of up to 18 digits: the value the standard reading gives them.
            const bool negative = n > 0 && s[0] == '-';
            const size_t digits = n - (negative ? 1 : 0);
            if (digits >= 1 && digits <= 18 && (digits == 1 || s[negative] != '0') &&
                std::memchr(s, '.', n) == nullptr && std::memchr(s, 'e', n) == nullptr &&
                std::memchr(s, 'E', n) == nullptr && !(negative && s[1] == '0')) {
                int64_t value = 0;
                auto [end, ec] = std::from_chars(s, s + n, value);
                if (ec == std::errc() && end == s + n) return doc.Int64(value);
            }
            if (std::memchr(s, '.', n) != nullptr) {
                double value = 0;
                if (ReadPlainDecimal(s, n, value)) return doc.Double(value);
            }
            // Anything else through the standard reader, so that its value is exactly the usual one.
            char buffer[128];
            std::string longer;
            const char* text = buffer;
            if (n < sizeof(buffer)) {
                std::memcpy(buffer, s, n);
                buffer[n] = '\0';
            } else {
                longer.assign(s, n);
                text = longer.c_str();
            }
            rapidjson::StringStream stream(text);
            rapidjson::Reader reader;
            NumberValueHandler number(doc);
            return !reader.Parse<rapidjson::kParseStopWhenDoneFlag>(stream, number).IsError();
        }
    }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return doc.String(s, n, copy); }
    bool StartObject() { return ++depth <= kMaxJsonDepth && doc.StartObject(); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return doc.Key(s, n, copy); }
    bool EndObject(rapidjson::SizeType n) { --depth; return doc.EndObject(n); }
    bool StartArray() { return ++depth <= kMaxJsonDepth && doc.StartArray(); }
    bool EndArray(rapidjson::SizeType n) { --depth; return doc.EndArray(n); }
};

struct DepthLimitedParse {
    const char* data;
    size_t size;
    bool ok = false;
    bool operator()(rapidjson::Document& doc) {
        rapidjson::MemoryStream ms(data, size);
        rapidjson::Reader reader;
        DepthLimitedHandler<false> handler{doc};
        // The stream reads a NUL byte as its end, so the parser alone would accept a value followed by
        // NUL and anything at all: stop after the value and check the rest ourselves. The recursive
        // parser is bounded by the handler's nesting cap (see InsituDecimalsAsTextParse).
        ok = !reader.Parse<rapidjson::kParseStopWhenDoneFlag>(ms, handler).IsError();
        for (size_t i = ms.Tell(); ok && i < size; ++i) ok = IsJsonSpace(data[i]);
        return ok;
    }
};

// The same in place over a NUL-terminated buffer of `size` bytes that outlives the document: strings
// stay in the buffer, numbers come as their text. The recursive parser is markedly faster than the
// iterative one and equally bounded: it enters an object or array only after StartObject/StartArray
// agreed, so the nesting cap limits its recursion to a few hundred frames whatever the reply.
struct InsituDecimalsAsTextParse {
    char* data;
    size_t size;
    bool ok = false;
    bool operator()(rapidjson::Document& doc) {
        rapidjson::InsituStringStream stream(data);
        rapidjson::Reader reader;
        DepthLimitedHandler<true> handler{doc};
        constexpr unsigned kFlags =
            rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag;
        ok = !reader.Parse<kFlags>(stream, handler).IsError();
        // In-place writes stay behind the read position: the rest is still the bytes received.
        for (size_t i = stream.Tell(); ok && i < size; ++i) ok = IsJsonSpace(data[i]);
        return ok;
    }
};

// A document parsed in place, with the text its strings point into.
struct InsituDocument {
    std::string text;
    rapidjson::Document doc;
};

// Where the JSON value starts: after a byte order mark and any text (a callback name, say) before the
// first "{" or "[".
size_t JsonStart(const std::string& body) {
    size_t begin = 0;
    if (body.size() >= 3 && static_cast<unsigned char>(body[0]) == 0xEF &&
        static_cast<unsigned char>(body[1]) == 0xBB && static_cast<unsigned char>(body[2]) == 0xBF) {
        begin = 3;
    }
    size_t first = begin;
    while (first < body.size() && IsJsonSpace(body[first])) ++first;
    if (first < body.size() && body[first] != '{' && body[first] != '[') {
        size_t bracket = body.find_first_of("{[", first);
        if (bracket != std::string::npos) begin = bracket;
    }
    return begin;
}

// Code and message from the envelope of a parsed reply.
void ReadEnvelope(ApiResponse& response, int32_t status, std::shared_ptr<rapidjson::Document> doc) {
    response.code = status;
    if (doc->IsObject()) {
        auto code = doc->FindMember("code");
        if (code != doc->MemberEnd() && code->value.IsInt()) response.code = code->value.GetInt();
        for (const char* key : {"msg", "message", "mesage"}) {
            auto m = doc->FindMember(key);
            if (m != doc->MemberEnd() && m->value.IsString()) {
                response.message.assign(m->value.GetString(), m->value.GetStringLength());
                break;
            }
        }
    }
    response.json = std::move(doc);
}

void ReportUnparsable(ApiResponse& response, int32_t status) {
    response.code = -1;
    response.message = (status == 0 || status >= 500) ? kServerUnavailable : kBadReplyFormat;
}

}  // namespace

bool ParseJsonDocument(rapidjson::Document& doc, const char* data, size_t size) {
    doc.SetNull();
    DepthLimitedParse parse{data, size};
    doc.Populate(parse);  // moves the root in on success, clears the parse stack either way
    if (!parse.ok) doc.SetNull();
    return parse.ok;
}

ApiResponse ParseApiResponse(const HttpResult& result) { return ParseApiResponse(HttpResult(result)); }

ApiResponse ParseApiResponse(HttpResult&& result, JsonNumbers numbers) {
    ApiResponse response;
    if (!result.error.empty()) {
        response.message = std::move(result.error);
        return response;
    }
    response.raw = std::move(result.body);
    const size_t begin = JsonStart(response.raw);
    if (numbers == JsonNumbers::Values) {
        auto doc = std::make_shared<rapidjson::Document>();
        if (!ParseJsonDocument(*doc, response.raw.data() + begin, response.raw.size() - begin)) {
            ReportUnparsable(response, result.status);
            return response;
        }
        ReadEnvelope(response, result.status, std::move(doc));
        return response;
    }
    auto holder = std::make_shared<InsituDocument>();
    holder->text.assign(response.raw, begin, std::string::npos);
    InsituDecimalsAsTextParse parse{holder->text.data(), holder->text.size()};
    holder->doc.Populate(parse);
    if (!parse.ok) {
        ReportUnparsable(response, result.status);
        return response;
    }
    ReadEnvelope(response, result.status, std::shared_ptr<rapidjson::Document>(holder, &holder->doc));
    return response;
}

void NormalizeResponseCode(ApiResponse& response, int32_t httpStatus) {
    // A refused login often comes back as a bare 401 page: it is still an expired login, not a
    // malformed reply.
    if (!response.json && httpStatus == 401) {
        response.code = 401;
        response.message.clear();
        return;
    }
    if (int32_t envelope = 0; EnvelopeCode(response, envelope)) {
        const auto code = response.json->FindMember("code");
        // A code sent as text under an HTTP error status: that status is the code, and stays.
        if (!code->value.IsInt() && (response.code < 200 || response.code > 299)) return;
        if (envelope == 0) {
            response.code = 200;
            if (response.message.empty()) response.message = "ok";
        } else if (!code->value.IsInt() || envelope == response.code) {
            // A code sent as text left the HTTP status in `code`: it fails as the same integer would.
            response.code = 400;
        }
        return;
    }
    if (response.code == 0 || (httpStatus >= 200 && httpStatus <= 299)) response.code = 200;
}

std::string ErrorText(const HttpResult& result, const ApiResponse& response) {
    if (!response.message.empty()) return response.message;
    if (result.error.empty()) {
        if (result.status < 1) return kServerUnavailable;
        return "HTTP " + std::to_string(result.status);
    }
    return result.error;
}

std::string FailureText(ApiResponse response, int32_t httpStatus) {
    NormalizeResponseCode(response, httpStatus);
    if (response.code == 200 || response.code == 0) return {};
    return response.message.empty() ? std::string(kRequestFailed) : response.message;
}

namespace {

// An integer written as text, spaces around it allowed: "500", " -3 ".
bool ParseCodeText(const char* text, size_t size, int32_t& value) {
    size_t begin = 0;
    size_t end = size;
    while (begin < end && IsJsonSpace(text[begin])) ++begin;
    while (end > begin && IsJsonSpace(text[end - 1])) --end;
    if (begin == end) return false;
    auto [stop, ec] = std::from_chars(text + begin, text + end, value);
    return ec == std::errc() && stop == text + end;
}

// `HoldsRecords` of a value `depth` levels down the document, which bounds the walk.
bool HoldsRecordsBelow(const rapidjson::Value& value, unsigned depth) {
    if (value.IsString()) return value.GetStringLength() > 0;
    if (value.IsArray()) return !value.Empty();
    if (!value.IsObject() || depth >= kMaxJsonDepth) return false;
    for (const auto& member : value.GetObject()) {
        if (HoldsRecordsBelow(member.value, depth + 1)) return true;
    }
    return false;
}

}  // namespace

bool EnvelopeCode(const ApiResponse& response, int32_t& code) {
    if (!response.json || !response.json->IsObject()) return false;
    const rapidjson::Value& root = *response.json;
    auto member = root.FindMember("code");
    if (member == root.MemberEnd()) return false;
    if (member->value.IsInt()) {
        code = member->value.GetInt();
        return true;
    }
    if (!member->value.IsString()) return false;
    bool envelope = root.HasMember("data");
    for (const char* key : {"msg", "message", "mesage"}) envelope = envelope || root.HasMember(key);
    int32_t text = 0;
    if (!envelope || !ParseCodeText(member->value.GetString(), member->value.GetStringLength(), text)) return false;
    // A code sent as text left the HTTP status in `code`: outside 2xx that status decides, whatever the text.
    if (response.code < 200 || response.code > 299) {
        code = response.code;
        return true;
    }
    if (text == 200) return false;
    code = text;
    return true;
}

bool HoldsRecords(const rapidjson::Value& value) { return HoldsRecordsBelow(value, 0); }

bool ReplyCodeFails(const ApiResponse& response, const rapidjson::Value* record) {
    const bool recordCame = record && record != response.json.get() && record->IsObject() && !record->ObjectEmpty();
    if (int32_t code = 0; EnvelopeCode(response, code)) return code != 0 && !(code == 200 && recordCame);
    return response.code < 200 || response.code > 299;
}

std::string EnvelopeFailureWithoutRecords(const ApiResponse& response, bool recordsCame) {
    int32_t code = 0;
    if (recordsCame || !EnvelopeCode(response, code) || code == 0 || code == 200) return {};
    return response.message.empty() ? std::string(kRequestFailed) : response.message;
}

std::string EnvelopeFailureWithoutData(const ApiResponse& response) {
    if (!response.json || !response.json->IsObject()) return {};
    const rapidjson::Value& root = *response.json;
    auto data = root.FindMember("data");
    return EnvelopeFailureWithoutRecords(response, data != root.MemberEnd() && HoldsRecords(data->value));
}

bool IsServerFailure(const ApiResponse& response) {
    return response.code == -1 || response.code == 408 || response.code == 429 || response.code >= 500;
}
