/*
 * Tests the JSON helpers used by the account calls. JsonTextObject builds a request body from
 * key/value pairs, ReshapeLoginReply copies login fields from a reply's "data" object up to its
 * root, and FindResetToken picks a reset token out of a reply. Each table case parses the reply
 * text, runs the helper and compares the compact re-serialized document, so member order and the
 * written form of numbers are checked exactly.
 */
#include "account/account_json.h"

#include <gtest/gtest.h>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

// Serializes with rapidjson's plain Writer, which emits no whitespace and keeps member order, so
// members that ReshapeLoginReply adds show at the end of the root in the order they were appended.
std::string Compact(const rapidjson::Value& v) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    v.Accept(writer);
    return buffer.GetString();
}

rapidjson::Document Parse(const char* text) {
    rapidjson::Document doc;
    doc.Parse(text);
    // A bad case text is reported here, but the document is still returned, so that case fails its
    // comparison instead of stopping the loop.
    EXPECT_FALSE(doc.HasParseError()) << text;
    return doc;
}

TEST(AccountJson, BodiesAreCompactOrderedAndEscapedOnlyWhereJsonRequires) {
    EXPECT_EQ(JsonTextObject({{"phone", ""}, {"password", ""}}), R"({"phone":"","password":""})");
    EXPECT_EQ(JsonTextObject({{"nickname", "老\"王\"\n\\/"}, {"a", "\t\x01"}}),
              "{\"nickname\":\"老\\\"王\\\"\\n\\\\/\",\"a\":\"\\t\\u0001\"}");
    EXPECT_EQ(JsonTextObject({{"k", std::string("a\0b", 3)}}), "{\"k\":\"a\\u0000b\"}");
}

TEST(AccountJson, LoginReplyIsReshaped) {
    struct Case {
        const char* what;
        const char* reply;
        const char* after;
    };
    // Read together, the cases show that tokenExpiresAt in data is copied as token_expires_at, and
    // the root gains token, token_expires_at, id and user in that order. The id is copied only for
    // a whole number that fits a signed 32-bit integer, so -2147483648 passes while 2147483648 and
    // 7.0 do not.
    const Case cases[] = {
        {"everything copied up, in order, after the members it came with",
         R"({"code":0,"data":{"token":"T","tokenExpiresAt":"E","user":{"id":7,"nickname":"n"}}})",
         R"({"code":0,"data":{"token":"T","tokenExpiresAt":"E","user":{"id":7,"nickname":"n"}},"token":"T","token_expires_at":"E","id":7,"user":{"id":7,"nickname":"n"}})"},
        {"root members already there are kept",
         R"({"token":"root","id":1,"user":null,"data":{"token":"T","user":{"id":7}}})",
         R"({"token":"root","id":1,"user":null,"data":{"token":"T","user":{"id":7}}})"},
        {"token_expires_at inside data is not consulted",
         R"({"data":{"token_expires_at":"E"}})", R"({"data":{"token_expires_at":"E"}})"},
        {"a token that is not text is not copied", R"({"data":{"token":5}})", R"({"data":{"token":5}})"},
        {"user id as text adds no id", R"({"data":{"user":{"id":"7"}}})",
         R"({"data":{"user":{"id":"7"}},"user":{"id":"7"}})"},
        {"user id with a fraction adds no id", R"({"data":{"user":{"id":7.0}}})",
         R"({"data":{"user":{"id":7.0}},"user":{"id":7.0}})"},
        {"user id beyond 32 bits adds no id", R"({"data":{"user":{"id":2147483648}}})",
         R"({"data":{"user":{"id":2147483648}},"user":{"id":2147483648}})"},
        {"negative 32-bit id is copied", R"({"data":{"user":{"id":-2147483648}}})",
         R"({"data":{"user":{"id":-2147483648}},"id":-2147483648,"user":{"id":-2147483648}})"},
        {"refused login is reshaped too", R"({"code":1,"msg":"no","data":{"token":"T"}})",
         R"({"code":1,"msg":"no","data":{"token":"T"},"token":"T"})"},
        {"data not an object", R"({"data":[{"token":"T"}]})", R"({"data":[{"token":"T"}]})"},
        {"root an array", R"([{"data":{"token":"T"}}])", R"([{"data":{"token":"T"}}])"},
        {"user not an object", R"({"data":{"user":"u"}})", R"({"data":{"user":"u"}})"},
    };
    for (const Case& c : cases) {
        rapidjson::Document doc = Parse(c.reply);
        ReshapeLoginReply(doc);
        EXPECT_EQ(Compact(doc), c.after) << c.what;
    }
}

TEST(AccountJson, ResetTokenSearch) {
    struct Case {
        const char* reply;
        const char* token;
    };
    // Within data the keys are tried as resetToken, then reset_token, then token, and data may
    // itself be the token text. A value that is not text moves the search on to the next key, and
    // the root is searched the same way afterwards.
    const Case cases[] = {
        {R"({"code":0,"data":{"resetToken":"A"}})", "A"},
        {R"({"data":{"reset_token":"B"}})", "B"},
        {R"({"data":{"token":"C"}})", "C"},
        {R"({"data":{"token":"C","reset_token":"B","resetToken":"A"}})", "A"},
        {R"({"data":"D"})", "D"},
        {R"({"resetToken":"E"})", "E"},
        {R"({"reset_token":"F"})", "F"},
        {R"({"token":"G"})", "G"},
        // An empty text ends the search inside "data"; the root then supplies the token.
        {R"({"data":{"resetToken":"","token":"X"},"reset_token":"H"})", "H"},
        {R"({"data":{"resetToken":"","token":"X"}})", ""},
        {R"({"data":{"resetToken":5,"token":"I"}})", "I"},
        {R"({"data":{"resetToken":5}})", ""},
        {R"({"data":"","token":"J"})", "J"},
        {R"({"data":[],"resetToken":"K"})", "K"},
        {R"({"resetToken":null,"token":"L"})", "L"},
        {R"({"code":0})", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FindResetToken(Parse(c.reply)), c.token) << c.reply;
    // A root that is not an object yields an empty token.
    EXPECT_EQ(FindResetToken(Parse(R"(["A"])")), "");
}

}  // namespace
