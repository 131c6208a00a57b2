#include "support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <httplib.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <stdexcept>

#include "core/endpoints.h"
#include "platform/http.h"
#include "support/test_ca.h"

namespace {

// The length check comes first, so std::equal never reads past b. Each char is cast to unsigned
// char before tolower, because passing a negative char to tolower is undefined.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// zlib stream of the body: gzip wrapper (windowBits 31) or the zlib wrapper HTTP calls "deflate" (15).
std::string Compress(const std::string& data, int windowBits) {
    // deflateBound gives a buffer large enough for the whole output, so a single deflate call with
    // Z_FINISH is enough. After it, the string is trimmed to total_out. deflateEnd frees the
    // stream before any failure is thrown.
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::string out;
    out.resize(deflateBound(&zs, data.size()));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

// Scripts and handlers are keyed on method plus path without the query, for example "GET
// /api/items", so the query string never selects a reply.
std::string Key(const std::string& method, const std::string& path) { return method + " " + path; }

// Bytes per provider write when a reply sets no dripBytes.
constexpr size_t kChunk = 64 * 1024;

// Gives access to the listening socket, whose backlog the server library fixes at 5: too few for the
// tests that open dozens of connections at once (the surplus would wait for SYN retransmission).
template <class Base>
struct ExposedServer : Base {
    using Base::Base;
    // svr_sock_ is a protected member of the library's server. Reaching it through a derived type
    // is the only way to get the socket.
    int ListeningSocket() const { return this->svr_sock_; }
};

}  // namespace

// Uses the same gzip wrapper (windowBits 31) that Send applies, so a test can build matching
// bytes.
std::string GzipBytes(const std::string& data) { return Compress(data, 31); }

// Returns the first header matching case-insensitively. An absent header and an empty value both
// give "", and HeaderCount tells the two apart.
std::string RecordedRequest::Header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (EqualsNoCase(k, name)) return v;
    return {};
}

size_t RecordedRequest::HeaderCount(std::string_view name) const {
    return static_cast<size_t>(
        std::count_if(headers.begin(), headers.end(), [&](const auto& h) { return EqualsNoCase(h.first, name); }));
}

std::vector<std::string> RecordedRequest::HeaderValues(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& [k, v] : headers)
        if (EqualsNoCase(k, name)) values.push_back(v);
    return values;
}

// Unlike headers, query and form parameter names are matched case-sensitively.
std::string RecordedRequest::Param(std::string_view name) const {
    for (const auto& [k, v] : params)
        if (k == name) return v;
    return {};
}

LoopbackServer::LoopbackServer(Tls tls) : tlsMode(tls) {
    if (tls == Tls::None) {
        server = std::make_unique<ExposedServer<httplib::Server>>();
    } else {
        // A client that trusts only TrustedCaFile can verify the Trusted certificate but not the
        // one from the untrusted CA.
        TlsIdentity id = (tls == Tls::Trusted ? TestCa() : UntrustedTestCa()).IssueServerCertificate();
        // The server context takes its own references to certificate and key.
        server = std::make_unique<ExposedServer<httplib::SSLServer>>(id.cert.get(), id.key.get());
    }
    if (!server->is_valid()) throw std::runtime_error("loopback server: invalid server setup");
    // Enough threads for the stress tests' parallel exchanges; delayed replies occupy one each.
    server->new_task_queue = [] { return new httplib::ThreadPool(32); };
    // Idle keep-alive connections close after one second, and reads and writes time out after ten.
    server->set_keep_alive_timeout(1);
    // Header block and body go out in separate writes; without this the body waits for a delayed ACK.
    server->set_tcp_nodelay(true);
    server->set_read_timeout(10);
    server->set_write_timeout(10);

    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest r;
        r.method = req.method;
        r.path = req.path;
        r.target = req.target;
        // The query keeps everything after the first '?', without the '?' itself: "/a?x=1&y=2"
        // gives "x=1&y=2".
        if (size_t q = req.target.find('?'); q != std::string::npos) r.query = req.target.substr(q + 1);
        r.body = req.body;
        for (const auto& [k, v] : req.headers) {
            // The server adds these to every request it hands over; they were not sent.
            if (k == "REMOTE_ADDR" || k == "REMOTE_PORT" || k == "LOCAL_ADDR" || k == "LOCAL_PORT") continue;
            r.headers.emplace_back(k, v);
        }
        for (const auto& [k, v] : req.params) r.params.emplace_back(k, v);
        r.tls = tlsMode != Tls::None;
        r.receivedAt = std::chrono::steady_clock::now();
        // Logged before it is answered, so a test can see a request whose handler or delay still runs.
        {
            std::lock_guard<std::mutex> lock(mutex);
            log.push_back(r);
        }
        changed.notify_all();
        Send(Answer(r), &res);
    };
    // The pattern ".*" sends every path of each of these methods to the one handler, so the
    // routing decision lies in Answer.
    server->Get(".*", handler);
    server->Post(".*", handler);
    server->Put(".*", handler);
    server->Patch(".*", handler);
    server->Delete(".*", handler);
    server->Options(".*", handler);

    // Binds to a free port chosen by the system. Calling listen again on the same socket then
    // raises its backlog to 512.
    boundPort = server->bind_to_any_port("127.0.0.1");
    if (boundPort <= 0) throw std::runtime_error("loopback server: cannot bind 127.0.0.1");
    int fd = tlsMode == Tls::None ? static_cast<ExposedServer<httplib::Server>*>(server.get())->ListeningSocket()
                                  : static_cast<ExposedServer<httplib::SSLServer>*>(server.get())->ListeningSocket();
    ::listen(fd, 512);
    // The accept loop runs on its own thread. Handlers run on the pool's threads.
    listener = std::thread([this] { server->listen_after_bind(); });
    // stop() is a no-op until the accept loop runs: wait for it, or an early Stop() would hang the join.
    while (!server->is_running()) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

