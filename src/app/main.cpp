// Program entry: no assertion dialogs, informational logging, then the toolkit's main with the
// application object.
#include <wx/app.h>
#include <wx/log.h>

#include "app/kelvane_app.h"
#include "platform/allocator.h"

wxIMPLEMENT_APP_NO_MAIN(KelvaneApp);

int main(int argc, char** argv) {
    wxDISABLE_ASSERTS_IN_RELEASE_BUILD();
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    TuneAllocatorForLargeReplies();
    return wxEntry(argc, argv);
}
