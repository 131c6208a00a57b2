// The concept boards of a company, loaded into the item list dialog's list.
#include <memory>

#include "app/text_helpers.h"
#include "ui/info/info_dialogs.h"
#include "watchlist/watch_list_control.h"

void MainFrame::RequestCompanyProfile(const std::string& code, WatchListControl* panel) {
    if (!panel) return;
    // The panel's liveness crosses threads as a weak flag; the toolkit's weak reference is made on the
    // GUI thread only, once the flag says the panel still exists.
    auto alive = std::make_shared<bool>(true);
    panel->Bind(wxEVT_DESTROY, [alive](wxWindowDestroyEvent& event) {
        *alive = false;
        event.Skip();
    });
    std::weak_ptr<bool> weakAlive = alive;
    auto token = GetLifetimeToken();
    MainFrame* frame = this;
    apiClient.FetchCompanyBoards(code, [frame, token, weakAlive, panel](const std::vector<std::string>& names,
                                                                        const std::string& error) {
        MainFrame::QueueToFrame(frame, token, [frame, weakAlive, panel, names, error] {
            auto flag = weakAlive.lock();
            // A panel that has gone is handed on as none: the result is then dropped.
            frame->ShowSectorListResult(flag && *flag ? panel : nullptr, names, error);
        });
    });
}
