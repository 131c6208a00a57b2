// FetchRealtimeQuote against loopback servers: one source per market, the exact requests, the records.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "api/quotes/quote_parsers.h"
#include "endpoint_fixture.h"

using namespace quotetest;
using namespace std::chrono_literals;

namespace {

// Fixture whose three loopback servers answer every request not matched by a specific handler with
// a valid quote, so each test only overrides the route it examines.
class RealtimeQuoteTest : public QuoteEndpointTest {
protected:
    // Tencent and Sina reply with text fixtures labelled GBK. The API server returns a US item
    // list on the US quote path and one flat quote object on every other path, which the index,
    // Beijing, fund and STAR routes all read.
    RealtimeQuoteTest() {
        tencent.HandleOthers([](const RecordedRequest&) {
            return ScriptedReply(200, Fixture("tencent_sh600519.txt"), "text/plain; charset=GBK");
        });
        sina.HandleOthers([](const RecordedRequest&) {
            return ScriptedReply(200, Fixture("sina_hk00700.txt"), "text/plain; charset=GBK");
        });
        api.HandleOthers([](const RecordedRequest& r) {
            if (r.path == "/api/v3/quote/us")
                return ScriptedReply(200, R"({"code":0,"data":{"items":[{"symbol":"usAAPL","latest":190.5,)"
                                          R"("change":1.5,"change_pct":0.79,"trade_time":"2024-05-06 16:00:00"}]}})");
            return ScriptedReply(200, R"({"code":0,"data":{"p":12.5,"ud":0.5,"pc":4.17,"t":"15:00:00"}})");
        });
    }

