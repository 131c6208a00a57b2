#include "standin/standin_server.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "standin/generated_replies.h"
#include "standin/instrument_names.h"
#include "standin/quote_replies.h"
#include "standin/tencent_records.h"
#include "support/account_server.h"

namespace {

// The stock pools are asked by trading date; any date that has no fixture of its own is answered with
// the pool of the one day kept in the fixtures, so the lists show data on whatever day the client asks.
ScriptedReply PoolOfAnyDay(const std::string& dir, const RecordedRequest& r) {
    ScriptedReply reply = StandinServer::FixtureReply(dir, "api", r);
    static const std::string prefix = "/api/stock/hslt/";
    if (reply.status != 404 || r.path.rfind(prefix, 0) != 0) return reply;
    const std::string rest = r.path.substr(prefix.size());  // "<pool>/<date>"
    const size_t slash = rest.find('/');
    if (slash != 4 || rest.size() != 4 + 1 + 10) return reply;
    RecordedRequest kept = r;
    kept.path = prefix + rest.substr(0, 5) + "2024-01-15";
    kept.target = kept.path;
    return StandinServer::FixtureReply(dir, "api", kept);
}

// A working account and cloud watchlist on the API family, with one account to try and a fixed SMS
// code so that a registration can be completed by hand.
void InstallAccountService(StandinServer& server) {
    auto accounts = std::make_shared<AccountServer>();
    accounts->SetFixedSmsCode("123456");
    const int32_t demo = accounts->AddUser("13800138000", "demo1234", "演示用户", "演示");
    const int32_t home = accounts->DefaultCategory(demo);
    const int32_t watch = accounts->AddCategory(demo, "关注");
    accounts->AddItem(demo, "600000", "浦发银行", home);
    accounts->AddItem(demo, "000001", "平安银行", home);
    accounts->AddItem(demo, "600519", "贵州茅台", watch);

    const std::string dir = server.fixturesDir();
    auto generated = std::make_shared<const GeneratedStockReplies>(
        dir, [dir](const std::string& digits) { return QuoteReplies::FixturePrice(dir, digits); });
    auto quotes = InstallQuoteReplies(server, generated);
    server.Server("api").HandleOthers([accounts, dir, generated, quotes](const RecordedRequest& r) {
        // POST /standin/expire-login?phone=<phone>: the account's logins expire, so that the program's
        // next watchlist call meets the service's expired-login reply.
        if (r.path == "/standin/expire-login" && r.method == "POST") {
            const int expired = accounts->ExpireTokens(r.Param("phone"));
            return ScriptedReply(200, "{\"code\":0,\"msg\":\"ok\",\"data\":{\"expired\":" +
                                          std::to_string(expired) + "}}");
        }
        if (std::optional<ScriptedReply> reply = accounts->Answer(r)) return *reply;
        ScriptedReply reply = PoolOfAnyDay(dir, r);
        // An instrument without fixtures of its own is answered from the template instrument's.
        if (reply.status == 404) {
            if (std::optional<ScriptedReply> made = generated->Answer(r)) return *made;
            if (std::optional<ScriptedReply> made = quotes->Answer(r)) return *made;
        }
        return reply;
    });
}

// Prices that move, so that price alerts and the spoken broadcast have something to report: each
// request for 平安银行 (sz000001) answers the next price of a cycle from the previous close up by 0.5 %
// steps to +10 %, then back to the previous close. The other fields come from the fixture.
std::string MovingTencentQuote(const std::string& fixture, int64_t step) {
    std::vector<std::string> fields = SplitTencentRecord(fixture);
    if (!IsTencentQuoteRecord(fields)) return fixture;
    const double previousClose = std::atof(fields[4].c_str());
    const double price = std::round(previousClose * (1.0 + 0.005 * static_cast<double>(step % 21)) * 100.0) / 100.0;
    SetTencentPrice(fields, price, previousClose);
    return JoinTencentRecord(fields);
}

void InstallMovingPrices(StandinServer& server) {
    auto requests = std::make_shared<std::atomic<int64_t>>(0);
    const std::string dir = server.fixturesDir();
    server.Handle("tencent_quote", "GET", "/q=sz000001", [requests, dir](const RecordedRequest& r) {
        ScriptedReply reply = StandinServer::FixtureReply(dir, "tencent_quote", r);
        if (reply.status == 200) reply.body = MovingTencentQuote(reply.body, requests->fetch_add(1));
        return reply;
    });
}

// One search hit as the service writes it: an index carries its exchange as a suffix, a stock or a fund
// its bare code and its market word.
void WriteSearchHit(std::string& out, const std::string& code, const std::string& name, bool index) {
    std::string dm = code;
    std::string market;
    if (index) {
        const bool shenzhen = code.rfind("399", 0) == 0;
        dm += shenzhen ? ".SZ" : ".SH";
        market = shenzhen ? "sz" : "sh";
    } else if (code.size() == 5) {
        market = "HK";
    } else if (code[0] == '1' || code[0] == '5') {
        market = "ETF";
    } else {
        market = code[0] == '6' ? "sh" : (code[0] == '4' || code[0] == '8' || code[0] == '9') ? "bj" : "sz";
    }
    if (out.size() > 1) out += ",";
    out += "{\"dm\":\"" + dm + "\",\"mc\":\"" + name + "\",\"jys\":\"" + market + "\"}";
}

// The search answers with the instruments the stand-in lists whose code or name holds the query, a code
// that starts with it first; a query that none holds (a pinyin abbreviation, say) gets the fixture's rows.
void InstallSearch(StandinServer& server) {
    const std::string dir = server.fixturesDir();
    auto names = std::make_shared<const InstrumentNames>(InstrumentNames::Read(dir));
    server.Handle("api", "GET", "/search", [dir, names](const RecordedRequest& r) {
        const std::string query = r.Param("q");
        const int limit = std::clamp(std::atoi(r.Param("limit").c_str()), 1, 20);
        struct Hit {
            int rank;
            std::string code;
            const std::string* name;
            bool index;
        };
        std::vector<Hit> hits;
        for (const bool index : {false, true}) {
            for (const auto& [code, name] : index ? names->indexes : names->stocks) {
                if (query.empty()) break;
                const int rank = code == query ? 0 : code.rfind(query, 0) == 0 ? 1
                                 : code.find(query) != std::string::npos || name.find(query) != std::string::npos
                                     ? 2
                                     : -1;
                if (rank >= 0) hits.push_back({rank, code, &name, index});
            }
        }
        if (hits.empty()) return StandinServer::FixtureReply(dir, "api", r);
        std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.rank < b.rank; });
        std::string data = "[";
        for (size_t i = 0; i < hits.size() && i < static_cast<size_t>(limit); ++i) {
            WriteSearchHit(data, hits[i].code, *hits[i].name, hits[i].index);
        }
        return ScriptedReply(200, "{\"code\":0,\"msg\":\"success\",\"data\":" + data + "]}");
    });
}

}  // namespace

// Handlers for what fixture files cannot express (state kept between requests, answers computed from
// the request) are installed here, one call per group, as the stand-in grows.
void InstallStandinHandlers(StandinServer& server) {
    InstallAccountService(server);
    InstallMovingPrices(server);
    InstallSearch(server);
}