LoopbackServer::~LoopbackServer() { Stop(); }

// Setting stopping and notifying makes every SleepUnlessStopping return at once, so delayed
// replies do not hold up shutdown. A second call finds the thread already joined and only calls
// stop().
void LoopbackServer::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    if (server && listener.joinable()) {
        // The server library's stop() acts only when it sees its own running flag, which can still read
        // false while the accept loop already waits: shutting the listening socket down wakes that loop
        // in every case.
        int fd = tlsMode == Tls::None ? static_cast<ExposedServer<httplib::Server>*>(server.get())->ListeningSocket()
                                      : static_cast<ExposedServer<httplib::SSLServer>*>(server.get())->ListeningSocket();
        // Shutting the socket down makes the blocked accept return, and the listen loop then ends.
        if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
        server->stop();
        listener.join();
    } else if (server) {
        server->stop();
    }
}

std::string LoopbackServer::base() const {
    return std::string(tls() ? "https" : "http") + "://127.0.0.1:" + std::to_string(boundPort);
}

std::string LoopbackServer::TrustedCaFile() { return TestCa().caFile(); }

// A script replaces any handler for the same key, and its position starts again at the first
// reply.
void LoopbackServer::Reply(const std::string& method, const std::string& path, std::vector<ScriptedReply> replies) {
    std::lock_guard<std::mutex> lock(mutex);
    handlers.erase(Key(method, path));
    scripts[Key(method, path)] = Script{std::move(replies), 0};
}

void LoopbackServer::Handle(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard<std::mutex> lock(mutex);
    scripts.erase(Key(method, path));
    handlers[Key(method, path)] = std::move(handler);
}

void LoopbackServer::HandleOthers(Handler handler) {
    std::lock_guard<std::mutex> lock(mutex);
    others = std::move(handler);
}

// A non-empty script gives its replies in order and then repeats the last one. With [A, B],
// requests get A, B, B, B. Because next stops at size, it cannot overflow. A script with no
// replies falls through to the handler, then to others. The handler is copied under the lock and
// called after the lock is released. A thrown exception becomes a 500 naming the error, and no
// handler at all gives a 404.
ScriptedReply LoopbackServer::Answer(const RecordedRequest& request) {
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(mutex);
        const std::string key = Key(request.method, request.path);
        if (auto it = scripts.find(key); it != scripts.end() && !it->second.replies.empty()) {
            Script& s = it->second;
            ScriptedReply reply = s.replies[std::min(s.next, s.replies.size() - 1)];
            if (s.next < s.replies.size()) ++s.next;
            return reply;
        }
        if (auto it = handlers.find(key); it != handlers.end())
            handler = it->second;
        else
            handler = others;
    }
    // Handlers run outside the lock: they may take their own time and locks.
    if (handler) {
        try {
            return handler(request);
        } catch (const std::exception& e) {
            return ScriptedReply(500, std::string("handler failed: ") + e.what(), "text/plain");
        }
    }
    return ScriptedReply(404, "no scripted reply", "text/plain");
}

