// The indicator views of the main window: the analysis overview, the settings of the defaults, the
// K-line patterns and the strategy signals. Each answer comes back on a worker thread and is queued to
// the GUI thread with the frame's token; there the dialog's weak handles decide whether it still lands.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dataview.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <iterator>

#include "analysis/dialogs/analysis_dialog_common.h"
#include "analysis/indicator_table.h"
#include "analysis/signal_tables.h"
#include "app/dialog_keys.h"
#include "app/main_frame.h"
#include "speech/accessible_naming.h"
#include "speech/utf8_text.h"
#include "watchlist/watch_list_control.h"

namespace {

// Copies `kIndicatorPeriods` in table order.
std::vector<std::string> PeriodItems() { return {std::begin(kIndicatorPeriods), std::end(kIndicatorPeriods)}; }

// The sample counts as decimal texts, in table order, so `CountIndex` can match them by text.
std::vector<std::string> CountItems() {
    std::vector<std::string> items;
    for (int32_t count : kIndicatorSampleCounts) items.push_back(std::to_string(count));
    return items;
}

// The entry texts in `kAdjustOptions` order. A choice index is also an index into that table,
// which the settings save relies on.
std::vector<std::string> AdjustItems() {
    std::vector<std::string> items;
    for (const AdjustOption& option : kAdjustOptions) items.push_back(option.entry);
    return items;
}

// The entry equal to the text, ignoring case; the fallback when none is.
int IndexOfNoCase(const std::vector<std::string>& items, const std::string& text, int fallback) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (wxString::FromUTF8(items[i]).IsSameAs(wxString::FromUTF8(text), false)) return static_cast<int>(i);
    }
    return fallback;
}

// A count missing from the table falls back to index 1, the second entry.
int CountIndex(int32_t count) {
    const std::vector<std::string> items = CountItems();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == std::to_string(count)) return static_cast<int>(i);
    }
    return 1;
}

// Unparsable or non-positive text gives 120. Example: "250" gives 250, while "" or "0" gives 120.
int32_t CountFromText(const std::string& text) {
    const int32_t count = ParseLeadingInt(text, 0);
    return count > 0 ? count : 120;
}

// Grid, list and button row as the result-list dialogs lay them out.
void LayOut(wxDialog* dialog, wxFlexGridSizer* grid, wxWindow* list, wxBoxSizer* buttons, int listBorder) {
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(grid, 0, wxEXPAND | wxALL, 8);
    main->Add(list, 1, wxEXPAND | listBorder, 8);
    main->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    dialog->SetSizer(main);
    main->Fit(dialog);
}

// Destroyed right after the modal loop returns, which invalidates the weak handles for any answer
// still queued.
void RunAndDestroy(wxDialog* dialog) {
    dialog->ShowModal();
    dialog->Destroy();
}

// ---- indicator analysis

struct IndicatorRefreshState {
    // Copied by value into the refresh handler. The controls are read again on every refresh, so
    // the current selections always apply.
    MainFrame* frame = nullptr;
    std::shared_ptr<DialogHandles> handles;
    StockItem stock;
    wxChoice* period = nullptr;
    wxChoice* adjust = nullptr;
    wxChoice* count = nullptr;
    wxChoice* category = nullptr;
    wxDataViewListCtrl* list = nullptr;
};

// What one fetch hands to the GUI thread. The raw list pointer is used only after `handles`
// reports the dialog alive.
struct IndicatorAnswer {
    MainFrame* frame = nullptr;
    std::shared_ptr<DialogHandles> handles;
    wxDataViewListCtrl* list = nullptr;
    std::string category;
    BarSeries series;
    std::string error;
};

// Runs on the GUI thread and needs the dialog shown with its list. The engine builds the rows for
// the chosen category. The status line changes only when the table brings a status text.
void BuildIndicatorAnalysisTable(const IndicatorAnswer& answer) {
    if (!answer.handles->Alive()) return;
    const IndicatorTableResult table = BuildIndicatorAnalysisRows(answer.frame->indicatorEngine, answer.series,
                                                                  answer.error, answer.category, ApiErrorFormatter());
    FillResultList(answer.list, table.rows);
    if (!table.statusText.empty()) answer.frame->ShowStatusMessage(U8(table.statusText));
}

