// The bridges' real speech path, against a small stand-in of the speech daemon on a Unix socket
// that answers the protocol and records what it was asked: one connection per bridge, kept;
// interrupting cancels before speaking; the program's thread never waits for the daemon.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gui_test_support.h"
#include "speech/speech_engines.h"

namespace {

// Lives for the whole test program: the bridges keep their connection for the process lifetime.
class FakeSpeechDaemon {
public:
    // A socket file left from an earlier run is removed before binding. The path is cut to leave
    // room for the terminating zero in the zero-filled address. If binding fails, ok() reports
    // false and no thread starts; otherwise the detached accept thread holds this pointer.
    explicit FakeSpeechDaemon(std::string path) : path_(std::move(path)) {
        unlink(path_.c_str());
        listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        path_.copy(addr.sun_path, sizeof(addr.sun_path) - 1);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(listener_, 4) != 0) {
            close(listener_);
            listener_ = -1;
            return;
        }
        std::thread([this] { Accept(); }).detach();
    }
    bool ok() const { return listener_ >= 0; }

    // Commands received so far, one entry per command; spoken texts as "SPEAK <text>".
    std::vector<std::string> Log() {
        std::lock_guard<std::mutex> lock(mutex_);
        return log_;
    }
    int Connections() {
        std::lock_guard<std::mutex> lock(mutex_);
        return connections_;
    }
    // The predicate runs on log_ under the mutex and is checked again after each Add notifies. The
    // call returns false if Ceiling(ms) passes first.
    bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& done, int ms = 5000) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(Ceiling(ms)), [&] { return done(log_); });
    }

private:
    // Each accepted connection is counted under the mutex and then served on its own detached
    // thread; a failing accept ends the loop.
    void Accept() {
        for (;;) {
            const int fd = accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++connections_;
            }
            std::thread([this, fd] { Serve(fd); }).detach();
        }
    }

    void Add(std::string entry) {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.push_back(std::move(entry));
        changed_.notify_all();
    }

    static void Send(int fd, const std::string& s) {
        if (write(fd, s.data(), s.size()) < 0) return;
    }

    // Input is buffered across reads and cut at each CRLF. After SPEAK, lines up to a lone "." are
    // joined with "\n", and a leading ".." loses one dot. For example, the lines "多行" and "..开头"
    // are logged as "SPEAK 多行\n.开头". Any other line is logged in upper case and answered 200; QUIT
    // closes the connection.
    void Serve(int fd) {
        std::string buffer;
        bool inData = false;
        std::string text;
        char chunk[4096];
        for (;;) {
            const ssize_t n = read(fd, chunk, sizeof(chunk));
            if (n <= 0) break;
            buffer.append(chunk, static_cast<size_t>(n));
            size_t end;
            while ((end = buffer.find("\r\n")) != std::string::npos) {
                std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                if (inData) {
                    if (line == ".") {
                        inData = false;
                        Add("SPEAK " + text);
                        Send(fd, "225-1\r\n225 OK MESSAGE QUEUED\r\n");
                    } else {
                        if (line.rfind("..", 0) == 0) line.erase(0, 1);
                        text += (text.empty() ? "" : "\n") + line;
                    }
                    continue;
                }
                std::string upper = line;
                // The upper-case copy makes command matching case-insensitive, so the log holds
                // commands in upper case.
                for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
                if (upper == "SPEAK") {
                    inData = true;
                    text.clear();
                    Send(fd, "230 OK RECEIVING DATA\r\n");
                    continue;
                }
                Add(upper);
                if (upper.rfind("QUIT", 0) == 0) {
                    Send(fd, "231 HAPPY HACKING\r\n");
                    close(fd);
                    return;
                }
                Send(fd, "200 OK\r\n");
            }
        }
        close(fd);
    }

    std::string path_;
    int listener_ = -1;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> log_;
    int connections_ = 0;
};

// Any CANCEL, whatever its argument, counts as a cancel.
bool IsCancel(const std::string& s) { return s.rfind("CANCEL", 0) == 0; }
bool IsSpeak(const std::string& s) { return s.rfind("SPEAK ", 0) == 0; }

