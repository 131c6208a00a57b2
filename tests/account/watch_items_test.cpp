/*
 * Tests how watchlist replies are read: which JSON values mark a default category, and where a
 * reply carries the default category's id. It also tests how a stock code is matched against the
 * item list under the move and remove rules, and when an error reply counts as a conflict.
 * RunLookups drives the matching cases: it checks each one under both rules and also under the
 * exists check. Every table prints its input when a case fails.
 */
#include "account/watch_items.h"

#include <gtest/gtest.h>

namespace {

// Parses a reply and fails the current test on malformed JSON, so a typo in a case shows up as a
// parse error and not as a wrong answer.
rapidjson::Document Parse(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    EXPECT_FALSE(doc.HasParseError()) << text;
    return doc;
}

TEST(WatchCategories, DefaultFlagValues) {
    struct Case {
        const char* flag;
        bool isDefault;
    };
    // Accepted are JSON true, any int32 integer other than 0, and the exact strings "1", "true"
    // and "TRUE". Rejected are 0, numbers written as floats, integers beyond int32 such as
    // 2147483648, other spellings, padded strings, null, objects, arrays and the empty string.
    const Case cases[] = {
        {"true", true},      {"1", true},          {"-1", true},         {"2147483647", true},
        {R"("1")", true},    {R"("true")", true},  {R"("TRUE")", true},  {"false", false},
        {"0", false},        {"1.0", false},       {"1e0", false},       {"2147483648", false},
        {R"("0")", false},   {R"("True")", false}, {R"("yes")", false},  {R"(" 1")", false},
        {"null", false},     {"{}", false},        {"[1]", false},       {R"("")", false},
    };
    for (const Case& c : cases) {
        rapidjson::Document doc = Parse(c.flag);
        EXPECT_EQ(IsDefaultCategoryFlag(doc), c.isDefault) << c.flag;
    }
}

TEST(WatchCategories, DefaultCategoryId) {
    struct Case {
        const char* reply;
        int32_t id;
    };
    // Only top-level arrays under "data", "categories" or "list" are searched, and a non-array
    // "data" lets "categories" be tried. The first entry with a default flag and a positive id
    // wins. String ids are read by their leading digits, so "12abc" gives 12, while 0, -4, "", "x"
    // or a missing id give nothing.
    const Case cases[] = {
        {R"({"data":[{"id":3,"is_default":false},{"id":4,"is_default":true}]})", 4},
        {R"({"categories":[{"id":5,"isDefault":"1"}]})", 5},
        {R"({"list":[{"id":"6","is_default":1}]})", 6},
        {R"({"data":{"categories":[{"id":5,"is_default":true}]}})", 0},  // nested inside "data": not found
        {R"({"data":{},"categories":[{"id":5,"is_default":true}]})", 5},
        // "is_default" decides even when false; "isDefault" counts only without it.
        {R"({"data":[{"id":2,"is_default":false,"isDefault":true},{"id":8,"isDefault":true}]})", 8},
        // A default without a usable id is passed over.
        {R"({"data":[{"id":0,"is_default":true},{"id":"","is_default":true},{"id":"x","is_default":true},{"is_default":true},{"id":9,"is_default":true}]})",
         9},
        {R"({"data":[{"id":"12abc","is_default":true}]})", 12},
        {R"({"data":[{"id":-4,"is_default":true}]})", 0},
        {R"({"data":[1,"x",null,{"id":3}]})", 0},
        {R"({"data":[]})", 0},
        {R"({"code":0})", 0},
        {R"([{"id":1,"is_default":true}])", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(FindDefaultCategoryId(Parse(c.reply)), c.id) << c.reply;
}

// One item list and one code, with the id expected under the move rule and under the remove rule.
struct LookupCase {
    const char* what;
    const char* items;
    const char* code;
    int32_t moveId;    // item found by the moves, 0 for none
    int32_t removeId;  // item found by the remove, 0 for none
};

void RunLookups(const std::vector<LookupCase>& cases) {
    for (const LookupCase& c : cases) {
        rapidjson::Document items = Parse(c.items);
        // Both lookups ask for an id, since moves and removes need one to build the item path.
        WatchItemRef move = FindWatchItem(items, c.code, WatchMatchRule::Move, true);
        WatchItemRef remove = FindWatchItem(items, c.code, WatchMatchRule::Remove, true);
        EXPECT_EQ(move.found ? move.id : 0, c.moveId) << c.what << " (move)";
        EXPECT_EQ(remove.found ? remove.id : 0, c.removeId) << c.what << " (remove)";
        // The exists check follows the remove's rules without needing an id.
        EXPECT_EQ(FindWatchItem(items, c.code, WatchMatchRule::Remove, false).found, c.removeId != 0) << c.what;
    }
}

TEST(WatchItems, LookupRulesOfTheService) {
    // An exact match comes first. The move rule then falls back to the code's digits, so sh600000
    // and 600000.SH both reach SH600000. Remove compares codes without case and lets bare digits
    // match a market prefix. It takes a dotted code only when that code equals the listed one
    // apart from case.
    RunLookups({
        {"same stock twice: the first with a positive id", R"([{"stockCode":"600000","id":4},{"stockCode":"600000","id":5}])",
         "600000", 4, 4},
        {"ids missing, empty, 0 or not a number are passed over",
         R"([{"stockCode":"600000"},{"stockCode":"600000","id":""},{"stockCode":"600000","id":"0"},{"stockCode":"600000","id":"x"},{"stockCode":"600000","id":"9"}])",
         "600000", 9, 9},
        {"digits match a market prefix", R"([{"stockCode":"SH600000","id":3}])", "600000", 3, 3},
        {"case: remove ignores it, moves fall back to digits", R"([{"stockCode":"SH600000","id":3}])", "sh600000", 3,
         3},
        {"a dotted code is matched by remove only when equal without case",
         R"([{"stockCode":"SH600000","id":3}])", "600000.SH", 3, 0},
        {"dotted, equal without case", R"([{"stockCode":"600000.SH","id":3}])", "600000.sh", 3, 3},
        {"no match", R"([{"stockCode":"600000","id":3}])", "000001", 0, 0},
        {"elements that are not objects are skipped", R"([1,"600000",null,[],{"stockCode":"600000","id":2}])", "600000",
         2, 2},
        {"numeric stock code and id", R"([{"stockCode":600000,"id":7}])", "600000", 7, 7},
        {"not an array", R"({"stockCode":"600000","id":1})", "600000", 0, 0},
    });
}

TEST(WatchItems, LookupNeverFallsOnAnotherStock) {
    // Digit matching is refused wherever it could pick the wrong stock. Letter-only codes have no
    // digits to match, two markets sharing digits make bare digits ambiguous, and differing market
    // letters never match. Two spellings of one market's code count as one stock, so the first one
    // listed wins. In the last case, move finds nothing for aapl while remove matches it to AAPL
    // without case.
    RunLookups({
        {"letter-only tickers are told apart", R"([{"stockCode":"AAPL","id":1},{"stockCode":"MSFT","id":2}])", "MSFT", 2,
         2},
        {"a letter-only ticker not in the list matches nothing", R"([{"stockCode":"AAPL","id":1}])", "TSLA", 0, 0},
        {"an empty code finds only an empty code, never by digits", R"([{"stockCode":"AAPL","id":1},{"stockCode":"","id":2}])", "", 2, 2},
        {"index and stock with the same digits: exact first",
         R"([{"stockCode":"sh000001","id":1},{"stockCode":"sz000001","id":2}])", "sz000001", 2, 2},
        {"index and stock: the market letters decide",
         R"([{"stockCode":"sh000001","id":1},{"stockCode":"sz000001","id":2}])", "000001.SZ", 2, 0},
        {"index and stock: upper-case market", R"([{"stockCode":"sh000001","id":1},{"stockCode":"sz000001","id":2}])",
         "SZ000001", 2, 2},
        {"index and stock: bare digits cannot choose",
         R"([{"stockCode":"sh000001","id":1},{"stockCode":"sz000001","id":2}])", "000001", 0, 0},
        {"one stock spelt twice is still one stock", R"([{"stockCode":"sz000001","id":1},{"stockCode":"SZ000001","id":2}])",
         "000001", 1, 1},
        {"another market's code never matches by digits", R"([{"stockCode":"sh000001","id":1}])", "sz000001", 0, 0},
        {"nor does a dotted code of another market", R"([{"stockCode":"sh000001","id":1}])", "000001.SZ", 0, 0},
        {"a code without market letters in the list serves a market code", R"([{"stockCode":"000001","id":1}])",
         "sz000001", 1, 1},
        {"a code without market letters beside another market's code",
         R"([{"stockCode":"sh000001","id":1},{"stockCode":"000001","id":2}])", "SZ000001", 2, 2},
        {"a letter-only ticker never matches by empty digits", R"([{"stockCode":"AAPL","id":1}])", "aapl", 0, 1},
    });
}

// A match also returns the listed code, name and category, so a move can re-add the item
// unchanged. The category is read from categoryId as a number or from category_id as a string, and
// a missing name becomes empty.
TEST(WatchItems, FoundItemCarriesWhatTheMoveResends) {
    rapidjson::Document items =
        Parse(R"([{"id":3,"stockCode":"SH600000","stockName":"浦发银行","categoryId":5},{"id":4,"stockCode":"AAPL","category_id":"6"}])");
    WatchItemRef a = FindWatchItem(items, "600000", WatchMatchRule::Move, true);
    ASSERT_TRUE(a.found);
    EXPECT_EQ(a.stockCode, "SH600000");
    EXPECT_EQ(a.stockName, "浦发银行");
    EXPECT_EQ(a.categoryId, 5);
    WatchItemRef b = FindWatchItem(items, "AAPL", WatchMatchRule::Move, true);
    ASSERT_TRUE(b.found);
    EXPECT_EQ(b.stockName, "");
    EXPECT_EQ(b.categoryId, 6);
}

TEST(WatchItems, ConflictDetection) {
    struct Case {
        int32_t status;
        int32_t code;
        const char* message;
        bool conflict;
    };
    // A conflict is HTTP status 409, reply code 409, or a message containing 已存在 or the lower-case
    // word exists. Exists, EXISTS and 存在 alone do not count.
    const Case cases[] = {
        {409, 400, "", true},
        {200, 409, "", true},
        {400, 400, "已存在", true},
        {400, 400, "自选股已存在", true},
        {400, 400, "item exists", true},
        {400, 400, "already-exists-here", true},
        {400, 400, "Exists", false},
        {400, 400, "EXISTS", false},
        {400, 400, "存在", false},
        {500, 500, "", false},
        {200, 200, "ok", false},
    };
    for (const Case& c : cases) {
        ApiResponse reply;
        reply.code = c.code;
        reply.message = c.message;
        EXPECT_EQ(IsWatchItemConflict(c.status, reply), c.conflict) << c.status << " " << c.code << " " << c.message;
    }
}

TEST(WatchItems, ToLowerCopyChangesOnlyAsciiLetters) {
    // Only A to Z change; the UTF-8 bytes of Ä, Ö and 中 are left as they are.
    EXPECT_EQ(ToLowerCopy("SH600000.Sz-ÄÖ中"), "sh600000.sz-ÄÖ中");
}

}  // namespace
