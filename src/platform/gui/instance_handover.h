#pragma once
// Hand-over between two starts of the program: the running instance listens on a Unix domain socket
// beside its single-instance lock; a second start sends it one message (number and two arguments)
// and exits. The socket is private to the user (mode 0600) and a connection from another user is
// dropped unread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

struct HandoverMessage {
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

// The socket beside the lock file "<lockDir>/<lockName>".
std::string HandoverSocketPath(const std::string& lockDir, const std::string& lockName);

class InstanceHandoverServer {
public:
    // Runs on the server's own thread; returns the message's result. `stopping` turns true when the
    // server is being stopped, so a handler that waits for another thread can give up.
    using Handler = std::function<int64_t(const HandoverMessage&, const std::atomic<bool>& stopping)>;

    InstanceHandoverServer() = default;
    ~InstanceHandoverServer();
    InstanceHandoverServer(const InstanceHandoverServer&) = delete;
    InstanceHandoverServer& operator=(const InstanceHandoverServer&) = delete;

    // Binds the socket (replacing a stale one: the caller holds the lock) and starts listening.
    bool Start(const std::string& socketPath, Handler handler);
    // Stops listening, waits for the thread and removes the socket file if it is still ours.
    void Stop();
    bool Running() const { return listenFd >= 0; }

private:
    void Serve();
    void HandleConnection(int fd);

    std::string path;
    Handler handler;
    int listenFd = -1;
    int wakePipe[2] = {-1, -1};
    uint64_t socketInode = 0;
    uint64_t socketDevice = 0;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

enum class HandoverSend {
    Delivered,   // the running instance took the message (result filled)
    NoInstance,  // nobody listens on the socket
    Failed,      // a listener exists but the exchange broke off (refused, wrong peer, time-out)
};

// Sends one message and waits up to timeoutMs for the result.
HandoverSend SendHandoverMessage(const std::string& socketPath, const HandoverMessage& message, int64_t* result,
                                 int timeoutMs = 5000);
