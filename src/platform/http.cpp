#include "platform/http.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <mutex>

namespace {

std::mutex caMutex;
std::string trustedCaFile;

void GlobalInitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::atomic<long> deadlineMs{kHttpDeadlineMs};
std::atomic<size_t> maxBodyBytes{kHttpMaxBodyBytes};

struct BodySink {
    std::string bytes;
    size_t cap = kHttpMaxBodyBytes;
    bool overflow = false;
};

// Stops the transfer (libcurl's write error) as soon as the decoded body would pass the cap.
size_t AppendBody(char* data, size_t size, size_t count, void* userdata) {
    auto* sink = static_cast<BodySink*>(userdata);
    size_t n = size * count;
    if (n > sink->cap - sink->bytes.size()) {
        sink->overflow = true;
        return 0;
    }
    sink->bytes.append(data, n);
    return n;
}

// Splits the caller's "\r\n"-separated block into header lines; empty lines carry no header.
curl_slist* HeaderList(const std::string& block) {
    curl_slist* list = nullptr;
    size_t pos = 0;
    while (pos <= block.size()) {
        size_t end = block.find("\r\n", pos);
        if (end == std::string::npos) end = block.size();
        std::string line = block.substr(pos, end - pos);
        if (!line.empty()) {
            curl_slist* next = curl_slist_append(list, line.c_str());
            if (!next) {
                curl_slist_free_all(list);
                return nullptr;
            }
            list = next;
        }
        pos = end + 2;
    }
    return list;
}

struct UrlParts {
    std::string scheme;
    std::string host;
};

// Splits the URL the way the exchange needs it; false for an empty URL, no scheme or another scheme.
bool CrackUrl(const std::string& url, UrlParts& parts) {
    CURLU* handle = curl_url();
    if (!handle) return false;
    bool ok = curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    char* scheme = nullptr;
    char* host = nullptr;
    if (ok) ok = curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK;
    if (ok) ok = curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK;
    if (ok) {
        parts.scheme = scheme;
        parts.host = host;
        ok = (parts.scheme == "http" || parts.scheme == "https") && !parts.host.empty();
    }
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(handle);
    return ok;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void SetHttpLimits(long deadline, size_t maxBody) {
    deadlineMs.store(deadline);
    maxBodyBytes.store(maxBody);
}

long GetHttpDeadlineMs() { return deadlineMs.load(); }
size_t GetHttpMaxBodyBytes() { return maxBodyBytes.load(); }

void SetHttpTrustedCaFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(caMutex);
    trustedCaFile = path;
}

std::string GetHttpTrustedCaFile() {
    std::lock_guard<std::mutex> lock(caMutex);
    return trustedCaFile;
}

std::string BuildHttpHeaderBlock(const std::string& headers, bool hasBody) {
    std::string block;
    if (headers.empty())
        block = "User-Agent: Mozilla/5.0\r\nAccept: */*\r\n";
    else if (headers.find("User-Agent:") == std::string::npos)
        block = headers + "\r\nUser-Agent: Mozilla/5.0\r\nAccept: */*";
    else
        block = headers;
    if (hasBody && block.find("Content-Type:") == std::string::npos)
        block = "Content-Type: application/x-www-form-urlencoded\r\n" + block;
    return block;
}

HttpResult HttpRequest(const std::string& url, const std::string& verb, const std::string* body,
                       const std::string& headers) {
    HttpResult result;
    UrlParts parts;
    if (!CrackUrl(url, parts)) {
        result.error = kHttpErrBadUrl;
        return result;
    }
    // ".invalid" never resolves (RFC 6761): an unconfigured service fails at once like an unreachable host.
    if (parts.host == "invalid" || EndsWith(parts.host, ".invalid")) {
        result.error = kHttpErrSend;
        return result;
    }

    GlobalInitOnce();
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = kHttpErrInit;
        return result;
    }

    std::string method = verb.empty() ? (body ? "POST" : "GET") : verb;
    curl_slist* headerList = HeaderList(BuildHttpHeaderBlock(headers, body != nullptr));
    // libcurl adds these on its own; the block decides what is sent, so switch off what it lacks.
    for (const char* implicit : {"Expect:", "Accept:", "Content-Type:"}) {
        std::string name(implicit);
        bool present = false;
        for (curl_slist* it = headerList; it; it = it->next)
            if (std::string(it->data).compare(0, name.size(), name) == 0) present = true;
        if (!present) headerList = curl_slist_append(headerList, implicit);
    }

    BodySink received;
    received.cap = GetHttpMaxBodyBytes();
    bool setupOk = true;
    auto set = [&](CURLcode code) { setupOk = setupOk && code == CURLE_OK; };
    set(curl_easy_setopt(curl, CURLOPT_URL, url.c_str()));
    set(curl_easy_setopt(curl, CURLOPT_USERAGENT, kHttpUserAgent));
    set(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kHttpTimeoutMs));
    // Send and receive time-outs: a transfer slower than 1 byte/s for 15 s is given up.
    set(curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L));
    set(curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kHttpTimeoutMs / 1000));
    set(curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, GetHttpDeadlineMs()));
    set(curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip, deflate"));
    set(curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L));
    set(curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L));
    set(curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList));
    set(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody));
    set(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received));
    set(curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
    std::string ca = GetHttpTrustedCaFile();
    if (!ca.empty()) set(curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str()));
    if (body) {
        set(curl_easy_setopt(curl, CURLOPT_POST, 1L));
        set(curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data()));
        set(curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size())));
        if (method != "POST") set(curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str()));
    } else if (method == "HEAD") {
        set(curl_easy_setopt(curl, CURLOPT_NOBODY, 1L));
    } else if (method != "GET") {
        set(curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str()));
    }
    if (!setupOk || !headerList) {
        curl_slist_free_all(headerList);
        curl_easy_cleanup(curl);
        result.error = kHttpErrCreateRequest;
        return result;
    }

    const long deadline = GetHttpDeadlineMs();
    const auto started = std::chrono::steady_clock::now();
    CURLcode code = curl_easy_perform(curl);
    const auto elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headerList);
    curl_easy_cleanup(curl);

    if (code != CURLE_OK) {
        // No whole reply: a send failure, refused connection, time-out, DNS or TLS failure, or a body
        // that ended early, passed the deadline or the size cap. Part of a body is never handed on as
        // if it were all of it.
        result.error = kHttpErrSend;
        result.limitReached = received.overflow || (code == CURLE_OPERATION_TIMEDOUT && elapsedMs >= deadline);
        return result;
    }
    result.status = static_cast<int32_t>(status);
    result.body = std::move(received.bytes);
    return result;
}

HttpResult HttpSimpleRequest(const std::string& url, const std::string* body) {
    return HttpRequest(url, std::string(), body, std::string());
}

HttpResult HttpRequestWithHeaders(const std::string& url, const std::string* body, const std::string& headers) {
    return HttpRequest(url, std::string(), body, headers);
}
