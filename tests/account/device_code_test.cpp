/*
 * Tests how a device code is built. FormatDeviceCode joins a host name and an unsigned number with
 * an underscore, and GetHardwareCode takes both parts from the getters in DeviceCodeSources or,
 * with no argument, from this computer. MachineNumberFromId turns a machine id text into the
 * number. The last test can check only the form of this computer's code, since its value differs
 * between machines.
 */
#include "platform/device_code.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(DeviceCode, FormsNameUnderscoreUnsignedNumber) {
    struct Case {
        std::string name;
        uint32_t number;
        const char* code;
    };
    // The name is first cut at its first zero byte and then to at most 15 bytes, counting bytes
    // rather than characters. The expected codes in the last two cases are written as escaped
    // bytes.
    const Case cases[] = {
        {"OFFICE-PC", 305, "OFFICE-PC_305"},
        {"OFFICE-PC", 0, "OFFICE-PC_0"},
        {"", 0, "_0"},
        {"WS", 2147483648u, "WS_2147483648"},
        {"WS", 4294967295u, "WS_4294967295"},
        {"ABCDEFGHIJKLMNO", 7, "ABCDEFGHIJKLMNO_7"},          // 15 bytes stay whole
        {"ABCDEFGHIJKLMNOP", 7, "ABCDEFGHIJKLMNO_7"},         // the 16th byte goes
        {"build-server.example.org", 1, "build-server.ex_1"},
        {std::string("HOST\0JUNK", 9), 42, "HOST_42"},        // the name ends at its first zero byte
        {"工作站一号", 3, "\xE5\xB7\xA5\xE4\xBD\x9C\xE7\xAB\x99\xE4\xB8\x80\xE5\x8F\xB7_3"},
        {"工作站一号二", 3, "\xE5\xB7\xA5\xE4\xBD\x9C\xE7\xAB\x99\xE4\xB8\x80\xE5\x8F\xB7_3"},  // cut byte-wise
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDeviceCode(c.name, c.number), c.code) << c.name;
}

TEST(DeviceCode, UsesInjectedSourcesAndTreatsMissingOnesAsFailed) {
    DeviceCodeSources sources{[] { return std::string("OFFICE-PC"); }, [] { return uint32_t{305}; }};
    EXPECT_EQ(GetHardwareCode(sources), "OFFICE-PC_305");
    // Empty getters count as failed sources, giving an empty name and the number 0.
    EXPECT_EQ(GetHardwareCode(DeviceCodeSources{}), "_0");
    EXPECT_EQ(GetHardwareCode(DeviceCodeSources{[] { return std::string(); }, [] { return uint32_t{0}; }}), "_0");
    EXPECT_EQ(GetHardwareCode(DeviceCodeSources{[] { return std::string("OFFICE-PC"); }, nullptr}), "OFFICE-PC_0");
}

TEST(DeviceCode, MachineNumberIsStableAndIgnoresSurroundingBlanks) {
    const std::string id = "4f1c3a5e9b2d4c7e8a6b0d1e2f3a4b5c";
    const uint32_t n = MachineNumberFromId(id);
    EXPECT_NE(n, 0u);
    EXPECT_EQ(MachineNumberFromId(id + "\n"), n);
    EXPECT_EQ(MachineNumberFromId("  " + id + " \r\n"), n);
    EXPECT_NE(MachineNumberFromId("5f1c3a5e9b2d4c7e8a6b0d1e2f3a4b5c"), n);
    // Input that is empty after trimming gives 0 rather than a hash.
    EXPECT_EQ(MachineNumberFromId(""), 0u);
    EXPECT_EQ(MachineNumberFromId(" \n"), 0u);
    // FNV-1a of "a": a fixed value, so the code survives a rebuild.
    EXPECT_EQ(MachineNumberFromId("a"), 0xE40C292Cu);
}

TEST(DeviceCode, ThisComputersCodeKeepsItsFormAndIsStable) {
    const std::string code = GetHardwareCode();
    EXPECT_EQ(GetHardwareCode(), code);
    const size_t underscore = code.rfind('_');
    ASSERT_NE(underscore, std::string::npos) << code;
    // The underscore can sit at index 15 at most because the name before it is at most 15 bytes.
    // rfind finds the separator even if the name holds an underscore, since the number has none.
    EXPECT_LE(underscore, 15u) << code;
    EXPECT_EQ(code.find('\0'), std::string::npos);
    const std::string number = code.substr(underscore + 1);
    ASSERT_FALSE(number.empty()) << code;
    EXPECT_TRUE(std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) << code;
    EXPECT_TRUE(number == "0" || number[0] != '0') << "no leading zeros: " << code;
    EXPECT_LE(std::stoull(number), 4294967295ull);
}

}  // namespace
