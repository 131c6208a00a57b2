#include "standin/standin_server.h"

#include <memory>
#include <string>

#include "support/account_server.h"

namespace {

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
    server.Server("api").HandleOthers([accounts, dir](const RecordedRequest& r) {
        // POST /standin/expire-login?phone=<phone>: the account's logins expire, so that the program's
        // next watchlist call meets the service's expired-login reply.
        if (r.path == "/standin/expire-login" && r.method == "POST") {
            const int expired = accounts->ExpireTokens(r.Param("phone"));
            return ScriptedReply(200, "{\"code\":0,\"msg\":\"ok\",\"data\":{\"expired\":" +
                                          std::to_string(expired) + "}}");
        }
        if (std::optional<ScriptedReply> reply = accounts->Answer(r)) return *reply;
        return StandinServer::FixtureReply(dir, "api", r);
    });
}

}  // namespace

// Handlers for what fixture files cannot express (state kept between requests, answers computed from
// the request) are installed here, one call per group, as the stand-in grows.
void InstallStandinHandlers(StandinServer& server) { InstallAccountService(server); }
