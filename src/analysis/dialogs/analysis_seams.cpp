// Seams of the main window: members whose view is not built yet. Each keeps the shell's part (guards,
// focus, status) and otherwise says on the status line that the feature is not there yet; none of them
// pretends to have data. The view's own files replace these, one by one.
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "app/api_errors.h"
#include "app/main_frame.h"
#include "app/panels.h"
#include "watchlist/watch_list_control.h"

namespace {
wxString U(const char* text) { return wxString::FromUTF8(text); }
}  // namespace

void MainFrame::ShowIntradayMaDialog(const StockItem&) { OnMenuNotBuilt(U("分时均线")); }
void MainFrame::ShowMovingAverageDialog(const StockItem&) { OnMenuNotBuilt(U("移动平均线")); }
void MainFrame::ShowHistoryMaStatsDialog(const StockItem&) { OnMenuNotBuilt(U("历史均线")); }
void MainFrame::ShowIndicatorAnalysisDialog() { OnMenuNotBuilt(U("指标总览")); }
void MainFrame::ShowCandlePatternDialog() { OnMenuNotBuilt(U("K线形态")); }
void MainFrame::ShowStrategySignalDialog() { OnMenuNotBuilt(U("策略信号")); }
void MainFrame::ShowIndicatorSettingsDialog() { OnMenuNotBuilt(U("参数与复权")); }

void MainFrame::OnCandidatePoolLoaded(const std::shared_ptr<CandidatePoolRequest>&, const std::string&,
                                      const std::vector<std::string>&, const std::string& error) {
    if (!error.empty()) {
        ShowStatusMessage(U("拉取候选池失败: ") + wxString::FromUTF8(FormatApiErrorMessage(error)));
        return;
    }
    OnMenuNotBuilt(U("量化选股"));
}
