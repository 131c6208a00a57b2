// Item-array locators and tolerant member readers over the many reply shapes of the services.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <memory>
#include <string>

#include "core/api_response.h"
#include "core/json_readers.h"

namespace {

// Reply wraps a body in a response with HTTP code 200. `json` is set only when ParseJsonDocument
// succeeds. So "not json" gives a response that keeps its raw text but has a null `json`, and each
// locator must answer that with null.
ApiResponse Reply(const std::string& body) {
    ApiResponse response;
    response.code = 200;
    response.raw = body;
    auto doc = std::make_shared<rapidjson::Document>();
    if (ParseJsonDocument(*doc, body.data(), body.size())) response.json = doc;
    return response;
}

// A literal that does not parse fails the test without aborting it, and the text is printed. The
// document is still returned, so the case goes on to report what the locator made of it.
rapidjson::Document Parse(const std::string& text) {
    rapidjson::Document doc;
    EXPECT_TRUE(ParseJsonDocument(doc, text.data(), text.size())) << text;
    return doc;
}

// The array a locator found, as compact text, or "null".
std::string Found(const JsonValue* v) { return v ? JsonToText(*v) : "null"; }

}  // namespace

// GetDataArray takes a top-level array as it is. Otherwise an array "data" wins over "list".
// "list" is used when "data" is not an array, so {"data":{}} falls through to [4]. A "data" object
// holding a "list" is not searched. Scalars and failed parses give null.
TEST(JsonLocators, ResponseLocators) {
    EXPECT_EQ(Found(GetDataArray(Reply("[1,2]"))), "[1,2]");
    EXPECT_EQ(Found(GetDataArray(Reply(R"({"data":{"list":[1]}})"))), "null");
    EXPECT_EQ(Found(GetDataArray(Reply(R"({"list":[]})"))), "[]");
    EXPECT_EQ(Found(GetDataArray(Reply(R"({"data":[3],"list":[4]})"))), "[3]");
    EXPECT_EQ(Found(GetDataArray(Reply(R"({"data":{},"list":[4]})"))), "[4]");
    EXPECT_EQ(Found(GetDataArray(Reply("\"text\""))), "null");
    EXPECT_EQ(Found(GetDataArray(Reply("not json"))), "null");

    // GetDataListArray only reads "list" inside a "data" object. An array "data", even one whose
    // elements hold "list", gives null, and so does a top-level array.
    EXPECT_EQ(Found(GetDataListArray(Reply(R"({"data":{"list":[1]}})"))), "[1]");
    EXPECT_EQ(Found(GetDataListArray(Reply(R"({"data":[{"list":[1]}]})"))), "null");
    EXPECT_EQ(Found(GetDataListArray(Reply("[]"))), "null");
}

// In these cases a "data" object is preferred over a "result" object, and a non-object "data"
// falls through to "result". An array wrapper ("result", "list" or the top level) yields its first
// element, and an array whose first element is not an object yields null. {"p":1} comes back whole
// but {"msg":"ok"} gives null.
TEST(JsonLocators, FindQuoteObject) {
    struct Case {
        const char* body;
        const char* found;
    };
    const Case cases[] = {
        {R"({"data":[]})", "null"},
        {R"({"p":1})", R"({"p":1})"},
        {R"({"result":[{"x":1}]})", R"({"x":1})"},
        {R"({"data":{"p":2},"result":{"p":3}})", R"({"p":2})"},
        {R"({"data":[5],"result":{"p":3}})", R"({"p":3})"},
        {R"({"list":{"p":4},"h":1})", R"({"list":{"p":4},"h":1})"},  // a "list" object is not taken
        {R"({"list":[{"p":4}]})", R"({"p":4})"},
        {R"([{"p":6},{"p":7}])", R"({"p":6})"},
        {R"([1])", "null"},
        {R"({"msg":"ok"})", "null"},
        {"42", "null"},
    };
    // Each case prints its body on failure, so a mismatch names its reply shape.
    for (const auto& c : cases) EXPECT_EQ(Found(FindQuoteObject(Reply(c.body))), c.found) << c.body;
    // A default response has no parsed document, and the locator answers it with nullptr.
    EXPECT_EQ(FindQuoteObject(ApiResponse{}), nullptr);
}

TEST(JsonLocators, FindDataListArray) {
    struct Case {
        const char* body;
        const char* found;
    };
    const Case cases[] = {
        {R"({"data":{"data":[1]}})", "[1]"},
        {R"({"data":"x","list":[2]})", "[2]"},
        {R"({"data":{"list":[3]}})", "[3]"},
        {R"({"data":{"items":[3]}})", "null"},
        {"[9]", "[9]"},
        {"7", "null"},
    };
    for (const auto& c : cases) {
        auto doc = Parse(c.body);
        EXPECT_EQ(Found(FindDataListArray(doc)), c.found) << c.body;
    }
}