TEST(SpeechDispatcher, BridgesSpeakThroughOneKeptConnection) {
    speech_test::EnsureToolkit();
    const auto scratch = speech_test::ScratchFolder("speech-dispatcher");
    // The static pointer builds the fake daemon only once and never frees it, because its detached
    // threads keep using it.
    static FakeSpeechDaemon* daemon = new FakeSpeechDaemon((scratch / "speechd.sock").string());
    ASSERT_TRUE(daemon->ok());
    unsetenv("KQ_SPEECH_RECORD");
    // The speech path is pointed at the fake daemon's socket through the environment.
    setenv("SPEECHD_ADDRESS", ("unix_socket:" + (scratch / "speechd.sock").string()).c_str(), 1);

    const std::string log = (scratch / "boyctrl.log").string();
    // A shown message box fails the test; the log path is handed over through the lambda.
    SpeechEngines engines([](const wxString&, const wxString&) { ADD_FAILURE() << "no box expected"; }, KQ_BIN_DIR,
                          [log] { return log; });
    const auto start = std::chrono::steady_clock::now();
    engines.SpeakText(wxString::FromUTF8("第一句"), false);
    engines.SpeakText(wxString::FromUTF8("第二句"), true);
    // Both calls return within 500 ms even though the daemon has not answered yet, so neither
    // waits on the socket.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    ASSERT_TRUE(daemon->WaitFor([](const std::vector<std::string>& log) {
        int spoken = 0;
        for (const auto& l : log) spoken += IsSpeak(l);
        return spoken == 2;
    })) << ::testing::PrintToString(daemon->Log());
    auto entries = daemon->Log();
    std::vector<std::string> order;
    for (const auto& e : entries)
        if (IsSpeak(e) || IsCancel(e)) order.push_back(IsCancel(e) ? "CANCEL" : e);
    // Only speaking and cancelling are kept. The interrupting second call must put its CANCEL
    // after the first text and before its own.
    EXPECT_EQ(order, (std::vector<std::string>{"SPEAK 第一句", "CANCEL", "SPEAK 第二句"}));

    // Unloading cancels but keeps the connection; the other engine has its own.
    engines.UnloadBoyCtrl();
    // Unloading cancels without closing the connection. The other engine then speaks over a
    // connection of its own.
    engines.speechEngine = SpeechEngines::kEngineZdsr;
    engines.SpeakText(wxString::FromUTF8("争渡"), true);
    ASSERT_TRUE(daemon->WaitFor([](const std::vector<std::string>& log) {
        return !log.empty() && log.back() == "SPEAK 争渡";
    })) << ::testing::PrintToString(daemon->Log());
    engines.SpeakText(wxString::FromUTF8("多行\n.开头"), false);
    ASSERT_TRUE(daemon->WaitFor([](const std::vector<std::string>& log) {
        return !log.empty() && log.back() == "SPEAK 多行\n.开头";
    })) << ::testing::PrintToString(daemon->Log());
    // Exactly two connections were made for all the calls above: one per engine, each kept after
    // the first use.
    EXPECT_EQ(daemon->Connections(), 2);
    unsetenv("SPEECHD_ADDRESS");
}

}  // namespace

namespace {

// No daemon to be reached: speaking is silent, returns at once and shows no box (the library
// itself is there and started).
TEST(SpeechDispatcher, UnreachableDaemonIsSilent) {
    speech_test::EnsureToolkit();
    const auto scratch = speech_test::ScratchFolder("speech-dispatcher-none");
    unsetenv("KQ_SPEECH_RECORD");
    // Nothing listens at this path, so the connection attempt can only fail.
    setenv("SPEECHD_ADDRESS", ("unix_socket:" + (scratch / "nobody.sock").string()).c_str(), 1);
    int boxes = 0;
    const std::string log = (scratch / "boyctrl.log").string();
    SpeechEngines engines([&](const wxString&, const wxString&) { ++boxes; }, KQ_BIN_DIR, [log] { return log; });
    engines.speechEngine = SpeechEngines::kEngineZdsr;
    const auto start = std::chrono::steady_clock::now();
    // Twenty calls alternate between interrupting and not, and together must stay under 500 ms.
    for (int i = 0; i < 20; ++i) engines.SpeakText(wxString::FromUTF8("无人收听"), i % 2 == 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    // The engine still reports itself loaded, and no message box was shown.
    EXPECT_TRUE(engines.zdsrLoaded());
    EXPECT_EQ(boxes, 0);
    speech_test::RunEventsFor(200);  // the connection attempt fails meanwhile; nothing else happens
    // A call made after the failed attempt still returns without error.
    engines.SpeakText(wxString::FromUTF8("还是无人"), true);
    unsetenv("SPEECHD_ADDRESS");
}

}  // namespace
