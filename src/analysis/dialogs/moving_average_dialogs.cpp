// The moving-average system report and the intraday moving averages of one stock or index. Each choice
// refetches; answers are converted on the worker and queued to the GUI thread with the frame's token,
// where the dialog's handles decide whether they still land.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dataview.h>
#include <wx/sizer.h>

#include "analysis/dialogs/analysis_dialog_common.h"
#include "analysis/history_views.h"
#include "analysis/moving_average_report.h"
#include "app/date_helpers.h"
#include "app/dialog_keys.h"
#include "app/main_frame.h"
#include "core/code_rules.h"
#include "speech/utf8_text.h"

namespace {

// Holds what BuildChoiceDialog made, so the caller can fill its own context with the list and the
// choices.
struct ChoiceDialogParts {
    wxDialog* dialog = nullptr;
    wxDataViewListCtrl* list = nullptr;
    // One choice per row, in the order the rows were passed, so callers read choices[0], [1] and
    // [2] by row position.
    std::vector<wxChoice*> choices;
};

// The shared shape of both dialogs: three labelled choices, a two-column list starting with
// "加载中...", and 返回. The context's handles get the dialog and the list.
ChoiceDialogParts BuildChoiceDialog(const StockDialogContext& context, const char* title,
                                    const std::vector<std::pair<const char*, std::vector<std::string>>>& rows,
                                    const std::vector<int>& selections, const char* listName) {
    ChoiceDialogParts parts;
    parts.dialog = NewDialog(context.frame, title, 720, 520);
    auto* grid = NewGrid(3, 2, 12);
    grid->AddGrowableCol(1);
    // selections is read with the same index as rows, so it needs at least one entry per row.
    for (size_t i = 0; i < rows.size(); ++i) {
        parts.choices.push_back(AddChoiceRow(parts.dialog, grid, rows[i].first, rows[i].second, selections[i]));
    }
    parts.list = NewResultList(parts.dialog, "字段", 180, "", 460, listName);
    // The placeholder stays until the first queued answer refills the list.
    FillResultList(parts.list, {{"加载中...", ""}});
    auto* back = new wxButton(parts.dialog, wxID_OK, U("返回"));
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(grid, 0, wxEXPAND | wxALL, 8);
    main->Add(parts.list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    main->Add(NewButtonRow({back}), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    parts.dialog->SetSizer(main);
    main->Fit(parts.dialog);
    // A copy of the raw pointer, so the button lambda does not refer to the local parts, which is
    // returned by value.
    wxDialog* dialog = parts.dialog;
    back->Bind(wxEVT_BUTTON, [dialog](wxCommandEvent&) { dialog->EndModal(wxID_OK); });
    BindDialogCloseKeys(dialog, wxID_OK);
    // The handles get the dialog and the list here, before any fetch starts, so every queued
    // answer can test through them whether it may still land.
    context.handles->dialog = parts.dialog;
    context.handles->list = parts.list;
    return parts;
}

// ---- moving-average system

struct MovingAverageDialogContext : StockDialogContext {
    using StockDialogContext::StockDialogContext;
    // Filled from ChoiceDialogParts after the dialog is built; the whole context is copied by
    // value into each event lambda.
    wxDataViewListCtrl* list = nullptr;
    wxChoice* period = nullptr;
    wxChoice* hint = nullptr;
    wxChoice* adjust = nullptr;
};

// Enables the adjust choice only for a stock on a period that is not a minute period; for an index
// or a minute period it forces 不复权 (index 0) and disables it.
void UpdateAdjustChoiceState(wxChoice* period, wxChoice* adjust, bool isIndex) {
    // Only the period is read here, so hint, adjust and time are passed as zero.
    const MovingAverageRequest request = MakeMovingAverageRequest(period->GetSelection(), 0, 0, 0);
    if (!isIndex && !IsMinutePeriodCode(request.period)) {
        adjust->Enable();
        // With nothing selected, the choice falls back to 前复权 (index 1).
        if (adjust->GetSelection() == wxNOT_FOUND) adjust->SetSelection(1);
    } else {
        adjust->SetSelection(0);
        adjust->Disable();
    }
}

// Runs on the GUI thread through QueueToFrame; if the dialog is gone the answer is dropped. The
// request is the copy taken when the fetch was sent, so the rows follow the choices of that
// moment.
void BuildMovingAverageReport(const std::shared_ptr<DialogHandles>& handles, wxDataViewListCtrl* list,
                              const MovingAverageRequest& request, bool isIndex, const std::vector<MinuteKline>& bars,
                              const std::string& error) {
    if (!handles->Alive()) return;
    FillResultList(list, BuildMovingAverageReportRows(request.period, request.hint, isIndex, bars, error,
                                                      ApiErrorFormatter()));
}

// Takes a snapshot of all three choices and the current wall time into one request, shows the
// placeholder, then sends one of three fetches that all end in deliver.
void LoadMovingAverageData(const MovingAverageDialogContext& context) {
    if (!context.handles->Exists()) return;
    const MovingAverageRequest request = MakeMovingAverageRequest(
        context.period->GetSelection(), context.hint->GetSelection(), context.adjust->GetSelection(), CurrentWallTime());
    FillResultList(context.list, {{"加载中...", ""}});
    MainFrame* frame = context.frame;
    std::weak_ptr<int32_t> token = frame->GetLifetimeToken();
    // The worker hands bars and error by const reference, so the inner lambda copies them before
    // the callback returns; handles, list, request and isIndex are copies too.
    auto deliver = [frame, token, handles = context.handles, list = context.list, request,
                    isIndex = context.isIndex](const std::vector<MinuteKline>& bars, const std::string& error) {
        MainFrame::QueueToFrame(frame, token, [handles, list, request, isIndex, bars, error] {
            BuildMovingAverageReport(handles, list, request, isIndex, bars, error);
        });
    };
    // Minute periods ask for recent history and turn its ticks into minute bars; each route asks
    // for 750 entries.
    if (IsMinutePeriodCode(request.period)) {
        frame->apiClient.FetchRecentHistory(context.stock, request.period, "n", 750,
                                            [deliver](const std::vector<TickEntry>& ticks, const std::string& error) {
                                                deliver(TicksToMinuteBars(ticks), error);
                                            });
    } else if (context.isIndex) {
        // Indexes use the kline history with the dates cut to digits, and the ticks become day
        // bars.
        frame->apiClient.FetchKlineHistory(context.stock, request.period, "n", DigitsOnly(request.start),
                                           DigitsOnly(request.end), 750,
                                           [deliver](const std::vector<TickEntry>& ticks, const std::string& error) {
                                               deliver(TicksToDayBars(ticks), error);
                                           });
    } else {
        // Other stocks use the Tencent kline with the adjust setting; deliver is passed as is,
        // since it already takes (bars, error).
        frame->apiClient.FetchTencentKline(context.stock, request.start, request.end, 750, request.adjust, deliver);
    }
}

// ---- intraday moving averages

struct IntradayMaDialogContext : StockDialogContext {
    using StockDialogContext::StockDialogContext;
    // Set after BuildChoiceDialog, like the other context's fields; each event lambda holds its
    // own copy.
    wxDataViewListCtrl* list = nullptr;
    wxChoice* interval = nullptr;
    wxChoice* cycle = nullptr;
    wxChoice* range = nullptr;
};

// The choices of one request plus its reply, moved whole into the queued call.
struct IntradayAnswer {
    int32_t interval = 5;
    int32_t cycle = 20;  // travels with the request; the averages stay 5-bar averages
    bool todayOnly = true;
    bool hongKong = false;
    bool isIndex = false;
    std::vector<MinuteKline> bars;
    std::string error;
};

void BuildIntradayMaList(const std::shared_ptr<DialogHandles>& handles, wxDataViewListCtrl* list, const IntradayAnswer& answer) {
    if (!handles->Alive()) return;
    FillResultList(list, BuildIntradayMaRows(answer.bars, answer.error, answer.interval, answer.todayOnly,
                                             answer.hongKong, answer.isIndex, TodayYmd(), ApiErrorFormatter()));
}

// Maps the two selections through the tables; any index out of 0..4, wxNOT_FOUND included, falls
// back to 5 and 20. Example: interval selection 3 and cycle selection 2 give 30 and 20.
void LoadHistoryMinuteData(const IntradayMaDialogContext& context) {
    if (!context.handles->Exists()) return;
    static const int32_t intervals[] = {5, 10, 15, 30, 60};
    static const int32_t cycles[] = {5, 10, 20, 30, 60};
    const int i = context.interval->GetSelection(), c = context.cycle->GetSelection();
    IntradayAnswer base;
    base.interval = i >= 0 && i < 5 ? intervals[i] : 5;
    base.cycle = c >= 0 && c < 5 ? cycles[c] : 20;
    // Range index 1 is 仅当日; 全部 (index 0) gives false.
    base.todayOnly = context.range->GetSelection() == 1;
    base.hongKong = IsHkStock(context.stock);
    base.isIndex = context.isIndex;
    FillResultList(context.list, {{"加载中...", ""}});

    MainFrame* frame = context.frame;
    std::weak_ptr<int32_t> token = frame->GetLifetimeToken();
    // base is copied into deliver, and each reply makes its own copy before filling in bars and
    // error.
    auto deliver = [frame, token, handles = context.handles, list = context.list, base](
                       std::vector<MinuteKline> bars, const std::string& error) {
        IntradayAnswer answer = base;
        answer.bars = std::move(bars);
        answer.error = error;
        // The filled answer is moved into the queued call, so the bars are not copied again.
        MainFrame::QueueToFrame(frame, token, [handles, list, answer = std::move(answer)] {
            BuildIntradayMaList(handles, list, answer);
        });
    };
    if (context.isIndex) {
        // No 10-minute period is asked for indexes: 10 asks for 5-minute data and pairs the bars
        // afterwards. Example: 10 sends "5" and pairs, 30 sends "30".
        const std::string period = base.interval == 10 ? "5" : std::to_string(base.interval);
        // A copy of the interval alone, so the worker lambda needs no copy of base.
        const int32_t interval = base.interval;
        frame->apiClient.FetchRecentHistory(
            context.stock, period, "n", 1023, [deliver, interval](const std::vector<TickEntry>& ticks, const std::string& error) {
                std::vector<MinuteKline> bars = TicksToMinuteBars(ticks);
                if (interval == 10) bars = PairFiveMinuteBars(bars);
                deliver(std::move(bars), error);
            });
    } else {
        // Stocks ask the Sina kline with the interval directly, 1023 bars.
        frame->apiClient.FetchSinaKline(context.stock, base.interval, 1023,
                                        [deliver](const std::vector<MinuteKline>& bars, const std::string& error) {
                                            // bars is copied into deliver's by-value parameter,
                                            // which then moves it.
                                            deliver(bars, error);
                                        });
    }
}

}  // namespace

// An empty code is reported on the status bar and no dialog opens. The defaults are 5分钟, hint 20
// (index 2) and 不复权.
void MainFrame::ShowMovingAverageDialog(const StockItem& stock) {
    if (stock.code.empty()) {
        ShowStatusMessage(U("股票代码为空"));
        return;
    }
    MovingAverageDialogContext context(this, stock);
    ChoiceDialogParts parts = BuildChoiceDialog(
        context, "移动平均线",
        {{"周期类型", {"5分钟", "15分钟", "30分钟", "60分钟", "日线", "周线", "月线", "年线"}},
         {"提示均线周期", {"5", "10", "20", "30", "60", "120", "250"}},
         {"复权", {"不复权", "前复权", "后复权"}}},
        {0, 2, 0}, "移动平均线报告");
    context.list = parts.list;
    context.period = parts.choices[0];
    context.hint = parts.choices[1];
    context.adjust = parts.choices[2];
    // An index cannot use adjust; UpdateAdjustChoiceState below keeps it disabled as well.
    if (context.isIndex) context.adjust->Disable();
    // Bound only after the context holds the pointers; a copy taken earlier would carry null
    // choices. A period change first sets the adjust state, so the fetch reads the adjusted
    // selection.
    context.period->Bind(wxEVT_CHOICE, [context](wxCommandEvent&) {
        UpdateAdjustChoiceState(context.period, context.adjust, context.isIndex);
        LoadMovingAverageData(context);
    });
    for (wxChoice* choice : {context.hint, context.adjust}) {
        choice->Bind(wxEVT_CHOICE, [context](wxCommandEvent&) { LoadMovingAverageData(context); });
    }
    // The first fetch goes out before ShowModal, and its queued answer lands while the modal loop
    // runs.
    UpdateAdjustChoiceState(context.period, context.adjust, context.isIndex);
    LoadMovingAverageData(context);
    parts.dialog->ShowModal();
    // After Destroy, replies still in flight are left to the handles' check.
    parts.dialog->Destroy();
}

// An empty code is reported on the status bar and no dialog opens. The defaults are 5分钟, cycle 20
// (index 2) and 仅当日 (index 1).
void MainFrame::ShowIntradayMaDialog(const StockItem& stock) {
    if (stock.code.empty()) {
        ShowStatusMessage(U("股票代码为空"));
        return;
    }
    IntradayMaDialogContext context(this, stock);
    ChoiceDialogParts parts = BuildChoiceDialog(context, "分时均线",
                                                {{"分时", {"5分钟", "10分钟", "15分钟", "30分钟", "60分钟"}},
                                                 {"周期", {"5", "10", "20", "30", "60"}},
                                                 {"数据范围", {"全部", "仅当日"}}},
                                                {0, 2, 1}, "分时均线列表");
    context.list = parts.list;
    context.interval = parts.choices[0];
    context.cycle = parts.choices[1];
    context.range = parts.choices[2];
    // Any of the three choices refetches with a fresh snapshot of all of them.
    for (wxChoice* choice : parts.choices) {
        choice->Bind(wxEVT_CHOICE, [context](wxCommandEvent&) { LoadHistoryMinuteData(context); });
    }
    LoadHistoryMinuteData(context);
    parts.dialog->ShowModal();
    parts.dialog->Destroy();
}
