// Rows of the company data pages and statements, the statement chooser's rules and the label tables.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ui/info/info_company_data.h"
#include "ui/info/info_labels.h"

namespace {

// Each case names a page path, a reply key and the label that page shows for it. The same key can
// carry a different label on another page, as "name" and "sdate" do.
TEST(FieldLabels, PageTablesAndTheStatementTable) {
    struct Case {
        std::string path, key, label;
    } cases[] = {
        {"hscp/gsjj", "name", "公司名称"},     {"hscp/ljgg", "name", "姓名"},
        {"hscp/ljgg", "sdate", "起始日期"},    {"hscp/jnfh", "sdate", "公告日期"},
        {"hscp/jjxs", "rdate", "解禁日期"},    {"hscp/yjyg", "rdate", "报告期"},
        {"hscp/gsjj", "sprice", "发行价格（元）"}, {"hscp/cwzb", "yszk3", "3年以内应收账款(元)"},
        {"hscp/jjcg", "cgsz", "持股市值（元）"},
    };
    for (const Case& c : cases) {
        const auto& labels = GetF10FieldLabels(c.path);
        auto found = labels.find(c.key);
        ASSERT_NE(found, labels.end()) << c.path << " " << c.key;
        EXPECT_EQ(found->second, c.label);
    }
    // A path with no table gives an empty map rather than failing.
    EXPECT_TRUE(GetF10FieldLabels("hscp/none").empty());
    EXPECT_EQ(GetF10FieldLabels("hscp/gsjj").size(), 39u);

    // The statement table is a single map shared by every statement type.
    const auto& statement = FinancialFieldLabels();
    EXPECT_EQ(statement.at("agdhs"), "A股东户数");
    EXPECT_EQ(statement.at("j_kcg"), "减:库存股");
    EXPECT_EQ(statement.at("dysyzj(j:js)"), "递延收益增加(减:减少)");
    // Keys are matched exactly, so an upper-case key finds no label.
    EXPECT_EQ(statement.count("AGDHS"), 0u);
}

// Eight threads ask for the table at once. One address across all of them shows it is built a
// single time and shared. Each thread writes only its own slot of seen, so the vector needs no
// lock.
TEST(FieldLabels, ConcurrentFirstUseBuildsOneTable) {
    std::vector<std::thread> threads;
    std::vector<const void*> seen(8);
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = &FinancialFieldLabels(); });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<const void*>(seen.begin(), seen.end()).size(), 1u);
}

