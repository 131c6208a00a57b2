// The speech engines against the real bridge libraries in recording mode (no speech daemon), and
// against test builds of them that refuse to start or lack the optional entry points.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui_test_support.h"
#include "speech/speech_engines.h"
#include "speech/utf8_text.h"

namespace fs = std::filesystem;

namespace {

// Reads the file one line at a time. A missing file gives an empty vector, so after ClearCalls
// removes the record, Calls() returns empty until a library is called again.
std::vector<std::string> ReadLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class Speech : public ::testing::Test {
protected:
    // Each test gets its own scratch folder named after the test. KQ_SPEECH_RECORD is set to
    // calls.txt in that folder, the same file Calls() reads back. The overwrite flag 1 replaces
    // any value an earlier test left.
    void SetUp() override {
        speech_test::EnsureToolkit();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        scratch = speech_test::ScratchFolder(std::string("speech-") + info->name());
        record = scratch / "calls.txt";
        logPath = (scratch / "boyctrl.log").string();
        setenv("KQ_SPEECH_RECORD", record.c_str(), 1);
    }
    // Unsetting the variable keeps the recording path from leaking into tests that do not set it.
    void TearDown() override { unsetenv("KQ_SPEECH_RECORD"); }

    // The first callback stores each message box as "caption|text" in boxes; kBoyBox and kZdsrBox
    // use the same form. The last callback returns logPath when it is called, so a test that
    // clears logPath before Make gets an empty data folder.
    std::unique_ptr<SpeechEngines> Make(const std::string& folder) {
        return std::make_unique<SpeechEngines>(
            [this](const wxString& caption, const wxString& text) {
                boxes.push_back(caption.utf8_string() + "|" + text.utf8_string());
            },
            folder, [this] { return logPath; });
    }

    std::vector<std::string> Calls() { return ReadLines(record); }
    void ClearCalls() { fs::remove(record); }

    fs::path scratch, record;
    std::string logPath;
    std::vector<std::string> boxes;
};

const std::string kBoyBox =
    "语音提示|当前选择的是保益三方语音，但保益语音初始化失败，请检查 BoyCtrl.dll 是否存在且可用。";
const std::string kZdsrBox =
    "语音提示|当前选择的是争渡三方语音，但争渡语音初始化失败，请检查 ZDSRAPI.dll 是否存在且可用。";

// With the independent channel on (the default here) and interrupt true, the first text records
// init, then stop and pause, and only then the speak. The second text, with interrupt false,
// records only its speak. The numeric arguments are compared exactly as the bridge records them.
TEST_F(Speech, BoyCtrlInterruptOnIndependentChannelStopsAndPausesFirst) {
    auto engines = Make(KQ_BIN_DIR);
    engines->SpeakText(U("平安银行 12.30"), true);
    EXPECT_TRUE(engines->boyCtrlLoaded());
    engines->SpeakText(U("第二句"), false);
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "BoyCtrlInitializeU8\t\"" + logPath + "\"",
                           "BoyCtrlStopSpeakingEx\t8",
                           "BoyCtrlPauseScreenReader\t50",
                           "BoyCtrlSpeakU8\t\"平安银行 12.30\"\t1\t0\t1\t0",
                           "BoyCtrlSpeakU8\t\"第二句\"\t1\t0\t1\t0",
                       }));
    EXPECT_TRUE(boxes.empty());
    ClearCalls();
    engines->UnloadBoyCtrl();
    // After the first unload, a second one records no further calls.
    engines->UnloadBoyCtrl();  // nothing more the second time
    EXPECT_EQ(Calls(), (std::vector<std::string>{"BoyCtrlStopSpeaking\t1", "BoyCtrlUninitialize"}));
    EXPECT_FALSE(engines->boyCtrlLoaded());
}

TEST_F(Speech, BoyCtrlWithoutChannelIgnoresInterrupt) {
    auto engines = Make(KQ_BIN_DIR);
    engines->speechUseIndependentChannel = false;
    // The text holds a tab, a newline, a quote and a backslash, and the record shows each one
    // escaped. With the channel off, interrupt true records no stop or pause (only init and speak,
    // two lines), and the first flag after the text becomes 0 where the channel case has 1.
    engines->SpeakText(U("涨停\t提醒\n\"完\"\\"), true);
    const auto calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], "BoyCtrlSpeakU8\t\"涨停\\t提醒\\n\\\"完\\\"\\\\\"\t0\t0\t1\t0");
}

// For ZDSR the InitTTS arguments follow the channel setting, and Speak's last argument follows the
// interrupt flag: 1 for the first text, 0 for the second. The emoji outside the Basic Multilingual
// Plane must pass through unchanged.
TEST_F(Speech, ZdsrChannelDecidesInitArguments) {
    auto engines = Make(KQ_BIN_DIR);
    engines->speechEngine = SpeechEngines::kEngineZdsr;
    engines->SpeakText(U("上证指数 3000点 \U0001F600"), true);
    engines->SpeakText(U("下一条"), false);
    EXPECT_FALSE(engines->boyCtrlLoaded());  // only the chosen library is touched
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "InitTTS\t1\t\"API\"\t1",
                           "Speak\t\"上证指数 3000点 \U0001F600\"\t1",
                           "Speak\t\"下一条\"\t0",
                       }));
    ClearCalls();
    // Unloading ZDSR records only StopSpeak. The next text initialises again, this time with the
    // channel off, which shows the library was marked unloaded.
    engines->UnloadZdsrApi();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"StopSpeak"}));
    ClearCalls();
    engines->speechUseIndependentChannel = false;
    engines->SpeakText(U("x"), false);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"InitTTS\t0\tnull\t1", "Speak\t\"x\"\t0"}));
}

