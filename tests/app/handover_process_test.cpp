// Two real starts of the program: the second hands over to the first and exits.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/kelvane_app.h"
#include "app/main_frame.h"
#include "platform/gui/instance_handover.h"
#include "support/scratch_dir.h"
#include "support/time_budget.h"

extern char** environ;

namespace {

const std::string kProgram = std::string(KQ_BIN_DIR) + "/kelvane-quotes";

pid_t Start(const std::string& home, std::vector<std::string> args) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        if (entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_DOCUMENTS_DIR=", 0) == 0 ||
            entry.rfind("XDG_CONFIG_HOME=", 0) == 0) {
            continue;
        }
        env.push_back(entry);
    }
    env.push_back("HOME=" + home);
    env.push_back("XDG_CONFIG_HOME=" + home + "/.config");
    args.insert(args.begin(), kProgram);
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, kProgram.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

// The exit status, or -1 when the process still runs after the timeout.
int WaitExit(pid_t pid, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    if (WaitExit(pid, 0) != -1) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

TEST(ProcessHandoverTest, SecondStartHandsOverAndExitsAndCloseMessageEndsTheFirst) {
    ASSERT_EQ(access(kProgram.c_str(), X_OK), 0) << kProgram;
    ScratchDir home;
    const std::string socket = HandoverSocketPath(home.path(), kSingleInstanceName);
    pid_t first = Start(home.path(), {});
    ASSERT_GT(first, 0);

    // The first instance answers once its window exists; unknown commands are refused.
    int64_t result = -1;
    HandoverSend sent = HandoverSend::NoInstance;
    // A sanitized program starts several times slower: the wait stretches with the build.
    const int attempts = static_cast<int>(TestBudget(std::chrono::milliseconds(15000)) / std::chrono::milliseconds(50));
    for (int i = 0; i < attempts && sent != HandoverSend::Delivered; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sent = SendHandoverMessage(socket, HandoverMessage{kMessageShellCommand, 17, 0}, &result);
    }
    ASSERT_EQ(sent, HandoverSend::Delivered);
    EXPECT_EQ(result, 0);
    struct stat st {};
    ASSERT_EQ(stat(socket.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(SendHandoverMessage(socket, HandoverMessage{kMessageShellCommand, 14, 0}, &result),
              HandoverSend::Delivered);
    EXPECT_EQ(result, 1) << "hidden to the tray";

    // A second start with a host window and the auto-start flag hands over and exits by itself.
    pid_t second = Start(home.path(), {"--boy-hwnd=1234", "--auto-start=1"});
    ASSERT_GT(second, 0);
    int status = WaitExit(second, static_cast<int>(TestBudget(std::chrono::milliseconds(15000)).count()));
    EXPECT_NE(status, -1) << "the second start did not exit";
    Stop(second);
    EXPECT_EQ(WaitExit(first, 0), -1) << "the first instance keeps running";

    // The close message ends the first instance; its socket goes with the lock.
    ASSERT_EQ(SendHandoverMessage(socket, HandoverMessage{kMessageClose, 0, 0}, &result), HandoverSend::Delivered);
    status = WaitExit(first, static_cast<int>(TestBudget(std::chrono::milliseconds(15000)).count()));
    EXPECT_NE(status, -1) << "the first instance did not exit after the close message";
    if (status != -1) {
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    Stop(first);
    EXPECT_NE(stat(socket.c_str(), &st), 0);
}

}  // namespace

namespace {

TEST(ProcessCrashTest, AFatalSignalEndsTheProgramQuietly) {
    ScratchDir home;
    const std::string socket = HandoverSocketPath(home.path(), kSingleInstanceName);
    pid_t program = Start(home.path(), {});
    ASSERT_GT(program, 0);
    int64_t result = 0;
    HandoverSend sent = HandoverSend::NoInstance;
    // A sanitized program starts several times slower: the wait stretches with the build.
    const int attempts = static_cast<int>(TestBudget(std::chrono::milliseconds(15000)) / std::chrono::milliseconds(50));
    for (int i = 0; i < attempts && sent != HandoverSend::Delivered; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sent = SendHandoverMessage(socket, HandoverMessage{kMessageShellCommand, 17, 0}, &result);
    }
    ASSERT_EQ(sent, HandoverSend::Delivered);
    kill(program, SIGSEGV);
    int status = WaitExit(program, static_cast<int>(TestBudget(std::chrono::milliseconds(10000)).count()));
    Stop(program);
    ASSERT_NE(status, -1);
    // Ended by its own handler with an exit code, not killed by the signal (no core dump, no report).
    ASSERT_TRUE(WIFEXITED(status)) << "signalled: " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_TRUE(WEXITSTATUS(status) == 128 + SIGSEGV || WEXITSTATUS(status) == 128 + SIGABRT) << WEXITSTATUS(status);
}

}  // namespace
