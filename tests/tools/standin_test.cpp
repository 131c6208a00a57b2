#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <fcntl.h>

#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "core/api_client.h"
#include "core/atomic_file.h"
#include "core/endpoints.h"
#include "platform/http.h"
#include "standin/standin_server.h"
#include "support/inbox.h"
#include "support/loopback_server.h"
#include "support/scratch_dir.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// environ is handed to posix_spawn, so the child starts with this process's environment.
extern char** environ;

namespace {

// Writes one fixture file under root, creating its folders first. The temporary stream closes at
// the end of the statement, so the file is complete before any server reads it.
void WriteFixture(const std::string& root, const std::string& relative, const std::string& content) {
    fs::path p = fs::path(root) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

// KEY=value pairs of the stand-in's lines.
std::map<std::string, std::string> ParseLines(const std::vector<std::string>& lines) {
    // A leading "export " is dropped, and blank or # lines are skipped. A line without = is
    // ignored, and a repeated key keeps its last value. Only the first = splits, so "export K=a=b"
    // gives K mapped to "a=b".
    std::map<std::string, std::string> env;
    for (std::string line : lines) {
        if (line.rfind("export ", 0) == 0) line = line.substr(7);
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq != std::string::npos) env[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return env;
}

class StandinTest : public ::testing::Test {
protected:
    ScratchDir fixtures;
    void SetUp() override {
        // File names follow family/path/METHOD, with an optional @query part, then the extension.
        // The cases below show how a request finds its file.
        WriteFixture(fixtures.path(), "api/api/stock/hslt/list/GET.json", R"({"code":0,"data":[]})");
        WriteFixture(fixtures.path(), "api/api/stock/hsrl/ssjy/GET@code=600000.json", R"({"code":0,"which":"600000"})");
        WriteFixture(fixtures.path(), "api/api/stock/hsrl/ssjy/GET@code=600000&lt=5.json", R"({"code":0,"which":"both"})");
        WriteFixture(fixtures.path(), "api/api/stock/hsrl/ssjy/GET.json", R"({"code":0,"which":"any"})");
        WriteFixture(fixtures.path(), "api/api/watch/add/POST.json", R"({"code":0,"msg":"added"})");
        // The quote text holds non-UTF-8 bytes, and the test expects them back byte for byte.
        WriteFixture(fixtures.path(), "tencent_quote/q=sh600000/GET.txt", "v_sh600000=\"1~\xC6\xD6\xB7\xA2\";");
        // A file in the legacy family's folder; requests made to other families must never reach
        // it.
        WriteFixture(fixtures.path(), "legacy/private/GET.txt", "must stay private");
    }
};

}  // namespace

TEST_F(StandinTest, EveryFamilyListensWithItsSchemeAndAnswersTheHealthCheck) {
    StandinServer standin({fixtures.path(), ""});
    ScopedTrustedCa trust(standin.caFile());
    ASSERT_EQ(standin.Families().size(), ServiceFamilies().size());
    for (const std::string& family : ServiceFamilies()) {
        SCOPED_TRACE(family);
        const std::string scheme = GetServiceEndpoint(family).scheme;
        EXPECT_EQ(standin.Base(family).rfind(scheme + "://127.0.0.1:", 0), 0u);
        HttpResult r = HttpSimpleRequest(standin.Base(family) + "/healthz");
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.status, 200);
    }
    // Pins the api family to https, so the TLS path is exercised.
    EXPECT_EQ(GetServiceEndpoint(service::kApi).scheme, "https");
}

TEST_F(StandinTest, FixturesAreChosenByMethodPathAndQuery) {
    StandinServer standin({fixtures.path(), ""});
    ScopedTrustedCa trust(standin.caFile());
    const std::string api = standin.Base(service::kApi);
    struct Case {
        std::string url;
        // A null body sends a GET and a body sends a POST. The second hslt/list case's 404 text
        // names POST.
        const std::string* body;
        int status;
        std::string reply;
    };
    const std::string post = R"({"code":"600000"})";
    // code=600000 alone takes the @code=600000 file rather than the bare one. lt=5&code=600000
    // takes the code=600000&lt=5 file although its parameters come in the other order. code=000001
    // has no file of its own and falls back to the bare GET file. A POST to a path with only a GET
    // file gets 404 and a text naming the method and path.
    const Case cases[] = {
        {api + "/api/stock/hslt/list", nullptr, 200, R"({"code":0,"data":[]})"},
        {api + "/api/stock/hsrl/ssjy?code=600000", nullptr, 200, R"({"code":0,"which":"600000"})"},
        {api + "/api/stock/hsrl/ssjy?lt=5&code=600000", nullptr, 200, R"({"code":0,"which":"both"})"},
        {api + "/api/stock/hsrl/ssjy?code=000001", nullptr, 200, R"({"code":0,"which":"any"})"},
        {api + "/api/watch/add", &post, 200, R"({"code":0,"msg":"added"})"},
        {api + "/api/stock/hslt/list", &post, 404, "no fixture for POST /api/stock/hslt/list"},
        {api + "/api/stock/none", nullptr, 404, "no fixture for GET /api/stock/none"},
        {standin.Base(service::kTencentQuote) + "/q=sh600000", nullptr, 200, "v_sh600000=\"1~\xC6\xD6\xB7\xA2\";"},
        // Climbing out of the family's folder, plainly or encoded, finds nothing.
        {standin.Base(service::kLegacy) + "/private", nullptr, 200, "must stay private"},
        {standin.Base(service::kTencentQuote) + "/%2e%2e/legacy/private", nullptr, 404, ""},
        {standin.Base(service::kTencentQuote) + "/..%2flegacy%2fprivate", nullptr, 404, ""},
        {standin.Base(service::kTencentQuote) + "/%2E%2E/%2E%2E/x", nullptr, 404, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HttpResult r = HttpSimpleRequest(c.url, c.body);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.status, c.status);
        // An empty expected reply marks the climbing cases. For them only the absence of the
        // private file's text is checked, whatever the 404 body is.
        if (!c.reply.empty()) {
            EXPECT_EQ(r.body, c.reply);
        } else {
            EXPECT_EQ(r.body.find("must stay private"), std::string::npos);
        }
    }
}

// Calls FixtureReply directly, without a server, so paths with literal dot segments reach the
// fixture lookup exactly as written.
TEST_F(StandinTest, PathsThatClimbOutOfTheFamilyFolderAreRefused) {
    RecordedRequest r;
    r.method = "GET";
    for (const char* path : {"/../legacy/private", "/a/../../legacy/private", "/./../legacy/private"}) {
        SCOPED_TRACE(path);
        r.path = path;
        ScriptedReply reply = StandinServer::FixtureReply(fixtures.path(), service::kTencentQuote, r);
        EXPECT_EQ(reply.status, 404);
    }
    // The same file is still served when asked of its own family. The 404s above therefore come
    // from the climb, not from a missing file.
    r.path = "/private";
    EXPECT_EQ(StandinServer::FixtureReply(fixtures.path(), service::kLegacy, r).body, "must stay private");
}

// A handler registered for a family, method and path answers in place of the fixture file at the
// same path.
TEST_F(StandinTest, HandlersWinOverFixtures) {
    StandinServer standin({fixtures.path(), ""});
    standin.Handle(service::kApi, "GET", "/api/stock/hslt/list",
                   [](const RecordedRequest&) { return ScriptedReply(200, R"({"code":0,"data":["h"]})"); });
    ScopedTrustedCa trust(standin.caFile());
    HttpResult r = HttpSimpleRequest(standin.Base(service::kApi) + "/api/stock/hslt/list");
    EXPECT_EQ(r.body, R"({"code":0,"data":["h"]})");
}

TEST_F(StandinTest, ClientPointedByTheEnvLinesFindsAHealthyServer) {
    ScratchDir state;
    StandinServer standin({fixtures.path(), state.File("ca.pem")});
    EXPECT_EQ(standin.caFile(), state.File("ca.pem"));
    ASSERT_TRUE(standin.WriteEnvFile(state.File("standin.env")));
    std::string text;
    ASSERT_TRUE(ReadWholeFile(state.File("standin.env"), text));
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    auto env = ParseLines(lines);
    // Once parsed, the written file and EnvLines() carry the same pairs.
    EXPECT_EQ(env, ParseLines(standin.EnvLines()));
    ASSERT_EQ(env.count("KELVANE_API"), 1u);
    ASSERT_EQ(env["KELVANE_CA_FILE"], state.File("ca.pem"));

    ScopedConfig cfg;
    for (const auto& [key, value] : env) {
        // substr(8) drops the keys' eight-character prefix and the rest is lowercased. For
        // example, the CA key becomes the ca_file setting the client reads.
        std::string setting = key.substr(8);
        for (char& ch : setting) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        cfg.Set(setting, value);
    }
    ApiClient client;
    Inbox<std::pair<bool, std::string>> done;
    // Health check against the configured api base; success is ok true with an empty error.
    client.CheckServerHealth([&](bool ok, const std::string& e) { done.Put({ok, e}); });
    ASSERT_TRUE(done.WaitFor(1));
    EXPECT_EQ(done.At(0), std::make_pair(true, std::string()));
    Inbox<ApiResponse> reply;
    // Answered by the hslt/list GET fixture, whose code is 0.
    client.FetchJson(client.StockApiUrl("hslt/list"), [&](const ApiResponse& r) { reply.Put(r); });
    ASSERT_TRUE(reply.WaitFor(1));
    EXPECT_EQ(reply.At(0).code, 0);
}

TEST_F(StandinTest, ProgramWritesTheEnvFileServesAndStopsOnTerm) {
    ScratchDir state;
    const std::string envFile = state.File("standin.env");
    std::string program = KQ_STANDIN_PROGRAM;
    std::vector<std::string> args = {program, "--fixtures", fixtures.path(), "--env-file", envFile,
                                     "--ca-file", state.File("ca.pem")};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output (fd 1) goes to /dev/null, which keeps it out of the test's
    // output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Polls every 20 ms for up to 20 s until the env file appears, which is the sign that the
    // program is serving.
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!fs::exists(envFile) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    std::string text;
    bool started = ReadWholeFile(envFile, text);
    std::map<std::string, std::string> env;
    // The checks run only when the program started. This way the child is killed and reaped below
    // in every case before the ASSERT on started can return.
    if (started) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        env = ParseLines(lines);
        ScopedTrustedCa trust(env["KELVANE_CA_FILE"]);
        HttpResult r = HttpSimpleRequest(env["KELVANE_API"] + "/healthz");
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(env["KELVANE_API"].rfind("https://127.0.0.1:", 0), 0u);
        EXPECT_EQ(env["KELVANE_LEGACY"].rfind("http://127.0.0.1:", 0), 0u);
    }
    // SIGTERM must end the program with exit status 0. Its shutdown removes the env file, while
    // the CA file stays.
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(started) << "the stand-in never wrote its env file";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(envFile));
    EXPECT_TRUE(fs::exists(state.File("ca.pem")));
}
