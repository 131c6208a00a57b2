#pragma once
// The main window against the stand-in service: every family of the client points at the stand-in's
// loopback listeners, which answer from the fixture files.
#include <algorithm>
#include <memory>
#include <string>

#include <wx/dialog.h>

#include "app/frame_fixture.h"
#include "app/watch_rows_fixture.h"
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

    // The account server's requests of this method whose path ends in `suffix`, in the order they arrived.
    std::vector<RecordedRequest> ItemRequests(const char* method, const std::string& suffix) const {
        std::vector<RecordedRequest> found;
        for (const RecordedRequest& r : standin->Server("api").Requests()) {
            const bool ends = r.path.size() >= suffix.size() &&
                              r.path.compare(r.path.size() - suffix.size(), suffix.size(), suffix) == 0;
            if (r.method == method && r.path.rfind("/api/v1/watchlist/items/", 0) == 0 && ends) {
                found.push_back(r);
            }
        }
        return found;
    }
    size_t MoveRequestCount() const { return ItemRequests("POST", "").size(); }

    std::vector<std::string> ShownCodes() const {
        std::vector<std::string> codes;
        for (const WatchListRow& row : frame->watchList->rows) codes.push_back(row.code);
        return codes;
    }
    bool ShowsCodes(const std::vector<std::string>& codes) const { return !frame->itemsLoading && ShownCodes() == codes; }

    // Logged out, with two rows on display: the key offers the login, which the fixture declines.
    void ShowRowsLoggedOut() {
        ShowWatchRowsForTest(*frame, {StockItem{"浦发银行", "600000", "sh"}, StockItem{"平安银行", "000001", "sz"}});
        FocusWatchRow(0);
    }

    // Logged in as the demo account, with its default category loaded from the account server.
    void ShowRealRows() {
        LogIn();
        frame->ShowWatchListView(false, true);
        // Rows of the account carry their codes; rows put on display by a test do not.
        // The view settles once the first quotes of its rows are in (a load may run again before that).
        ASSERT_TRUE(PumpUntil([&] {
            return ShowsCodes({"600000", "000001"}) && frame->nav.quoteCache.count("600000") &&
                   frame->nav.quoteCache.count("000001");
        }, 8000)) << StatusText();
    }

    void FocusWatchRow(int row) {
        frame->watchList->SetSelection(row);
        ASSERT_TRUE(WaitForKeyboardFocus(frame->watchList));
    }

    // For a wait after keys that gave up: the status line, where the keyboard focus is, and what the
    // watch view still waits for.
    std::string Explain() const {
        return "status \"" + StatusText() + "\"; " + DescribeFocus(frame) + "; in flight:" +
               (frame->nav.watchMoveBusy ? " a move" : "") + (frame->itemsLoading ? " the items" : "") +
               (frame->categoriesLoading ? " the categories" : "") +
               (!frame->nav.watchMoveBusy && !frame->itemsLoading && !frame->categoriesLoading ? " nothing" : "") +
               "; " + std::to_string(standin->Server("api").Requests().size()) + " requests at the account server";
    }

    static bool ModalShown() {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(w);
            if (dialog && dialog->IsModal()) return true;
        }
        return false;
    }

    int RowOfCode(const std::string& code) const {
        const std::vector<std::string> codes = ShownCodes();
        auto it = std::find(codes.begin(), codes.end(), code);
        return it == codes.end() ? -1 : static_cast<int>(it - codes.begin());
    }

    static std::unique_ptr<StandinServer> standin;
    std::unique_ptr<ScopedConfig> config;
    // The navigation runs logged out: a return to the watch view asks for the login, which is declined.
    LoginDecliner loginDecliner;
};

inline std::unique_ptr<StandinServer> NavFrameTest::standin;