// Checks `Exists` rather than `Alive` because the first refresh runs before `ShowModal`, while the
// dialog is not yet shown. Clears the list, shows a status message, then fetches with the current
// period, adjustment, count and category.
void RefreshIndicatorAnalysis(const IndicatorRefreshState& state) {
    if (!state.handles->Exists()) return;
    state.list->DeleteAllItems();
    const std::string period = ChoiceText(state.period);
    const std::string adjust = AdjustCodeForEntry(ChoiceText(state.adjust));
    const int32_t count = CountFromText(ChoiceText(state.count));
    const std::string category = ChoiceText(state.category);
    MainFrame* frame = state.frame;
    frame->ShowStatusMessage(U("指标分析拉取中..."));
    std::weak_ptr<int32_t> token = frame->GetLifetimeToken();
    // The callback packs the answer and queues it with the frame token, so nothing runs if the
    // frame is gone.
    frame->barSeriesSource.FetchBarSeries(
        state.stock, period, adjust, count,
        [frame, token, handles = state.handles, list = state.list, category](const BarSeries& series,
                                                                             const std::string& error) {
            IndicatorAnswer answer{frame, handles, list, category, series, error};
            MainFrame::QueueToFrame(frame, token, [answer = std::move(answer)] { BuildIndicatorAnalysisTable(answer); });
        });
}

// ---- patterns and signals

struct ResultDialogState {
    MainFrame* frame = nullptr;
    std::shared_ptr<DialogHandles> handles;
    StockItem stock;
    wxDataViewListCtrl* list = nullptr;
};

// The bar request of the pattern and signal views: the defaults' period and adjustment, at least 120 bars.
template <class Build>
void FetchForResultList(const ResultDialogState& state, Build build) {
    MainFrame* frame = state.frame;
    const IndicatorDefaults& defaults = frame->indicatorDefaults;
    std::weak_ptr<int32_t> token = frame->GetLifetimeToken();
    frame->barSeriesSource.FetchBarSeries(
        state.stock, defaults.period, defaults.adjust, std::max<int32_t>(120, defaults.sampleCount),
        [frame, token, handles = state.handles, list = state.list, build](const BarSeries& series,
                                                                          const std::string& error) {
            MainFrame::QueueToFrame(frame, token, [frame, handles, list, build, series, error] {
                if (!handles->Alive()) return;
                FillResultList(list, build(frame, series, error));
            });
        });
}

void RefreshCandlePatterns(const ResultDialogState& state, wxChoice* direction, wxTextCtrl* strength) {
    if (!state.handles->Exists()) return;
    // Unparsable text gives 80, and negative values are clamped to 0. Both inputs are captured by
    // value, so later edits do not change an answer already requested.
    const int32_t minStrength = std::max(0, ParseLeadingInt(strength->GetValue().utf8_string(), 80));
    const int32_t directionIndex = direction->GetSelection();
    state.list->DeleteAllItems();
    FetchForResultList(state, [minStrength, directionIndex](MainFrame* frame, const BarSeries& series,
                                                            const std::string& error) {
        return BuildCandlePatternRows(frame->patternAnalyzer, series, error, minStrength, directionIndex,
                                      ApiErrorFormatter());
    });
}

void RefreshStrategySignals(const ResultDialogState& state, wxTextCtrl* low, wxTextCtrl* high, wxTextCtrl* period) {
    if (!state.handles->Exists()) return;
    // The three fields are parsed before the list is cleared. The resulting params travel by value
    // into the build.
    const StrategyParams params = ParseStrategyParams(low->GetValue().utf8_string(), high->GetValue().utf8_string(),
                                                      period->GetValue().utf8_string());
    state.list->DeleteAllItems();
    FetchForResultList(state, [params](MainFrame* frame, const BarSeries& series, const std::string& error) {
        return BuildStrategySignalRows(frame->indicatorEngine, frame->signalAnalyzer, series, error, params,
                                       ApiErrorFormatter());
    });
}