// The predicate is checked before waiting, so if stopping is already set this returns false at
// once. It returns true only when the full duration passed without a stop.
bool LoopbackServer::SleepUnlessStopping(std::chrono::milliseconds d) {
    std::unique_lock<std::mutex> lock(mutex);
    return !changed.wait_for(lock, d, [this] { return stopping; });
}

// The delay is slept on the pool thread that serves the request, so each delayed reply occupies
// one of the 32 threads.
void LoopbackServer::Send(ScriptedReply reply, void* response) {
    auto& res = *static_cast<httplib::Response*>(response);
    if (reply.delay.count() > 0) SleepUnlessStopping(reply.delay);
    res.status = reply.status;
    auto body = std::make_shared<std::string>(std::move(reply.body));
    if (reply.encoding == ScriptedReply::Encoding::Gzip) {
        *body = Compress(*body, 31);
        res.set_header("Content-Encoding", "gzip");
    } else if (reply.encoding == ScriptedReply::Encoding::Deflate) {
        *body = Compress(*body, 15);
        res.set_header("Content-Encoding", "deflate");
    }
    // The reply's own headers are set after Content-Encoding, so a script can replace it.
    for (const auto& [k, v] : reply.headers) res.set_header(k, v);
    std::string type = reply.contentType;
    if (type.empty() && !body->empty()) type = "application/json";
    // An empty body gets no content provider, only a Content-Type when the reply names one.
    if (body->empty()) {
        if (!type.empty()) res.set_header("Content-Type", type);
        return;
    }
    // Served through a provider of known length: sent as is (the server compresses only plain bodies),
    // and a provider that gives up closes the connection.
    const size_t limit = std::min(reply.dropAfter.value_or(body->size()), body->size());
    const bool drop = reply.dropAfter.has_value();
    const size_t step = reply.dripBytes > 0 ? reply.dripBytes : kChunk;
    const auto pause = reply.dripPause;
    res.set_content_provider(body->size(), type,
                             [this, body, limit, drop, step, pause](size_t offset, size_t length,
                                                                   httplib::DataSink& sink) {
                                 if (offset >= limit) return !drop;
                                 // The pause comes between pieces, never before the first. A stop
                                 // during the pause ends the response as a failed write would.
                                 if (pause.count() > 0 && offset > 0 && !SleepUnlessStopping(pause)) return false;
                                 // Each write is the smallest of what the server asks for, what
                                 // remains before the limit, and the step. With dripBytes 10, the
                                 // body goes out 10 bytes at a time.
                                 size_t n = std::min({length, limit - offset, step});
                                 return sink.write(body->data() + offset, n);
                             });
}

// Each accessor copies under the lock, so callers get a snapshot while requests keep arriving.
std::vector<RecordedRequest> LoopbackServer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex);
    return log;
}

std::vector<RecordedRequest> LoopbackServer::RequestsTo(std::string_view path) const {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<RecordedRequest> out;
    for (const auto& r : log)
        if (r.path == path) out.push_back(r);
    return out;
}

size_t LoopbackServer::RequestCount() const {
    std::lock_guard<std::mutex> lock(mutex);
    return log.size();
}

// The handler notifies after each log entry, and this waits until that count is reached or the
// timeout passes.
bool LoopbackServer::WaitForRequests(size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return log.size() >= n; });
}

// Clears only the log. Scripts, handlers and their positions stay as they are.
void LoopbackServer::ClearRequests() {
    std::lock_guard<std::mutex> lock(mutex);
    log.clear();
}

// ---------------------------------------------------------------------------------------------------

namespace {
// Port 0 lets the system choose a free port, and getsockname reads back the one it picked.
int ListenOnLoopback(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}
}  // namespace

