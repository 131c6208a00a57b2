#pragma once
// HTTP and HTTPS servers on 127.0.0.1 with ephemeral ports, answering with scripted replies, for the
// network tests and the stand-in service.
//
//   LoopbackServer server;                                   // or LoopbackServer(LoopbackServer::Tls::Trusted)
//   server.Reply("GET", "/healthz", {{503}, {200, R"({"code":0})"}});   // 503 first, then 200 for ever
//   server.Handle("POST", "/api/login", [&](const RecordedRequest& r) { return ScriptedReply(200, r.body); });
//   ScopedConfig cfg(service::kApi, server);                 // the api family now points at the server
//   ...
//   server.WaitForRequests(2);
//   EXPECT_EQ(server.Requests()[0].Header("User-Agent"), "Mozilla/5.0");
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

// One reply of a script: status, headers, body bytes (any bytes: GBK text is just bytes), and how to send it.
struct ScriptedReply {
    enum class Encoding { Identity, Gzip, Deflate };

    int status = 200;
    std::string body;
    std::string contentType;  // empty: "application/json" for a non-empty body, none for an empty one
    std::vector<std::pair<std::string, std::string>> headers;
    std::chrono::milliseconds delay{0};  // waited before the status line is sent
    Encoding encoding = Encoding::Identity;
    // Announce the whole (encoded) length, send only this many body bytes, then close the connection.
    std::optional<size_t> dropAfter;
    // Send the body this many bytes at a time with this pause between, like a stalling server.
    size_t dripBytes = 0;
    std::chrono::milliseconds dripPause{0};

    ScriptedReply() = default;
    ScriptedReply(int status, std::string body = {}, std::string contentType = {})
        : status(status), body(std::move(body)), contentType(std::move(contentType)) {}

    ScriptedReply& Header(std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
    ScriptedReply& Type(std::string type) {
        contentType = std::move(type);
        return *this;
    }
    ScriptedReply& Delay(std::chrono::milliseconds d) {
        delay = d;
        return *this;
    }
    ScriptedReply& Gzip() {
        encoding = Encoding::Gzip;
        return *this;
    }
    ScriptedReply& Deflate() {
        encoding = Encoding::Deflate;
        return *this;
    }
    ScriptedReply& DropAfter(size_t bytes) {
        dropAfter = bytes;
        return *this;
    }
    ScriptedReply& Drip(size_t bytes, std::chrono::milliseconds pause) {
        dripBytes = bytes;
        dripPause = pause;
        return *this;
    }
};

// The gzip stream of the bytes, for a reply sent compressed as it is (with its Content-Encoding header):
// a decompression bomb built once for many requests.
std::string GzipBytes(const std::string& data);

// One request as the server received it.
struct RecordedRequest {
    std::string method;
    std::string path;   // without the query, percent-decoded by the server
    std::string target; // the request target as sent (path and query, still encoded)
    std::string query;  // the raw query string after "?", empty when none
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;       // grouped by name
    std::vector<std::pair<std::string, std::string>> params;        // decoded query parameters
    bool tls = false;
    std::chrono::steady_clock::time_point receivedAt;

    // First value of the header (names compare without case), empty when absent.
    std::string Header(std::string_view name) const;
    size_t HeaderCount(std::string_view name) const;
    bool HasHeader(std::string_view name) const { return HeaderCount(name) > 0; }
    // All values of the header in the order received.
    std::vector<std::string> HeaderValues(std::string_view name) const;
    // First decoded value of the query parameter, empty when absent.
    std::string Param(std::string_view name) const;
};

class LoopbackServer {
public:
    enum class Tls {
        None,       // plain HTTP
        Trusted,    // HTTPS with a certificate of TestCa()
        Untrusted,  // HTTPS with a certificate of a CA nobody trusts
    };
    using Handler = std::function<ScriptedReply(const RecordedRequest&)>;

