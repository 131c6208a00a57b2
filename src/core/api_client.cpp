#include "core/api_client.h"

#include <chrono>
#include <optional>
#include <thread>

#include "core/endpoints.h"
#include "core/thread_pool.h"
#include "platform/http.h"

ApiResponse ClientExceptionResponse() {
    ApiResponse failure;
    failure.message = kClientException;
    return failure;
}

bool ShouldRetryExchange(const HttpResult& r) {
    // A call stopped by its budget, a size cap or its closing client is not repeated: it would take as
    // long or as much again, or nobody waits for it.
    if (r.limitReached) return false;
    if (r.error.empty() && r.status != 0 && r.status != 408 && r.status != 429 && r.status < 500) return false;
    // A retry only starts while the call's budget lasts: the call as a whole never runs past it.
    return HttpCallTimeLeft() > std::chrono::milliseconds(kRetryPauseMs);
}

namespace {

// The task this worker runs: the liveness flag of its client, and whether it is a write.
struct RunningTask {
    const std::atomic<bool>* clientAlive = nullptr;
    bool write = false;
};
thread_local RunningTask runningTask;

class RunningTaskScope {
public:
    explicit RunningTaskScope(RunningTask task) : previous(runningTask) { runningTask = task; }
    ~RunningTaskScope() { runningTask = previous; }
    RunningTaskScope(const RunningTaskScope&) = delete;
    RunningTaskScope& operator=(const RunningTaskScope&) = delete;

private:
    RunningTask previous;
};

HttpCallLimits SeparateLimits(SeparateCallBudget::OnClose onClose) {
    std::shared_ptr<const std::atomic<bool>> keepGoing;
    if (onClose == SeparateCallBudget::OnClose::Stop)
        if (const HttpCallLimits* current = CurrentHttpCall()) keepGoing = current->keepGoing;
    return {std::chrono::steady_clock::now() + std::chrono::milliseconds(GetHttpDeadlineMs()), keepGoing};
}

}  // namespace

bool CallbackStillWanted() { return !runningTask.clientAlive || runningTask.clientAlive->load(); }

SeparateCallBudget::SeparateCallBudget(OnClose onClose) : scope(SeparateLimits(onClose)) {}

ApiClient::ApiClient() : alive(std::make_shared<std::atomic<bool>>(true)) {}

ApiClient::~ApiClient() { Shutdown(); }

void ApiClient::Shutdown() {
    // The exchanges of running reads see the flag within a moment and stop; every callback is dropped,
    // so nothing reaches a window that is going away. Writes the user asked for go on to their end
    // within their budget, or a stock could vanish from the watchlist half-way through a move: the
    // wait is for them and for the reads' last steps.
    alive->store(false);
    std::unique_lock<std::mutex> lock(inFlightMutex);
    inFlightDone.wait(lock, [this] { return inFlight.load() <= 0; });
}

void ApiClient::PostTask(std::function<void()> task, CallKind kind) {
    if (!task) return;
    // A step of a running write belongs to that write, whenever it is posted.
    const bool stepOfWrite = runningTask.write && runningTask.clientAlive == alive.get();
    const bool write = kind == CallKind::Write || stepOfWrite;
    // A write asked for after the close is not sent: nobody asked for it while the program was open.
    if (write && !stepOfWrite && !alive->load()) return;
    // Counted and released under inFlightMutex, so the destructor cannot return while a finished
    // task is still about to touch the mutex or the condition.
    auto release = [this] {
        std::lock_guard<std::mutex> lock(inFlightMutex);
        if (inFlight.fetch_sub(1) - 1 <= 0) inFlightDone.notify_all();
    };
    {
        std::lock_guard<std::mutex> lock(inFlightMutex);
        inFlight.fetch_add(1);
    }
    struct Releaser {
        std::function<void()> fn;
        ~Releaser() { fn(); }
    };
    auto flag = alive;
    // Posted from inside a call (a follow-up or the next step of a chain): the same call, the same budget.
    std::optional<std::chrono::steady_clock::time_point> callDeadline;
    if (const HttpCallLimits* current = CurrentHttpCall()) callDeadline = current->deadline;
    auto wrapper = [flag, release, callDeadline, write, task = std::move(task)]() {
        Releaser releaser{release};
        if (!write && !flag->load()) return;
        // A write's exchanges are not stopped by the close; its budget still bounds them.
        HttpCallScope call({callDeadline.value_or(std::chrono::steady_clock::now() +
                                                  std::chrono::milliseconds(GetHttpDeadlineMs())),
                            write ? nullptr : flag});
        RunningTaskScope running({flag.get(), write});
        task();
    };
    try {
        ThreadPool::Shared().Enqueue(std::move(wrapper));
    } catch (...) {
        // The pool could not take the task (out of resources): drop it and give back its count.
        release();
    }
}

