// The Stock Connect tables in the main list against the stand-in: the rows of each table, the failures
// the service can give, and a reply that comes when the frame is closing.
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "app/date_helpers.h"
#include "app/frame_fixture.h"
#include "speech/utf8_text.h"
#include "ui/navigation/list_dialogs_test_support.h"
#include "ui/research/stock_connect_rows.h"
#include "watchlist/watch_list_control.h"

namespace {

class StockConnectTablesTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        std::ofstream(program.path() + "/sous/enter_list.wav") << "RIFF";
    }
    std::vector<std::string> Rows() const {
        std::vector<std::string> texts;
        if (WatchListControl* list = frame->ActiveContentList()) {
            for (const WatchListRow& row : list->rows) texts.push_back(row.text);
        }
        return texts;
    }
    bool Shows(const std::string& line) const {
        for (const std::string& row : Rows()) {
            if (row == line) return true;
        }
        return false;
    }
    // Starts the entry as the navigation does: the entry becomes the list's title, then its table starts.
    void Start(const std::string& label) {
        frame->currentCategory = U(label.c_str());
        frame->ShowStockConnectTable(label);
    }
    // A showapi reply of the stand-in for one table, instead of its fixture.
    void Answer(const std::string& path, const std::string& body, std::chrono::milliseconds delay = {}) {
        standin.Handle("api", "POST", path, [body, delay](const RecordedRequest&) {
            ScriptedReply reply(200, body);
            reply.delay = delay;
            return reply;
        });
    }
    static constexpr const char* kEmptyList =
        R"({"showapi_res_code":0,"showapi_res_error":"","showapi_res_body":{"ret_code":0,"list":[]}})";
};

TEST_F(StockConnectTablesTest, EachTableFillsTheMainListWithItsLinesAndNames) {
    struct Case {
        const char* label;
        std::vector<std::string> expected;  // lines the table shows, among others
    };
    const Case cases[] = {
        {"沪深通标的",
         {"字段说明: 代码=证券代码，名称=证券名称，纳入日期=纳入沪深通日期", "市场: 沪股通",
          "代码:600519，名称:贵州茅台，纳入日期:2014-11-17", "市场: 深股通",
          "代码:000001，名称:平安银行，纳入日期:2016-12-05"}},
        {"成交TOP10",
         {"表头: 日期 | 代码 | 名称 | 市场 | 排名 | 成交额 | 净成交",
          "日期:2024-01-15，代码:600519，名称:贵州茅台，市场:sh，排名:1，成交额:2345678901，净成交:523456789"}},
        {"资金动向历史",
         {"表头: 日期 | 北向资金 | 南向资金 | 沪股通 | 深股通",
          "日期:2024-01-09，北向资金:35.6，南向资金:21.3，沪股通:20.1，深股通:15.5"}},
        {"每日统计",
         {"表头: 日期 | 买入额 | 卖出额 | 买入笔数 | 卖出笔数",
          "日期:2024-01-02，买入额:600，卖出额:580，买入笔数:1200000，卖出笔数:1150000"}},
        {"日持股变化",
         {"代码: 300628，名称: -", "表头: 日期 | 代码 | 名称 | 市场 | 持股数量 | 占比",
          "日期:2024-01-02，代码:300628，名称:-，市场:sz，持股数量:12345000，占比:12.5%"}},
    };
    for (const Case& c : cases) {
        Start(c.label);
        EXPECT_EQ(LastStatus(), "拉取中...") << c.label;
        ASSERT_TRUE(PumpUntil([&] { return Shows(c.expected.back()); }, 8000)) << c.label << "\n" << Rows().size();
        for (const std::string& line : c.expected) EXPECT_TRUE(Shows(line)) << c.label << ": " << line;
        // Success leaves the navigation's status as it was.
        EXPECT_EQ(LastStatus(), "拉取中...") << c.label;
        EXPECT_EQ(frame->ActiveContentList()->GetSelection(), 0) << c.label;
    }
    EXPECT_TRUE(Played("enter_list"));
    EXPECT_TRUE(SaveWindowScreenshot(frame, "stock_connect_main_list.png"));

    // The requests carried the dates of the table: the latest trading day, and the days before it.
    const std::time_t now = CurrentWallTime();
    const std::vector<RecordedRequest> flow = standin.Server("api").RequestsTo("/api/showapi/131-79");
    ASSERT_FALSE(flow.empty());
    EXPECT_EQ(flow.back().Param("begin_date"), DaysAgoYmd(now, 7));
    EXPECT_EQ(flow.back().Param("end_date"), LatestTradingDateYmd(now));
    const std::vector<RecordedRequest> holdings = standin.Server("api").RequestsTo("/api/showapi/131-81");
    ASSERT_FALSE(holdings.empty());
    EXPECT_EQ(holdings.back().Param("code"), "300628");
    EXPECT_EQ(holdings.back().Param("begin_date"), DaysAgoYmd(now, 30));
    const std::vector<RecordedRequest> markets = standin.Server("api").RequestsTo("/api/showapi/131-78");
    ASSERT_EQ(markets.size(), 2u);
    EXPECT_EQ(markets[0].Param("market"), "sh");
    EXPECT_EQ(markets[1].Param("market"), "sz");
}

