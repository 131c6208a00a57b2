#pragma once
// One blocking HTTP(S) exchange per call: a fresh session, one request, the whole reply, everything
// closed again. Retry, the reply envelope and the server status belong to the API client core.
#include <cstdint>
#include <string>

struct HttpResult {
    int32_t status = 0;   // 0 when no reply arrived or its status line was unreadable
    std::string body;     // decoded body as received, for every status
    std::string error;    // one of the transport failure texts; empty when a reply arrived
    // The exchange was stopped by the overall deadline or the body size cap: trying it again at once
    // would only take the same time or memory again.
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
// A whole exchange, connection to last byte, ends after this long: a server that drips a few bytes a
// second would otherwise hold a worker for minutes.
inline constexpr long kHttpDeadlineMs = 60000;
// The most a decoded body may grow to; far above the largest real reply, far below a decompression bomb.
inline constexpr size_t kHttpMaxBodyBytes = 64u * 1024u * 1024u;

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

// The deadline and body cap in force (the constants above unless a test lowered them).
void SetHttpLimits(long deadlineMs, size_t maxBodyBytes);
long GetHttpDeadlineMs();
size_t GetHttpMaxBodyBytes();

// Extra CA certificates to trust besides the system's (a PEM file); empty for none.
void SetHttpTrustedCaFile(const std::string& path);
std::string GetHttpTrustedCaFile();
