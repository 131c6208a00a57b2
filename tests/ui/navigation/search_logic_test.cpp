// The search's pure logic: catalogue keys, keyword match, candidate pass, resolution and query parsing.
#include <gtest/gtest.h>

#include "ui/navigation/code_rules.h"
#include "ui/navigation/search_logic.h"

namespace {

// Fields compares only the three identifying strings of a StockItem, and PrintTo shows them
// bar-separated in gtest failure messages.
struct Fields {
    std::string name, code, market;
};
Fields F(const StockItem& item) { return {item.name, item.code, item.market}; }
bool operator==(const Fields& a, const Fields& b) { return a.name == b.name && a.code == b.code && a.market == b.market; }
void PrintTo(const Fields& f, std::ostream* os) { *os << f.name << "|" << f.code << "|" << f.market; }

TEST(InstrumentCatalogue, IndexesEachInstrumentUnderItsKeysAndListsItOnce) {
    InstrumentCatalogue catalogue;
    // Each entry is indexed under its bare code, its code with market suffix and its prefixed
    // code. When the market is empty it is inferred from the digits (600519 as .sh, 300750 as .sz,
    // 430047 as .bj), and 123456 gets only the bare key. An entry whose code is only a prefix is
    // neither indexed nor listed.
    catalogue.IndexInstrumentList({
        {"浦发银行", "sh600000", "sh"},
        {"贵州茅台", "600519", ""},
        {"宁德时代", "300750", ""},
        {"某北交所", "430047", ""},
        {"无市场", "123456", ""},
        {"空代码", "sh", ""},
        {"上证指数", "000001.SH", "index"},
        {"平安银行", "000001", "sz"},
    });
    struct Case {
        const char* key;
        const char* name;  // null: no entry
    } cases[] = {
        {"600000", "浦发银行"}, {"600000.sh", "浦发银行"}, {"sh600000", "浦发银行"}, {"600519", "贵州茅台"},
        {"600519.sh", "贵州茅台"}, {"300750.sz", "宁德时代"}, {"430047.bj", "某北交所"}, {"123456", "无市场"},
        // The index keeps off the bare code; the stock with the same digits holds it.
        {"000001", "平安银行"}, {"000001.sh.index", "上证指数"}, {"000001.sh", "上证指数"}, {"sh", nullptr},
    };
    for (const Case& c : cases) {
        const StockItem* hit = catalogue.Find(c.key);
        if (!c.name) {
            EXPECT_EQ(hit, nullptr) << c.key;
        } else {
            ASSERT_NE(hit, nullptr) << c.key;
            EXPECT_EQ(hit->name, c.name) << c.key;
        }
    }
    // Seven of the eight entries are listed, in delivery order, and the index keeps the code
    // spelling it was delivered with.
    EXPECT_EQ(catalogue.List().size(), 7u);
    EXPECT_EQ(F(catalogue.List()[5]), (Fields{"上证指数", "000001.SH", "index"}));

    // The same instrument again: listed once, its keys hold the later delivery.
    catalogue.IndexInstrumentList({{"浦发银行新", "600000", "sh"}});
    // Indexing an entry again adds no list entry and keeps the first listed name, but its keys now
    // resolve to the newer entry.
    EXPECT_EQ(catalogue.List().size(), 7u);
    EXPECT_EQ(catalogue.List()[0].name, "浦发银行");
    EXPECT_EQ(catalogue.Find("600000.sh")->name, "浦发银行新");
}

TEST(MatchesSearchKeyword, CodeNameOrMarketInAnyCase) {
    const StockItem hk{"Tencent 腾讯", "00700", "HK"};
    struct Case {
        const char* keyword;
        bool match;
    } cases[] = {{"007", true}, {"700", true}, {"腾讯", true}, {"tencent", true}, {"hk", true},
                 {"", false},   {"600", false}, {"TENCENT", false}};
    // Case only matters one way: "tencent" matches "Tencent" and "hk" matches "HK", yet "TENCENT"
    // fails, so the keyword is used as given. An empty keyword matches nothing.
    for (const Case& c : cases) EXPECT_EQ(MatchesSearchKeyword(hk, c.keyword), c.match) << c.keyword;
}

TEST(InstrumentCatalogue, CandidatePassKeepsCatalogueOrderAndStopsAtTheLimit) {
    InstrumentCatalogue catalogue;
    std::vector<StockItem> many;
    for (int i = 0; i < 20; ++i) many.push_back({"股票" + std::to_string(i), std::to_string(600100 + i), "sh"});
    many.push_back({"港股", "00700", "hk"});
    catalogue.IndexInstrumentList(many);
    // All twenty codes 600100 to 600119 contain "6001". The limit of 12 keeps the first twelve in
    // catalogue order, 600100 through 600111.
    const std::vector<StockItem> found = catalogue.CollectCandidates("6001", kMaxSearchCandidates);
    ASSERT_EQ(found.size(), 12u);
    EXPECT_EQ(found[0].code, "600100");
    EXPECT_EQ(found[11].code, "600111");
    EXPECT_EQ(catalogue.CollectCandidates("hk", 12).size(), 1u);
    EXPECT_TRUE(catalogue.CollectCandidates("", 12).empty());
    // An entry is listed once however many of its fields match, and a keyword never runs from one
    // field into the next.
    EXPECT_EQ(catalogue.CollectCandidates("0", 30).size(), 21u);
    EXPECT_TRUE(catalogue.CollectCandidates("00700港股", 12).empty());
    EXPECT_TRUE(catalogue.CollectCandidates("股hk", 12).empty());
    EXPECT_EQ(catalogue.CollectCandidates("票19", 12).size(), 1u);
}

TEST(WantsRemoteSearch, FewCandidatesOrAPlainAsciiKeyword) {
    // A remote search is wanted below five local candidates, or for a plain ASCII keyword even
    // with twelve. A keyword containing a space does not qualify that way.
    EXPECT_TRUE(WantsRemoteSearch("银行", 4));
    EXPECT_FALSE(WantsRemoteSearch("银行", 5));
    EXPECT_TRUE(WantsRemoteSearch("pa", 12));
    EXPECT_TRUE(WantsRemoteSearch("600", 12));
    EXPECT_FALSE(WantsRemoteSearch("pa yh", 12));
}

TEST(CandidateNames, FirstThreeByNameOrCode) {
    // Only the first three are named, an empty name falls back to the code, and the separator is a
    // full-width comma.
    EXPECT_EQ(CandidateNames({{"甲", "1", ""}, {"", "2", ""}, {"丙", "3", ""}, {"丁", "4", ""}}), "甲，2，丙");
    EXPECT_EQ(CandidateNames({{"甲", "1", ""}}), "甲");
}

TEST(RankLocalCandidates, FromTheMostSpecificKeyToTheBareCode) {
    InstrumentCatalogue catalogue;
    catalogue.IndexInstrumentList({{"浦发银行", "600000", "sh"},
                                   {"平安银行", "000001", "sz"},
                                   {"上证指数", "000001.SH", "index"},
                                   {"沪深300ETF", "510300", "fund"},
                                   {"创业板指", "399006", "index"}});
    struct Case {
        StockItem in;
        Fields out;
    } cases[] = {
        {{"", "SH600000", ""}, {"浦发银行", "600000", "sh"}},
        {{"上证指数", "000001", "sh"}, {"上证指数", "000001.SH", "index"}},
        {{"平安银行", "000001", "sz"}, {"平安银行", "000001", "sz"}},
        {{"x", "510300", "ETF"}, {"沪深300ETF", "510300", "fund"}},
        {{"x", "399006", "zs"}, {"创业板指", "399006", "index"}},
        {{"新股", "sz301999", ""}, {"新股", "301999", "sz"}},
        {{"苹果", "AAPL", "US"}, {"苹果", "aapl", "us"}},
    };
    // A prefixed code resolves to its entry, and a name or market word picks between the index and
    // the stock that share 000001. Market aliases such as ETF and zs reach fund and index entries.
    // Without a match, a prefix is split into code and market (sz301999), and otherwise code and
    // market are lower-cased.
    for (const Case& c : cases) EXPECT_EQ(F(catalogue.RankLocalCandidates(c.in)), c.out) << c.in.code;
}

TEST(ParseStockQuery, RecognisedFormsAndNames) {
    struct Case {
        const char* text;
        bool found;
        Fields out;
    } cases[] = {
        {"600000", true, {"", "600000", "a"}},
        {"600000.SH", true, {"", "600000", "a"}},
        {"00700", true, {"", "00700", "hk"}},
        {"HK00700", true, {"", "00700", "hk"}},
        {"00700.hk", true, {"", "00700", "hk"}},
        {"AAPL.US", true, {"", "AAPL", "us"}},
        {"usAAPL", true, {"", "AAPL", "us"}},
        {"usd", true, {"", "D", "us"}},
        {"平安银行 000001", true, {"平安银行", "000001", "a"}},
        {"代码: 600000", true, {"代码", "600000", "a"}},
        {"腾讯控股(00700)", true, {"腾讯控股(", "00700", "hk"}},
        {"x 12 600000", true, {"x 12", "600000", "a"}},
        {"浦发银行 600000 最新10.23, 涨跌+0.12", true, {"浦发银行", "600000", "a"}},
        {"1234", false, {}},
        {"abc", false, {}},
        {"   ", false, {}},
    };
    // The output starts as "stale" to show that every field is overwritten, and cleared on
    // failure. Six-digit codes get market "a" and five-digit codes hk, and hk or us prefixes and
    // suffixes set the market: "usd" yields code D in us. The text before the last six-digit run
    // becomes the name, without trailing spaces or colon but keeping "(", and text after it is
    // dropped. Four digits, letters alone or blanks fail, as does a null output.
    for (const Case& c : cases) {
        StockItem out{"stale", "stale", "stale"};
        EXPECT_EQ(ParseStockQuery(c.text, &out), c.found) << c.text;
        EXPECT_EQ(F(out), c.out) << c.text;
    }
    EXPECT_FALSE(ParseStockQuery("600000", nullptr));
}

TEST(SplitNameAndCode, TheLastParenthesesOrTheWholeText) {
    std::string name, code;
    // Only parentheses closing the text split it; with none, the whole text is the name and the
    // code is empty.
    SplitNameAndCode("腾讯控股(00700)", &name, &code);
    EXPECT_EQ(name, "腾讯控股");
    EXPECT_EQ(code, "00700");
    SplitNameAndCode("a(b)c(d", &name, &code);
    EXPECT_EQ(name, "a(b)c(d");
    EXPECT_EQ(code, "");
}

}  // namespace
