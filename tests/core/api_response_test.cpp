/*
 * Tests how ParseApiResponse turns an HttpResult into an ApiResponse, and how the helpers
 * NormalizeResponseCode, FailureText, EnvelopeFailureWithoutData, ErrorText and IsServerFailure
 * judge the result. A parsed reply carries a code, a message, the raw body and an optional JSON
 * document. In the cases shown, a body that is not one JSON value gives code -1 with
 * kBadReplyFormat, and an HTTP error status with no JSON gives kServerUnavailable. A JSON body
 * without an integer code keeps the HTTP status as its code. Each parse form, by reference, by
 * move and with DecimalsAsText, must agree.
 */
#include <gtest/gtest.h>

#include "core/api_response.h"
#include "core/json_readers.h"

namespace {

// Builds a reply from status and body only, leaving error at its default, unlike
// TransportFailureKeepsNoBody, which sets it.
HttpResult Reply(int status, std::string body) {
    HttpResult r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// One parse expectation: name labels the instance, status and body form the reply, and code,
// message and hasJson (whether a JSON document was kept) are what every parse form must yield.
struct EnvelopeCase {
    const char* name;
    int status;
    std::string body;
    int code;
    std::string message;
    bool hasJson;
};

// Makes gtest print a failing case by its name rather than by its fields, which keeps BOM and
// non-ASCII bodies readable in the output.
void PrintTo(const EnvelopeCase& c, std::ostream* os) { *os << c.name; }

class EnvelopeTest : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(EnvelopeTest, ParsesAsTheServiceMeansIt) {
    const auto& c = GetParam();
    const HttpResult reply = Reply(c.status, c.body);
    // A result read in place, handed over, or handed over with decimals kept as text: the same envelope.
    ApiResponse byCopy = ParseApiResponse(reply);
    ApiResponse handedOver = ParseApiResponse(HttpResult(reply));
    ApiResponse asText = ParseApiResponse(HttpResult(reply), JsonNumbers::DecimalsAsText);
    // Raw must equal the input body even when parsing fails. FailureText is compared against the
    // byCopy result rather than a fixed text, so the cases need not spell out each failure text.
    for (const ApiResponse* r : {&byCopy, &handedOver, &asText}) {
        EXPECT_EQ(r->code, c.code);
        EXPECT_EQ(r->message, c.message);
        EXPECT_EQ(r->raw, c.body);
        EXPECT_EQ(static_cast<bool>(r->json), c.hasJson);
        EXPECT_EQ(FailureText(*r, c.status), FailureText(byCopy, c.status));
    }
}

// A BOM is skipped, while a callback wrapper or trailing text rejects the whole body. Any JSON
// value, even null or an array after spaces, is kept, but only an integer code replaces the
// status: text, fractional, 1.0 and out-of-range codes leave it, so 4294967296 under 201 gives
// 201. msg falls back to message when it is not a string, and the key mesage is read as it stands.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnvelopeTest,
    ::testing::Values(
        EnvelopeCase{"bom", 200, "\xEF\xBB\xBF{\"code\":0,\"msg\":\"好\",\"data\":[]}", 0, "好", true},
        EnvelopeCase{"callback_wrapper", 200, "cb({\"code\":0})", -1, kBadReplyFormat, false},
        EnvelopeCase{"leading_spaces_array", 200, "  [1,2]", 200, "", true},
        EnvelopeCase{"null_literal", 200, "null", 200, "", true},
        EnvelopeCase{"empty_200", 200, "", -1, kBadReplyFormat, false},
        EnvelopeCase{"empty_502", 502, "", -1, kServerUnavailable, false},
        EnvelopeCase{"html_503", 503, "<html>busy</html>", -1, kServerUnavailable, false},
        EnvelopeCase{"code_as_text", 200, "{\"code\":\"0\"}", 200, "", true},
        EnvelopeCase{"code_fraction", 200, "{\"code\":1.5}", 200, "", true},
        EnvelopeCase{"code_integral_decimal", 200, "{\"code\":1.0,\"msg\":\"x\",\"data\":{}}", 200, "x", true},
        EnvelopeCase{"code_too_large", 201, "{\"code\":4294967296}", 201, "", true},
        EnvelopeCase{"msg_number_message_text", 200, "{\"msg\":3,\"message\":\"m\"}", 200, "m", true},
        EnvelopeCase{"mesage_spelling", 200, "{\"code\":7,\"mesage\":\"x\"}", 7, "x", true},
        EnvelopeCase{"trailing_garbage", 200, "{\"code\":0} x", -1, kBadReplyFormat, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A transport error with no status gives code -1, the error text as message, no raw body and no
// JSON, and FailureText returns that text even with status 0.
TEST(Envelope, TransportFailureKeepsNoBody) {
    HttpResult r;
    r.error = kHttpErrSend;
    ApiResponse resp = ParseApiResponse(r);
    EXPECT_EQ(resp.code, -1);
    EXPECT_EQ(resp.message, kHttpErrSend);
    EXPECT_TRUE(resp.raw.empty());
    EXPECT_FALSE(resp.json);
    EXPECT_EQ(FailureText(resp, 0), kHttpErrSend);
}

// A 100000-deep array must come back as kBadReplyFormat instead of crashing, in both number modes.
TEST(Envelope, DeepNestingFailsWithoutCrashing) {
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    ApiResponse r = ParseApiResponse(Reply(200, deep));
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.message, kBadReplyFormat);

    // Exactly kMaxJsonDepth nested arrays still parse, so the limit itself is accepted.
    std::string ok(kMaxJsonDepth, '[');
    ok += std::string(kMaxJsonDepth, ']');
    EXPECT_TRUE(ParseApiResponse(Reply(200, ok)).json);

    ApiResponse inPlace = ParseApiResponse(Reply(200, deep), JsonNumbers::DecimalsAsText);
    EXPECT_EQ(inPlace.code, -1);
    EXPECT_EQ(inPlace.message, kBadReplyFormat);
    EXPECT_TRUE(ParseApiResponse(Reply(200, ok), JsonNumbers::DecimalsAsText).json);
}

// Whatever form a number takes, a row read as text shows the same with decimals kept as text as with
// numbers read as values; the envelope's integer code stays a number.
TEST(Envelope, DecimalsAsTextGiveTheSameTextsAsValues) {
    // The numbers cover signed zeros, trailing zeros, exponents in both cases, values past the
    // int32, int64 and uint64 bounds, the largest and smallest doubles, more digits than a double
    // holds, and a very long integer part.
    const char* numbers[] = {
        "0", "7", "-7", "-0", "0.0", "-0.0", "1.0", "10.10", "12.5", "-12.5", "0.5", "-0.5", "0.0001", "0.00012",
        "0.00001", "0.000123", "123456", "999999.5", "99999.5", "123456.7", "12345.6", "1234567.5", "0.1234565",
        "1.23456", "1.234567", "100000.0", "999999.000", "1000000.0", "-0.000", "0.00010", "0.000010", "123.4560",
        "1.50000000000000000000000", "0.1000000000000000000000000", "1.2300000000000000000000001", "-99.990",
        "123456789.012345", "1234567890.123456", "0.123456789012345", "-0.1234567890123456", "9007199254740993.5",
        "1e21", "1e5", "1E-5", "-1.5e3", "2.5e+2", "123456789012345678",
        "1234567890123456789", "-123456789012345678", "-9223372036854775808", "18446744073709551615",
        "18446744073709551616", "4294967295", "4294967296", "2147483648", "-2147483649",
        "1.7976931348623157e308", "5e-324", "0.30000000000000004", "3.14159265358979323846264338327950288",
        "100000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000.5"};
    // Each number is placed both as the bare value v and as the string s inside a data.items row,
    // the nesting a list reply uses.
    for (const char* number : numbers) {
        const std::string body = std::string("{\"code\":0,\"data\":{\"items\":[{\"v\":") + number +
                                 ",\"s\":\"" + number + "\"}]}}";
        ApiResponse values = ParseApiResponse(Reply(200, body));
        ApiResponse asText = ParseApiResponse(Reply(200, body), JsonNumbers::DecimalsAsText);
        ASSERT_TRUE(values.json) << number;
        ASSERT_TRUE(asText.json) << number;
        const rapidjson::Value& a = (*values.json)["data"]["items"][0];
        const rapidjson::Value& b = (*asText.json)["data"]["items"][0];
        // With DecimalsAsText, v must render through MemberValueText just as under normal parsing,
        // and s must come back exactly as written.
        EXPECT_EQ(MemberValueText(b["v"]), MemberValueText(a["v"])) << number;
        EXPECT_EQ(MemberValueText(b["s"]), number) << number;
        // The envelope code stays an int in the document under DecimalsAsText, so the code is
        // still read as an integer.
        EXPECT_EQ(asText.code, 0);
        EXPECT_TRUE((*asText.json)["code"].IsInt());
    }
}

// Bytes that are not valid UTF-8 inside a JSON string do not fail the parse and are kept unchanged
// in message.
TEST(Envelope, InvalidUtf8InsideStringsStillParses) {
    ApiResponse r = ParseApiResponse(Reply(200, "{\"code\":0,\"msg\":\"\xFF\xFE\"}"));
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.message, "\xFF\xFE");
}

// Envelope code 0 normalizes to 200 with message "ok", and a nonzero code such as 1001 becomes 400
// while keeping msg.
TEST(Envelope, NormalizeMapsEnvelopeCodes) {
    ApiResponse ok = ParseApiResponse(Reply(200, "{\"code\":0}"));
    NormalizeResponseCode(ok, 200);
    EXPECT_EQ(ok.code, 200);
    EXPECT_EQ(ok.message, "ok");

    ApiResponse refused = ParseApiResponse(Reply(200, "{\"code\":1001,\"msg\":\"no\"}"));
    NormalizeResponseCode(refused, 200);
    EXPECT_EQ(refused.code, 400);
    EXPECT_EQ(refused.message, "no");

    // Integer code 200 is not success: it normalizes to 400, and with no msg FailureText gives
    // kRequestFailed. This differs from the text "200" in the next test.
    ApiResponse twoHundred = ParseApiResponse(Reply(200, "{\"code\":200}"));
    NormalizeResponseCode(twoHundred, 200);
    EXPECT_EQ(twoHundred.code, 400);
    EXPECT_EQ(FailureText(ParseApiResponse(Reply(200, "{\"code\":200}")), 200), kRequestFailed);

    // A non-JSON body under status 200 ends at code 200, still with kBadReplyFormat, and
    // FailureText reports it with empty text.
    ApiResponse notJson = ParseApiResponse(Reply(200, "hello"));
    NormalizeResponseCode(notJson, 200);
    EXPECT_EQ(notJson.code, 200);
    EXPECT_EQ(notJson.message, kBadReplyFormat);
    EXPECT_EQ(FailureText(ParseApiResponse(Reply(200, "hello")), 200), "");

    // An envelope's code sent as text fails and succeeds as the same integer would.
    ApiResponse textCode = ParseApiResponse(Reply(200, R"({"code":"500","msg":"内部错误"})"));
    NormalizeResponseCode(textCode, 200);
    EXPECT_EQ(textCode.code, 400);
    EXPECT_EQ(FailureText(ParseApiResponse(Reply(200, R"({"code":"500","msg":"内部错误"})")), 200), "内部错误");
    // Text "0" succeeds like integer 0, becoming 200, and with no msg the message becomes "ok".
    ApiResponse textZero = ParseApiResponse(Reply(200, R"({"code":"0","data":[]})"));
    NormalizeResponseCode(textZero, 200);
    EXPECT_EQ(textZero.code, 200);
    EXPECT_EQ(textZero.message, "ok");
}

// A code sent as text: "0" and "200" are the service's success, under a good HTTP status (which decides
// for "200", as for every code that is no integer); any other text fails as the integer would. Under an
// HTTP error status that status decides and stays the code, so the runners report the server down. The
// authorized calls (`NormalizeResponseCode`), `FailureText` with the real status or with none, and
// `EnvelopeFailureWithoutData` read it alike.
TEST(Envelope, ACodeSentAsTextSucceedsWhenItIsZeroOr200) {
    // normalized is the code after NormalizeResponseCode; failure is the expected FailureText,
    // where empty means success.
    struct Case {
        int status;
        const char* body;
        int32_t normalized;
        const char* failure;
    } cases[] = {
        {200, R"({"code":"200","msg":"成功","data":[]})", 200, ""},
        {200, R"({"code":"200","msg":"成功"})", 200, ""},
        {200, R"({"code":" 200 ","message":"成功","data":{}})", 200, ""},
        {200, R"({"code":"0","msg":"成功","data":[]})", 200, ""},
        {200, R"({"code":"500","msg":"内部错误","data":[]})", 400, "内部错误"},
        {200, R"({"code":"500","data":[]})", 400, kRequestFailed},
        {200, R"({"code":"401","msg":"未登录","data":{"list":[]}})", 400, "未登录"},
        // Under an HTTP error status the status decides, whatever the text says, and stays the code.
        {503, R"({"code":"200","msg":"服务繁忙","data":[]})", 503, "服务繁忙"},
        {500, R"({"code":"0","msg":"m","data":[]})", 500, "m"},
        {500, R"({"code":"500","msg":"m"})", 500, "m"},
        {404, R"({"code":"0","data":[]})", 404, kRequestFailed},
    };
    // Normalizing a copy leaves reply untouched for the FailureText checks. A second normalization
    // must not move a 200 or 400 again, and message stays as parsed in every case here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const ApiResponse reply = ParseApiResponse(Reply(c.status, c.body));
        ApiResponse normalized = reply;
        NormalizeResponseCode(normalized, c.status);
        EXPECT_EQ(normalized.code, c.normalized);
        EXPECT_EQ(normalized.message, reply.message);
        NormalizeResponseCode(normalized, c.status);
        EXPECT_EQ(normalized.code, c.normalized) << "normalised twice";
        EXPECT_EQ(FailureText(reply, c.status), c.failure);
        EXPECT_EQ(FailureText(reply, 0), c.failure) << "the board parsers pass no status";
        // The parse leaves a text code unread, so reply.code is the HTTP status; the verdict comes
        // only from the helpers below.
        EXPECT_EQ(reply.code, c.status) << "a text code leaves the HTTP status in the reply";
        // An envelope failure without records is exactly a failed code.
        const bool failedCode = c.normalized != 200;
        // Success cases must give empty text; failed ones give the same text FailureText gives.
        EXPECT_EQ(EnvelopeFailureWithoutData(reply), failedCode ? c.failure : "");
    }
}

// An integer code with no msg makes ErrorText fall back to "HTTP <status>". Status 0 with nothing
// parsed gives kServerUnavailable, and a transport error text wins whether or not the reply was
// parsed.
TEST(Envelope, ErrorTextPrefersMessageThenStatus) {
    HttpResult http = Reply(200, "{\"code\":500}");
    EXPECT_EQ(ErrorText(http, ParseApiResponse(http)), "HTTP 200");
    HttpResult noStatus = Reply(0, "");
    ApiResponse empty;
    EXPECT_EQ(ErrorText(noStatus, empty), kServerUnavailable);
    HttpResult failed;
    failed.error = kHttpErrSend;
    EXPECT_EQ(ErrorText(failed, empty), kHttpErrSend);
    EXPECT_EQ(ErrorText(failed, ParseApiResponse(failed)), kHttpErrSend);
}

// Among these samples, -1 (no usable reply), 408, 429, 500 and 503 count as server failures, while
// 0, 200 and the 4xx codes 401, 404 and 499 do not.
TEST(Envelope, ServerFailureCodes) {
    for (int code : {-1, 408, 429, 500, 503}) {
        ApiResponse r;
        r.code = code;
        EXPECT_TRUE(IsServerFailure(r)) << code;
    }
    for (int code : {0, 200, 401, 404, 499}) {
        ApiResponse r;
        r.code = code;
        EXPECT_FALSE(IsServerFailure(r)) << code;
    }
}

}  // namespace