// Every key of the statements and of the financial indicators page, as the service names them.
const char* const kStatementKeys[] = {
    "agdhs", "bdhlzc", "bdrq", "bdyy", "bgdhs", "bhbfzhbqsljlr", "bhcjjtkkjzje", "btsr", "bxhtzbj", "cczj",
    "cfzyxhytckxkjzje", "cgbl", "cgpm", "cgsl", "ch", "chdjs", "chzwzfxj", "chzzl", "cqdtfy", "cqdtfytx",
    "cqdysr", "cqfz", "cqgqtz", "cqjk", "cqyfk", "cqysk", "crzj", "cwfy", "cyzdqtz", "czfzgsjqtsddxj",
    "czgdzcwxzhqtqctzss", "czgdzcwxzhqtqctzssddxj", "czhdcsdxjlxj", "czhdxjlcxj", "czhdxjlrxj",
    "czjyxjrzcjzje", "dclldzcsy", "dfy", "dlcxzqk", "dlmmzqk", "dqjk", "dtfydjs", "dysdsfz", "dysdsfzzj",
    "dysdszc", "dysdszcjs", "dysr", "dysyzj(j:js)", "fbfy", "fdczscb", "fdczssr", "ffdkjjd", "fldfzhj",
    "fldzcczsy", "fldzchj", "fpglrlhcllxzfdxj", "fxzjsddxj", "fzhgdqyzj", "fzhj", "gcwz", "gdlx", "gdmc",
    "gdzc", "gdzcgbss", "gdzcjz", "gdzcjzzbj", "gdzcql", "gdzcyz", "gdzczjyqzcshscxwzczj", "gdzs", "gfxz",
    "ggrq", "gjgdzcwxzhqtqctzzfdxj", "gjpjjs", "glfy", "gmspjslwzfdxj", "gnpjjs", "gqfzltq", "gsmgdqsyhj",
    "gsmgsyzzdjlr", "gsmgsyzzdjlrzz", "gsssgdzhsyz", "gyjzbds", "gyjzbdsy", "gyjzjzbdqjsrdq", "gyxswzc",
    "hbzj", "hdsy", "hgdhs", "hgywzjjzje", "hlbddxjdxy", "j_kcg", "jbmgsy", "jlr", "jlrhfcjcx", "jlrzz", "jlv",
    "jqjzcsyl", "jsbfj", "jszyhdqckssddxj", "jxyyfxmdzj", "jxyysxmdjs", "jyhdcsdxjlje", "jyhdcsdxjlxj",
    "jyhdxjlcxj", "jyhdxjlrxj", "jyxjrfz", "jyxjrzc", "jzcsyl", "jzrq", "kfjlrgdhbzz", "kfjlrzz", "kfmgsy",
    "kfzc", "khckhtyckxkjzje", "khdkjdknzje", "kkgsjrzc", "ldfzhj", "ldzchj", "ljzj", "lrze", "lxsr", "lxzc",
    "lyqyhhhqydtzsy", "mchgjrzck", "mgjyhdxjl", "mgjzc", "mgwfplr", "mgzbgjj", "mlv", "mrfsjrzck", "nbyfk",
    "nbysk", "nfpxjgl", "pczjje", "plrq", "qcxjjxjdhwye", "qdfzgsjqtywdwzfdxjje", "qdjkjddxj", "qdtzsysddxj",
    "qhsy", "qmxjjxjdhwye", "qt", "qtcqtz", "qtfldfz", "qtfldzc", "qtfzk", "qtjyk", "qtldfz", "qtldzc", "qtsy",
    "qtysk", "qtywcb", "qtywlr", "qtywsr", "qz:fzgszfgsssgdglr", "qzfzgsxrxj", "rzrgdzc", "scxswzc",
    "sddsfyfh", "sdqtczghdxj", "sdqtyjyghdxj", "sdqtytzghdxj", "sdsfy", "sdydbxbfqdxj", "sdzbxywxjjje",
    "shtzssddxj", "sjslv", "sljlrjqhbzz", "sqlxsxfjyjdxj", "ssgdqy", "ssgdsy", "sszb", "sxfjyjsr", "sxfjyjzc",
    "sy", "syzqyhj", "tbj", "tbjzcsyl", "tbzzcsyl", "tgsy", "tqbxhtzbjje", "tzhdcsdxjlxj", "tzhdxjlcxj",
    "tzhdxjlrxj", "tzss", "tzsy", "tzszfdxj", "tzxfd", "tzzfdxj", "wbbzbzhc", "wfplr", "wltgdhs", "wqddtzss",
    "wqrdtzss", "wqrtzss", "wxzc", "wxzctx", "xjdhwdqcye", "xjdhwdqmye", "xjdqcye", "xjdqmye", "xjxjdhwdjzje",
    "xjxjdhwjzje", "xsckjtycf", "xsfy", "xsltgf", "xsmgsy", "xsmlv", "xssptglwsddxj", "xstzsdj", "xsxjlyysr",
    "xtjrgjqjcrzjjzje", "xzyhyhk", "xzyhyhkjzje", "ybfxzb", "yfbzj", "yfdqzq", "yffbzk", "yffy", "yfgl",
    "yfgzxc", "yfkx", "yflx", "yfpj", "yfsxfyj", "yfzk", "yfzq", "yjfz", "yjldfz", "yjsf", "yjswgwgdjz(j:js)",
    "ylgj", "yltgdhs", "ynndqdfldfz", "ynndqdfldzc", "ynndqdkzhgzq", "yqzc", "ysbf", "ysbtk", "ysbzj",
    "ysckts", "ysfbhtzbj", "ysfbzk", "ysgl", "ysjrfz", "ysjrzc", "ysk", "yskyysr", "ysltag", "yslx", "yspj",
    "yszk", "ytfy", "ytfydzj", "ywgwswjskdjs(j:zj)", "ywsr", "ywzc", "yycb", "yylr", "yysjjfj", "yysr",
    "yyzcb", "yyzsr", "yyzsrgdhbzz", "yzbf", "zbgj", "zcfzl", "zcjzss", "zcjzzb", "zczj", "zfbdhldxj",
    "zfdgxsf", "zfgzyjwzgzfdxj", "zflxsxfjyjdxj", "zfqtczdxj", "zfqtyjyghdxj", "zfybxhtpfkxdj", "zgb", "zhsyz",
    "zjgc", "zjzyhdqckszfdxj", "zwzwzb", "zxyfk", "zxzb", "zydkjzje", "zyyrsrzz"
};
// The cwzb table must hold exactly these keys: its size is compared with this list's length below.
const char* const kIndicatorKeys[] = {
    "date", "tbmg", "jqmg", "mgsy", "kfmg", "mgjz", "mgjzad", "mgjy", "mggjj", "mgwly", "zclr", "zylr", "zzlr",
    "cblr", "yylr", "zycb", "xsjl", "gbbc", "jzbc", "zcbc", "xsml", "xxbz", "fzy", "zybz", "gxff", "tzsy",
    "zyyw", "jzsy", "jqjz", "kflr", "zysr", "jlzz", "jzzz", "zzzz", "yszz", "yszzt", "chzz", "chzzl", "gzzz",
    "zzzzl", "zzzzt", "ldzz", "ldzzt", "gdzz", "ldbl", "sdbl", "xjbl", "lxzf", "zjbl", "gdqy", "cqfz", "gdgd",
    "fzqy", "zczjbl", "zblv", "gdzcjz", "zbgdh", "cqbl", "qxjzb", "gdzcbz", "zcfzl", "zzc", "jyxj", "zcjyxj",
    "jylrb", "jyfzl", "xjlbl", "dqgptz", "dqzctz", "dqjytz", "qcgptz", "cqzqtz", "cqjyxtz", "yszk1", "yszk12",
    "yszk23", "yszk3", "yfhk1", "yfhk12", "yfhk23", "yfhk3", "ysk1", "ysk12", "ysk23", "ysk3"
};
// Statement keys whose term cannot be told from their initials with confidence: shown as they stand.
const std::set<std::string> kStatementKeysWithoutLabel = {
    "dfy", "gjpjjs", "gnpjjs", "gyjzjzbdqjsrdq", "qhsy", "qtfzk", "qtjyk", "sljlrjqhbzz", "tgsy", "wqddtzss", "zxzb",
};

