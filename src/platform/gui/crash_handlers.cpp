#include "platform/gui/crash_handlers.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <initializer_list>

namespace {

extern "C" void QuietCrashHandler(int signal) {
    // Only async-signal-safe work here: leave at once, writing nothing.
    _exit(128 + signal);
}

}  // namespace

void InstallCrashHandlers() {
    struct sigaction action {};
    action.sa_handler = QuietCrashHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(signal, &action, nullptr);
}

void TerminateHandler() {
    if (std::current_exception()) {
        try {
            std::rethrow_exception(std::current_exception());
        } catch (...) {
            // Discarded: the process ends either way.
        }
    }
    std::abort();
}
