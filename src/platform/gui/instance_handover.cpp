/*
 * Runs the listening side and the sending side of a one-message exchange over a Unix domain
 * socket. Start binds a 0600 socket and starts a thread, which polls the socket together with a
 * wake pipe. For each connection from the same user, the thread reads one 24-byte request within 2
 * s, calls the handler and writes back an 8-byte result. SendHandoverMessage builds the same
 * layout, sends it and waits for the result. Stop wakes and joins the thread, then removes the
 * socket file only when its inode and device are still the ones Start recorded.
 */
#include "platform/gui/instance_handover.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// The first four bytes of every request; a request with different bytes is dropped with no reply.
constexpr char kMagic[4] = {'K', 'Q', 'H', '1'};
// Magic 4, message 4, wParam 8 and lParam 8 bytes make 24, copied in host byte order by both ends.
constexpr size_t kRequestSize = 4 + 4 + 8 + 8;

bool FillAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof(addr));
    addr.sun_family = AF_UNIX;
    // sun_path must keep its terminating zero, which the memset supplies, so a path that fills it
    // exactly is rejected.
    if (path.empty() || path.size() >= sizeof(addr.sun_path)) return false;
    std::memcpy(addr.sun_path, path.data(), path.size());
    return true;
}

// Waits for the descriptor to become ready, leaving at the deadline.
bool WaitReady(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // Recomputed on every turn, so a retry after EINTR waits only for the remainder; less than
        // 1 ms left counts as expired.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, events, 0};
        int n = ::poll(&p, 1, static_cast<int>(left.count()));
        // POLLHUP and POLLERR count as ready, so the following recv or send reports the failure
        // instead of waiting out the deadline.
        if (n > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
        if (n < 0 && errno != EINTR) return false;
    }
}

bool ReadFully(int fd, void* buffer, size_t size, std::chrono::steady_clock::time_point deadline) {
    auto* p = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < size) {
        if (!WaitReady(fd, POLLIN, deadline)) return false;
        ssize_t n = ::recv(fd, p + done, size - done, 0);
        // The peer closed before `size` bytes arrived, so a short message fails.
        if (n == 0) return false;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WriteFully(int fd, const void* buffer, size_t size, std::chrono::steady_clock::time_point deadline) {
    const auto* p = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < size) {
        if (!WaitReady(fd, POLLOUT, deadline)) return false;
        // MSG_NOSIGNAL makes a vanished peer give EPIPE instead of a SIGPIPE that would end the
        // process.
        ssize_t n = ::send(fd, p + done, size - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool PeerIsSameUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof(cred);
    // SO_PEERCRED reports the credentials of the process that connected.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof(cred)) return false;
    return cred.uid == ::getuid();
}

}  // namespace

std::string HandoverSocketPath(const std::string& lockDir, const std::string& lockName) {
    std::string dir = lockDir;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir + "/" + lockName + ".sock";
}

InstanceHandoverServer::~InstanceHandoverServer() { Stop(); }

bool InstanceHandoverServer::Start(const std::string& socketPath, Handler messageHandler) {
    // Starting again first shuts down any running server.
    Stop();
    sockaddr_un addr{};
    if (!FillAddress(socketPath, addr)) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // The caller holds the single-instance lock, so a socket file left here belongs to a process
    // that has gone.
    ::unlink(socketPath.c_str());
    // Created private: no moment in which another user could connect.
    mode_t old = ::umask(0177);
    int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    ::umask(old);
    if (bound != 0 || ::chmod(socketPath.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    struct stat st {};
    // Inode and device tell this file apart from a later instance's socket at the same path.
    if (::stat(socketPath.c_str(), &st) == 0) {
        socketInode = st.st_ino;
        socketDevice = st.st_dev;
    }
    // The wake pipe lets Stop interrupt Serve's poll, which has no time-out.
    if (::pipe2(wakePipe, O_CLOEXEC) != 0) {
        ::close(fd);
        ::unlink(socketPath.c_str());
        return false;
    }
    path = socketPath;
    handler = std::move(messageHandler);
    listenFd = fd;
    stopping = false;
    // The thread starts last, after every field it reads has been set.
    thread = std::thread([this] { Serve(); });
    return true;
}

void InstanceHandoverServer::Stop() {
    if (listenFd < 0) return;
    // Set before the wake byte, so both Serve and a handler that is waiting see it.
    stopping = true;
    char wake = 1;
    [[maybe_unused]] ssize_t ignored = ::write(wakePipe[1], &wake, 1);
    // Joining before closing the descriptors keeps Serve from polling a closed or reused
    // descriptor.
    if (thread.joinable()) thread.join();
    ::close(listenFd);
    listenFd = -1;
    ::close(wakePipe[0]);
    ::close(wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
    // A newer instance may already have put its own socket here after this one released the lock.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_ino) == socketInode &&
        static_cast<uint64_t>(st.st_dev) == socketDevice) {
        ::unlink(path.c_str());
    }
    // Cleared after the join, so no handler call can still be running.
    handler = nullptr;
}

void InstanceHandoverServer::Serve() {
    while (!stopping) {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
        int n = ::poll(fds, 2, -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Any activity on the wake pipe ends the loop; the pipe is not drained.
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        int client = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // Connections are served one at a time, so a slow client holds up the next for up to 2 s
        // for reading and 2 s for replying.
        HandleConnection(client);
        ::close(client);
    }
}

void InstanceHandoverServer::HandleConnection(int fd) {
    // Only the user who runs this instance may drive it.
    if (!PeerIsSameUser(fd)) return;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    unsigned char request[kRequestSize];
    if (!ReadFully(fd, request, sizeof(request), deadline)) return;
    if (std::memcmp(request, kMagic, sizeof(kMagic)) != 0) return;
    HandoverMessage message;
    std::memcpy(&message.message, request + 4, 4);
    std::memcpy(&message.wParam, request + 8, 8);
    std::memcpy(&message.lParam, request + 16, 8);
    // With no handler the reply is 0, and the sender still sees Delivered.
    int64_t result = handler ? handler(message, stopping) : 0;
    WriteFully(fd, &result, sizeof(result), std::chrono::steady_clock::now() + std::chrono::seconds(2));
}

HandoverSend SendHandoverMessage(const std::string& socketPath, const HandoverMessage& message, int64_t* result,
                                 int timeoutMs) {
    sockaddr_un addr{};
    if (!FillAddress(socketPath, addr)) return HandoverSend::NoInstance;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return HandoverSend::Failed;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        int err = errno;
        ::close(fd);
        // ENOENT means there is no socket file, and ECONNREFUSED means a file with nobody
        // listening on it; both are reported as no instance.
        return (err == ENOENT || err == ECONNREFUSED || err == ENOTDIR) ? HandoverSend::NoInstance
                                                                         : HandoverSend::Failed;
    }
    // A single deadline covers both sending the request and reading the reply.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    unsigned char request[kRequestSize];
    std::memcpy(request, kMagic, sizeof(kMagic));
    std::memcpy(request + 4, &message.message, 4);
    std::memcpy(request + 8, &message.wParam, 8);
    std::memcpy(request + 16, &message.lParam, 8);
    int64_t reply = 0;
    bool ok = WriteFully(fd, request, sizeof(request), deadline) && ReadFully(fd, &reply, sizeof(reply), deadline);
    ::close(fd);
    if (!ok) return HandoverSend::Failed;
    // `result` may be null when the caller needs only to know that the message was delivered.
    if (result) *result = reply;
    return HandoverSend::Delivered;
}