// Text that is only whitespace, or empty, returns before any library is loaded, and no box is
// shown.
TEST_F(Speech, BlankTextTouchesNoLibrary) {
    auto engines = Make(KQ_BIN_DIR);
    engines->SpeakText(U("  \t \n"), true);
    engines->SpeakText("", false);
    EXPECT_FALSE(engines->boyCtrlLoaded());
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(boxes.empty());
}

// The folder has no bridge, so two texts in a row show the BoyCtrl box only once, and
// speechFailureReported stays set.
TEST_F(Speech, MissingBridgeIsReportedOncePerEpisode) {
    const fs::path folder = scratch / "program";
    fs::create_directories(folder);
    auto engines = Make(folder.string());
    engines->SpeakText(U("一"), false);
    engines->SpeakText(U("二"), true);
    EXPECT_EQ(boxes, std::vector<std::string>({kBoyBox}));
    EXPECT_TRUE(engines->speechFailureReported);

    // The bridge appears: the next text loads it and ends the episode.
    fs::copy_file(fs::path(KQ_BIN_DIR) / "libBoyCtrl.so", folder / "libBoyCtrl.so");
    engines->SpeakText(U("三"), false);
    EXPECT_TRUE(engines->boyCtrlLoaded());
    EXPECT_FALSE(engines->speechFailureReported);
    EXPECT_EQ(Calls().back(), "BoyCtrlSpeakU8\t\"三\"\t1\t0\t1\t0");

    // The other engine is missing: its own text, once.
    engines->speechEngine = SpeechEngines::kEngineZdsr;
    // ZDSR is missing too, so its own box appears once across two texts, even though the BoyCtrl
    // episode has ended.
    engines->SpeakText(U("四"), false);
    engines->SpeakText(U("五"), false);
    EXPECT_EQ(boxes, std::vector<std::string>({kBoyBox, kZdsrBox}));
}

// With an empty data folder, BoyCtrl is given up before its library is called at all, yet the
// failure box still appears.
TEST_F(Speech, NoDataFolderMeansNoBoyCtrl) {
    logPath.clear();
    auto engines = Make(KQ_BIN_DIR);
    engines->SpeakText(U("一"), false);
    EXPECT_FALSE(engines->boyCtrlLoaded());
    EXPECT_TRUE(Calls().empty());  // the library was not called at all
    EXPECT_EQ(boxes, std::vector<std::string>({kBoyBox}));
}

// The refusing bridge accepts the init call and then reports failure. The engine calls
// Uninitialize once, and a later UnloadBoyCtrl finds nothing to undo.
TEST_F(Speech, RefusedInitialisationIsUndoneOnce) {
    auto engines = Make(KQ_SPEECH_TEST_BRIDGES "/refusing");
    engines->SpeakText(U("一"), false);
    EXPECT_FALSE(engines->boyCtrlLoaded());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"BoyCtrlInitializeU8\t\"" + logPath + "\"", "BoyCtrlUninitialize"}));
    EXPECT_EQ(boxes, std::vector<std::string>({kBoyBox}));
    ClearCalls();
    engines->UnloadBoyCtrl();
    EXPECT_TRUE(Calls().empty());

    engines->speechEngine = SpeechEngines::kEngineZdsr;
    // Clearing the flag lets the ZDSR failure raise its own box. Without it, the BoyCtrl episode
    // would suppress that box.
    engines->speechFailureReported = false;  // as a change of the settings does
    engines->SpeakText(U("二"), false);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"InitTTS\t1\t\"API\"\t1"}));
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes.back(), kZdsrBox);
}

// Interrupt is true, yet only init and speak are recorded. A bridge without the stop and pause
// entry points still loads and speaks.
TEST_F(Speech, BridgeWithoutOptionalEntryPointsStillSpeaks) {
    auto engines = Make(KQ_SPEECH_TEST_BRIDGES "/minimal");
    engines->SpeakText(U("一"), true);
    EXPECT_TRUE(engines->boyCtrlLoaded());
    const auto calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], "BoyCtrlSpeakU8\t\"一\"\t1\t0\t1\t0");
    EXPECT_TRUE(boxes.empty());
}

TEST(SpeechPaths, ProgramFolderAndPathConversion) {
    const std::string folder = ProgramFolder();
    // The folder must be the one holding the test_speech executable.
    EXPECT_TRUE(fs::exists(fs::path(folder) / "test_speech")) << folder;
    EXPECT_EQ(WidePathToUtf8(""), "");
    EXPECT_EQ(WidePathToUtf8(wxString::FromUTF8("/数据/boyctrl.log")), "/数据/boyctrl.log");
    const std::string log = DefaultBoyCtrlLogPath();
    // "/boyctrl.log" is 12 characters, so the check needs a longer path that ends with it.
    EXPECT_TRUE(log.size() > 12 && log.substr(log.size() - 12) == "/boyctrl.log") << log;
}

}  // namespace