// `wxTE_PROCESS_ENTER` makes Enter raise `wxEVT_TEXT_ENTER`, which the pattern and signal dialogs
// bind to refresh. The field's accessible name is its label.
wxTextCtrl* AddFieldRow(wxDialog* dialog, wxFlexGridSizer* grid, const char* label, const char* value) {
    AddGridLabel(dialog, grid, label);
    auto* field = new wxTextCtrl(dialog, wxID_ANY, U(value), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    ApplyAccessibleName(field, U(label));
    grid->Add(field, 1, wxEXPAND);
    return field;
}

// The texts of a result-list dialog: the list's first column, the width of its second, its name, and
// what copy and export say and write.
struct ResultDialogTexts {
    // All pointers here are to string literals, so copies of the struct stay valid for the
    // dialog's life.
    const char* itemColumn;
    int contentWidth;
    const char* listName;
    const char* copied;
    const char* exportTitle;
    const char* fileName;
    const char* exported;
};

// What the caller needs to wire its refresh: the list, its handles and the 刷新 button.
struct ResultDialogParts {
    wxDataViewListCtrl* list = nullptr;
    std::shared_ptr<DialogHandles> handles;
    wxButton* refresh = nullptr;
};

// Below the fields' grid that the caller has filled: the result list and 刷新, 复制结果, 导出CSV and 关闭,
// with copy and export of the list and the close keys wired. The caller binds 刷新.
ResultDialogParts BuildResultDialog(MainFrame* frame, wxDialog* dialog, wxFlexGridSizer* grid, int listBorder,
                                    const ResultDialogTexts& texts) {
    ResultDialogParts parts;
    parts.list = NewResultList(dialog, texts.itemColumn, 240, "内容", texts.contentWidth, texts.listName);
    parts.refresh = new wxButton(dialog, wxID_ANY, U("刷新"));
    auto* copy = new wxButton(dialog, wxID_ANY, U("复制结果"));
    auto* exportCsv = new wxButton(dialog, wxID_ANY, U("导出CSV"));
    auto* close = new wxButton(dialog, wxID_OK, U("关闭"));
    LayOut(dialog, grid, parts.list, NewButtonRow({parts.refresh, copy, exportCsv, close}), listBorder);
    parts.handles = std::make_shared<DialogHandles>();
    parts.handles->dialog = dialog;
    parts.handles->list = parts.list;

    const std::shared_ptr<DialogHandles> handles = parts.handles;
    copy->Bind(wxEVT_BUTTON, [frame, handles, copied = texts.copied](wxCommandEvent&) {
        auto* list = dynamic_cast<wxDataViewListCtrl*>(handles->list.get());
        if (!list) return;
        // Shows the dialog's own copied text, or 无法访问剪贴板 when the clipboard cannot be opened.
        frame->ShowStatusMessage(U(CopyRowsToClipboard(ReadResultList(list)) ? copied : "无法访问剪贴板"));
    });
    exportCsv->Bind(wxEVT_BUTTON, [frame, dialog, handles, texts](wxCommandEvent&) {
        ExportResultListCsv(frame, dialog, dynamic_cast<wxDataViewListCtrl*>(handles->list.get()), texts.exportTitle,
                            texts.fileName, texts.exported);
    });
    close->Bind(wxEVT_BUTTON, [dialog](wxCommandEvent&) { dialog->EndModal(wxID_OK); });
    BindDialogCloseKeys(dialog, wxID_OK);
    return parts;
}

}  // namespace

// Fails with one message when no watch list is loaded and another when nothing is selected.
// `stock` is written only on success.
bool MainFrame::TakeSelectedWatchStock(StockItem& stock) {
    if (watchStocks.empty() || !watchList) {
        ShowStatusMessage(U("请先在自选股中加载并选中股票"));
        return false;
    }
    const StockItem* selected = SelectedWatchStock();
    if (!selected) {
        ShowStatusMessage(U("请先在自选股中选中股票"));
        return false;
    }
    stock = *selected;
    return true;
}

