#pragma once
// The one object through which the program talks to the network. Every asynchronous call posts a task
// to the worker pool and returns at once; callbacks run on a worker thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/api_response.h"
#include "core/records.h"
#include "platform/http.h"

class ApiClient {
public:
    using JsonCallback = std::function<void(const ApiResponse&)>;
    using TextCallback = std::function<void(const std::string& text, const std::string& error)>;
    using StatusListener = std::function<void(bool online, const std::string& text)>;
    using HealthCallback = std::function<void(bool ok, const std::string& error)>;

    ApiClient();
    ~ApiClient();
    ApiClient(const ApiClient&) = delete;
    ApiClient& operator=(const ApiClient&) = delete;

    // A read only fetches; a write changes what the service keeps for the user (its watchlist, its
    // account), and losing it half-way could lose the user's data.
    enum class CallKind { Read, Write };
    // Runs the task on a worker while the client lives; a read that starts after the client was closed
    // is skipped. A task is one call: its exchanges share one time budget (GetHttpDeadlineMs), and a task
    // posted from inside a call continues that call's budget (and is a write when that call is one).
    // A write posted before the close runs to its end, queued or running, within its budget; only its
    // callback is dropped. A write posted after the close is not sent.
    void PostTask(std::function<void()> task, CallKind kind = CallKind::Read);
    // Closes the client: queued reads are skipped, the exchanges of reads in flight stop within a
    // moment, and no callback is called any more; writes go on to their end unheard. Returns when no
    // task is running. The destructor does it too.
    void Shutdown();

    // Generic GET of a JSON endpoint, tried a second time after 400 ms on a transport failure or
    // status 0, 408, 429, 500 and above.
    void FetchJson(const std::string& url, JsonCallback callback);
    // The same for parsers that read every member of their rows as text (see JsonNumbers).
    void FetchJson(const std::string& url, JsonNumbers numbers, JsonCallback callback);
    // GET with browser-like headers and the Sina market site as referrer; delivers the body.
    void FetchRawText(const std::string& url, TextCallback callback);

    // Task bodies of the authorized calls: one exchange each, code normalised.
    void RequestAuthorizedGet(const std::string& url, const std::string& headers, const JsonCallback& callback);
    void RequestAuthorizedPost(const std::string& url, const std::string& body, const std::string& headers,
                               const JsonCallback& callback);
    void RequestAuthorizedDelete(const std::string& url, const std::string& headers, const JsonCallback& callback);
    // Posting forms of the same, for endpoint functions. A POST or DELETE is a write unless its endpoint
    // says it only asks (as a request for an SMS code does).
    void PostAuthorizedGet(const std::string& url, const std::string& headers, JsonCallback callback);
    void PostAuthorizedPost(const std::string& url, const std::string& body, const std::string& headers,
                            JsonCallback callback, CallKind kind = CallKind::Write);
    void PostAuthorizedDelete(const std::string& url, const std::string& headers, JsonCallback callback);

    // Server status: the listener is called on the reporting worker when (online, text) changes.
    void ReportServerStatus(bool online, const std::string& text);
    void SetStatusListener(StatusListener listener);
    void CheckServerHealth(HealthCallback callback);
    bool IsOnline();

    // "https://" + the API host + ":4403/api/stock/" + path, unchanged.
    std::string StockApiUrl(const std::string& path) const;

    // Endpoint families of the quote, account, boards and news clients keep their declarations beside
    // their code.
#include "api/quotes/quote_api_members.inc"
#include "api/quotes/history_api_members.inc"
#include "account/account_api_members.inc"
#include "api/boards/boards_api_members.inc"
#include "api/news/news_api_members.inc"

private:
    void RequestGetWithRetry(const std::string& url, JsonNumbers numbers, const JsonCallback& callback);
    void RequestRawText(const std::string& url, const TextCallback& callback);
    void RequestHealthCheck(const HealthCallback& callback);
    // Reports the client-exception failure as the server status and returns it as a reply.
    ApiResponse ReportClientException();
    // One exchange with the caller's header block, parsed, normalised, reshaped when a reshaper is
    // given, reported as the server status and delivered.
    void RunAuthorized(const char* verb, const std::string& url, const std::string* body,
                       const std::string& headers, const JsonCallback& callback,
                       void (*reshape)(rapidjson::Document&) = nullptr);

    std::shared_ptr<std::atomic<bool>> alive;
    std::atomic<int32_t> inFlight{0};
    std::mutex inFlightMutex;
    std::condition_variable inFlightDone;

