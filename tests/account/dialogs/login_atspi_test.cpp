// The login dialog of the real program read through the accessibility bus, against the stand-in service.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(LoginDialogOnTheAccessibilityBus, NamesRolesFocusAndALogin) {
    const std::string bin = KQ_BIN_DIR;
    const std::string program = bin + "/kelvane-quotes";
    const std::string standin = bin + "/../tools/standin/kelvane-standin";
    const std::string tests = std::string(KQ_TEST_DATA_DIR) + "/..";
    // Any missing binary or interpreter skips the test rather than failing it.
    if (!std::filesystem::exists(program) || !std::filesystem::exists(standin) ||
        !std::filesystem::exists("/usr/bin/python3")) {
        GTEST_SKIP() << "needs the program, the stand-in service and python3";
    }
    const std::string scratch = bin + "/../tests/account-atspi-scratch";
    const std::string command = tests + "/speech/atspi/run_atspi_test.sh " + program + " " + tests +
                                "/account/dialogs/atspi/login_atspi_check.py " + scratch + " " + standin;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace
