// The toolkit environment of this test program (its name ends in _test so that the test glob builds it).
#include "gui_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

// Last: Xlib's macros (None, Status...) would clash with the names of the headers above.
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

namespace {

void InstallKeyWatch();
void RemoveKeyWatch();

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
        InstallKeyWatch();
    }
    void TearDown() override {
        PumpEvents(50);
        RemoveKeyWatch();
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

std::string DescribeTopFocus(wxTopLevelWindow* top) {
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
    return ::testing::AssertionFailure() << "not active in time: " << DescribeTopFocus(top);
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
                                         << DescribeTopFocus(top);
}

std::string DescribeFocus(wxWindow* window) {
    auto* top = window ? dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(window)) : nullptr;
    if (!top) return "wx focus on " + Describe(wxWindow::FindFocus()) + ", no top-level window to ask";
    return DescribeTopFocus(top);
}

// ---------------------------------------------------------------------------------------------
// Keys pressed through the X server, each confirmed where it arrives.

namespace {

// The X server's (and GTK's) modifier bits that a test's modifiers stand for.
constexpr unsigned kModifierBits = ShiftMask | ControlMask | Mod1Mask;

unsigned ModifierBitsOf(int modifiers) {
    return ((modifiers & wxMOD_SHIFT) ? ShiftMask : 0u) | ((modifiers & wxMOD_CONTROL) ? ControlMask : 0u) |
           ((modifiers & wxMOD_ALT) ? Mod1Mask : 0u);
}

// The modifier that a modifier key itself sets: its own press does not carry it yet.
int ModifierOfKey(int key) {
    switch (key) {
        case WXK_SHIFT: return wxMOD_SHIFT;
        case WXK_CONTROL: return wxMOD_CONTROL;
        case WXK_ALT: return wxMOD_ALT;
        default: return 0;
    }
}

// The X key symbol the simulator sends for a wx key code (printable ASCII is its own symbol).
KeySym KeySymOf(int key) {
    switch (key) {
        case WXK_BACK: return XK_BackSpace;
        case WXK_TAB: return XK_Tab;
        case WXK_RETURN: return XK_Return;
        case WXK_ESCAPE: return XK_Escape;
        case WXK_DELETE: return XK_Delete;
        case WXK_INSERT: return XK_Insert;
        case WXK_LEFT: return XK_Left;
        case WXK_RIGHT: return XK_Right;
        case WXK_UP: return XK_Up;
        case WXK_DOWN: return XK_Down;
        case WXK_HOME: return XK_Home;
        case WXK_END: return XK_End;
        case WXK_PAGEUP: return XK_Prior;
        case WXK_PAGEDOWN: return XK_Next;
        case WXK_NUMPAD_ENTER: return XK_KP_Enter;
        case WXK_SHIFT: return XK_Shift_L;
        case WXK_CONTROL: return XK_Control_L;
        case WXK_ALT: return XK_Alt_L;
        default: break;
    }
    if (key >= WXK_F1 && key <= WXK_F12) return XK_F1 + (key - WXK_F1);
    if (key >= 0x20 && key < 0x7f) return static_cast<KeySym>(key);
    return NoSymbol;
}

Display* ProgramDisplay() {
    GdkDisplay* display = gdk_display_get_default();
    return display && GDK_IS_X11_DISPLAY(display) ? GDK_DISPLAY_XDISPLAY(display) : nullptr;
}

// The key presses the program read from the X server, and the widgets GTK handed them to, while a
// PressRealKey waits for one.
struct KeyWatch {
    struct Press {
        unsigned keycode;
        unsigned modifiers;
        unsigned long time;       // the X server's time of the press: one a press
        GtkWidget* widget;        // null for the press as read from the X server
    };

    // While a press is awaited, what came before it is of no interest; a press awaited inside another's
    // wait (from a dialog that the outer key opened) must keep the outer one's notes.
    struct Waiting {
        explicit Waiting(KeyWatch& watch) : watch(watch) {
            if (watch.waiting++ == 0) {
                watch.read.clear();
                watch.handed.clear();
            }
        }
        ~Waiting() { --watch.waiting; }
        KeyWatch& watch;
    };

    // Every event the program reads from the X server passes here before the toolkit handles it.
    static GdkFilterReturn Filter(GdkXEvent* native, GdkEvent*, gpointer data) {
        auto* self = static_cast<KeyWatch*>(data);
        auto* event = static_cast<XEvent*>(native);
        if (event->type == KeyPress) {
            self->read.push_back({event->xkey.keycode, event->xkey.state & kModifierBits, event->xkey.time, nullptr});
        } else if (event->type == GenericEvent && event->xcookie.extension == self->xinputOpcode &&
                   event->xcookie.evtype == XI_KeyPress && event->xcookie.data) {
            const auto* key = static_cast<const XIDeviceEvent*>(event->xcookie.data);
            self->read.push_back({static_cast<unsigned>(key->detail),
                                  static_cast<unsigned>(key->mods.effective) & kModifierBits, key->time, nullptr});
        }
        return GDK_FILTER_CONTINUE;
    }

