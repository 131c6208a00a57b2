/*
 * Exercises the single-instance handover over a Unix socket: each test starts an
 * InstanceHandoverServer on a socket in its own scratch directory and sends it messages with
 * SendHandoverMessage. The fixture's handler records every message it is given and answers with a
 * fixed result, which the sender gets back through its out-parameter. The tests cover the socket
 * file's mode and removal, 64-bit and negative arguments, stale files, overlapping servers,
 * malformed clients and a client of another user. Tests that inspect the recorded messages stop
 * the server first.
 */
#include "platform/gui/instance_handover.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "support/scratch_dir.h"

namespace {

class HandoverTest : public ::testing::Test {
protected:
    ScratchDir dir;
    // Each test gets a fresh scratch directory, so no socket file is shared between tests.
    std::string path = HandoverSocketPath(dir.path(), "KelvaneQuotes.SingleInstance");
    std::mutex mutex;
    std::vector<HandoverMessage> received;

    // The lock guards received against the handler's calls. The handler's second argument is
    // ignored here.
    InstanceHandoverServer::Handler Recorder(int64_t result) {
        return [this, result](const HandoverMessage& m, const std::atomic<bool>&) {
            std::lock_guard<std::mutex> lock(mutex);
            received.push_back(m);
            return result;
        };
    }
};

TEST_F(HandoverTest, SocketLivesBesideTheLockAndIsPrivate) {
    // The directory and name are joined with ".sock" added, and a trailing slash on the directory
    // gives no doubled slash.
    EXPECT_EQ(HandoverSocketPath("/home/u/", "Name"), "/home/u/Name.sock");
    InstanceHandoverServer server;
    ASSERT_TRUE(server.Start(path, Recorder(0)));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    server.Stop();
    EXPECT_NE(stat(path.c_str(), &st), 0) << "the socket file is removed on stop";
}

TEST_F(HandoverTest, MessagesArriveWithTheirArgumentsAndResult) {
    InstanceHandoverServer server;
    ASSERT_TRUE(server.Start(path, Recorder(1)));
    int64_t result = -5;
    ASSERT_EQ(SendHandoverMessage(path, HandoverMessage{0x8001, 1234, 1}, &result), HandoverSend::Delivered);
    EXPECT_EQ(result, 1);
    // 0xFFFFFFFFFF needs more than 32 bits and -7 is negative, so these show that wParam keeps its
    // full width and lParam keeps its sign.
    ASSERT_EQ(SendHandoverMessage(path, HandoverMessage{0x8003, 0xFFFFFFFFFFull, -7}, &result),
              HandoverSend::Delivered);
    server.Stop();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, 0x8001u);
    EXPECT_EQ(received[0].wParam, 1234u);
    EXPECT_EQ(received[0].lParam, 1);
    EXPECT_EQ(received[1].wParam, 0xFFFFFFFFFFull);
    EXPECT_EQ(received[1].lParam, -7);
}

TEST_F(HandoverTest, NobodyListening) {
    int64_t result = 0;
    EXPECT_EQ(SendHandoverMessage(path, HandoverMessage{0x8001, 0, 0}, &result), HandoverSend::NoInstance);
    // A stale socket file of a process that is gone counts as no instance, and a new server takes its place.
    {
        InstanceHandoverServer first;
        ASSERT_TRUE(first.Start(path, Recorder(0)));
        // Simulate a crash: the file stays behind while nobody listens.
    }
    // The first server is gone but its file may remain, so the send must find no listener instead
    // of failing.
    EXPECT_EQ(SendHandoverMessage(path, HandoverMessage{0x8001, 0, 0}, &result), HandoverSend::NoInstance);
    InstanceHandoverServer second;
    // Start has to take over the path even though a file already sits there.
    EXPECT_TRUE(second.Start(path, Recorder(3)));
    EXPECT_EQ(SendHandoverMessage(path, HandoverMessage{0x8002, 0, 0}, &result), HandoverSend::Delivered);
    EXPECT_EQ(result, 3);
}

TEST_F(HandoverTest, ANewerInstancesSocketIsNotRemovedByTheOldOne) {
    InstanceHandoverServer old;
    ASSERT_TRUE(old.Start(path, Recorder(0)));
    InstanceHandoverServer newer;
    ASSERT_TRUE(newer.Start(path, Recorder(9)));
    // Stopping the old server must leave the path alone, because it now belongs to the newer one.
    old.Stop();
    int64_t result = 0;
    EXPECT_EQ(SendHandoverMessage(path, HandoverMessage{0x8003, 14, 0}, &result), HandoverSend::Delivered);
    EXPECT_EQ(result, 9);
}

TEST_F(HandoverTest, GarbageAndSilentClientsDoNotReachTheHandler) {
    InstanceHandoverServer server;
    ASSERT_TRUE(server.Start(path, Recorder(0)));
    // A client that connects and sends the wrong bytes, then one that sends nothing and hangs up.
    for (const char* payload : {"GET / HTTP/1.0\r\n\r\n.....", ""}) {
        // This is a raw client that skips SendHandoverMessage, so whatever it writes reaches the
        // server unframed.
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof(addr.sun_path), "%s", path.c_str());
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        if (*payload) {
            ASSERT_GT(write(fd, payload, strlen(payload)), 0);
        }
        close(fd);
    }
    int64_t result = 0;
    // A well-formed message after both bad clients is still delivered, so the server outlived
    // them. The count of one below shows that neither bad client reached the handler.
    EXPECT_EQ(SendHandoverMessage(path, HandoverMessage{0x8001, 5, 0}, &result), HandoverSend::Delivered);
    server.Stop();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].wParam, 5u);
}

TEST_F(HandoverTest, AnotherUsersMessageIsDroppedUnread) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    InstanceHandoverServer server;
    ASSERT_TRUE(server.Start(path, Recorder(1)));
    // Open the door wide so that only the peer check stands between the other user and the handler.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // If the identity cannot be changed, exit code 10 keeps that case apart from a send
        // result.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
        int64_t result = 0;
        HandoverSend sent = SendHandoverMessage(path, HandoverMessage{0x8002, 0, 0}, &result, 2000);
        // Exit 0 means the send reported Failed. Any other outcome exits with 20 plus its enum
        // value, so the parent can tell which one happened.
        _exit(sent == HandoverSend::Failed ? 0 : 20 + static_cast<int>(sent));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    server.Stop();
    EXPECT_TRUE(received.empty());
}

}  // namespace
