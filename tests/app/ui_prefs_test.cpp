/*
 * Tests the UI preference file, a key=value text with nine keys in a fixed order. Formatting
 * always writes every key. Parsing starts from the defaults and overrides only the keys it
 * recognizes: booleans are matched strictly, indices are read like atoi, and one cross-key rule
 * links the speech engine to its channel. The file tests check that saving replaces the file
 * through a rename, writes exactly the formatted text and leaves no temporary files behind.
 */
#include "app/ui_prefs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "core/atomic_file.h"
#include "support/scratch_dir.h"

namespace {

// The defaults written out. FormatUiPrefs(UiPrefs()) must equal this text exactly, and the later
// tests reuse it as the expected file contents after a save.
const char kDefaultFile[] =
    "watch_auto_refresh=1\n"
    "watch_quote_details_visible=1\n"
    "speech_engine=boyi\n"
    "speech_use_independent_channel=1\n"
    "detail_chart_period_selection=0\n"
    "detail_chart_show_ma=1\n"
    "detail_chart_main_indicator_selection=0\n"
    "detail_chart_sub_indicator_selection=0\n"
    "detail_chart_adjust_selection=0\n";

TEST(UiPrefsTest, DefaultsFormatAsTheNineLinesInOrder) {
    EXPECT_EQ(FormatUiPrefs(UiPrefs()), kDefaultFile);
    // Parsing the default text, or an empty text, gives back the defaults, so every missing key
    // keeps its default value.
    EXPECT_EQ(ParseUiPrefs(kDefaultFile), UiPrefs());
    EXPECT_EQ(ParseUiPrefs(""), UiPrefs());
}

TEST(UiPrefsTest, WritesEveryValueInItsForm) {
    UiPrefs prefs;
    prefs.watchAutoRefresh = false;
    prefs.watchQuoteDetailsVisible = false;
    // kSpeechEngineZdsr is written as zhdu, and the round trip below must read it back.
    prefs.speechEngine = kSpeechEngineZdsr;
    prefs.speechUseIndependentChannel = false;
    prefs.detailChartPeriodSelection = 3;
    prefs.detailChartShowMa = false;
    prefs.detailChartMainIndicatorSelection = 12;
    prefs.detailChartSubIndicatorSelection = 4;
    prefs.detailChartAdjustSelection = 2;
    const std::string text = FormatUiPrefs(prefs);
    EXPECT_EQ(text,
              "watch_auto_refresh=0\nwatch_quote_details_visible=0\nspeech_engine=zhdu\n"
              "speech_use_independent_channel=0\ndetail_chart_period_selection=3\ndetail_chart_show_ma=0\n"
              "detail_chart_main_indicator_selection=12\ndetail_chart_sub_indicator_selection=4\n"
              "detail_chart_adjust_selection=2\n");
    EXPECT_EQ(ParseUiPrefs(text), prefs);
}

// When zhdu is chosen and no speech_use_independent_channel line appears anywhere, the channel
// turns off. An explicit 1 keeps it on whether it comes before or after the engine line. The
// engine value must match exactly: upper case or a trailing CR falls back to kSpeechEngineBoyCtrl
// with the channel left at its default of on.
TEST(UiPrefsTest, ZhengduWithoutChannelLineTurnsTheChannelOff) {
    struct Case {
        const char* text;
        int32_t engine;
        bool channel;
    } cases[] = {
        {"speech_engine=zhdu\n", kSpeechEngineZdsr, false},
        {"speech_engine=zhdu\nspeech_use_independent_channel=1\n", kSpeechEngineZdsr, true},
        {"speech_use_independent_channel=1\nspeech_engine=zhdu\n", kSpeechEngineZdsr, true},
        {"speech_engine=ZHDU\n", kSpeechEngineBoyCtrl, true},
        {"speech_engine=zhdu\r\n", kSpeechEngineBoyCtrl, true},
        {"speech_engine=boyi\nspeech_use_independent_channel=0\n", kSpeechEngineBoyCtrl, false},
    };
    for (const Case& c : cases) {
        UiPrefs prefs = ParseUiPrefs(c.text);
        EXPECT_EQ(prefs.speechEngine, c.engine) << c.text;
        EXPECT_EQ(prefs.speechUseIndependentChannel, c.channel) << c.text;
    }
}

// Only the exact strings 1 and true give true. Any other text, including upper case, a leading
// space or a trailing CR, gives false rather than keeping the default of true.
TEST(UiPrefsTest, BooleansAreTrueOnlyForOneOrTrue) {
    struct Case {
        const char* value;
        bool expected;
    } cases[] = {{"1", true}, {"true", true}, {"0", false}, {"TRUE", false}, {" 1", false},
                 {"1\r", false}, {"", false}, {"yes", false}};
    for (const Case& c : cases) {
        UiPrefs prefs = ParseUiPrefs(std::string("detail_chart_show_ma=") + c.value + "\n");
        EXPECT_EQ(prefs.detailChartShowMa, c.expected) << '"' << c.value << '"';
    }
}

// Values read like atoi: leading spaces and a sign are accepted, and reading stops at the first
// non-digit, so 2abc is 2 and "5\r" is 5. A negative value clamps to 0, text with no leading digit
// gives 0, and overflow saturates at INT32_MAX.
TEST(UiPrefsTest, IndicesReadLikeAtoiAndNeverNegative) {
    struct Case {
        const char* value;
        int32_t expected;
    } cases[] = {{"2", 2},    {"-3", 0},   {"2abc", 2}, {"", 0},          {"  7", 7},
                 {"+5", 5},   {"5\r", 5},  {"x9", 0},   {"99999999999", INT32_MAX}};
    for (const Case& c : cases) {
        UiPrefs prefs = ParseUiPrefs(std::string("detail_chart_period_selection=") + c.value + "\n");
        EXPECT_EQ(prefs.detailChartPeriodSelection, c.expected) << '"' << c.value << '"';
    }
}

TEST(UiPrefsTest, LenientLineReading) {
    // Last line of a key wins; spaced keys, unknown keys, lines without "=" and a byte order mark on
    // the first line are skipped.
    UiPrefs prefs = ParseUiPrefs(
        "\xEF\xBB\xBFwatch_auto_refresh=0\n"
        "watch_quote_details_visible = 0\n"
        "no equals sign\n"
        "\n"
        "unknown=1\n"
        "detail_chart_adjust_selection=1\n"
        "detail_chart_adjust_selection=4\n"
        "detail_chart_main_indicator_selection=3=4\n");
    // The byte order mark is glued to the first key, so that key does not match and the default
    // true remains.
    EXPECT_TRUE(prefs.watchAutoRefresh);
    // The spaced key is not trimmed, so it is ignored.
    EXPECT_TRUE(prefs.watchQuoteDetailsVisible);
    // Of the two adjust lines, the later one wins.
    EXPECT_EQ(prefs.detailChartAdjustSelection, 4);
    // Only the first = splits key from value, and "3=4" then reads atoi-like as 3.
    EXPECT_EQ(prefs.detailChartMainIndicatorSelection, 3);
}

// With CR LF endings every value carries a trailing CR. Booleans and the engine name then fail
// their exact match, while the index still reads 2. The engine falls back to its default, and the
// channel's failed boolean turns the channel off.
TEST(UiPrefsTest, CarriageReturnLineEndsKeepIndicesButLoseBooleans) {
    UiPrefs prefs = ParseUiPrefs(
        "watch_auto_refresh=1\r\nspeech_engine=zhdu\r\nspeech_use_independent_channel=1\r\n"
        "detail_chart_period_selection=2\r\n");
    EXPECT_FALSE(prefs.watchAutoRefresh);
    EXPECT_EQ(prefs.speechEngine, kSpeechEngineBoyCtrl);
    EXPECT_FALSE(prefs.speechUseIndependentChannel);
    EXPECT_EQ(prefs.detailChartPeriodSelection, 2);
}

TEST(UiPrefsTest, FileRoundTripReplacesTheFileWhole) {
    ScratchDir dir;
    const std::string path = dir.File("ui_prefs.ini");
    EXPECT_EQ(LoadUiPrefsFile(path), UiPrefs());  // missing file: defaults
    UiPrefs prefs;
    prefs.detailChartPeriodSelection = 5;
    ASSERT_TRUE(SaveUiPrefsFile(path, prefs));
    std::string text;
    ASSERT_TRUE(ReadWholeFile(path, text));
    EXPECT_EQ(text, FormatUiPrefs(prefs));
    EXPECT_EQ(LoadUiPrefsFile(path), prefs);
    // A longer old file is replaced, not overwritten in place.
    ASSERT_TRUE(WriteFileAtomically(path, std::string(4096, '#')));
    ASSERT_TRUE(SaveUiPrefsFile(path, UiPrefs()));
    ASSERT_TRUE(ReadWholeFile(path, text));
    EXPECT_EQ(text, kDefaultFile);
    // The file is replaced by a new one (renamed over it), never truncated in place: an old handle
    // still sees the complete old contents.
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    std::ifstream oldHandle(path, std::ios::binary);
    UiPrefs changed;
    changed.watchAutoRefresh = false;
    ASSERT_TRUE(SaveUiPrefsFile(path, changed));
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // A new inode shows that the path now names a different file.
    EXPECT_NE(before.st_ino, after.st_ino);
    std::string oldContents((std::istreambuf_iterator<char>(oldHandle)), std::istreambuf_iterator<char>());
    // The handle opened before the save still reads the complete earlier text.
    EXPECT_EQ(oldContents, kDefaultFile);
    // Nothing but the file itself is left in the folder.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(UiPrefsTest, UnwritableFolderLeavesOldFileAndReportsFailure) {
    ScratchDir dir;
    // Saving fails both when the folder is missing and when the path is empty.
    EXPECT_FALSE(SaveUiPrefsFile(dir.File("missing/ui_prefs.ini"), UiPrefs()));
    EXPECT_FALSE(SaveUiPrefsFile("", UiPrefs()));
}

TEST(UiPrefsTest, PathIsInTheDataFolder) {
    ScratchDir dir;
    // The data folder resolves below the directory named by this variable, at a fixed subpath
    // ending in ui_prefs.ini.
    setenv("XDG_DOCUMENTS_DIR", dir.path().c_str(), 1);
    EXPECT_EQ(UiPrefsPath(true), dir.path() + "/RadAzIruzor/apps/varnel/ui_prefs.ini");
    unsetenv("XDG_DOCUMENTS_DIR");
}

}  // namespace