    std::mutex statusMutex;
    bool online = true;
    std::string statusText;
    StatusListener statusListener;

public:
    // Temporary-token cache of the signed-in batch quotes, filled by the temporary-token request.
    std::mutex tokenCacheMutex;
    std::string cachedLoginToken;
    std::string cachedDeviceId;
    std::string tempToken;
    int64_t tempTokenExpiresAt = 0;
};

// One exchange of an authorized call, parsed and normalised (the code of an envelope 0 becomes 200); the
// exchange itself goes to `exchange` when one is given.
ApiResponse NormalisedExchange(const char* verb, const std::string& url, const std::string* body,
                               const std::string& headers, HttpResult* exchange = nullptr);

// "Authorization: Bearer <token>", or empty for an empty token.
std::string BearerAuthHeader(const std::string& token);
// "Content-Type: application/json" plus "\r\nAuthorization: Bearer <token>" for a token.
std::string JsonAuthHeaders(const std::string& token);

inline constexpr const char* kClientException = "客户端处理异常";
// The reply a task answers with when it failed itself: code -1, "客户端处理异常".
ApiResponse ClientExceptionResponse();

// Whether a callback may still be called on this thread: not once the client of the task that the
// thread runs is closing (a write goes on, unheard), for the window that would hear of it may be gone.
bool CallbackStillWanted();

// Gives the exchanges made on this thread while it lives, and the tasks posted meanwhile, a time budget
// of their own that begins now, in place of what is left of the call's: for a request to another server
// (or another road) after the first one failed, which would otherwise find the budget spent by a first
// server that dripped until its end. A call thus takes at most two budgets. `onClose` tells whether
// these exchanges still stop when the client closes; RunOn is for a step that must reach the server.
class SeparateCallBudget {
public:
    enum class OnClose { Stop, RunOn };
    explicit SeparateCallBudget(OnClose onClose = OnClose::Stop);
    SeparateCallBudget(const SeparateCallBudget&) = delete;
    SeparateCallBudget& operator=(const SeparateCallBudget&) = delete;

private:
    HttpCallScope scope;
};

// A task's callback that remembers it was called (even if it then threw), so the task's exception
// handler delivers the client-exception failure only when nothing was delivered yet.
template <class Signature>
class OnceCallback;
template <class... Args>
class OnceCallback<std::function<void(Args...)>> {
public:
    explicit OnceCallback(std::function<void(Args...)> inner) : inner(std::move(inner)) {}
    void operator()(Args... args) const {
        called->store(true);
        if (inner && CallbackStillWanted()) inner(std::forward<Args>(args)...);
    }
    bool Called() const { return called->load(); }
    // The wrapped callback, for the failure delivery of the exception handler.
    const std::function<void(Args...)>& Inner() const { return inner; }

private:
    std::function<void(Args...)> inner;
    std::shared_ptr<std::atomic<bool>> called = std::make_shared<std::atomic<bool>>(false);
};
template <class Callback>
OnceCallback<Callback> MakeOnceCallback(const Callback& callback) {
    return OnceCallback<Callback>(callback);
}

// Calls a task's callback exactly once: what the callback itself throws ends here and never turns into
// a second call with the client-exception failure.
template <class Callback, class... Args>
void DeliverOnce(const Callback& callback, Args&&... args) {
    if (!callback || !CallbackStillWanted()) return;
    try {
        callback(std::forward<Args>(args)...);
    } catch (...) {
    }
}

// Runs a task body that may answer at several places: the body gets the callback wrapped in a
// OnceCallback; when the body throws before it answered, `deliverFailure(callback)` answers instead
// (through DeliverOnce); what the callback itself throws ends here and is never answered again.
template <class Callback, class Body, class Failure>
void RunGuardedTask(const Callback& callback, Body&& body, Failure&& deliverFailure) {
    auto once = MakeOnceCallback(callback);
    try {
        body(once);
    } catch (...) {
        if (once.Called()) return;
        try {
            deliverFailure(callback);
        } catch (...) {
        }
    }
}
inline constexpr int kGetAttempts = 2;
// Whether a retrying road tries an exchange once more: a transport failure, status 0, 408, 429, 5xx,
// and only while the call's budget lasts beyond the pause before the retry.
bool ShouldRetryExchange(const HttpResult& result);
inline constexpr int kRetryPauseMs = 400;