// FindItemArray searches the most keys and also parses strings that hold JSON text. When the array
// comes from such text, its document is stored in `keep`, and the returned pointer points into
// that second document.
TEST(JsonLocators, FindItemArrayWidestSearch) {
    {
        // Rows as JSON text inside a string: found, and kept alive by the second document.
        auto doc = Parse(R"({"data":{"rows":"[{\"t\":\"2024-01-02\"}]"}})");
        // `keep` starts empty. The first case expects it set because the rows came from parsed
        // text.
        JsonDocumentPtr keep;
        const JsonValue* rows = FindItemArray(doc, keep);
        ASSERT_NE(rows, nullptr);
        ASSERT_NE(keep, nullptr);
        // Nulling the source document proves the returned pointer does not refer to it.
        doc.SetNull();  // the original may go; the rows live in `keep`
        ASSERT_TRUE(rows->IsArray());
        EXPECT_EQ(Found(rows), R"([{"t":"2024-01-02"}])");
    }
    struct Case {
        const char* body;
        const char* found;
        bool keeps;
    };
    // `keeps` is true only when the array came out of a string. Strings that are not JSON or do
    // not parse ("oops", "[1,") are skipped and the search goes on to the next key. Parsed text is
    // searched again, as {"data":{"data":[4]}} inside "items" shows. A top-level string is not
    // parsed.
    const Case cases[] = {
        {R"({"records":[3]})", "[3]", false},
        {R"({"data":{"result":5}})", "null", false},
        {R"({"data":{"items":"oops","rows":[1]}})", "[1]", false},
        {R"({"data":"{\"list\":[8]}"})", "[8]", true},
        {R"({"data":{"records":"[1,"}, "result":[2]})", "[2]", false},
        {R"({"items":"{\"data\":{\"data\":[4]}}"})", "[4]", true},
        {R"({"data":{"x":1},"msg":"none"})", "null", false},
        {R"("[1,2]")", "null", false},
    };
    for (const auto& c : cases) {
        auto doc = Parse(c.body);
        JsonDocumentPtr keep;
        EXPECT_EQ(Found(FindItemArray(doc, keep)), c.found) << c.body;
        EXPECT_EQ(keep != nullptr, c.keeps) << c.body;
    }
}

// ParseEmbeddedArray replaces `keep` only when the text parses to an array. Object text, non-JSON
// text and a number all give nullptr and leave the earlier document in place.
TEST(JsonLocators, ParseEmbeddedArrayKeepsOnlyOnSuccess) {
    auto doc = Parse(R"({"a":"[1]","b":"{\"x\":1}","c":"not json","d":3})");
    auto previous = std::make_shared<rapidjson::Document>();
    JsonDocumentPtr keep = previous;
    EXPECT_EQ(ParseEmbeddedArray(doc["b"], keep), nullptr);
    EXPECT_EQ(ParseEmbeddedArray(doc["c"], keep), nullptr);
    EXPECT_EQ(ParseEmbeddedArray(doc["d"], keep), nullptr);
    EXPECT_EQ(keep, previous);
    EXPECT_EQ(Found(ParseEmbeddedArray(doc["a"], keep)), "[1]");
    EXPECT_NE(keep, previous);
}

// The string holds 100000 nested brackets. The parser's nesting cap refuses it, so the search
// finds nothing and leaves `keep` empty.
TEST(JsonLocators, EmbeddedTextBeyondTheNestingCapIsRefused) {
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    rapidjson::Document doc;
    doc.SetObject();
    // The deep text is copied into the document's allocator as an ordinary string member, so only
    // FindItemArray's parse of it meets the depth.
    doc.AddMember("rows", rapidjson::Value(deep.c_str(), doc.GetAllocator()), doc.GetAllocator());
    JsonDocumentPtr keep;
    EXPECT_EQ(FindItemArray(doc, keep), nullptr);
    EXPECT_EQ(keep, nullptr);
}

// GetDataMember returns "data" only when it is an object, and GetDataItemsArray needs an array in
// data.items. FindItemsArray falls back to an array "data", as in [2]. A non-array "items" or a
// top-level array gives null from it.
TEST(JsonLocators, DataMemberAndItems) {
    auto a = Parse(R"({"data":{"items":[1]}})");
    EXPECT_EQ(Found(GetDataMember(a)), R"({"items":[1]})");
    EXPECT_EQ(Found(GetDataItemsArray(a)), "[1]");
    EXPECT_EQ(Found(FindItemsArray(a)), "[1]");
    auto b = Parse(R"({"data":[2]})");
    EXPECT_EQ(GetDataMember(b), nullptr);
    EXPECT_EQ(GetDataItemsArray(b), nullptr);
    EXPECT_EQ(Found(FindItemsArray(b)), "[2]");
    auto c = Parse(R"({"data":{"items":{}}})");
    EXPECT_EQ(GetDataItemsArray(c), nullptr);
    EXPECT_EQ(FindItemsArray(c), nullptr);
    auto d = Parse("[1]");
    EXPECT_EQ(GetDataMember(d), nullptr);
    EXPECT_EQ(FindItemsArray(d), nullptr);
}

// TryGetDoubleMember accepts numbers, and numeric text with leading space (" 3.5" gives 3.5).
// Non-numeric text, null, missing keys, the overflowing "1e999", booleans, arrays and "NaN" are
// rejected.
TEST(JsonReaders, NumbersFromNumbersAndTexts) {
    auto doc = Parse(R"({"sp":" 3.5","abc":"abc","null":null,"n":2,"big":"1e999","b":true,"arr":[1],"nan":"NaN"})");
    double out = -1;
    EXPECT_TRUE(TryGetDoubleMember(doc, "sp", &out));
    EXPECT_EQ(out, 3.5);
    EXPECT_TRUE(TryGetDoubleMember(doc, "n", &out));
    EXPECT_EQ(out, 2);
    out = -1;
    // `out` is reset to -1 so that each rejected key also proves nothing was written.
    for (const char* key : {"abc", "null", "missing", "big", "b", "arr", "nan"}) {
        EXPECT_FALSE(TryGetDoubleMember(doc, key, &out)) << key;
        EXPECT_EQ(out, -1) << key;
    }
    // A parent that is not an object returns false.
    EXPECT_FALSE(TryGetDoubleMember(doc["arr"], "x", &out));  // not an object: no lookup at all

    // JsonToDouble is looser and never fails. It reads a leading numeric prefix ("12.5abc" gives
    // 12.5). It gives 0 for non-numeric text, null, the overflowing "1e999" and booleans.
    auto values = Parse(R"(["12.5abc","abc",7,null,"1e999",true])");
    EXPECT_EQ(JsonToDouble(values[0]), 12.5);
    EXPECT_EQ(JsonToDouble(values[1]), 0);
    EXPECT_EQ(JsonToDouble(values[2]), 7);
    EXPECT_EQ(JsonToDouble(values[3]), 0);
    EXPECT_EQ(JsonToDouble(values[4]), 0);
    EXPECT_EQ(JsonToDouble(values[5]), 0);
}

// GetIntMember reads integer JSON numbers and the leading integer of text ("  -12abc" gives -12).
// It rejects doubles (7.9), text beyond int32 ("4000000000"), non-numeric text, booleans and
// uint64 max. "wide" is 4294967297 = 2^32+1, and the test expects 1, its low 32 bits.
TEST(JsonReaders, GetIntMember) {
    auto doc = Parse(
        R"({"d":7.9,"t":"42","big":"4000000000","i":-3,"wide":4294967297,"lead":"  -12abc","x":"x","b":true,
            "u":18446744073709551615})");
    struct Case {
        const char* key;
        int32_t value;
    };
    const Case cases[] = {
        {"d", -99}, {"t", 42}, {"big", -99}, {"i", -3}, {"wide", 1}, {"lead", -12},
        {"x", -99}, {"b", -99}, {"u", -99}, {"missing", -99},
    };
    // -99 marks each rejected key, since none of the accepted values equal it.
    for (const auto& c : cases) EXPECT_EQ(GetIntMember(doc, c.key, -99), c.value) << c.key;
    auto notObject = Parse("[1]");
    // A parent that is not an object gives the caller's default, here 5.
    EXPECT_EQ(GetIntMember(notObject, "t", 5), 5);
}

