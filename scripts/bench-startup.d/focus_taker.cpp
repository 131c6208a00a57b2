// Another X client that takes the keyboard focus, so that the program's main window is not the active
// window (Xvfb runs no window manager, so iconifying would do nothing: the focus is what deactivates it).
// Maps a small window, gives it the input focus and holds it until SIGTERM; prints whether it still
// held the focus then. Usage: focus_taker
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

namespace {
volatile sig_atomic_t stop = 0;
void OnTerm(int) { stop = 1; }
}  // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    signal(SIGTERM, OnTerm);
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == MapNotify) break;
    }
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    std::printf("focus taken\n");
    std::fflush(stdout);
    while (!stop) usleep(100000);
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    std::printf(focused == window ? "focus still held\n" : "focus lost meanwhile\n");
    XCloseDisplay(display);
    return focused == window ? 0 : 1;
}