// The test checks in both directions. Every listed key has a non-empty label unless it is in the
// unlabelled set, and every label in the table belongs to a listed key.
TEST(FieldLabels, EveryStatementKeyHasItsLabelSaveTheUnreadableOnes) {
    const auto& table = FinancialFieldLabels();
    std::set<std::string> listed;
    for (const char* key : kStatementKeys) {
        listed.insert(key);
        if (kStatementKeysWithoutLabel.count(key)) {
            EXPECT_EQ(table.count(key), 0u) << key;
        } else {
            EXPECT_EQ(table.count(key), 1u) << "no label for " << key;
        }
    }
    for (const auto& [key, label] : table) {
        EXPECT_EQ(listed.count(key), 1u) << "not a statement key: " << key;
        EXPECT_FALSE(label.empty()) << key;
    }
    const std::pair<std::string, std::string> given[] = {
        {"agdhs", "A股东户数"}, {"bgdhs", "B股东户数"}, {"ch", "存货"}, {"dysyzj(j:js)", "递延收益增加(减:减少)"},
        {"hbzj", "货币资金"}, {"hgdhs", "H股东户数"}, {"j_kcg", "减:库存股"}, {"jbmgsy", "基本每股收益"}, {"jlr", "净利润"},
        {"jlrhfcjcx", "净利润(扣除非经常性损益后)"}, {"jlv", "净利率"}, {"lrze", "利润总额"}, {"mlv", "毛利率"},
        {"qz:fzgszfgsssgdglr", "其中:子公司支付给少数股东的股利、利润"}, {"sszb", "实收资本(或股本)"},
        {"xzyhyhkjzje", "向中央银行借款净增加额(万元)"}, {"yjswgwgdjz(j:js)", "已结算尚未完工款的增加(减:减少)"}, {"ysltag", "已上市流通A股"},
        {"ywgwswjskdjs(j:zj)", "已完工尚未结算款的减少(减:增加)"}, {"zczj", "资产总计"},
    };
    // A missing key is compared as "", so the failure prints the expected label next to the key.
    for (const auto& [key, label] : given) EXPECT_EQ(table.count(key) ? table.at(key) : "", label) << key;
}

