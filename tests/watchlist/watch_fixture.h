#pragma once
// The main window against the stand-in service, logged in as the demo account (600000 and 000001 in
// the default category, 600519 in "关注"; 000001's price moves with every request).
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <string>

#include <wx/choicdlg.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include "../app/frame_fixture.h"
#include "core/endpoints.h"
#include "speech/speech_engines.h"
#include "speech/utf8_text.h"
#include "standin/standin_server.h"
#include "support/loopback_server.h"
#include "watchlist/watch_list_control.h"

class WatchTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        frame->frameActive = true;
    }

    // Opens the watch view and waits until its rows and their first quotes are there.
    void OpenWatchView(size_t rows) {
        frame->ShowWatchListView(false, true);
        ASSERT_TRUE(PumpUntil([&] { return frame->watchList->rows.size() == rows && !frame->itemsLoading; }, 8000))
            << "rows " << frame->watchList->rows.size();
    }

    // The batch reply may carry more codes than are watched; these two are the shown ones.
    bool QuotesArrived() {
        return PumpUntil([&] { return frame->nav.quoteCache.count("600000") && frame->nav.quoteCache.count("000001"); },
                         5000);
    }

    std::vector<std::string> ShownCodes() const {
        std::vector<std::string> codes;
        for (const WatchListRow& row : frame->watchList->rows) codes.push_back(row.code);
        return codes;
    }

    int RowOf(const std::string& code) const {
        for (size_t i = 0; i < frame->watchList->rows.size(); ++i) {
            if (frame->watchList->rows[i].code == code) return static_cast<int>(i);
        }
        return -1;
    }

    std::string SelectedCode() const {
        const int s = frame->watchList->GetSelection();
        return s >= 0 && static_cast<size_t>(s) < frame->nav.stockRows.size() ? frame->nav.stockRows[s].code : "";
    }

    // Runs a context-menu command on the selected row.
    void Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        frame->OnWatchMenuCommand(event);
    }

    // Waits for a reload of the watch items that the last change started, then for its end.
    bool WaitForReload(const std::vector<std::string>& codes) {
        return PumpUntil([&] { return !frame->itemsLoading && ShownCodes() == codes; }, 8000);
    }

    // The shown top-level dialog with this title, if any.
    static wxDialog* FindDialog(const wxString& title) {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* d = dynamic_cast<wxDialog*>(w);
            if (d && d->IsShown() && d->GetTitle() == title) return d;
        }
        return nullptr;
    }
};

// A picture of the shown window under build/artifacts; false when none could be taken.
inline bool Screenshot(wxWindow* window, const std::string& name) {
    window->Raise();
    PumpEvents(300);
    return SaveWindowPicture(window, name + ".png");
}