    // Starts one fetch and waits for exactly one delivery, returning its value, its error and the
    // thread it ran on.
    Delivered<QuoteData> Quote(const StockItem& item) {
        Collector<QuoteData> c;
        client.FetchRealtimeQuote(item, c.Callback());
        return c.One();
    }
};

// Table-driven routing check: each market and code pair must send exactly one request to the
// listed server, method and target, and must yield a quote with status 1.
TEST_F(RealtimeQuoteTest, EachMarketGoesToItsSource) {
    struct Case {
        const char* market;
        const char* code;
        const char* target;
    };
    // An empty market routes by code: 600000 goes to Tencent as sh600000 and 000001 as sz000001.
    // "kc" sends STAR codes to the API. A suffixed or odd code falls to the ssjy_more query,
    // percent-encoded (space to %20, & to %26). Index codes get a lowercase .sh or .sz, and a bare
    // 000001 gets .sz. US tickers are upper-cased and prefixed with "us".
    const Case cases[] = {
        {"", "600000", "tencent GET /q=sh600000"},
        {"", "000001", "tencent GET /q=sz000001"},
        {"", "688001", "tencent GET /q=sh688001"},
        {"a", "600000", "tencent GET /q=sh600000"},
        {"SZ", "sz000001", "tencent GET /q=sz000001"},
        {"kc", "688001", "api GET /hsrl/ssjy_more?stock_codes=688001"},
        {"", "00700", "sina GET /?list=rt_hk00700"},
        {"hk", "hk00700", "sina GET /?list=rt_hk00700"},
        {"", "HK00700", "sina GET /?list=rt_hk00700"},
        {"", "830799", "api GET /api/stock/bj/stock/real/time/830799"},
        {"bj", "bj830799", "api GET /api/stock/bj/stock/real/time/830799"},
        {"", "510300", "api GET /api/stock/fd/real/time/510300"},
        {"etf", "sh510300", "api GET /api/stock/fd/real/time/510300"},
        {"", "600000.SH", "api GET /hsrl/ssjy_more?stock_codes=600000.SH"},
        {"", "1 2&x", "api GET /hsrl/ssjy_more?stock_codes=1%202%26x"},
        {"index", "000001", "api GET /api/stock/hsindex/real/time/000001.sz"},
        {"index", "000001.SH", "api GET /api/stock/hsindex/real/time/000001.sh"},
        {"zs", "399001.SZ", "api GET /api/stock/hsindex/real/time/399001.sz"},
        // Not a mainland index: the code as given, percent-encoded in the path.
        {"index", "HSI.hk", "api GET /api/stock/hsindex/real/time/HSI.hk"},
        {"idx", "a/b?.hk", "api GET /api/stock/hsindex/real/time/a%2Fb%3F.hk"},
        {"us", "aapl", "api GET /api/v3/quote/us?symbols=usAAPL"},
        {"", "usAAPL", "api GET /api/v3/quote/us?symbols=usAAPL"},
    };
    // All three servers are cleared for each case, so Targets() lists only this case's request.
    for (const auto& c : cases) {
        api.ClearRequests();
        tencent.ClearRequests();
        sina.ClearRequests();
        auto d = Quote(Item(c.market, c.code));
        // The market and code are streamed into the failure message so a failing row can be
        // identified.
        EXPECT_EQ(d.error, "") << c.market << " " << c.code;
        EXPECT_EQ(d.value.status, 1) << c.code;
        EXPECT_EQ(Targets(), std::vector<std::string>{c.target}) << c.market << " " << c.code;
    }
}

// Checks the fields each source's parser fills, then the headers sent to the two text services.
TEST_F(RealtimeQuoteTest, RecordsOfEverySource) {
    // These values come from the tencent_sh600519.txt fixture installed by the fixture
    // constructor.
    auto tencentQuote = Quote(Item("sh", "600519")).value;
    EXPECT_DOUBLE_EQ(tencentQuote.p, 1688.00);
    EXPECT_DOUBLE_EQ(tencentQuote.cje, 395000);
    EXPECT_EQ(tencentQuote.t, "2024年05月06日15时00分03秒");

    // The Sina record fills yc but leaves volume zero and the time empty.
    auto hk = Quote(Item("hk", "00700")).value;
    EXPECT_DOUBLE_EQ(hk.p, 374.2);
    EXPECT_DOUBLE_EQ(hk.yc, 370.4);
    EXPECT_EQ(hk.v, 0);
    EXPECT_EQ(hk.t, "");

    // The US reply nests the quote in data.items: latest maps to p, change_pct to pc and
    // trade_time to t.
    auto us = Quote(Item("us", "AAPL")).value;
    EXPECT_DOUBLE_EQ(us.p, 190.5);
    EXPECT_DOUBLE_EQ(us.pc, 0.79);
    EXPECT_EQ(us.t, "2024-05-06 16:00:00");
    EXPECT_EQ(us.status, 1);

    // The flat API object maps p and t directly.
    auto bj = Quote(Item("bj", "830799")).value;
    EXPECT_DOUBLE_EQ(bj.p, 12.5);
    EXPECT_EQ(bj.t, "15:00:00");

    // The plain-text requests carry the default browser headers; Sina's also its Referer.
    auto tencentRequest = tencent.Requests().at(0);
    EXPECT_EQ(tencentRequest.Header("User-Agent"), "Mozilla/5.0");
    EXPECT_FALSE(tencentRequest.HasHeader("Referer"));
    auto sinaRequest = sina.Requests().at(0);
    EXPECT_EQ(sinaRequest.Header("Referer"), "https://finance.sina.com.cn");
    EXPECT_EQ(sinaRequest.Header("User-Agent"), "Mozilla/5.0");
}

// Invalid market and code pairs must fail with a fixed error text, delivered on a thread other
// than the caller's, and must send no request to any server.
TEST_F(RealtimeQuoteTest, ArgumentErrorsComeFromTheWorkerAndSendNothing) {
    struct Case {
        const char* market;
        const char* code;
        const char* error;
    };
    // The cases are an empty code, a suffixed code on the "a" market, an unknown market, letters
    // on sh, a blank US ticker, a bj prefix with no digits and a bare fd on the fund market.
    const Case cases[] = {
        {"sh", "", "code empty"},
        {"a", "600000.SH", "unsupported market"},
        {"nyse", "X", "unsupported market"},
        {"sh", "abc", "invalid_code"},
        {"us", "   ", "invalid_code"},
        {"bj", "bjx", "invalid_code"},
        {"fund", "fd", "invalid_code"},
    };
    for (const auto& c : cases) {
        auto d = Quote(Item(c.market, c.code));
        EXPECT_EQ(d.error, c.error) << c.market << " " << c.code;
        EXPECT_EQ(d.value.status, 0);
        // The error is known without the network, yet the callback still does not run on the
        // calling thread.
        EXPECT_NE(d.thread, std::this_thread::get_id());
    }
    // RequestTotal counts requests across all three servers.
    EXPECT_EQ(RequestTotal(), 0u);
}

// Malformed Tencent text must fail with "Invalid response" and status 0. A well-formed body
// succeeds whatever its HTTP status.
TEST_F(RealtimeQuoteTest, TextReplyFailures) {
    struct Case {
        std::string body;
        int status;
        const char* error;
    };
    // Builds a record of thirty-four values, each ending in '~'. It is well formed but still
    // expected to be rejected as too short.
    std::string fields34 = "v_sz000001=\"";
    for (int i = 0; i < 34; ++i) fields34 += std::to_string(i) + "~";
    fields34 += "\";";
    const Case cases[] = {
        {"<html>no quote</html>", 200, "Invalid response"},
        {"v_sz000001=\"1~2~3", 200, "Invalid response"},
        {fields34, 200, "Invalid response"},
        {"", 200, "Invalid response"},
        // The HTTP status is not examined: a well-formed text is a quote whatever it says.
        {Fixture("tencent_short35.txt"), 500, ""},
    };
    for (const auto& c : cases) {
        // The handler captures c by reference; it is only called during this iteration's Quote,
        // while c is alive.
        tencent.HandleOthers([&](const RecordedRequest&) { return ScriptedReply(c.status, c.body, "text/plain"); });
        auto d = Quote(Item("sz", "000001"));
        EXPECT_EQ(d.error, c.error) << c.body;
        // A non-empty expected error means status 0; an empty one means status 1.
        EXPECT_EQ(d.value.status, c.error[0] ? 0 : 1);
    }
    // Sina: fewer than nine fields.
    sina.HandleOthers([](const RecordedRequest&) { return ScriptedReply(200, "var x=\"A,B,1,2,3,4,5,6\";"); });
    // The Sina reply carries only eight comma-separated values.
    EXPECT_EQ(Quote(Item("hk", "00700")).error, "Invalid response");
}

TEST_F(RealtimeQuoteTest, TransportFailureOfATextService) {
    // Points the Tencent service at a loopback port with nothing listening, so sending the request
    // fails.
    ScopedConfig down(service::kTencentQuote, "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()));
    auto d = Quote(Item("sh", "600000"));
    EXPECT_EQ(d.error, kHttpErrSend);
    EXPECT_EQ(d.value.status, 0);
    EXPECT_EQ(status.Count(), 0u);  // outside services report no server status
}

// Application-level failures from the API server, each checked on all four routes that read the
// flat quote object; none may set status or price.
TEST_F(RealtimeQuoteTest, ServiceReplyThatFailedIsNoQuote) {
    struct Case {
        const char* body;
        const char* error;
    };
    // A non-zero code, numeric or string, reports msg as the error. Code 0 whose data is not a
    // usable quote object reports "empty quote", and so does a bare array. That includes the fifth
    // case, whose data holds an array price, an object h and a boolean pc.
    const Case cases[] = {
        {R"({"code":404,"msg":"无此股票"})", "无此股票"},
        {R"({"code":"500","msg":"内部错误"})", "内部错误"},
        {R"({"code":401,"msg":"未登录","data":{"list":[]}})", "未登录"},
        {R"({"code":0,"msg":"ok","data":[]})", "empty quote"},
        {R"({"code":0,"msg":"ok","data":{"p":[10.5],"h":{"v":1},"pc":true,"t":"15:00:00"}})", "empty quote"},
        {"[]", "empty quote"},
    };
    // The index, Beijing, fund and STAR routes all read the service's own quote object.
    const StockItem items[] = {Item("index", "000001"), Item("bj", "830799"), Item("fund", "510300"),
                               Item("kc", "688001")};
    for (const Case& c : cases) {
        // c is captured by reference and outlives every Quote in the inner loop.
        api.HandleOthers([&c](const RecordedRequest&) { return ScriptedReply(200, c.body); });
        for (const StockItem& item : items) {
            auto d = Quote(item);
            EXPECT_EQ(d.error, c.error) << item.market << " <- " << c.body;
            EXPECT_EQ(d.value.status, 0) << item.market << " <- " << c.body;
            EXPECT_EQ(d.value.p, 0) << item.market << " <- " << c.body;
        }
    }
}

// A US symbol containing "." whose first reply has no items is asked once more with the part
// before the dot. A symbol without a dot is asked only once, and a 502 HTML reply maps to the
// server-unavailable text.
TEST_F(RealtimeQuoteTest, UsShareClassAsksAgainWithTheBaseTicker) {
    api.Handle("GET", "/api/v3/quote/us", [](const RecordedRequest& r) {
        // Only the base ticker usBRK gets a quote. Its data is an array rather than data.items,
        // and its latest is the string "410.5", which is still read as 410.5.
        if (r.Param("symbols") == "usBRK")
            return ScriptedReply(200, R"({"data":[{"latest":"410.5","trade_time":"16:00"}]})");
        return ScriptedReply(200, R"({"data":{"items":[]}})");
    });
    auto d = Quote(Item("us", "brk.b"));
    EXPECT_EQ(d.error, "");
    EXPECT_DOUBLE_EQ(d.value.p, 410.5);
    // For example, brk.b is asked first as usBRK.B and then as usBRK.
    EXPECT_EQ(Targets(), (std::vector<std::string>{"api GET /api/v3/quote/us?symbols=usBRK.B",
                                                   "api GET /api/v3/quote/us?symbols=usBRK"}));

    api.ClearRequests();
    // An empty object gives "empty quote".
    api.Handle("GET", "/api/v3/quote/us", [](const RecordedRequest&) { return ScriptedReply(200, "{}"); });
    EXPECT_EQ(Quote(Item("us", "TSLA")).error, "empty quote");
    EXPECT_EQ(api.RequestCount(), 1u);  // no "." in the symbol: no second attempt

    // A 502 with an HTML body gives the fixed server-unavailable message rather than a parse
    // error.
    api.Handle("GET", "/api/v3/quote/us", [](const RecordedRequest&) { return ScriptedReply(502, "<html>"); });
    EXPECT_EQ(Quote(Item("us", "TSLA")).error, "服务器暂不可用");
}

// A callback that throws must not be called a second time. Checked on three paths: a Tencent text
// request, an API JSON request, and an unknown market that fails without any request.
TEST_F(RealtimeQuoteTest, ThrowingCallbackIsCalledOnlyOnce) {
    // Each road: the Tencent text, a service JSON path, and an answer given without a request.
    for (StockItem item : {Item("sh", "600000"), Item("bj", "830799"), Item("xx", "1")}) {
        SCOPED_TRACE(item.code);
        Inbox<std::string> errors;
        // The callback records each error it is given, then throws.
        client.FetchRealtimeQuote(item, [&](const QuoteData&, const std::string& error) {
            errors.Put(error);
            throw std::runtime_error("view broke");
        });
        ASSERT_TRUE(errors.WaitFor(1));
        // The first delivery is the real result, not the client-exception message.
        EXPECT_NE(errors.At(0), "客户端处理异常");
        // No second delivery may arrive within 300 ms.
        EXPECT_FALSE(errors.WaitFor(2, 300ms));
    }
    // Any status report within 100 ms would mean the thrown exception was counted as a server
    // failure.
    if (status.WaitFor(1, 100ms)) {
        ADD_FAILURE() << "a view's failure is no server failure: " << status.At(0).first << " " << status.At(0).second;
    }
}

// A nested fetch made inside a Tencent text callback is answered synchronously, on the same
// worker. One made inside an API callback is queued and answered later.
TEST_F(RealtimeQuoteTest, CallInsideATextCallbackRunsAtOnceOnThatWorker) {
    Inbox<std::pair<std::thread::id, std::thread::id>> threads;
    client.FetchRealtimeQuote(Item("sh", "600000"), [&](const QuoteData&, const std::string&) {
        auto outer = std::this_thread::get_id();
        bool nestedDone = false;
        // The nested Sina fetch must complete before FetchRealtimeQuote returns, which nestedDone
        // checks.
        client.FetchRealtimeQuote(Item("hk", "00700"), [&](const QuoteData& q, const std::string&) {
            nestedDone = q.status == 1;
            threads.Put({outer, std::this_thread::get_id()});
        });
        EXPECT_TRUE(nestedDone);  // answered before the nested call returned
    });
    ASSERT_TRUE(threads.WaitFor(1));
    // The outer and inner callbacks ran on one thread.
    EXPECT_EQ(threads.At(0).first, threads.At(0).second);
    // A call from a generic GET's callback is posted as a task of its own: the outer callback returns
    // before the inner answer, which needs a request of its own.
    tencent.HandleOthers([](const RecordedRequest&) {
        // The 300 ms delay keeps the inner reply from arriving before the outer callback has
        // recorded its entry.
        return ScriptedReply(200, Fixture("tencent_sh600519.txt"), "text/plain").Delay(300ms);
    });
    Inbox<std::string> order;
    client.FetchRealtimeQuote(Item("bj", "830799"), [&](const QuoteData&, const std::string&) {
        client.FetchRealtimeQuote(Item("sh", "600000"), [&](const QuoteData&, const std::string&) { order.Put("inner"); });
        order.Put("outer returned");
    });
    // Waits for both entries; their order shows the outer callback returned first.
    ASSERT_TRUE(order.WaitFor(2));
    EXPECT_EQ(order.At(0), "outer returned");
    EXPECT_EQ(order.At(1), "inner");
}

}  // namespace
