#pragma once
// System-wide hot keys: keys grabbed on the X11 root window, reported whichever application has the
// focus. Without an X11 display (Wayland) registration fails silently and nothing is reported.
#include <functional>
#include <map>

class GlobalHotKeys {
public:
    using Callback = std::function<void(int id)>;

    explicit GlobalHotKeys(Callback callback);
    ~GlobalHotKeys();
    GlobalHotKeys(const GlobalHotKeys&) = delete;
    GlobalHotKeys& operator=(const GlobalHotKeys&) = delete;

    // True when the display can grab keys (an X11 display).
    static bool Available();
    // Grabs Shift+<letter> (an ASCII letter) with every Num Lock and Caps Lock combination.
    // False when unavailable or when another client holds the key.
    bool RegisterShiftLetter(int id, char letter);
    void Unregister(int id);
    void UnregisterAll();

    // Called by the event filter; public for it only.
    bool Dispatch(unsigned keycode, unsigned state);

private:
    struct Grab {
        unsigned keycode = 0;
        unsigned modifiers = 0;
    };
    void Ungrab(const Grab& grab);

    Callback callback;
    std::map<int, Grab> grabs;
    bool filterInstalled = false;
};