TEST_F(StockConnectTablesTest, FailedLoadsSayWhyInTheListAndOnTheStatusLine) {
    struct Case {
        const char* label;
        const char* path;
        std::vector<std::string> rows;
        const char* status;
    };
    const Case cases[] = {
        {"成交TOP10", "/api/showapi/131-80", {"获取失败: 无数据"}, "获取失败: 无数据"},
        {"资金动向历史", "/api/showapi/131-79", {"获取失败: 无数据"}, "获取失败: 无数据"},
        {"每日统计", "/api/showapi/131-82", {}, "当前区间暂无数据"},
        {"日持股变化", "/api/showapi/131-81", {}, "当前代码暂无持股变化数据"},
        // The Shanghai list arrives; the Shenzhen answer is empty, and only its failure is shown.
        {"沪深通标的", "/api/showapi/131-78", {"获取失败: 无数据"}, "获取失败: 无数据"},
    };
    for (const Case& c : cases) {
        if (std::string(c.label) == "沪深通标的") {
            standin.Handle("api", "POST", c.path, [](const RecordedRequest& request) {
                if (request.Param("market") == "sh") {
                    return ScriptedReply(200, R"({"showapi_res_code":0,"showapi_res_body":{"ret_code":0,"list":[{"code":"600519","in_date":"2014-11-17"}]}})");
                }
                return ScriptedReply(200, kEmptyList);
            });
        } else {
            Answer(c.path, kEmptyList);
        }
        frame->ShowStatusMessage(U("就绪"));
        Start(c.label);
        ASSERT_TRUE(PumpUntil([&] { return LastStatus() == c.status; }, 8000)) << c.label << ": " << LastStatus();
        PumpEvents(50);
        if (!c.rows.empty()) {
            EXPECT_EQ(Rows(), c.rows) << c.label;
        }
    }
    // The hints of the two tables that explain an empty period.
    Start("每日统计");
    ASSERT_TRUE(PumpUntil([&] { return Rows().size() == 2 && Rows()[1].rfind("提示: ", 0) == 0; }, 8000));
    EXPECT_EQ(Rows()[0].rfind("区间: ", 0), 0u) << Rows()[0];
}

TEST_F(StockConnectTablesTest, AReplyWhileTheFrameIsClosingShowsNothing) {
    Answer("/api/showapi/131-79",
           R"({"showapi_res_code":0,"showapi_res_body":{"ret_code":0,"list":[{"trade_date":"2024-01-09","north_money":1}]}})",
           std::chrono::milliseconds(600));
    frame->currentCategory = U("资金动向历史");
    frame->ShowTextRows({"之前的行"});
    Start("资金动向历史");
    frame->closing.store(true);
    ASSERT_TRUE(PumpUntil([&] { return !standin.Server("api").RequestsTo("/api/showapi/131-79").empty(); }, 5000));
    PumpEvents(1500);
    EXPECT_EQ(Rows(), std::vector<std::string>{"之前的行"});
    frame->closing.store(false);

    // Without the closing flag the same reply replaces the rows, wherever the user has gone meanwhile.
    Start("资金动向历史");
    frame->currentCategory = U("新闻");
    EXPECT_TRUE(PumpUntil([&] { return Shows("日期:2024-01-09，北向资金:1，南向资金:-，沪股通:-，深股通:-"); }, 8000));
}

}  // namespace
