// Seams of the main window: members whose feature is not built yet. Each keeps the shell's part (guards,
// focus, status) and otherwise says on the status line that the feature is not there yet; none of them
// pretends to have data. The feature's own files replace these, one by one.
#include "app/main_frame.h"

// The account feature's expired-login prompt: until its login flow lands, no reply counts as an
// expired login, so the caller reports the failure as it is.
bool MainFrame::PromptLoginExpired(const ApiResponse&) { return false; }