// Needs a selected watch stock. Grid rows are the read-only subject plus four choices. Each choice
// starts from the frame's defaults, with period index 4 when the default is not in the list. Any
// choice change or 刷新 fetches again.
void MainFrame::ShowIndicatorAnalysisDialog() {
    StockItem stock;
    if (!TakeSelectedWatchStock(stock)) return;
    wxDialog* dialog = NewDialog(this, "指标分析", 780, 560);
    auto* grid = NewGrid(5, 2, 12);
    grid->AddGrowableCol(1);
    AddGridLabel(dialog, grid, "当前标的");
    auto* subject = new wxTextCtrl(dialog, wxID_ANY, U8(stock.name + " (" + stock.code + ")"), wxDefaultPosition,
                                   wxDefaultSize, wxTE_READONLY);
    ApplyAccessibleName(subject, U("当前标的"));
    grid->Add(subject, 1, wxEXPAND);
    IndicatorRefreshState state;
    state.frame = this;
    state.stock = stock;
    state.period = AddChoiceRow(dialog, grid, "周期", PeriodItems(), IndexOfNoCase(PeriodItems(), indicatorDefaults.period, 4));
    state.adjust = AddChoiceRow(dialog, grid, "复权", AdjustItems(), AdjustIndexForCode(indicatorDefaults.adjust));
    state.count = AddChoiceRow(dialog, grid, "样本条数", CountItems(), CountIndex(indicatorDefaults.sampleCount));
    state.category = AddChoiceRow(dialog, grid, "指标分类",
                                  {kCategoryTrend, kCategoryMomentum, kCategoryVolatility, kCategoryVolume,
                                   kCategoryStatistics},
                                  0);
    // The copy and export of the pattern view serve this list as well.
    const ResultDialogParts parts =
        BuildResultDialog(this, dialog, grid, wxLEFT | wxRIGHT | wxBOTTOM,
                          {"指标", 500, "指标分析结果", "指标结果已复制", "导出指标结果", "ta_indicators.csv", "指标结果已导出"});
    // `state` must hold the list and handles before the refresh lambda copies it. Capturing it
    // earlier would leave them null in every refresh.
    state.list = parts.list;
    state.handles = parts.handles;

    auto refresh = [state](wxCommandEvent&) { RefreshIndicatorAnalysis(state); };
    parts.refresh->Bind(wxEVT_BUTTON, refresh);
    for (wxChoice* choice : {state.period, state.adjust, state.count, state.category}) choice->Bind(wxEVT_CHOICE, refresh);
    // The first load starts before the dialog is shown. Its answer is filled only if the dialog is
    // shown by then.
    RefreshIndicatorAnalysis(state);
    RunAndDestroy(dialog);
}

