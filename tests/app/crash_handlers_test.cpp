/*
 * Checks that InstallCrashHandlers makes a fatal signal, a real null store or an unhandled
 * exception end the process with code 128 plus the signal and no output at all. Each case runs in
 * a death-test child process, so the handlers never touch the test runner itself.
 */
#include "platform/gui/crash_handlers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <exception>
#include <stdexcept>

namespace {

// What the run time does when an exception finds no handler: terminate with it in flight.
[[noreturn]] void TerminateWithException() {
    // Calling terminate inside the catch keeps the exception current while the terminate handler
    // runs.
    try {
        throw std::runtime_error("unhandled");
    } catch (...) {
        std::terminate();
    }
}

class CrashHandlersTest : public ::testing::Test {
protected:
    // The threadsafe style re-runs the test binary for each death test instead of forking the
    // running process.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(CrashHandlersTest, FatalSignalsEndTheProcessQuietly) {
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
        EXPECT_EXIT(
            {
                InstallCrashHandlers();
                std::raise(signal);
                std::_Exit(1);
            },
            ::testing::ExitedWithCode(128 + signal), "^$")
            << signal;
    }
}

TEST_F(CrashHandlersTest, ARealCrashEndsQuietly) {
#ifdef KQ_SANITIZED
    GTEST_SKIP() << "the sanitizers report the null store before the crash handler can run";
#endif
    EXPECT_EXIT(
        {
            InstallCrashHandlers();
            volatile int* nowhere = nullptr;
            *nowhere = 1;
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(128 + SIGSEGV), "^$");
}

TEST_F(CrashHandlersTest, UnhandledExceptionGoesThroughTheTerminateHandlerQuietly) {
    EXPECT_EXIT(
        {
            InstallCrashHandlers();
            std::set_terminate(TerminateHandler);
            TerminateWithException();
        },
        ::testing::ExitedWithCode(128 + SIGABRT), "^$");
}

}  // namespace
