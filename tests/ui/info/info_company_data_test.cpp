// Rows of the company data pages and statements, the statement chooser's rules and the label tables.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ui/info/info_company_data.h"
#include "ui/info/info_labels.h"

namespace {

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
    EXPECT_TRUE(GetF10FieldLabels("hscp/none").empty());
    EXPECT_EQ(GetF10FieldLabels("hscp/gsjj").size(), 39u);

    const auto& statement = FinancialFieldLabels();
    EXPECT_EQ(statement.at("agdhs"), "A股东户数");
    EXPECT_EQ(statement.at("j_kcg"), "减:库存股");
    EXPECT_EQ(statement.at("dysyzj(j:js)"), "递延收益增加(减:减少)");
    EXPECT_EQ(statement.count("AGDHS"), 0u);
}

TEST(FieldLabels, ConcurrentFirstUseBuildsOneTable) {
    std::vector<std::thread> threads;
    std::vector<const void*> seen(8);
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = &FinancialFieldLabels(); });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<const void*>(seen.begin(), seen.end()).size(), 1u);
}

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
    FormatF10Records("L", R"([{"a":1},{"a":2}])", rows);
    EXPECT_EQ(rows, (std::vector<std::string>{"L:", "  - 项1", "    a: 1.000000", "  - 项2", "    a: 2.000000"}));
    rows.clear();
    FormatF10Records("L", R"({"b":true,"c":null,"d":[1]})", rows);
    EXPECT_EQ(rows, (std::vector<std::string>{"L:", "  b: 1", "  c: ", "  d: [1]"}));
    rows.clear();
    FormatF10Records("L", "[not json", rows);
    EXPECT_EQ(rows, std::vector<std::string>{"L: [not json"});
    rows.clear();
    FormatF10Records("L", R"(["x",false])", rows);
    EXPECT_EQ(rows, (std::vector<std::string>{"L:", "  - 项1", "    x", "  - 项2", "    0"}));
    EXPECT_EQ(FormatCompanyInfoItem("12.5"), "12.500000");
}

TEST(FinancialStatements, ReportDatesChoicesRangesAndRows) {
    auto dates = FormatReportDate(2024, 5, 10);
    ASSERT_EQ(dates.size(), 49u);
    EXPECT_EQ(dates[0], "20240331");
    EXPECT_EQ(dates[1], "20231231");
    EXPECT_EQ(dates[4], "20230331");
    EXPECT_EQ(dates.back(), "20120331");
    EXPECT_EQ(FormatReportDate(2024, 3, 31)[0], "20240331");
    EXPECT_EQ(FormatReportDate(2024, 3, 30)[0], "20231231");

    EXPECT_EQ(FinancialStatementPath(1), "hsstock/financial/income");
    EXPECT_EQ(FinancialStatementPath(7), "hsstock/financial/hm");
    EXPECT_EQ(FinancialStatementPath(-1), "hsstock/financial/balance");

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
    FinancialStatementRange("全部", "20231231", start, end);
    EXPECT_EQ(start, "");
    EXPECT_EQ(end, "20231231");
    FinancialStatementRange("20240331", "20230331", start, end);
    EXPECT_EQ(start, "20230331");
    EXPECT_EQ(end, "20240331");
    FinancialStatementRange("", "全部", start, end);
    EXPECT_EQ(start + end, "");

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
    if (!doc.IsObject() || !doc.HasMember("data")) return {"unreadable " + file};
    const rapidjson::Value& data = doc["data"];
    auto check = [&](const rapidjson::Value& record) {
        for (const auto& member : record.GetObject()) {
            std::string key = member.name.GetString();
            if (!labelled(key)) missing.push_back(file + ": " + key);
        }
    };
    if (data.IsArray()) {
        for (const auto& record : data.GetArray()) check(record);
    } else {
        check(data);
    }
    return missing;
}

TEST(FieldLabels, TheStandInRepliesCarryOnlyLabelledKeys) {
    const std::string root = std::string(KQ_TEST_DATA_DIR) + "/../../tools/standin/fixtures/api/api/stock";
    std::vector<std::string> missing;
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
    EXPECT_TRUE(missing.empty()) << testing::PrintToString(missing);
}

}  // namespace