// Edits only the frame's `indicatorDefaults`. The engine field shows "TA-Lib" when that library is
// available and the built-in fallback otherwise. Save copies the three choices into the defaults.
// Restore resets the defaults and the three choices.
void MainFrame::ShowIndicatorSettingsDialog() {
    wxDialog* dialog = NewDialog(this, "指标 - 参数与复权", 660, 420);
    auto* grid = NewGrid(4, 2, 12);
    grid->AddGrowableCol(1);
    wxChoice* period = AddChoiceRow(dialog, grid, "默认周期", PeriodItems(), IndexOfNoCase(PeriodItems(), indicatorDefaults.period, 4));
    wxChoice* adjust = AddChoiceRow(dialog, grid, "默认复权", AdjustItems(), AdjustIndexForCode(indicatorDefaults.adjust));
    wxChoice* count = AddChoiceRow(dialog, grid, "默认样本条数", CountItems(), CountIndex(indicatorDefaults.sampleCount));
    AddGridLabel(dialog, grid, "计算引擎");
    auto* engine = new wxTextCtrl(dialog, wxID_ANY, U(IndicatorEngine::IsTaLibAvailable() ? "TA-Lib" : "内置回退算法"),
                                  wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    ApplyAccessibleName(engine, U("计算引擎"));
    grid->Add(engine, 1, wxEXPAND);
    auto* note = new wxStaticText(dialog, wxID_ANY, U("保存后将作为“指标总览 / K线形态 / 策略信号”页面默认参数。"));
    auto* save = new wxButton(dialog, wxID_ANY, U("保存"));
    auto* restore = new wxButton(dialog, wxID_ANY, U("恢复默认"));
    auto* close = new wxButton(dialog, wxID_OK, U("关闭"));
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(grid, 0, wxEXPAND | wxALL, 8);
    main->Add(note, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    main->Add(NewButtonRow({save, restore, close}), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    dialog->SetSizer(main);
    main->Fit(dialog);

    save->Bind(wxEVT_BUTTON, [this, period, adjust, count](wxCommandEvent&) {
        indicatorDefaults.period = ChoiceText(period);
        const int index = adjust->GetSelection();
        // No selection (-1) or an index outside the table stores "n".
        indicatorDefaults.adjust =
            index >= 0 && index < static_cast<int>(std::size(kAdjustOptions)) ? kAdjustOptions[index].code : "n";
        indicatorDefaults.sampleCount = CountFromText(ChoiceText(count));
        ShowStatusMessage(U("TA默认参数已保存"));
    });
    restore->Bind(wxEVT_BUTTON, [this, period, adjust, count](wxCommandEvent&) {
        // The struct is reset first, then the choices are set on their own to "d" (or index 4),
        // the first adjustment and 120.
        indicatorDefaults = IndicatorDefaults{};
        period->SetSelection(IndexOfNoCase(PeriodItems(), "d", 4));
        adjust->SetSelection(0);
        count->SetSelection(CountIndex(120));
        ShowStatusMessage(U("已恢复默认参数"));
    });
    close->Bind(wxEVT_BUTTON, [dialog](wxCommandEvent&) { dialog->EndModal(wxID_OK); });
    BindDialogCloseKeys(dialog, wxID_OK);
    RunAndDestroy(dialog);
}

// Needs a selected watch stock. The direction index goes to the pattern rows as is: 0 全部, 1 仅偏多, 2
// 仅偏空. Refresh runs on 刷新, on a direction change and on Enter in the strength field, and once
// before the dialog is shown.
void MainFrame::ShowCandlePatternDialog() {
    StockItem stock;
    if (!TakeSelectedWatchStock(stock)) return;
    wxDialog* dialog = NewDialog(this, "指标 - K线形态", 760, 520);
    auto* grid = NewGrid(2, 2, 12);
    grid->AddGrowableCol(1);
    wxChoice* direction = AddChoiceRow(dialog, grid, "方向筛选", {"全部", "仅偏多", "仅偏空"}, 0);
    wxTextCtrl* strength = AddFieldRow(dialog, grid, "最小强度", "80");
    const ResultDialogParts parts =
        BuildResultDialog(this, dialog, grid, wxLEFT | wxRIGHT | wxBOTTOM,
                          {"形态项", 460, "形态结果", "形态结果已复制", "导出形态结果", "ta_patterns.csv", "形态结果已导出"});
    const ResultDialogState state{this, parts.handles, stock, parts.list};
    auto refresh = [state, direction, strength](wxCommandEvent&) { RefreshCandlePatterns(state, direction, strength); };
    parts.refresh->Bind(wxEVT_BUTTON, refresh);
    direction->Bind(wxEVT_CHOICE, refresh);
    strength->Bind(wxEVT_TEXT_ENTER, refresh);
    RefreshCandlePatterns(state, direction, strength);
    RunAndDestroy(dialog);
}

// Needs a selected watch stock. Starts with RSI thresholds 30 and 70 and a short MA period of 5.
// Enter in any of the three fields or 刷新 fetches again. Unlike the other two result dialogs, this
// list gets a border on all sides.
void MainFrame::ShowStrategySignalDialog() {
    StockItem stock;
    if (!TakeSelectedWatchStock(stock)) return;
    wxDialog* dialog = NewDialog(this, "指标 - 策略信号", 760, 520);
    auto* grid = NewGrid(3, 2, 12);
    grid->AddGrowableCol(1);
    wxTextCtrl* low = AddFieldRow(dialog, grid, "RSI超卖阈值", "30");
    wxTextCtrl* high = AddFieldRow(dialog, grid, "RSI超买阈值", "70");
    wxTextCtrl* period = AddFieldRow(dialog, grid, "短均线周期", "5");
    const ResultDialogParts parts =
        BuildResultDialog(this, dialog, grid, wxALL,
                          {"信号项", 460, "信号结果", "信号结果已复制", "导出信号结果", "ta_signals.csv", "信号结果已导出"});
    const ResultDialogState state{this, parts.handles, stock, parts.list};
    auto refresh = [state, low, high, period](wxCommandEvent&) { RefreshStrategySignals(state, low, high, period); };
    parts.refresh->Bind(wxEVT_BUTTON, refresh);
    for (wxTextCtrl* field : {low, high, period}) field->Bind(wxEVT_TEXT_ENTER, refresh);
    RefreshStrategySignals(state, low, high, period);
    RunAndDestroy(dialog);
}
