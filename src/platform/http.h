#pragma once
// One blocking HTTP(S) exchange per call: a fresh session, one request, the whole reply, everything
// closed again. Retry, the reply envelope and the server status belong to the API client core.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

struct HttpResult {
    int32_t status = 0;   // 0 when no reply arrived or its status line was unreadable
    std::string body;     // decoded body as received, for every status
    std::string error;    // one of the transport failure texts; empty when a reply arrived
    // The exchange was stopped by the call's time budget, the body size caps or the closing of its
    // client: trying it again at once would only take the same time or memory again, or nobody waits.
    bool limitReached = false;
};

// The five transport failure texts.
inline constexpr const char* kHttpErrBadUrl = "请求地址无效";
inline constexpr const char* kHttpErrInit = "网络初始化失败";
inline constexpr const char* kHttpErrConnect = "连接服务器失败";
inline constexpr const char* kHttpErrCreateRequest = "创建请求失败";
inline constexpr const char* kHttpErrSend = "发送请求失败或服务器无响应";

inline constexpr const char* kHttpUserAgent = "KelvaneQuotes/1.0";
inline constexpr long kHttpTimeoutMs = 15000;
// The time budget of one call, from its first connection to the last byte of its last exchange: a
// server that drips a few bytes a second, or drops the connection just before the end, would otherwise
// hold a worker for minutes. Inside an HttpCallScope the exchanges share the scope's budget; outside
// one, each exchange has a budget of its own.
inline constexpr long kHttpDeadlineMs = 60000;
// The most a decoded body may grow to; far above the largest real reply, far below a decompression bomb.
inline constexpr size_t kHttpMaxBodyBytes = 64u * 1024u * 1024u;
// The most the bodies of all exchanges in flight may hold together, buffers being regrown included:
// eight decompression bombs at once must not take the machine's memory.
inline constexpr size_t kHttpMaxBodyBytesInFlight = 128u * 1024u * 1024u;

// url: absolute http:// or https:// URL, path and query already encoded.
// verb: empty chooses POST when a body is given, else GET.
// body: nullptr for none; a given empty body still makes the request carry one.
// headers: header lines separated by "\r\n", may be empty.
HttpResult HttpRequest(const std::string& url, const std::string& verb, const std::string* body,
                       const std::string& headers);
HttpResult HttpSimpleRequest(const std::string& url, const std::string* body = nullptr);
HttpResult HttpRequestWithHeaders(const std::string& url, const std::string* body, const std::string& headers);

// The header block actually sent for a caller's block (user-agent and content-type rules).
std::string BuildHttpHeaderBlock(const std::string& headers, bool hasBody);

// The call budget and body cap in force (the constants above unless a test lowered them).
void SetHttpLimits(long deadlineMs, size_t maxBodyBytes);
long GetHttpDeadlineMs();
size_t GetHttpMaxBodyBytes();

// What the exchanges of one call share, for the thread that runs the call: the moment its budget ends,
// and a flag that stops them at once when it turns false (the client that made the call is closing).
struct HttpCallLimits {
    std::chrono::steady_clock::time_point deadline;
    std::shared_ptr<const std::atomic<bool>> keepGoing;  // null: nothing stops the call early
};
// Installs the limits for the exchanges made on this thread while it lives; the previous ones return
// afterwards.
class HttpCallScope {
public:
    explicit HttpCallScope(HttpCallLimits limits);
    ~HttpCallScope();
    HttpCallScope(const HttpCallScope&) = delete;
    HttpCallScope& operator=(const HttpCallScope&) = delete;

private:
    HttpCallLimits limits;
    const HttpCallLimits* previous;
};
// The limits of the call this thread runs; null outside an HttpCallScope.
const HttpCallLimits* CurrentHttpCall();
// Time left of the call this thread runs (the whole budget outside a scope); zero when it is spent.
std::chrono::milliseconds HttpCallTimeLeft();
// Whether the call this thread runs was stopped because its client is closing.
bool HttpCallStopped();

// Extra CA certificates to trust besides the system's (a PEM file); empty for none.
void SetHttpTrustedCaFile(const std::string& path);
std::string GetHttpTrustedCaFile();
