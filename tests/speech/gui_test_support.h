#pragma once
// A running toolkit for the tests of this folder: one application object for the whole program,
// and helpers that let queued calls and native events happen.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "support/time_budget.h"

namespace speech_test {

inline void EnsureToolkit() {
    static bool started = false;
    if (started) return;
    started = true;
    static int argc = 1;
    static char name[] = "test_speech";
    static char* argv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp);
    ASSERT_TRUE(wxEntryStart(argc, argv)) << "the toolkit could not start (no display?)";
    wxTheApp->OnInit();
}

// Runs the toolkit's events until done() holds or the time is up (Ceiling(timeoutMs), for what a test
// expects to happen); returns done().
inline bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ceiling(timeoutMs));
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxMilliSleep(5);
    }
    return true;
}

inline void RunEventsFor(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxMilliSleep(5);
    }
}

// A fresh empty folder under the build tree's test home.
inline std::filesystem::path ScratchFolder(const std::string& name) {
    const char* home = std::getenv("HOME");
    std::filesystem::path dir = std::filesystem::path(home ? home : "/tmp") / "speech-tests" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace speech_test