// Every indicator label except the report date ends in a unit in ASCII parentheses: 元, %, 次 or 天.
TEST(FieldLabels, EveryIndicatorKeyHasItsLabelEndingInItsUnit) {
    const auto& table = GetF10FieldLabels("hscp/cwzb");
    EXPECT_EQ(table.size(), std::size(kIndicatorKeys));
    const std::regex unit(R"(.+\((元|%|次|天)\)$)");
    for (const char* key : kIndicatorKeys) {
        auto found = table.find(key);
        ASSERT_NE(found, table.end()) << "no label for " << key;
        if (std::string(key) != "date") {
            EXPECT_TRUE(std::regex_match(found->second, unit)) << key << " " << found->second;
        }
    }
    const std::pair<std::string, std::string> given[] = {
        {"date", "报告日期"}, {"tbmg", "摊薄每股收益(元)"}, {"mgsy", "每股收益_调整后(元)"}, {"mgjz", "每股净资产_调整前(元)"},
        {"mgjzad", "每股净资产_调整后(元)"}, {"zclr", "总资产利润率(%)"}, {"jzsy", "净资产收益率(%)"}, {"yszz", "应收账款周转率(次)"},
        {"yszzt", "应收账款周转天数(天)"}, {"chzz", "存货周转天数(天)"}, {"yszk23", "2-3年以内应收账款(元)"}, {"yszk3", "3年以内应收账款(元)"},
        {"yfhk23", "2-3年以内预付货款(元)"}, {"yfhk3", "3年以内预付货款(元)"},
    };
    for (const auto& [key, label] : given) EXPECT_EQ(table.count(key) ? table.at(key) : "", label) << key;
}

// Rows follow the key order, so "addr" comes before "name" and "odd". Known keys take their label,
// an unknown key is shown under its own name, and values appear as stored. No records give the
// no-data row, and an error replaces every row with one failure row.
TEST(F10Rows, MembersInKeyOrderWithLabelsAndJsonValues) {
    const F10Page profile{"公司简介", "hscp/gsjj"};
    FinancialRecord record{{"name", "X"}, {"addr", "Y"}, {"odd", "3.500000"}};
    EXPECT_EQ(F10PageRows(StockItem{"浦发银行", "600000.SH", ""}, profile, {record}, ""),
              (std::vector<std::string>{"股票: 浦发银行 600000.SH", "项目: 公司简介", "--------------------",
                                        "注册地址: Y", "公司名称: X", "odd: 3.500000", "--------------------"}));
    EXPECT_EQ(F10PageRows(StockItem{"", "600000", ""}, profile, {}, ""),
              (std::vector<std::string>{"股票: 600000", "项目: 公司简介", "--------------------", "暂无数据"}));
    EXPECT_EQ(F10PageRows(StockItem{}, profile, {record}, "网络错误"), std::vector<std::string>{"获取失败: 网络错误"});

    std::vector<std::string> rows;
    // An array is listed as numbered items "项1", "项2" under the label. Its numbers are printed
    // with six decimals, so 1 becomes "1.000000".
    FormatF10Records("L", R"([{"a":1},{"a":2}])", rows);
    EXPECT_EQ(rows, (std::vector<std::string>{"L:", "  - 项1", "    a: 1.000000", "  - 项2", "    a: 2.000000"}));
    rows.clear();
    // In an object, true prints as 1 and null as nothing, and a nested array keeps its JSON text.
    FormatF10Records("L", R"({"b":true,"c":null,"d":[1]})", rows);
    EXPECT_EQ(rows, (std::vector<std::string>{"L:", "  b: 1", "  c: ", "  d: [1]"}));
    rows.clear();
    // Text that does not parse is kept whole on the label's line.
    FormatF10Records("L", "[not json", rows);
    EXPECT_EQ(rows, std::vector<std::string>{"L: [not json"});
    rows.clear();
    // Scalar items of an array print directly under their item heading, with false shown as 0.
    FormatF10Records("L", R"(["x",false])", rows);
    EXPECT_EQ(rows, (std::vector<std::string>{"L:", "  - 项1", "    x", "  - 项2", "    0"}));
    EXPECT_EQ(FormatCompanyInfoItem("12.5"), "12.500000");
}

