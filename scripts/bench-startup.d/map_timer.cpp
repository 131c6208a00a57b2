// Starts a program and reports the milliseconds until its first large top-level window is mapped on
// the X display (the main window shown), then ends the program. Usage: map_timer <program> [args...]
// With "--rss <seconds>" first it reports instead the program's resident memory in MB that many seconds
// after the window was mapped; with "--cpu" the CPU milliseconds its main thread had used by then, which a
// busy machine disturbs less than the elapsed time.
#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

extern char** environ;

// VmRSS of the process in MB, or -1.
double ResidentMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    }
    return -1;
}

// CPU time the process's main thread has run, in milliseconds (the scheduler's count in ns), or -1.
double MainThreadCpuMs(pid_t pid) {
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat");
    double ns = -1e6;
    schedstat >> ns;
    return ns / 1e6;
}

int main(int argc, char** argv) {
    double rssAfterSeconds = -1;
    bool mainThreadCpu = false;
    if (argc > 2 && std::strcmp(argv[1], "--rss") == 0) {
        rssAfterSeconds = std::atof(argv[2]);
        argc -= 2;
        argv += 2;
    } else if (argc > 1 && std::strcmp(argv[1], "--cpu") == 0) {
        mainThreadCpu = true;
        --argc;
        ++argv;
    }
    if (argc < 2) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0) return 2;
    int result = 1;
    for (;;) {
        auto elapsed = std::chrono::steady_clock::now() - start;
        if (elapsed > std::chrono::seconds(30)) break;
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify) continue;
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, event.xmap.window, &attributes) && attributes.width >= 600 &&
                attributes.height >= 400) {
                auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                if (mainThreadCpu) {
                    std::printf("%.1f\n", MainThreadCpuMs(pid));
                } else if (rssAfterSeconds >= 0) {
                    usleep(static_cast<useconds_t>(rssAfterSeconds * 1e6));
                    std::printf("%.1f\n", ResidentMb(pid));
                } else {
                    std::printf("%.1f\n", ms);
                }
                result = 0;
                goto done;
            }
        }
        usleep(1000);
    }
done:
    kill(pid, SIGTERM);
    usleep(200000);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);
    return result;
}