// Text is matched after trimming and regardless of case (" Yes ", "NO", "1"). The 32-bit integers
// 2 and 0 give true and false. The double 1.0, "maybe", null and 4294967296 (2^32) are not found,
// and the call returns false for them.
TEST(JsonReaders, TryGetBoolMember) {
    auto doc = Parse(
        R"({"yes":" Yes ","two":2,"dbl":1.0,"f":false,"no":"NO","maybe":"maybe","zero":0,"null":null,
            "wide":4294967296,"one":"1"})");
    struct Case {
        const char* key;
        bool value;
        bool found;
    };
    const Case cases[] = {
        {"yes", true, true},    {"two", true, true},    {"dbl", false, false},  {"f", false, true},
        {"no", false, true},    {"maybe", false, false}, {"zero", false, true}, {"null", false, false},
        {"wide", false, false}, {"one", true, true},    {"missing", false, false},
    };
    for (const auto& c : cases) {
        // `found` starts as the opposite of the expected flag, which proves the call writes it in
        // every case.
        bool found = !c.found;
        EXPECT_EQ(TryGetBoolMember(doc, c.key, &found), c.value) << c.key;
        EXPECT_EQ(found, c.found) << c.key;
    }
}

// JsonValueToText keeps six significant digits: 20240101 becomes 2.02401e+07 and 1234567 becomes
// 1.23457e+06. It shows "-" for an empty string, null and objects. GetMemberText prints integers
// exactly, including -5 and uint64 max. It prints 12.0 as "12" and gives "" for empty, null,
// object or missing members and for a non-object parent.
TEST(JsonReaders, TextsOfValues) {
    auto doc = Parse(
        R"({"date":20240101,"pi":3.14159265,"twelve":12.0,"big":1234567,"s":"平安","e":"","b":false,"n":null,
            "o":{"a":[1,"x"]},"neg":-5,"u":18446744073709551615,"pct":1.234,"pcttext":"1.234"})");
    EXPECT_EQ(JsonValueToText(doc["date"]), "2.02401e+07");
    EXPECT_EQ(GetMemberText(doc, "date"), "20240101");
    EXPECT_EQ(JsonValueToText(doc["pi"]), "3.14159");
    EXPECT_EQ(GetMemberText(doc, "pi"), "3.14159");
    EXPECT_EQ(GetMemberText(doc, "twelve"), "12");
    EXPECT_EQ(JsonValueToText(doc["big"]), "1.23457e+06");
    EXPECT_EQ(JsonValueToText(doc["s"]), "平安");
    EXPECT_EQ(JsonValueToText(doc["e"]), "-");
    EXPECT_EQ(GetMemberText(doc, "e"), "");
    EXPECT_EQ(JsonValueToText(doc["b"]), "false");
    EXPECT_EQ(JsonValueToText(doc["n"]), "-");
    EXPECT_EQ(JsonValueToText(doc["o"]), "-");
    EXPECT_EQ(GetMemberText(doc, "n"), "");
    EXPECT_EQ(GetMemberText(doc, "o"), "");
    EXPECT_EQ(GetMemberText(doc, "neg"), "-5");
    EXPECT_EQ(GetMemberText(doc, "u"), "18446744073709551615");
    EXPECT_EQ(GetMemberText(doc, "missing"), "");
    EXPECT_EQ(GetMemberText(doc["o"]["a"], "x"), "");

    // JsonToText gives "" for null and compact text for containers. It formats numbers like
    // JsonValueToText and shows an empty string as "-".
    EXPECT_EQ(JsonToText(doc["n"]), "");
    EXPECT_EQ(JsonToText(doc["o"]), R"({"a":[1,"x"]})");
    EXPECT_EQ(JsonToText(doc["big"]), "1.23457e+06");
    EXPECT_EQ(JsonToText(doc["e"]), "-");

    // A number member is formatted with two decimals and a percent sign (1.234 gives "1.23%").
    // Numeric text and missing members give "-".
    EXPECT_EQ(FormatPercentMember(doc, "pct"), "1.23%");
    EXPECT_EQ(FormatPercentMember(doc, "pcttext"), "-");
    EXPECT_EQ(FormatPercentMember(doc, "missing"), "-");

    auto withNul = Parse(R"(["a\u0000b", 1])");
    EXPECT_EQ(JsonStringValue(withNul[0]), "a");
    EXPECT_EQ(JsonStringValue(withNul[1]), "");
}

// Each of the 100001 arrays contributes one "[" and one "]", so the text is 2 × 100001 characters
// long.
TEST(JsonReaders, JsonToTextOfADeepValueNeedsNoDeepStack) {
    // Built by hand, past any parser cap: the writer walks it without recursion.
    rapidjson::Document doc;
    doc.SetArray();
    rapidjson::Value* inner = &doc;
    for (int i = 0; i < 100000; ++i) {
        inner->PushBack(rapidjson::Value(rapidjson::kArrayType), doc.GetAllocator());
        // Each array receives exactly one child, and later pushes only go to that child, so
        // `inner` stays valid as it descends.
        inner = &(*inner)[0];
    }
    std::string text = JsonToText(doc);
    EXPECT_EQ(text.size(), 2u * 100001u);
    EXPECT_EQ(text.substr(0, 3), "[[[");
    EXPECT_EQ(text.substr(text.size() - 3), "]]]");
}
