// The toolkit environment of this test program (its name ends in _test so that the test glob builds it).
#include "gui_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace {

class GuiTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

class ToolkitEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        wxApp::SetInstance(new GuiTestApp());
        static int argc = 1;
        static char name[] = "test_app";
        static char* argv[] = {name, nullptr};
        ASSERT_TRUE(wxEntryStart(argc, argv)) << "the GUI tests need an X display (run them under xvfb-run)";
        ASSERT_TRUE(wxTheApp->CallOnInit());
        loop = new wxEventLoop();
        wxEventLoopBase::SetActive(loop);
    }
    void TearDown() override {
        PumpEvents(50);
        wxEventLoopBase::SetActive(nullptr);
        delete loop;
        wxTheApp->OnExit();
        wxEntryCleanup();
    }

private:
    wxEventLoop* loop = nullptr;
};

::testing::Environment* const toolkit = ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment());

}  // namespace

void PumpEvents(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending()) wxTheApp->Dispatch();
        wxTheApp->ProcessIdle();
        wxMilliSleep(2);
    } while (std::chrono::steady_clock::now() < end);
}

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return condition();
        PumpEvents(10);
    }
    return true;
}

namespace {
class OneShot : public wxTimer {
public:
    explicit OneShot(std::function<void()> fn) : fn(std::move(fn)) {}
    void Notify() override {
        auto call = std::move(fn);
        // Deleted after this notification has returned.
        wxTheApp->CallAfter([this] { delete this; });
        call();
    }

private:
    std::function<void()> fn;
};
}  // namespace

void RunLater(std::function<void()> fn, int ms) { (new OneShot(std::move(fn)))->StartOnce(ms); }

bool SaveWindowPicture(wxWindow* window, const std::string& fileName) {
    GdkWindow* gdk = gtk_widget_get_window(static_cast<GtkWidget*>(window->GetHandle()));
    if (!gdk) return false;
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk, 0, 0, gdk_window_get_width(gdk), gdk_window_get_height(gdk));
    if (!shot) return false;
    const std::string dir = std::string(KQ_BIN_DIR) + "/../artifacts";
    std::filesystem::create_directories(dir);
    const bool saved = gdk_pixbuf_save(shot, (dir + "/" + fileName).c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
    return saved;
}
