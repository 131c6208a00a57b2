// The main window against an in-process stand-in service; it opens the news list of 600000 at once,
// as the quote detail's "查看新闻" does, and ends when the list is closed. The check script reads the
// list, its rows and the detail its Enter opens through the accessibility bus.
#include <glib.h>
#include <wx/app.h>
#include <wx/image.h>

#include <memory>

#include "app/main_frame.h"
#include "core/endpoints.h"
#include "platform/gui/atk_bridge.h"
#include "standin/standin_server.h"
#include "support/loopback_server.h"

namespace {

class App : public wxApp {
public:
    bool OnInit() override {
        g_set_prgname("kelvane-info-atspi");
        wxInitAllImageHandlers();
        atk_bridge::Install();  // as the program does at start-up
        standin = std::make_unique<StandinServer>(StandinServer::Options{});
        for (const std::string& family : standin->Families()) OverrideConfig(family, standin->Base(family));
        OverrideConfig("ca_file", standin->caFile());
        trust = std::make_unique<ScopedTrustedCa>(standin->caFile());
        frame = new MainFrame();
        frame->Show();
        CallAfter([this] {
            frame->ShowNewsDialog("600000");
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
};

}  // namespace

wxIMPLEMENT_APP(App);
