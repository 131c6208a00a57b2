#pragma once
// One blocking HTTP(S) exchange per call: a fresh session, one request, the whole reply, everything
// closed again. Retry, the reply envelope and the server status belong to the API client core.
#include <cstdint>
#include <string>

struct HttpResult {
    int32_t status = 0;   // 0 when no reply arrived or its status line was unreadable
    std::string body;     // decoded body as received, for every status
    std::string error;    // one of the transport failure texts; empty when a reply arrived
};

// The five transport failure texts.
inline constexpr const char* kHttpErrBadUrl = "请求地址无效";
inline constexpr const char* kHttpErrInit = "网络初始化失败";
inline constexpr const char* kHttpErrConnect = "连接服务器失败";
inline constexpr const char* kHttpErrCreateRequest = "创建请求失败";
inline constexpr const char* kHttpErrSend = "发送请求失败或服务器无响应";

inline constexpr const char* kHttpUserAgent = "KelvaneQuotes/1.0";
inline constexpr long kHttpTimeoutMs = 15000;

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

// Extra CA certificates to trust besides the system's (a PEM file); empty for none.
void SetHttpTrustedCaFile(const std::string& path);
std::string GetHttpTrustedCaFile();