void ApiClient::FetchJson(const std::string& url, JsonCallback callback) {
    FetchJson(url, JsonNumbers::Values, std::move(callback));
}

void ApiClient::FetchJson(const std::string& url, JsonNumbers numbers, JsonCallback callback) {
    PostTask([this, url, numbers, callback = std::move(callback)] { RequestGetWithRetry(url, numbers, callback); });
}

void ApiClient::FetchRawText(const std::string& url, TextCallback callback) {
    PostTask([this, url, callback = std::move(callback)] { RequestRawText(url, callback); });
}

void ApiClient::RequestGetWithRetry(const std::string& url, JsonNumbers numbers, const JsonCallback& callback) {
    ApiResponse response;
    try {
        HttpResult result;
        // ShouldRetryExchange lets the second attempt start only while the call's budget lasts.
        for (int attempt = 1; attempt <= kGetAttempts; ++attempt) {
            result = HttpSimpleRequest(url);
            if (!ShouldRetryExchange(result) || attempt == kGetAttempts) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(kRetryPauseMs));
        }
        const int32_t status = result.status;
        const std::string error = result.error;
        response = ParseApiResponse(std::move(result), numbers);
        if (IsServerFailure(response)) {
            HttpResult outcome;  // what ErrorText reads of the exchange: its status and transport failure
            outcome.status = status;
            outcome.error = error;
            ReportServerStatus(false, ErrorText(outcome, response));
        } else {
            ReportServerStatus(true, {});
        }
    } catch (...) {
        response = ReportClientException();
    }
    DeliverOnce(callback, response);
}

ApiResponse ApiClient::ReportClientException() {
    try {
        ReportServerStatus(false, kClientException);
    } catch (...) {
    }
    return ClientExceptionResponse();
}

void ApiClient::RunAuthorized(const char* verb, const std::string& url, const std::string* body,
                              const std::string& headers, const JsonCallback& callback,
                              void (*reshape)(rapidjson::Document&)) {
    ApiResponse response;
    try {
        HttpResult result;
        response = NormalisedExchange(verb, url, body, headers, &result);
        if (reshape && response.json) reshape(*response.json);
        if (IsServerFailure(response))
            ReportServerStatus(false, ErrorText(result, response));
        else
            ReportServerStatus(true, {});
    } catch (...) {
        response = ReportClientException();
    }
    DeliverOnce(callback, response);
}

void ApiClient::RequestAuthorizedGet(const std::string& url, const std::string& headers,
                                     const JsonCallback& callback) {
    RunAuthorized("GET", url, nullptr, headers, callback);
}

void ApiClient::RequestAuthorizedPost(const std::string& url, const std::string& body, const std::string& headers,
                                      const JsonCallback& callback) {
    RunAuthorized("POST", url, &body, headers, callback);
}

void ApiClient::RequestAuthorizedDelete(const std::string& url, const std::string& headers,
                                        const JsonCallback& callback) {
    RunAuthorized("DELETE", url, nullptr, headers, callback);
}

void ApiClient::PostAuthorizedGet(const std::string& url, const std::string& headers, JsonCallback callback) {
    PostTask([this, url, headers, callback = std::move(callback)] { RequestAuthorizedGet(url, headers, callback); });
}

