#pragma once
// A main frame built for real in a scratch data folder, with sound cues recorded, message boxes captured
// instead of shown, and (when a fixture asks) speech recorded through the bridges' recording mode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/weakref.h>

#include "app/main_frame.h"
#include "core/endpoints.h"
#include "gui_support.h"
#include "speech/sound_cues.h"
#include "speech/speech_engines.h"
#include "speech/status_line.h"
#include "standin/standin_server.h"
#include "support/loopback_server.h"
#include "support/scratch_dir.h"

// While installed (wxEvtHandler::AddFilter), declines the login window each time it opens, from inside its
// loop, and counts it: for tests that run logged out through views that ask for the login.
class LoginDecliner : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() != wxEVT_SHOW || !static_cast<wxShowEvent&>(event).IsShown()) return Event_Skip;
        auto* dialog = dynamic_cast<wxDialog*>(event.GetEventObject());
        if (!dialog || dialog->GetName() != wxString::FromUTF8("会员中心登录")) return Event_Skip;
        ++declined;
        wxWeakRef<wxDialog> shown(dialog);
        wxTheApp->CallAfter([shown] {
            if (shown && shown->IsModal()) shown->EndModal(wxID_CANCEL);
        });
        return Event_Skip;
    }
    int declined = 0;
};

// Installs a LoginDecliner for its lifetime.
struct ScopedLoginDecliner {
    ScopedLoginDecliner() { wxEvtHandler::AddFilter(&decliner); }
    ~ScopedLoginDecliner() { wxEvtHandler::RemoveFilter(&decliner); }
    ScopedLoginDecliner(const ScopedLoginDecliner&) = delete;
    ScopedLoginDecliner& operator=(const ScopedLoginDecliner&) = delete;
    LoginDecliner decliner;
};

class FrameTest : public ::testing::Test {
protected:
    // The frame starts talking to the service as it opens: it talks to the stand-in. Set before a derived
    // fixture's own configuration, which therefore wins.
    FrameTest() {
        for (const std::string& family : standin.Families()) config.Set(family, standin.Base(family));
        config.Set("ca_file", standin.caFile());
    }

    void SetUp() override {
        if (recordSpeech) {
            speechRecord = program.path() + "/speech.txt";
            setenv("KQ_SPEECH_RECORD", speechRecord.c_str(), 1);
        }
        setenv("XDG_DOCUMENTS_DIR", documents.path().c_str(), 1);
        std::filesystem::create_directories(program.path() + "/sous");
        for (const char* cue : {"close_app", "hide_window", "show_window", "load_window"}) {
            std::ofstream(program.path() + "/sous/" + cue + ".wav") << "RIFF";
        }
        auto backend = std::make_unique<RecordingSoundBackend>();
        sounds = backend.get();
        previousCues = ReplaceAppSoundCues(
            std::make_unique<SoundCues>(std::move(backend), wxString::FromUTF8(program.path())));
        frame = new MainFrame();
        frameRef = frame;
        frame->statusLine->SetModalBox([this](wxWindow*, const wxString& caption, const wxString& text) {
            boxes.push_back((caption + ": " + text).utf8_string());
        });
        frame->Show();
        PumpEvents(200);
        if (recordSpeech) {
            // The bridge starts only with a log file to write to, as the program's data folder gives it.
            frame->speech = std::make_unique<SpeechEngines>(
                [this](const wxString& caption, const wxString& text) {
                    boxes.push_back((caption + ": " + text).utf8_string());
                },
                KQ_BIN_DIR, [this] { return program.path() + "/boyctrl.log"; });
        }
    }

    void TearDown() override {
        if (frameRef) frameRef->Destroy();
        PumpUntil([this] { return !frameRef; }, 2000);
        ReplaceAppSoundCues(std::move(previousCues));
        unsetenv("XDG_DOCUMENTS_DIR");
        if (recordSpeech) unsetenv("KQ_SPEECH_RECORD");
    }

    // The texts handed to the screen reader's library so far, oldest first, as the record has them.
    std::vector<std::string> SpokenLines() const {
        std::vector<std::string> lines;
        std::ifstream in(speechRecord);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("BoyCtrlSpeakU8\t", 0) == 0) lines.push_back(line);
        }
        return lines;
    }

    // Logs in through the account endpoints and hands the result to the frame, as the login does (by
    // default as the stand-in's demo account).
    void LogIn(const std::string& phone = "13800138000", const std::string& password = "demo1234") {
        auto reply = std::make_shared<ApiResponse>();
        auto done = std::make_shared<bool>(false);
        frame->apiClient.Login(phone, password, [reply, done](const ApiResponse& r) {
            wxTheApp->CallAfter([reply, done, r] {
                *reply = r;
                *done = true;
            });
        });
        ASSERT_TRUE(PumpUntil([done] { return *done; }, 5000));
        ASSERT_TRUE(reply->json);
        const rapidjson::Value& root = *reply->json;
        ASSERT_TRUE(root.HasMember("token") && root.HasMember("id"));
        frame->sessionToken = root["token"].GetString();
        frame->userId = root["id"].GetInt();
        frame->loggedIn = true;
    }

    std::string DataFile(const char* name) const {
        return documents.path() + "/RadAzIruzor/apps/varnel/" + name;
    }
    std::string StatusText() const { return frame->statusLine->statusDisplayText().utf8_string(); }
    // The last message itself, without the server-state prefix that the display puts before it (the
    // frame's start-up downloads may already have marked the server unreachable).
    std::string LastStatus() const { return frame->statusLine->lastStatusText().utf8_string(); }
    bool Played(const std::string& cue) const {
        for (const std::string& path : sounds->played) {
            if (path.size() >= cue.size() + 4 && path.compare(path.size() - cue.size() - 4, cue.size(), cue) == 0) {
                return true;
            }
        }
        return false;
    }

    // Set by a derived fixture's constructor: the frame speaks through the bridges' recording mode, and
    // every call into the screen reader's library becomes a line of `speechRecord`.
    bool recordSpeech = false;
    std::string speechRecord;
    ScratchDir documents;
    ScratchDir program;
    RecordingSoundBackend* sounds = nullptr;
    std::unique_ptr<SoundCues> previousCues;
    StandinServer standin{StandinServer::Options{}};
    ScopedTrustedCa trust{standin.caFile()};
    ScopedConfig config;
    MainFrame* frame = nullptr;
    wxWeakRef<MainFrame> frameRef;
    std::vector<std::string> boxes;
};

// The frame with the api family on a loopback server of scripted replies. The frame's own health check
// finds that server up: a failed check would mark the server down and put the server state on the
// status line in the middle of a test's checks.
class LoopbackApiFrameTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        apiConfig.Point(service::kApi, server);
        server.Reply("GET", "/healthz", {{200, R"({"code":0})"}});
    }
    LoopbackServer server;
    ScopedConfig apiConfig;
};
