#include "core/api_response.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace {

bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Forwards RapidJSON's parse events to the document and stops the parse beyond the nesting cap.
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
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return doc.RawNumber(s, n, copy); }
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
        DepthLimitedHandler handler{doc};
        // The stream reads a NUL byte as its end, so the parser alone would accept a value followed by
        // NUL and anything at all: stop after the value and check the rest ourselves.
        ok = !reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag>(ms, handler).IsError();
        for (size_t i = ms.Tell(); ok && i < size; ++i) ok = IsJsonSpace(data[i]);
        return ok;
    }
};

}  // namespace

bool ParseJsonDocument(rapidjson::Document& doc, const char* data, size_t size) {
    doc.SetNull();
    DepthLimitedParse parse{data, size};
    doc.Populate(parse);  // moves the root in on success, clears the parse stack either way
    if (!parse.ok) doc.SetNull();
    return parse.ok;
}

ApiResponse ParseApiResponse(const HttpResult& result) {
    ApiResponse response;
    if (!result.error.empty()) {
        response.message = result.error;
        return response;
    }
    response.raw = result.body;

    // Skip a byte order mark and any text (a callback name, say) before the first "{" or "[".
    const std::string& body = result.body;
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

    auto doc = std::make_shared<rapidjson::Document>();
    if (!ParseJsonDocument(*doc, body.data() + begin, body.size() - begin)) {
        response.code = -1;
        response.message = (result.status == 0 || result.status >= 500) ? kServerUnavailable : kBadReplyFormat;
        return response;
    }
    response.code = result.status;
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
    if (response.json && response.json->IsObject()) {
        auto code = response.json->FindMember("code");
        if (code != response.json->MemberEnd() && code->value.IsInt()) {
            int envelope = code->value.GetInt();
            if (envelope == 0) {
                response.code = 200;
                if (response.message.empty()) response.message = "ok";
            } else if (envelope == response.code) {
                response.code = 400;
            }
            return;
        }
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

std::string EnvelopeFailureWithoutData(const ApiResponse& response) {
    if (!response.json || !response.json->IsObject()) return {};
    const rapidjson::Value& root = *response.json;
    auto code = root.FindMember("code");
    if (code == root.MemberEnd() || !code->value.IsInt()) return {};
    const int value = code->value.GetInt();
    if (value == 0 || value == 200) return {};
    auto data = root.FindMember("data");
    if (data != root.MemberEnd()) {
        const rapidjson::Value& d = data->value;
        const bool empty = d.IsNull() || (d.IsArray() && d.Empty()) || (d.IsObject() && d.ObjectEmpty());
        if (!empty) return {};
    }
    return response.message.empty() ? std::string(kRequestFailed) : response.message;
}

bool IsServerFailure(const ApiResponse& response) {
    return response.code == -1 || response.code == 408 || response.code == 429 || response.code >= 500;
}