void ApiClient::PostAuthorizedPost(const std::string& url, const std::string& body, const std::string& headers,
                                   JsonCallback callback, CallKind kind) {
    PostTask([this, url, body, headers, callback = std::move(callback)] {
        RequestAuthorizedPost(url, body, headers, callback);
    }, kind);
}

void ApiClient::PostAuthorizedDelete(const std::string& url, const std::string& headers, JsonCallback callback) {
    PostTask([this, url, headers, callback = std::move(callback)] { RequestAuthorizedDelete(url, headers, callback); },
             CallKind::Write);
}

void ApiClient::RequestRawText(const std::string& url, const TextCallback& callback) {
    std::string text;
    std::string error;
    try {
        const std::string headers = "User-Agent: Mozilla/5.0\r\nAccept: */*\r\nReferer: " +
                                    ServiceBase(service::kSinaMarketSite) + "/\r\n";
        HttpResult result = HttpRequestWithHeaders(url, nullptr, headers);
        if (result.error.empty() && result.status == 200) {
            ReportServerStatus(true, {});
            if (!result.body.empty())
                text = std::move(result.body);
            else
                error = "Empty response";
        } else {
            error = !result.error.empty() ? result.error : "HTTP " + std::to_string(result.status);
            ReportServerStatus(false, error);
        }
    } catch (...) {
        ReportClientException();
        text.clear();
        error = kClientException;
    }
    DeliverOnce(callback, text, error);
}

void ApiClient::ReportServerStatus(bool isOnline, const std::string& text) {
    // A closing client's stopped exchanges say nothing about the server.
    if (!alive->load()) return;
    StatusListener listener;
    {
        std::lock_guard<std::mutex> lock(statusMutex);
        if (online == isOnline && statusText == text) return;
        online = isOnline;
        statusText = text;
        listener = statusListener;
    }
    if (listener) listener(isOnline, text);
}

void ApiClient::SetStatusListener(StatusListener listener) {
    std::lock_guard<std::mutex> lock(statusMutex);
    statusListener = std::move(listener);
}

bool ApiClient::IsOnline() {
    std::lock_guard<std::mutex> lock(statusMutex);
    return online;
}

void ApiClient::CheckServerHealth(HealthCallback callback) {
    PostTask([this, callback = std::move(callback)] { RequestHealthCheck(callback); });
}

void ApiClient::RequestHealthCheck(const HealthCallback& callback) {
    bool ok = false;
    std::string text;
    try {
        HttpResult result = HttpSimpleRequest(ServiceUrl(service::kApi, "/healthz"));
        if (!result.error.empty()) {
            text = result.error;
        } else if (result.status >= 200 && result.status <= 499) {
            ok = true;
        } else {
            text = result.status < 1 ? std::string(kServerUnavailable) : "HTTP " + std::to_string(result.status);
        }
        ReportServerStatus(ok, text);
    } catch (...) {
        ok = false;
        text = kServerUnavailable;
        try {
            ReportServerStatus(false, kServerUnavailable);
        } catch (...) {
        }
    }
    DeliverOnce(callback, ok, text);
}

std::string ApiClient::StockApiUrl(const std::string& path) const {
    return ServiceUrl(service::kApi, "/api/stock/") + path;
}

ApiResponse NormalisedExchange(const char* verb, const std::string& url, const std::string* body,
                               const std::string& headers, HttpResult* exchange) {
    HttpResult result = HttpRequest(url, verb, body, headers);
    ApiResponse response = ParseApiResponse(result);
    NormalizeResponseCode(response, result.status);
    if (exchange) *exchange = std::move(result);
    return response;
}

std::string BearerAuthHeader(const std::string& token) {
    return token.empty() ? std::string() : "Authorization: Bearer " + token;
}

std::string JsonAuthHeaders(const std::string& token) {
    std::string block = "Content-Type: application/json";
    if (!token.empty()) block += "\r\nAuthorization: Bearer " + token;
    return block;
}
