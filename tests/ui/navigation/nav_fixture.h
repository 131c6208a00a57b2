#pragma once
// The main window against the stand-in service: every family of the client points at the stand-in's
// loopback listeners, which answer from the fixture files.
#include <memory>
#include <string>

#include "app/frame_fixture.h"
#include "standin/standin_server.h"
#include "support/loopback_server.h"
#include "watchlist/watch_list_control.h"

class NavFrameTest : public FrameTest {
protected:
    static void SetUpTestSuite() { standin = std::make_unique<StandinServer>(StandinServer::Options{}); }
    static void TearDownTestSuite() { standin.reset(); }

    void SetUp() override {
        config = std::make_unique<ScopedConfig>();
        for (const std::string& line : standin->EnvLines()) {
            size_t eq = line.find('=');
            std::string key = line.substr(8, eq - 8);  // after "KELVANE_"
            for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            config->Set(key, line.substr(eq + 1));
        }
        wxEvtHandler::AddFilter(&loginDecliner);
        FrameTest::SetUp();
        for (const char* cue : {"enter_list", "exit_list"}) {
            std::ofstream(program.path() + "/sous/" + cue + ".wav") << "RIFF";
        }
        frame->Raise();
    }

    void TearDown() override {
        FrameTest::TearDown();
        wxEvtHandler::RemoveFilter(&loginDecliner);
        config.reset();
    }

    std::vector<std::string> Rows(const WatchListControl* list) const {
        std::vector<std::string> texts;
        for (const WatchListRow& row : list->rows) texts.push_back(row.text);
        return texts;
    }
    int RowOf(const WatchListControl* list, const std::string& text) const {
        for (size_t i = 0; i < list->rows.size(); ++i) {
            if (list->rows[i].text == text) return static_cast<int>(i);
        }
        return -1;
    }
    std::string SelectedText(const WatchListControl* list) const {
        int row = list->GetSelection();
        return row < 0 || static_cast<size_t>(row) >= list->rows.size() ? "" : list->rows[static_cast<size_t>(row)].text;
    }
    // Selects the navigation entry and activates it the way Enter does.
    bool Activate(const std::string& label) {
        int row = RowOf(frame->navList, label);
        if (row < 0) return false;
        frame->navList->SetSelection(row);
        frame->navList->SetFocus();
        frame->ActivateNavListByKey();
        return true;
    }

    static std::unique_ptr<StandinServer> standin;
    std::unique_ptr<ScopedConfig> config;
    // The navigation runs logged out: a return to the watch view asks for the login, which is declined.
    LoginDecliner loginDecliner;
};

inline std::unique_ptr<StandinServer> NavFrameTest::standin;