// An empty list gets one empty reply, so each connection is then closed without a byte sent.
RawReplyServer::RawReplyServer(std::vector<std::string> r) : replies(std::move(r)) {
    if (replies.empty()) replies.emplace_back();
    listenFd = ListenOnLoopback(boundPort);
    thread = std::thread([this] { Run(); });
}

// Run checks stop at least every 50 ms through its poll timeouts, so the join returns soon after.
RawReplyServer::~RawReplyServer() {
    stop = true;
    if (thread.joinable()) thread.join();
    ::close(listenFd);
}

// A single thread serves one connection at a time. The counter picks the reply for each connection
// in order, and the last reply repeats for any further connections.
void RawReplyServer::Run() {
    while (!stop) {
        pollfd p{listenFd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        size_t index = connections.fetch_add(1);
        // Read the request head (the tests send no bodies here), then answer and hang up.
        std::string head;
        char buf[4096];
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Reading stops at the blank line ending the head, when the peer closes, at the
        // five-second deadline, or on stop. Whatever has arrived by then, the reply is sent.
        while (head.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline && !stop) {
            pollfd c{fd, POLLIN, 0};
            if (::poll(&c, 1, 50) <= 0) continue;
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            head.append(buf, static_cast<size_t>(n));
        }
        const std::string& reply = replies[std::min(index, replies.size() - 1)];
        size_t sent = 0;
        while (sent < reply.size()) {
            // MSG_NOSIGNAL turns a write to a peer that already hung up into an error return
            // instead of SIGPIPE.
            ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
}

// The port had a listener only briefly, so a connection to it is refused unless something else
// binds it in between.
int ClosedLoopbackPort() {
    int port = 0;
    int fd = ListenOnLoopback(port);
    ::close(fd);
    return port;
}

// ---------------------------------------------------------------------------------------------------

namespace {
// owner is the id of the ScopedConfig that made the entry, and destruction matches entries by it.
struct OverrideEntry {
    unsigned long owner;
    std::string key;
    std::string value;
};
std::mutex overridesMutex;
std::list<OverrideEntry>& ActiveOverrides() {
    static std::list<OverrideEntry> entries;
    return entries;
}
unsigned long nextScopeId = 1;
}  // namespace

ScopedConfig::ScopedConfig() {
    std::lock_guard<std::mutex> lock(overridesMutex);
    // Ids come from a counter under the mutex, so concurrent scopes never share one.
    id = nextScopeId++;
}

ScopedConfig::ScopedConfig(std::string_view family, const LoopbackServer& server) : ScopedConfig() {
    Point(family, server);
}

ScopedConfig::ScopedConfig(std::string_view key, std::string_view value) : ScopedConfig() { Set(key, value); }

// The entry is recorded before it is applied, so the destructor of another scope can replay it.
ScopedConfig& ScopedConfig::Set(std::string_view key, std::string_view value) {
    std::lock_guard<std::mutex> lock(overridesMutex);
    ActiveOverrides().push_back({id, std::string(key), std::string(value)});
    OverrideConfig(key, value);
    return *this;
}

ScopedConfig& ScopedConfig::Point(std::string_view family, const LoopbackServer& server) {
    Set(family, server.base());
    // An HTTPS server also needs the test CA as ca_file, or its certificate would fail
    // verification.
    if (server.tls()) Set("ca_file", LoopbackServer::TrustedCaFile());
    return *this;
}

// Only this scope's entries are removed, and the rest are applied again in their original order.
// If A sets x=1 and B then sets x=2, destroying A leaves x=2.
ScopedConfig::~ScopedConfig() {
    std::lock_guard<std::mutex> lock(overridesMutex);
    auto& entries = ActiveOverrides();
    entries.remove_if([this](const OverrideEntry& e) { return e.owner == id; });
    // The configuration can only drop all overrides at once: drop them and set the others' again.
    ResetConfigOverrides();
    for (const auto& e : entries) OverrideConfig(e.key, e.value);
}

// Remembers the previous CA file so the destructor can restore it.
ScopedTrustedCa::ScopedTrustedCa(const std::string& path) : previous(GetHttpTrustedCaFile()) {
    SetHttpTrustedCaFile(path);
}

ScopedTrustedCa::~ScopedTrustedCa() { SetHttpTrustedCaFile(previous); }
