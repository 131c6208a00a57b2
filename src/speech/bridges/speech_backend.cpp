/*
 * Backs the bridge entry points: a recording log for tests and a speech-dispatcher speaker. Record
 * appends one tab-separated line per call to the file named by KQ_SPEECH_RECORD, with Arg
 * rendering text as quoted escaped strings and numbers as decimals. Speaker owns a State shared
 * with a detached worker thread: Connect starts the thread, which opens the connection and then
 * drains a queue of say and cancel commands, while Say and Cancel only push onto that queue under
 * its mutex. Commands pushed before Connect, after a failed connection, or while a connection has
 * run past the time limit are dropped.
 */
#include "speech_backend.h"

#include <fcntl.h>
#include <libspeechd.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace bridge {

namespace {

// Only Push checks this, so a hung connect stops accepting commands after five seconds.
constexpr auto kConnectTimeLimit = std::chrono::seconds(5);
// When full, the oldest command is dropped to make room.
constexpr size_t kMaxQueued = 64;

// Caller guarantees text is not null; a"b renders as "a\"b", and other control characters pass
// through unchanged.
std::string Escape(const char* text) {
    std::string out = "\"";
    for (const char* p = text; *p; ++p) {
        switch (*p) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += *p;
        }
    }
    out += '"';
    return out;
}

}  // namespace

// A null pointer renders as bare null, unlike the quoted text "null".
Arg Arg::Text(const char* utf8) { return Arg{utf8 ? Escape(utf8) : std::string("null")}; }
Arg Arg::Number(long long value) { return Arg{std::to_string(value)}; }

bool Recording() {
    // Read on each call, and an empty value counts as not recording.
    const char* path = std::getenv("KQ_SPEECH_RECORD");
    return path && *path;
}

void Record(const char* entry, const std::vector<Arg>& args) {
    const char* path = std::getenv("KQ_SPEECH_RECORD");
    if (!path || !*path) return;
    std::string line = entry;
    for (const Arg& a : args) line += "\t" + a.rendered;
    line += "\n";
    // Reopened with O_APPEND on each call, so every line lands at the end; a file that cannot be
    // opened loses the line silently.
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const char* p = line.data();
    size_t left = line.size();
    // Loops over partial writes and gives up on an error or a zero-byte write.
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
    }
    close(fd);
}

std::string Utf16ToUtf8(const char16_t* text) {
    std::string out;
    if (!text) return out;
    for (const char16_t* p = text; *p; ++p) {
        uint32_t cp = *p;
        // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98
        // 80; a terminator in p[1] fails the check.
        if (cp >= 0xD800 && cp <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // lone surrogate
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

struct Speaker::State {
    // Idle until Connect, Connecting while the worker opens the connection, then Connected or
    // Failed.
    enum class Phase { Idle, Connecting, Connected, Failed };
    struct Command {
        bool cancel = false;
        std::string text;
    };

    std::string connectionName;
    std::mutex mutex;
    std::condition_variable wake;
    Phase phase = Phase::Idle;
    std::chrono::steady_clock::time_point connectStarted;
    std::deque<Command> queue;
    SPDConnection* connection = nullptr;

    void Run() {
        char* error = nullptr;
        // Opened without the lock held, since this call may block for a long time.
        SPDConnection* conn = spd_open2("kelvane-quotes", connectionName.c_str(), nullptr, SPD_MODE_THREADED,
                                        nullptr, 1, &error);
        std::free(error);
        std::unique_lock<std::mutex> lock(mutex);
        // A failed open discards what was queued, and later pushes are dropped until Connect tries
        // again.
        if (!conn) {
            phase = Phase::Failed;
            queue.clear();
            return;
        }
        connection = conn;
        phase = Phase::Connected;
        for (;;) {
            // The lock is released while speaking so Push never waits on the daemon.
            wake.wait(lock, [this] { return !queue.empty(); });
            Command cmd = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            if (cmd.cancel)
                spd_cancel(conn);
            else
                spd_say(conn, SPD_MESSAGE, cmd.text.c_str());
            lock.lock();
        }
    }

    void Push(Command cmd) {
        std::lock_guard<std::mutex> lock(mutex);
        // Nothing is queued before Connect or after a failure.
        if (phase == Phase::Failed || phase == Phase::Idle) return;
        // A daemon that has not answered within the time limit gets nothing more to say: stale
        // announcements are worse than silence.
        if (phase == Phase::Connecting && std::chrono::steady_clock::now() - connectStarted > kConnectTimeLimit) {
            queue.clear();
            return;
        }
        if (queue.size() >= kMaxQueued) queue.pop_front();
        queue.push_back(std::move(cmd));
        wake.notify_one();
    }
};

Speaker::Speaker(const char* connectionName) : state_(new State) { state_->connectionName = connectionName; }

void Speaker::Connect() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Connecting twice is a no-op, while a connect after a failure starts a new thread.
    if (state_->phase == State::Phase::Connecting || state_->phase == State::Phase::Connected) return;
    state_->phase = State::Phase::Connecting;
    state_->connectStarted = std::chrono::steady_clock::now();
    // The thread works on the State alone.
    State* s = state_;
    // Detached: a wedged daemon can keep spd_open2 from ever returning; the library stays mapped.
    std::thread([s] { s->Run(); }).detach();
}

void Speaker::Say(const std::string& utf8, bool interrupt) {
    // The cancel goes through the same queue just ahead of the text, so the order holds.
    if (interrupt) state_->Push({true, {}});
    state_->Push({false, utf8});
}

void Speaker::Cancel() { state_->Push({true, {}}); }

}  // namespace bridge
