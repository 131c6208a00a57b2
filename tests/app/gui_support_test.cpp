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
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/window.h>

// Last: Xlib's macros (None, Status...) would clash with the names of the headers above.
#include <gdk/gdkx.h>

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
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ceiling(timeoutMs));
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return condition();
        PumpEvents(10);
    }
    return true;
}

namespace {

// The consecutive event-loop turns in which the focus must stay on the control before keys are sent.
// Each turn first asks the X server a question, so it handles everything the server sent before.
constexpr int kSteadyTurns = 5;

GtkWidget* TopWidget(wxTopLevelWindow* top) { return static_cast<GtkWidget*>(top->GetHandle()); }

// Whether the X server sends key presses to this window: its input focus is the window itself. Without
// a window manager nobody gives a new window the focus, and the default (the window under the pointer,
// or the root after a focused window closed) depends on where a window happens to lie.
bool HoldsXFocus(GtkWidget* top) {
    GdkWindow* gdk = gtk_widget_get_window(top);
    if (!gdk || !GDK_IS_X11_WINDOW(gdk)) return false;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(GDK_WINDOW_XDISPLAY(gdk), &focus, &revert);
    return focus == GDK_WINDOW_XID(gdk);
}

// Gives the window the X input focus. Not wxTopLevelWindow::Raise(): GTK stamps that request with the
// time of the last user event, which the server ignores once a later focus change (a dialog that
// closed) happened. A window not yet mapped refuses the focus; the caller asks again.
void TakeXFocus(GtkWidget* top) {
    GdkWindow* gdk = gtk_widget_get_window(top);
    if (!gdk || !GDK_IS_X11_WINDOW(gdk)) return;
    GdkDisplay* display = gdk_window_get_display(gdk);
    gdk_window_raise(gdk);
    gdk_x11_display_error_trap_push(display);
    XSetInputFocus(GDK_WINDOW_XDISPLAY(gdk), GDK_WINDOW_XID(gdk), RevertToParent, CurrentTime);
    gdk_x11_display_error_trap_pop_ignored(display);
}

bool IsActiveWindow(wxTopLevelWindow* top) {
    return top->IsShown() && HoldsXFocus(TopWidget(top)) && gtk_window_is_active(GTK_WINDOW(TopWidget(top))) &&
           top->IsActive();
}

bool HasKeyboardFocus(wxWindow* control) {
    return wxWindow::FindFocus() == control && gtk_widget_has_focus(control->GetConnectWidget());
}

std::string Describe(wxWindow* window) {
    if (!window) return "nothing";
    return std::string(wxString(window->GetClassInfo()->GetClassName()).utf8_string()) + " \"" +
           window->GetLabel().utf8_string() + "\"";
}

std::string DescribeFocus(wxTopLevelWindow* top) {
    GtkWidget* gtkFocus = gtk_window_get_focus(GTK_WINDOW(TopWidget(top)));
    return std::string("window \"") + top->GetTitle().utf8_string() + "\" shown " + (top->IsShown() ? "yes" : "no") +
           ", X input focus " + (HoldsXFocus(TopWidget(top)) ? "here" : "elsewhere") + ", active for GTK " +
           (gtk_window_is_active(GTK_WINDOW(TopWidget(top))) ? "yes" : "no") + " and wx " +
           (top->IsActive() ? "yes" : "no") + "; wx focus on " + Describe(wxWindow::FindFocus()) +
           ", GTK focus on " + (gtkFocus ? G_OBJECT_TYPE_NAME(gtkFocus) : "nothing");
}

// Whether the window is active; while it is not, asks the X server to give it the input focus (not
// more often than the server can answer with the events that follow).
bool ActiveOrAsked(wxTopLevelWindow* top, std::chrono::steady_clock::time_point& lastAsked) {
    if (IsActiveWindow(top)) return true;
    const auto now = std::chrono::steady_clock::now();
    if (top->IsShown() && !HoldsXFocus(TopWidget(top)) && now - lastAsked > std::chrono::milliseconds(200)) {
        TakeXFocus(TopWidget(top));
        lastAsked = now;
    }
    return false;
}

}  // namespace

::testing::AssertionResult WaitForActiveWindow(wxWindow* window) {
    auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(window));
    if (!top) return ::testing::AssertionFailure() << Describe(window) << " has no top-level window";
    std::chrono::steady_clock::time_point lastAsked;
    if (PumpUntil([&] { return ActiveOrAsked(top, lastAsked); }, 10000)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not active in time: " << DescribeFocus(top);
}

::testing::AssertionResult WaitForKeyboardFocus(wxWindow* control) {
    auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(control));
    if (!top) return ::testing::AssertionFailure() << Describe(control) << " has no top-level window";
    std::chrono::steady_clock::time_point lastAsked;
    int steady = 0;
    const bool held = PumpUntil(
        [&] {
            const bool active = ActiveOrAsked(top, lastAsked);
            if (!active || !HasKeyboardFocus(control)) {
                steady = 0;
                if (active) control->SetFocus();
                return false;
            }
            return ++steady >= kSteadyTurns;
        },
        10000);
    if (held) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the keyboard focus did not stay on " << Describe(control) << ": "
                                         << DescribeFocus(top);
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