TEST(FinancialStatements, ReportDatesChoicesRangesAndRows) {
    // The first date is the latest quarter end on or before the given day. The 49 entries walk
    // back quarter by quarter for twelve years, ending at the same quarter.
    auto dates = FormatReportDate(2024, 5, 10);
    ASSERT_EQ(dates.size(), 49u);
    EXPECT_EQ(dates[0], "20240331");
    EXPECT_EQ(dates[1], "20231231");
    EXPECT_EQ(dates[4], "20230331");
    EXPECT_EQ(dates.back(), "20120331");
    // A quarter end counts from its own day: one day earlier, the list starts at the year end
    // before.
    EXPECT_EQ(FormatReportDate(2024, 3, 31)[0], "20240331");
    EXPECT_EQ(FormatReportDate(2024, 3, 30)[0], "20231231");

    EXPECT_EQ(FinancialStatementPath(1), "hsstock/financial/income");
    EXPECT_EQ(FinancialStatementPath(7), "hsstock/financial/hm");
    // An index outside the known types falls back to the balance sheet path.
    EXPECT_EQ(FinancialStatementPath(-1), "hsstock/financial/balance");

    // A mismatched market such as "SZ" on a 6-prefixed code is not refused. Market "bj" is refused
    // even with a code that would pass. The code 830799 gets the A-share refusal, and both Hong
    // Kong code forms get their own refusal.
    struct Refusal {
        StockItem stock;
        std::string text;
    } refusals[] = {
        {{"", "600000", "SZ"}, ""},           {{"", "600000", ""}, ""},
        {{"", "300750", ""}, ""},             {{"", "830799", ""}, "仅支持沪深A股财务报表"},
        {{"", "00700", ""}, "港股暂不支持财务报表"}, {{"", "HK0700", ""}, "港股暂不支持财务报表"},
        {{"", "600000", "bj"}, "仅支持沪深A股财务报表"},
    };
    for (const Refusal& r : refusals) EXPECT_EQ(FinancialStatementRefusal(r.stock), r.text) << r.stock.code;

    std::string start, end;
    // "全部" as the start leaves start empty, and two dates given in either order come out earliest
    // first.
    FinancialStatementRange("全部", "20231231", start, end);
    EXPECT_EQ(start, "");
    EXPECT_EQ(end, "20231231");
    FinancialStatementRange("20240331", "20230331", start, end);
    EXPECT_EQ(start, "20230331");
    EXPECT_EQ(end, "20240331");
    // An empty start with "全部" as the end clears both bounds.
    FinancialStatementRange("", "全部", start, end);
    EXPECT_EQ(start + end, "");

    // Statement rows are ordered by key, and each shows its label with the value as stored.
    FinancialRecord record{{"jlr", "100.000000"}, {"agdhs", "5.000000"}};
    EXPECT_EQ(FinancialStatementRows({record}, ""),
              (std::vector<std::string>{"A股东户数: 5.000000", "净利润: 100.000000", "--------------------"}));
    EXPECT_EQ(FinancialStatementRows({}, ""), std::vector<std::string>{"暂无财务数据"});
    EXPECT_EQ(FinancialStatementRows({record}, "超时"), std::vector<std::string>{"获取失败: 超时"});
}

}  // namespace

#include <filesystem>
#include <fstream>
#include <sstream>

#include <rapidjson/document.h>

namespace {

// Every member of the stand-in's company data and statement replies is shown under a Chinese label.
std::vector<std::string> UnlabelledKeys(const std::string& file, const std::function<bool(const std::string&)>& labelled) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    std::vector<std::string> missing;
    // An unreadable file gives one entry naming it, so the test fails instead of passing with
    // nothing checked.
    if (!doc.IsObject() || !doc.HasMember("data")) return {"unreadable " + file};
    const rapidjson::Value& data = doc["data"];
    auto check = [&](const rapidjson::Value& record) {
        for (const auto& member : record.GetObject()) {
            std::string key = member.name.GetString();
            if (!labelled(key)) missing.push_back(file + ": " + key);
        }
    };
    // data holds either a list of records or one record, and each record's member names are
    // checked against the table.
    if (data.IsArray()) {
        for (const auto& record : data.GetArray()) check(record);
    } else {
        check(data);
    }
    return missing;
}

TEST(FieldLabels, TheStandInRepliesCarryOnlyLabelledKeys) {
    // The fixture tree is reached from the test data directory, so the check reads the same
    // replies the server serves.
    const std::string root = std::string(KQ_TEST_DATA_DIR) + "/../../tools/standin/fixtures/api/api/stock";
    std::vector<std::string> missing;
    // Company data pages read the fixture under the plain code, while statements read the one
    // under the code with ".sh" appended.
    for (const F10Page& page : GetF10Pages()) {
        const auto& labels = GetF10FieldLabels(page.path);
        auto more = UnlabelledKeys(root + "/" + page.path + "/600000/GET.json",
                                   [&labels](const std::string& key) { return labels.count(key) > 0; });
        missing.insert(missing.end(), more.begin(), more.end());
    }
    for (const F10Page& type : FinancialStatementTypes()) {
        auto more = UnlabelledKeys(root + "/" + type.path + "/600000.sh/GET.json",
                                   [](const std::string& key) { return FinancialFieldLabels().count(key) > 0; });
        missing.insert(missing.end(), more.begin(), more.end());
    }
    // All unlabelled keys from every file are gathered first, so one failure lists them together.
    EXPECT_TRUE(missing.empty()) << testing::PrintToString(missing);
}

}  // namespace