    explicit LoopbackServer(Tls tls = Tls::None);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return boundPort; }
    bool tls() const { return tlsMode != Tls::None; }
    // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT".
    std::string base() const;
    std::string Url(std::string_view pathAndQuery) const { return base() + std::string(pathAndQuery); }
    // The PEM file a client trusts to talk to the TLS servers of the tests (also for Tls::Untrusted,
    // whose certificate it does not cover).
    static std::string TrustedCaFile();

    // The replies to method + path (query ignored), in turn; the last one repeats. Replaces any earlier
    // script or handler of that method and path.
    void Reply(const std::string& method, const std::string& path, std::vector<ScriptedReply> replies);
    // A handler computing each reply of method + path; for stateful servers.
    void Handle(const std::string& method, const std::string& path, Handler handler);
    // Called for every request that no script or handler of its own matches; without it such requests
    // get 404 "no scripted reply".
    void HandleOthers(Handler handler);

    std::vector<RecordedRequest> Requests() const;
    std::vector<RecordedRequest> RequestsTo(std::string_view path) const;
    size_t RequestCount() const;
    // Waits until at least n requests arrived; false on time-out.
    bool WaitForRequests(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    void ClearRequests();

    // Stops listening and cuts short any reply delay; the destructor does it too.
    void Stop();

private:
    struct Script {
        std::vector<ScriptedReply> replies;
        size_t next = 0;
    };
    ScriptedReply Answer(const RecordedRequest& request);
    void Send(ScriptedReply reply, void* response);
    bool SleepUnlessStopping(std::chrono::milliseconds d);

    Tls tlsMode;
    std::unique_ptr<httplib::Server> server;
    int boundPort = 0;
    std::thread listener;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool stopping = false;
    std::map<std::string, Script> scripts;
    std::map<std::string, Handler> handlers;
    Handler others;
    std::vector<RecordedRequest> log;
};

// A TCP server on 127.0.0.1 that reads a request head and answers with raw bytes, then closes: for
// replies no HTTP server would send (nothing at all, a broken status line).
class RawReplyServer {
public:
    // The byte strings to send, in turn per connection; the last repeats. "" closes without a reply.
    explicit RawReplyServer(std::vector<std::string> replies);
    ~RawReplyServer();
    RawReplyServer(const RawReplyServer&) = delete;
    RawReplyServer& operator=(const RawReplyServer&) = delete;

    int port() const { return boundPort; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(boundPort); }
    size_t ConnectionCount() const { return connections.load(); }

private:
    void Run();
    std::vector<std::string> replies;
    int listenFd = -1;
    int boundPort = 0;
    std::atomic<bool> stop{false};
    std::atomic<size_t> connections{0};
    std::thread thread;
};

// A port on 127.0.0.1 that nothing listens on (bound once by the system, then released).
int ClosedLoopbackPort();

// Configuration overrides for a test's lifetime: service families pointed at loopback servers, other
// settings set. Scopes may nest; each removes only its own overrides.
class ScopedConfig {
public:
    ScopedConfig();
    ScopedConfig(std::string_view family, const LoopbackServer& server);
    ScopedConfig(std::string_view key, std::string_view value);
    ~ScopedConfig();
    ScopedConfig(const ScopedConfig&) = delete;
    ScopedConfig& operator=(const ScopedConfig&) = delete;

    // Points the family at the server; a TLS server also sets "ca_file" to the tests' CA.
    ScopedConfig& Point(std::string_view family, const LoopbackServer& server);
    ScopedConfig& Set(std::string_view key, std::string_view value);

private:
    unsigned long id;
};

// Trusts a CA file in the HTTP layer for a test's lifetime, restoring the previous one afterwards.
class ScopedTrustedCa {
public:
    explicit ScopedTrustedCa(const std::string& path = LoopbackServer::TrustedCaFile());
    ~ScopedTrustedCa();
    ScopedTrustedCa(const ScopedTrustedCa&) = delete;
    ScopedTrustedCa& operator=(const ScopedTrustedCa&) = delete;

private:
    std::string previous;
};
