#pragma once
// Types that the main window's market research views members need; included by main_frame.h before the class.

// ---- dragon-tiger dialogs
#include <memory>
#include <string>
#include <vector>

#include "core/records.h"

class MainFrame;
class wxChoice;
class wxListBox;

// What a dragon-tiger load hands to its completion. The flag is true while the dialog lives; the
// windows are touched only after it was read as true, on the GUI thread. The row lists are what the
// list shows (row n is element n); a dialog uses the one of its record kind.
struct LhbLoadContext {
    MainFrame* frame = nullptr;
    wxListBox* list = nullptr;
    wxChoice* cycleChoice = nullptr;  // 周期; null where the dialog has none
    wxChoice* countChoice = nullptr;  // 条数; null in the detail dialogs
    std::shared_ptr<bool> alive;
    std::shared_ptr<std::vector<LhbItem>> items;
    std::shared_ptr<std::vector<LhbBranchRankItem>> branches;
    std::string code;  // the branch or stock a detail dialog shows
};
// ---- end of the dragon-tiger dialogs

// ---- capital flow of one stock and the sector views (capital_flow_dialogs.h, sector_stocks_dialog.h)
struct CapitalFlowPeriodContext;
struct CapitalFlowLoadContext;
struct SectorStocksPageContext;

#include <string>
#include <vector>

// ---- Stock Connect tables
// What a Stock Connect request hands to the GUI thread, by value: its parameters as sent (empty where
// the call has none; dates yyyyMMdd), the result lines and the error text (empty on success).
struct ConnectResult {
    std::string code;
    std::string beginDate;
    std::string endDate;
    std::vector<std::string> lines;
    std::string error;
};