    // Runs as GTK emits a key press on a widget, before the widget's handlers: on the top-level window,
    // then on the widget with the focus and up its parents (wx and GTK widgets alike).
    static gboolean Handed(GSignalInvocationHint*, guint count, const GValue* values, gpointer data) {
        auto* self = static_cast<KeyWatch*>(data);
        if (count < 2) return TRUE;
        auto* widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
        const auto* key = static_cast<const GdkEventKey*>(g_value_get_boxed(&values[1]));
        if (widget && key && key->type == GDK_KEY_PRESS)
            self->handed.push_back({key->hardware_keycode, key->state & kModifierBits, key->time, widget});
        return TRUE;
    }

    int xinputOpcode = -1;
    int waiting = 0;
    gulong hook = 0;
    std::vector<Press> read;
    std::vector<Press> handed;
};

KeyWatch keyWatch;

// Key events the program's connection has read from the X server and the toolkit not yet: looked at
// without taking them out of the queue.
Bool CountQueuedKey(Display*, XEvent* event, XPointer counter) {
    const bool xinputKey = event->type == GenericEvent && event->xcookie.extension == keyWatch.xinputOpcode &&
                           (event->xcookie.evtype == XI_KeyPress || event->xcookie.evtype == XI_KeyRelease);
    if (event->type == KeyPress || event->type == KeyRelease || xinputKey) ++*reinterpret_cast<int*>(counter);
    return False;
}

int QueuedKeyEvents(Display* display) {
    int count = 0;
    XEvent unused;
    XCheckIfEvent(display, &unused, CountQueuedKey, reinterpret_cast<XPointer>(&count));
    return count;
}

void InstallKeyWatch() {
    if (Display* display = ProgramDisplay()) {
        int event = 0, error = 0;
        if (!XQueryExtension(display, "XInputExtension", &keyWatch.xinputOpcode, &event, &error))
            keyWatch.xinputOpcode = -1;
    }
    gdk_window_add_filter(nullptr, &KeyWatch::Filter, &keyWatch);
    keyWatch.hook = g_signal_add_emission_hook(g_signal_lookup("key-press-event", GTK_TYPE_WIDGET), 0,
                                               &KeyWatch::Handed, &keyWatch, nullptr);
}

void RemoveKeyWatch() {
    if (keyWatch.hook)
        g_signal_remove_emission_hook(g_signal_lookup("key-press-event", GTK_TYPE_WIDGET), keyWatch.hook);
    keyWatch.hook = 0;
    gdk_window_remove_filter(nullptr, &KeyWatch::Filter, &keyWatch);
}

bool IsWithin(wxWindow* window, wxWindow* ancestor) {
    for (wxWindow* w = window; w; w = w->GetParent())
        if (w == ancestor) return true;
    return false;
}

// Whether GTK handed the press to the control: to its own widget or one inside it (a list's tree view,
// a choice's button, the inner window of a drawn list).
bool IsControlWidget(GtkWidget* widget, wxWindow* control) {
    GtkWidget* outer = control->GetHandle();
    return widget && outer && (widget == outer || gtk_widget_is_ancestor(widget, outer));
}

std::string DescribeWidget(GtkWidget* widget) {
    if (!widget) return "nothing";
    for (wxWindow* w : wxTopLevelWindows) {
        std::vector<wxWindow*> pending{w};
        while (!pending.empty()) {
            wxWindow* candidate = pending.back();
            pending.pop_back();
            if (candidate->GetHandle() == widget || candidate->GetConnectWidget() == widget)
                return Describe(candidate);
            for (wxWindow* child : candidate->GetChildren()) pending.push_back(child);
        }
    }
    return G_OBJECT_TYPE_NAME(widget);
}

// The simulator opens a display connection of its own and runs the event loop once as it is made, so it
// is made once, before any focus wait.
wxUIActionSimulator& Simulator() {
    static wxUIActionSimulator* simulator = new wxUIActionSimulator();
    return *simulator;
}

// A top-level window takes keys when it is active and the wx focus is on one of its controls.
::testing::AssertionResult WaitForKeysIn(wxWindow* top) {
    ::testing::AssertionResult active = WaitForActiveWindow(top);
    if (!active) return active;
    if (PumpUntil([top] { return IsWithin(wxWindow::FindFocus(), top); }, 5000)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no control of " << Describe(top) << " holds the focus: " << DescribeFocus(top);
}

std::string KeyName(int key, int modifiers) {
    std::string name;
    if (modifiers & wxMOD_CONTROL) name += "Ctrl+";
    if (modifiers & wxMOD_ALT) name += "Alt+";
    if (modifiers & wxMOD_SHIFT) name += "Shift+";
    const KeySym sym = KeySymOf(key);
    const char* symName = sym == NoSymbol ? nullptr : XKeysymToString(sym);
    return name + (symName ? symName : "key " + std::to_string(key));
}

// The presses of one key among the notes from `from` on, one a press (GTK hands one press to several
// widgets), kept when `keep` says so.
template <class Keep>
std::vector<KeyWatch::Press> PressesOf(const std::vector<KeyWatch::Press>& notes, size_t from, unsigned keycode,
                                       Keep keep) {
    std::vector<KeyWatch::Press> found;
    for (size_t i = from; i < notes.size(); ++i) {
        const KeyWatch::Press& press = notes[i];
        if (press.keycode != keycode || !keep(press)) continue;
        if (std::none_of(found.begin(), found.end(), [&](const KeyWatch::Press& p) { return p.time == press.time; }))
            found.push_back(press);
    }
    return found;
}

}  // namespace

::testing::AssertionResult PressRealKey(wxWindow* control, int key, int modifiers, int times) {
    const std::string name = KeyName(key, modifiers);
    Display* display = ProgramDisplay();
    const KeySym sym = KeySymOf(key);
    const unsigned keycode = display && sym != NoSymbol ? XKeysymToKeycode(display, sym) : 0;
    if (!keycode) return ::testing::AssertionFailure() << name << " has no key on this display";
    wxUIActionSimulator& simulator = Simulator();
    if (control) {
        ::testing::AssertionResult ready = control->IsTopLevel() ? WaitForKeysIn(control) : WaitForKeyboardFocus(control);
        if (!ready) return ::testing::AssertionFailure() << name << " not sent: " << ready.message();
    }
    const unsigned expectedModifiers = ModifierBitsOf(modifiers & ~ModifierOfKey(key));
    KeyWatch::Waiting waiting(keyWatch);
    const size_t readFrom = keyWatch.read.size();
    const size_t handedFrom = keyWatch.handed.size();
    auto read = [&] { return PressesOf(keyWatch.read, readFrom, keycode, [](const KeyWatch::Press&) { return true; }); };
    auto handed = [&] {
        return PressesOf(keyWatch.handed, handedFrom, keycode,
                         [&](const KeyWatch::Press& press) { return IsControlWidget(press.widget, control); });
    };
    auto missing = [&] { return times - static_cast<int>(read().size()); };
    // Up to three rounds, each sending only the presses that provably never reached the program.
    int sent = 0;
    for (int round = 0; round < 3 && missing() > 0; ++round) {
        // The simulator waits until the X server has handled each event it sends; a round trip on the
        // program's own connection then brings everything the server sent the program before it, which the
        // toolkit reads from the queue as it runs.
        for (int i = missing(); i > 0; --i, ++sent) simulator.Char(key, modifiers);
        XSync(display, False);
        PumpUntil([&] { return missing() <= 0 || QueuedKeyEvents(display) == 0; }, 5000);
        // Key events still queued may be the missing presses: never sent again.
        if (QueuedKeyEvents(display) > 0) break;
    }
    if (missing() > 0) {
        return ::testing::AssertionFailure() << name << " reached the program " << read().size() << " of " << times
                                             << " times (sent " << sent << " times, " << QueuedKeyEvents(display)
                                             << " key events still unread): "
                                             << DescribeFocus(control ? control : wxGetActiveWindow());
    }
    for (const KeyWatch::Press& press : read()) {
        if (press.modifiers != expectedModifiers) {
            return ::testing::AssertionFailure() << name << " reached the program with the modifier bits " << std::hex
                                                 << press.modifiers << " instead of " << expectedModifiers;
        }
    }
    if (!control) return ::testing::AssertionSuccess();
    // GTK hands each press to the widget with the focus as it handles the event; a handler may run a
    // dialog of its own before this wait sees the note.
    if (!PumpUntil([&] { return static_cast<int>(handed().size()) >= times; }, 5000)) {
        std::string seen;
        for (size_t i = handedFrom; i < keyWatch.handed.size(); ++i)
            if (keyWatch.handed[i].keycode == keycode) seen += " " + DescribeWidget(keyWatch.handed[i].widget);
        return ::testing::AssertionFailure() << name << " reached the program but not " << Describe(control)
                                             << " (GTK handed it to:" << (seen.empty() ? " nothing" : seen)
                                             << "): " << DescribeFocus(control);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TypeRealText(wxWindow* control, const std::string& text) {
    for (const char c : text) {
        const bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
        ::testing::AssertionResult typed = PressRealKey(control, c, upper ? wxMOD_SHIFT : 0);
        if (!typed) return ::testing::AssertionFailure() << "typing \"" << text << "\": " << typed.message();
    }
    return ::testing::AssertionSuccess();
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
