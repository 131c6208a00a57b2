// main() of every test program.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>

int main(int argc, char** argv) {
    // Market dates are China dates whatever the machine's zone; numbers never follow the locale.
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    std::setlocale(LC_ALL, "C");
    // Nothing a test writes may land in the real user's documents or configuration folders.
    if (!std::getenv("KQ_TEST_KEEP_HOME")) {
        std::filesystem::create_directories(KQ_TEST_HOME);
        setenv("HOME", KQ_TEST_HOME, 1);
        setenv("XDG_CONFIG_HOME", KQ_TEST_HOME "/.config", 1);
        unsetenv("XDG_DOCUMENTS_DIR");
    }
    setenv("NO_AT_BRIDGE", "1", 0);
    // The loopback test servers must be reached directly even where the environment names a proxy.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
