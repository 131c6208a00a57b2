// Saves the stand-in's demo login with "下次自动登录" on, in the data folder that HOME and
// XDG_DOCUMENTS_DIR name, the way the login dialog saves it, so that the program started next logs in
// by itself. Test tooling for scripts/bench-startup only.
#include <cstdio>

#include "account/login_prefs.h"

int main() {
    const std::string path = LoginPrefsPath(true);
    if (path.empty()) {
        std::fprintf(stderr, "no data folder\n");
        return 1;
    }
    LoginPrefs prefs;
    SaveLoginPrefs(prefs, "13800138000", "demo1234", true, true);
    LoginPrefs back;
    LoadLoginPrefs(back);
    if (!back.autoLogin || back.savedPassword != "demo1234") {
        std::fprintf(stderr, "the login was not saved in %s\n", path.c_str());
        return 1;
    }
    return 0;
}
