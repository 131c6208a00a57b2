// Finding and playing the cue files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "gui_test_support.h"
#include "speech/sound_cues.h"

namespace fs = std::filesystem;

namespace {

// The content only has to make a file exist for the lookup; the recording backend never decodes
// it.
void Touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "RIFF";
}

class Cues : public ::testing::Test {
protected:
    // Each test gets its own scratch root, named after the test, with a program folder and a
    // working folder, and the process's current folder is switched to the working one. The raw
    // recorder pointer is taken before the backend's ownership moves into SoundCues.
    void SetUp() override {
        speech_test::EnsureToolkit();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = speech_test::ScratchFolder(std::string("cues-") + info->name());
        program = root / "program";
        work = root / "work";
        fs::create_directories(program);
        fs::create_directories(work);
        previous = fs::current_path();
        fs::current_path(work);
        auto backend = std::make_unique<RecordingSoundBackend>();
        recorder = backend.get();
        cues = std::make_unique<SoundCues>(std::move(backend), wxString::FromUTF8(program.string()));
    }
    // The current folder is restored so later tests do not run inside this test's scratch folder.
    void TearDown() override { fs::current_path(previous); }

    std::vector<std::string> Played() const { return recorder->played; }

    fs::path root, program, work, previous;
    RecordingSoundBackend* recorder = nullptr;
    std::unique_ptr<SoundCues> cues;
};

// While close_ap.wav is missing, the close_ap cue plays close_app.wav. Once its own file exists,
// that file is played instead.
TEST_F(Cues, CloseFallsBackToCloseApp) {
    Touch(program / "sous/close_app.wav");
    cues->PlaySoundCue("close_ap");
    EXPECT_EQ(Played(), std::vector<std::string>({(program / "sous/close_app.wav").string()}));
    Touch(program / "sous/close_ap.wav");
    cues->PlaySoundCue("close_ap");
    EXPECT_EQ(Played().back(), (program / "sous/close_ap.wav").string());
    // Only that one cue name falls back.
    cues->PlaySoundCue("close_a");
    // close_a has neither a file nor a fallback, so nothing is played and the count stays at 2.
    EXPECT_EQ(Played().size(), 2u);
}

TEST_F(Cues, LookupOrder) {
    // Only in the working folder: found there, played by its full path.
    Touch(work / "sous/enter_list.wav");
    // A hit in the working folder is returned as the relative path, but playing it uses the full
    // path below the working folder.
    EXPECT_EQ(cues->FindSoundFile("enter_list"), "sous/enter_list.wav");
    cues->PlaySoundCue("enter_list");
    EXPECT_EQ(Played(), std::vector<std::string>({(work / "sous/enter_list.wav").string()}));
    // Beside the program wins over the working folder.
    Touch(program / "sous/enter_list.wav");
    // The folder beside the program is searched before the working folder.
    EXPECT_EQ(cues->FindSoundFile("enter_list").utf8_string(), (program / "sous/enter_list.wav").string());
    // Upper-case extension when the lower-case file is missing.
    Touch(program / "sous/hide_window.WAV");
    EXPECT_EQ(cues->FindSoundFile("hide_window").utf8_string(), (program / "sous/hide_window.WAV").string());
    // A folder of that name is no file.
    fs::create_directories(program / "sous/show_window.wav");
    // A folder named like the file does not count, so the lookup returns empty.
    EXPECT_EQ(cues->FindSoundFile("show_window"), "");
}

TEST_F(Cues, NoSoundFolderIsSilent) {
    // No sous folder exists yet, so every cue and file, including the empty name, stays silent.
    for (const char* cue : {"load_window", "close_ap", "hide_window", "show_window", "enter_list", "exit_list"})
        cues->PlaySoundCue(cue);
    cues->PlaySoundFile("sous/sz.wav");
    cues->PlaySoundFile("");
    EXPECT_TRUE(Played().empty());
    Touch(work / "sous/sz.wav");
    cues->PlaySoundFile("sous/sz.wav");
    EXPECT_EQ(Played(), std::vector<std::string>({(work / "sous/sz.wav").string()}));
}

TEST_F(Cues, AppCuesCanBeReplaced) {
    Touch(program / "sous/load_window.wav");
    // The app-wide set is swapped for the fixture's set. The free functions PlaySoundCue and
    // FindSoundFile then use it, and the recorder still counts its plays. The old set is put back
    // after the test.
    auto previousCues = ReplaceAppSoundCues(std::move(cues));
    PlaySoundCue("load_window");
    EXPECT_EQ(FindSoundFile("load_window").utf8_string(), (program / "sous/load_window.wav").string());
    EXPECT_EQ(Played().size(), 1u);
    cues = ReplaceAppSoundCues(std::move(previousCues));
}

// The real sound system may be missing here (no sound card): playing must still return at once
// and never fail the caller.
TEST_F(Cues, CanberraReturnsAtOnce) {
    const fs::path wav = program / "sous/load_window.wav";
    fs::create_directories(wav.parent_path());
    {
        // 0.05 s of silence, 8 kHz mono 8-bit.
        std::ofstream out(wav, std::ios::binary);
        // Header for 400 one-byte samples. The RIFF size is 36 + 400, the fmt chunk has 16 bytes,
        // PCM format 1, one channel, 8000 Hz, byte rate 8000 × 1 × 1, block align 1 and 8 bits.
        // 400 / 8000 gives 0.05 s, and 128 is the silent midpoint of unsigned 8-bit samples.
        const uint32_t samples = 400;
        auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out << "RIFF";
        u32(36 + samples);
        out << "WAVEfmt ";
        u32(16);
        u16(1);
        u16(1);
        u32(8000);
        u32(8000);
        u16(1);
        u16(8);
        out << "data";
        u32(samples);
        for (uint32_t i = 0; i < samples; ++i) out.put(static_cast<char>(128));
    }
    SoundCues real(MakeCanberraSoundBackend(), wxString::FromUTF8(program.string()));
    const auto start = std::chrono::steady_clock::now();
    // Three plays and one missing cue together stay under 2 s, so no call waits for playback or
    // for a sound device.
    for (int i = 0; i < 3; ++i) real.PlaySoundCue("load_window");
    real.PlaySoundCue("missing");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
