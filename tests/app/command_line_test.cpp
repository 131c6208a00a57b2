/*
 * Checks the startup command line: the value parsers on their own, and a real wxCmdLineParser set
 * up by DeclareStartupOptions and read into StartupOptions by ReadStartupOptions. Long and short
 * forms give the same fields. Values that fail to parse leave the defaults.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <wx/cmdline.h>

namespace {

StartupOptions Parse(std::vector<std::string> args) {
    // argv points into these strings, so they must outlive the parser. The first entry stands as
    // the program name, and the array ends with nullptr.
    std::vector<std::string> storage = {"kelvane-quotes"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    wxCmdLineParser parser(static_cast<int>(storage.size()), argv.data());
    DeclareStartupOptions(parser);
    EXPECT_EQ(parser.Parse(false), 0);
    StartupOptions options;
    ReadStartupOptions(parser, options);
    return options;
}

TEST(CommandLineTest, AutoStartValues) {
    for (const char* yes : {"1", "true", "True", "YES", "yes"}) EXPECT_TRUE(ParseAutoStartValue(yes)) << yes;
    // Only the listed yes spellings count; "on", other numbers and a value with a leading space
    // read as false.
    for (const char* no : {"on", "0", "", "2", " yes"}) EXPECT_FALSE(ParseAutoStartValue(no)) << no;
}

TEST(CommandLineTest, UnsignedDecimal) {
    uint64_t v = 7;
    // 4294967297 shows the full 64-bit range is kept. One past the maximum, a sign or a space is
    // refused, and a refused value leaves the output at 7.
    EXPECT_TRUE(ParseUnsignedDecimal("4294967297", v));
    EXPECT_EQ(v, 4294967297u);
    EXPECT_TRUE(ParseUnsignedDecimal("18446744073709551615", v));
    for (const char* bad : {"", "12ab", "-1", "+1", " 1", "18446744073709551616"}) {
        v = 7;
        EXPECT_FALSE(ParseUnsignedDecimal(bad, v)) << bad;
        EXPECT_EQ(v, 7u);
    }
}

TEST(CommandLineTest, OptionsLongAndShort) {
    StartupOptions o = Parse({"--user-dir=/home/x", "--auto-start=YES", "--boy-hwnd=1234", "--boy-pid=42"});
    EXPECT_EQ(o.userDir, "/home/x");
    EXPECT_TRUE(o.autoStart);
    EXPECT_EQ(o.hostReaderHwnd, 1234u);
    EXPECT_EQ(o.hostReaderPid, 42u);

    o = Parse({"-u", "d", "-a", "on", "-w", "4294967297", "-p", "7"});
    EXPECT_EQ(o.userDir, "d");
    EXPECT_FALSE(o.autoStart);
    // 4294967297 is 2^32 + 1, so keeping the low 32 bits leaves 1.
    EXPECT_EQ(o.hostReaderHwnd, 1u);  // low 32 bits
    EXPECT_EQ(o.hostReaderPid, 7u);
}

TEST(CommandLineTest, AbsentOrBadValuesLeaveDefaults) {
    // "12ab" fails to parse, and 4294967296 (2^32) is refused for the pid rather than truncated,
    // so both stay 0.
    StartupOptions o = Parse({"--boy-hwnd=12ab", "--boy-pid=4294967296"});
    EXPECT_EQ(o.hostReaderHwnd, 0u);
    EXPECT_EQ(o.hostReaderPid, 0u);
    EXPECT_FALSE(o.autoStart);
    EXPECT_TRUE(o.userDir.empty());
}

}  // namespace
