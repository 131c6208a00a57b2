/*
 * Lets the program react to Shift+letter system-wide by grabbing that key on the X11 root window.
 * Each grab is made once per Caps Lock and Num Lock combination. A GDK event filter passes
 * root-window key presses to Dispatch, which strips the lock bits, looks the key up in `grabs` and
 * calls the callback with its id. The filter is added with the first successful grab and removed
 * when `grabs` empties.
 */
#include "platform/gui/global_hotkeys.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <string>
#include <utility>

namespace {

// Lock keys must not change what the hot key means, so each grab is repeated with them.
constexpr unsigned kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
// Dispatch masks these out, so a press made with Caps Lock or Num Lock on still matches the
// Shift-only record.
constexpr unsigned kIgnoredModifiers = LockMask | Mod2Mask;

// Null on Wayland or with no display, so every X call below is skipped there.
Display* X11DisplayOrNull() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return nullptr;
    return GDK_DISPLAY_XDISPLAY(display);
}

GdkFilterReturn HotKeyFilter(GdkXEvent* native, GdkEvent*, gpointer data) {
    auto* xevent = static_cast<XEvent*>(native);
    if (xevent->type != KeyPress) return GDK_FILTER_CONTINUE;
    Display* display = X11DisplayOrNull();
    if (!display || xevent->xkey.window != DefaultRootWindow(display)) return GDK_FILTER_CONTINUE;
    auto* self = static_cast<GlobalHotKeys*>(data);
    // GDK_FILTER_REMOVE keeps a matched key from being delivered any further; any other key passes
    // on unchanged.
    return self->Dispatch(xevent->xkey.keycode, xevent->xkey.state) ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
}

}  // namespace

GlobalHotKeys::GlobalHotKeys(Callback cb) : callback(std::move(cb)) {}

GlobalHotKeys::~GlobalHotKeys() { UnregisterAll(); }

bool GlobalHotKeys::Available() { return X11DisplayOrNull() != nullptr; }

bool GlobalHotKeys::RegisterShiftLetter(int id, char letter) {
    Display* display = X11DisplayOrNull();
    if (!display) return false;
    // Re-registering an id first releases its old key, so one id never holds two grabs.
    Unregister(id);
    // OR-ing 0x20 lowercases an ASCII letter ('K' 0x4B becomes 'k' 0x6B), giving the keysym name
    // "k"; Shift is carried by the grab's modifier mask instead.
    KeySym sym = XStringToKeysym(std::string(1, static_cast<char>(letter | 0x20)).c_str());
    if (sym == NoSymbol) return false;
    unsigned keycode = XKeysymToKeycode(display, sym);
    if (keycode == 0) return false;

    GdkDisplay* gdkDisplay = gdk_display_get_default();
    Window root = DefaultRootWindow(display);
    // X errors arrive asynchronously; the XSync below makes any BadAccess reach the trap before it
    // is popped.
    gdk_x11_display_error_trap_push(gdkDisplay);
    for (unsigned lock : kLockVariants) {
        XGrabKey(display, static_cast<int>(keycode), ShiftMask | lock, root, False, GrabModeAsync, GrabModeAsync);
    }
    XSync(display, False);
    // BadAccess: another client already grabbed the key.
    if (gdk_x11_display_error_trap_pop(gdkDisplay) != 0) {
        // Releases the variants that did succeed, so a failed registration leaves no partial grab.
        gdk_x11_display_error_trap_push(gdkDisplay);
        for (unsigned lock : kLockVariants) XUngrabKey(display, static_cast<int>(keycode), ShiftMask | lock, root);
        XSync(display, False);
        gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
        return false;
    }
    // Only ShiftMask is stored; Ungrab rebuilds the four lock variants from kLockVariants.
    grabs[id] = Grab{keycode, ShiftMask};
    if (!filterInstalled) {
        // A null window installs the filter for all GDK windows, with this object as its data.
        gdk_window_add_filter(nullptr, HotKeyFilter, this);
        filterInstalled = true;
    }
    return true;
}

void GlobalHotKeys::Ungrab(const Grab& grab) {
    Display* display = X11DisplayOrNull();
    if (!display) return;
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    Window root = DefaultRootWindow(display);
    gdk_x11_display_error_trap_push(gdkDisplay);
    for (unsigned lock : kLockVariants) {
        XUngrabKey(display, static_cast<int>(grab.keycode), grab.modifiers | lock, root);
    }
    XSync(display, False);
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
}

void GlobalHotKeys::Unregister(int id) {
    auto it = grabs.find(id);
    if (it == grabs.end()) return;
    Ungrab(it->second);
    grabs.erase(it);
    // Removing the filter with the last grab means the destructor's UnregisterAll leaves no filter
    // holding this object.
    if (grabs.empty() && filterInstalled) {
        gdk_window_remove_filter(nullptr, HotKeyFilter, this);
        filterInstalled = false;
    }
}

void GlobalHotKeys::UnregisterAll() {
    while (!grabs.empty()) Unregister(grabs.begin()->first);
}

bool GlobalHotKeys::Dispatch(unsigned keycode, unsigned state) {
    // For example, Shift with Caps Lock and Num Lock (ShiftMask|LockMask|Mod2Mask) becomes
    // ShiftMask and matches; Shift+Ctrl does not.
    unsigned modifiers = state & ~kIgnoredModifiers & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
    for (const auto& [id, grab] : grabs) {
        if (grab.keycode == keycode && grab.modifiers == modifiers) {
            if (callback) callback(id);
            return true;
        }
    }
    return false;
}
