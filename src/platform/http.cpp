#include "platform/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <utility>

namespace {

std::mutex caMutex;
std::string trustedCaFile;

void GlobalInitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::atomic<long> deadlineMs{kHttpDeadlineMs};
std::atomic<size_t> maxBodyBytes{kHttpMaxBodyBytes};

// Bytes the body buffers of all exchanges in flight hold together.
std::atomic<size_t> bodyBytesInFlight{0};

bool AcquireBodyBytes(size_t n) {
    size_t held = bodyBytesInFlight.load();
    do {
        if (n > kHttpMaxBodyBytesInFlight || held > kHttpMaxBodyBytesInFlight - n) return false;
    } while (!bodyBytesInFlight.compare_exchange_weak(held, held + n));
    return true;
}

void ReleaseBodyBytes(size_t n) { bodyBytesInFlight.fetch_sub(n); }

struct BodySink {
    std::string bytes;
    size_t cap = kHttpMaxBodyBytes;
    size_t counted = 0;  // what `bytes`' buffer holds of bodyBytesInFlight
    bool overflow = false;

    BodySink() = default;
    BodySink(const BodySink&) = delete;
    BodySink& operator=(const BodySink&) = delete;
    ~BodySink() { ReleaseBodyBytes(counted); }

    // Hands the body over: from now on it is the caller's reply, no longer an exchange in flight.
    std::string Take() {
        ReleaseBodyBytes(counted);
        counted = 0;
        return std::move(bytes);
    }

    // Regrows the buffer to hold `needed` bytes, doubling but never past the cap. The new buffer is
    // counted before it is made, while the old one still exists, so the count never falls short of what
    // the buffers hold.
    bool Grow(size_t needed) {
        if (needed > cap) return false;
        const size_t want = std::min(std::max(needed, 2 * bytes.capacity()), cap);
        if (!AcquireBodyBytes(want)) return false;
        std::string grown;
        try {
            grown.reserve(want);
        } catch (...) {
            ReleaseBodyBytes(want);
            return false;
        }
        grown.append(bytes);
        const size_t made = grown.capacity();
        if (made > want) bodyBytesInFlight.fetch_add(made - want);
        if (made < want) ReleaseBodyBytes(want - made);
        bytes.swap(grown);
        std::string().swap(grown);  // the old buffer goes before it stops being counted
        ReleaseBodyBytes(counted);
        counted = made;
        return true;
    }
};

// Stops the transfer (libcurl's write error) as soon as the decoded body would pass the cap of its own
// exchange or of all exchanges in flight together.
size_t AppendBody(char* data, size_t size, size_t count, void* userdata) {
    auto* sink = static_cast<BodySink*>(userdata);
    const size_t n = size * count;
    const size_t needed = sink->bytes.size() + n;
    if (needed > sink->bytes.capacity() && !sink->Grow(needed)) {
        sink->overflow = true;
        return 0;
    }
    sink->bytes.append(data, n);
    return n;
}

thread_local const HttpCallLimits* currentCall = nullptr;

// How often a transfer looks whether its client is closing, at the latest.
constexpr int kStopCheckMs = 50;
// A time-out this close to the end of the budget is the budget's; an exchange with no more left of
// its call's budget does not start.
constexpr auto kBudgetSlack = std::chrono::milliseconds(50);

bool StopRequested(const HttpCallLimits* call) { return call && call->keepGoing && !call->keepGoing->load(); }

// Runs the transfer on a multi handle of its own, so that it can be left between two waits for the
// socket as soon as its call is stopped. `stopped` tells whether that happened.
CURLcode Perform(CURL* curl, const HttpCallLimits* call, bool& stopped) {
    CURLM* multi = curl_multi_init();
    if (!multi) return CURLE_OUT_OF_MEMORY;
    if (curl_multi_add_handle(multi, curl) != CURLM_OK) {
        curl_multi_cleanup(multi);
        return CURLE_FAILED_INIT;
    }
    CURLcode code = CURLE_GOT_NOTHING;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) break;
        if (running == 0) {
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued))
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == curl) code = msg->data.result;
            break;
        }
        if (StopRequested(call)) {
            stopped = true;
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (curl_multi_poll(multi, nullptr, 0, kStopCheckMs, nullptr) != CURLM_OK) break;
    }
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    return code;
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

HttpCallScope::HttpCallScope(HttpCallLimits l) : limits(std::move(l)), previous(currentCall) {
    currentCall = &limits;
}

HttpCallScope::~HttpCallScope() { currentCall = previous; }

const HttpCallLimits* CurrentHttpCall() { return currentCall; }

std::chrono::milliseconds HttpCallTimeLeft() {
    if (!currentCall) return std::chrono::milliseconds(GetHttpDeadlineMs());
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(currentCall->deadline -
                                                                          std::chrono::steady_clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

bool HttpCallStopped() { return StopRequested(currentCall); }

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

    // The call's budget, shared with its other exchanges; an exchange outside a call has one of its own.
    const HttpCallLimits* call = currentCall;
    const auto deadline =
        call ? call->deadline : std::chrono::steady_clock::now() + std::chrono::milliseconds(GetHttpDeadlineMs());
    const long timeLeftMs = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    // An exchange that could only just begin before the budget ends is not begun.
    if (timeLeftMs <= kBudgetSlack.count() || StopRequested(call)) {
        result.error = kHttpErrSend;
        result.limitReached = true;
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
    set(curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeLeftMs));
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

    bool stopped = false;
    CURLcode code = Perform(curl, call, stopped);
    const bool budgetSpent = std::chrono::steady_clock::now() + kBudgetSlack >= deadline;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headerList);
    curl_easy_cleanup(curl);

    if (code != CURLE_OK) {
        // No whole reply: a send failure, refused connection, time-out, DNS or TLS failure, or a body
        // that ended early, passed the budget or a size cap, or a call stopped. Part of a body is never
        // handed on as if it were all of it.
        result.error = kHttpErrSend;
        result.limitReached =
            received.overflow || stopped || (code == CURLE_OPERATION_TIMEDOUT && budgetSpent);
        return result;
    }
    result.status = static_cast<int32_t>(status);
    result.body = received.Take();
    return result;
}

HttpResult HttpSimpleRequest(const std::string& url, const std::string* body) {
    return HttpRequest(url, std::string(), body, std::string());
}

HttpResult HttpRequestWithHeaders(const std::string& url, const std::string* body, const std::string& headers) {
    return HttpRequest(url, std::string(), body, headers);
}
