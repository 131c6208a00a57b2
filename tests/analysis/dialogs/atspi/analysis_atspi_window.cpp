// The main window against an in-process stand-in service with one selected watch stock; it opens the
// indicator analysis dialog at once and ends when the dialog is closed. Prints "ready" when the dialog
// has its rows, for the check that reads it through the accessibility bus.
#include <glib.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/dataview.h>
#include <wx/timer.h>

#include <iostream>
#include <memory>

#include "app/main_frame.h"
#include "core/endpoints.h"
#include "platform/gui/atk_bridge.h"
#include "standin/standin_server.h"
#include "support/loopback_server.h"
#include "watchlist/watch_list_control.h"
#include "app/watch_rows_fixture.h"

namespace {

class ReadyWatch : public wxTimer {
public:
    void Notify() override {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(window);
            if (!dialog || !dialog->IsModal()) continue;
            for (wxWindow* child : dialog->GetChildren()) {
                auto* list = dynamic_cast<wxDataViewListCtrl*>(child);
                if (list && list->GetItemCount() > 3) {
                    std::cout << "ready" << std::endl;
                    Stop();
                    return;
                }
            }
        }
    }
};

class App : public wxApp {
public:
    bool OnInit() override {
        g_set_prgname("kelvane-analysis-atspi");
        atk_bridge::Install();  // as the program does at start-up
        standin = std::make_unique<StandinServer>(StandinServer::Options{});
        for (const std::string& family : standin->Families()) OverrideConfig(family, standin->Base(family));
        OverrideConfig("ca_file", standin->caFile());
        trust = std::make_unique<ScopedTrustedCa>(standin->caFile());
        frame = new MainFrame();
        frame->Show();
        StockItem stock;
        stock.name = "浦发银行";
        stock.code = "600000";
        stock.market = "sh";
        ShowWatchRowsForTest(*frame, {stock});
        watch.Start(100);
        CallAfter([this] {
            frame->ShowIndicatorAnalysisDialog();
            frame->Close(true);
        });
        return true;
    }
    int OnExit() override {
        trust.reset();
        standin.reset();
        return wxApp::OnExit();
    }

private:
    std::unique_ptr<StandinServer> standin;
    std::unique_ptr<ScopedTrustedCa> trust;
    MainFrame* frame = nullptr;
    ReadyWatch watch;
};

}  // namespace

wxIMPLEMENT_APP(App);
