// The history views of one stock: the server-computed indicator histories, and the statistics of the
// last N trading days with a golden-section level. Answers are formatted on the worker and queued to the
// GUI thread with the frame's token; the dialog's handles decide there whether they still land.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <atomic>

#include "analysis/dialogs/analysis_dialog_common.h"
#include "analysis/history_views.h"
#include "analysis/signal_tables.h"
#include "app/date_helpers.h"
#include "app/dialog_keys.h"
#include "app/main_frame.h"
#include "core/code_rules.h"
#include "speech/accessible_naming.h"
#include "speech/utf8_text.h"

namespace {

// ---- indicator histories

struct HistoryIndicatorState {
    // Cleared only by the dialog's destroy handler. Every copy of the context shares this object,
    // so requests, worker callbacks and queued GUI work that outlive the dialog read false here
    // and stop before touching a control.
    std::atomic<bool> alive{true};
    // True until the first load trigger runs. Every trigger clears it, so the list's focus handler
    // issues a request only when nothing has asked for data yet.
    std::atomic<bool> loadPending{true};
    // Incremented once per request. An answer is shown only if the sequence it carries still
    // equals this counter.
    std::atomic<int32_t> requestCounter{0};
};

// What one answer hands to the GUI thread.
struct HistoryIndicatorPayload {
    // The counter value taken when the request started.
    int32_t sequence = 0;
    std::vector<std::string> rows;
};

// Copied by value into every handler and callback. The shared `state` and the base's `handles` are
// the same objects in all copies. The raw control pointers are read only after `alive` or the list
// handle has been checked.
struct HistoryIndicatorContext : StockDialogContext {
    using StockDialogContext::StockDialogContext;
    std::shared_ptr<HistoryIndicatorState> state = std::make_shared<HistoryIndicatorState>();
    wxChoice* kind = nullptr;
    wxChoice* period = nullptr;
    wxChoice* adjust = nullptr;
    wxComboBox* count = nullptr;
};

// Takes the list from the weak handle, which is null once the list is destroyed. Freeze and Thaw
// keep the clear and refill from redrawing row by row. The first row, including the placeholder,
// is selected so the list has a current item. With no rows the list is left empty and nothing is
// selected.
void FillHistoryIndicatorList(const HistoryIndicatorContext& context, const std::vector<std::string>& rows) {
    auto* list = static_cast<wxListBox*>(context.handles->list.get());
    if (!context.state->alive.load() || !list) return;
    list->Freeze();
    list->Clear();
    wxArrayString lines;
    for (const std::string& row : rows) lines.Add(U8(row));
    if (!lines.empty()) list->Append(lines);
    if (list->GetCount() > 0) list->SetSelection(0);
    list->Thaw();
}

// Runs on the GUI thread from the queued callback. Both checks are needed: the dialog may have
// closed after the worker posted, and the user may have changed a choice since.
void OnHistoryIndicatorRows(const HistoryIndicatorContext& context, const HistoryIndicatorPayload& payload) {
    if (!context.state->alive.load() || !context.handles->list) return;
    // A newer request has been started since: its answer is the one to show.
    if (payload.sequence != context.state->requestCounter.load()) return;
    FillHistoryIndicatorList(context, payload.rows);
}

// For indexes and minute periods the adjustment is set to the first entry, 不复权, and disabled.
// Otherwise it is enabled and its current selection is kept.
void ResetHistoryAdjustChoice(wxChoice* adjust, wxChoice* period, bool isIndex) {
    if (isIndex || IsMinutePeriodCode(HistoryPeriodCode(ChoiceText(period)))) {
        adjust->SetSelection(0);
        adjust->Disable();
    } else {
        adjust->Enable();
    }
}

// Reads the four controls, puts a "拉取中..." placeholder in the list and issues one fetch chosen by
// kind. Start and end are passed as empty texts and the row count limits the answer. Each fetch
// callback formats its rows where the answer arrives and passes them to `post`. `post` hands them
// to the GUI thread together with this request's sequence.
void RequestHistoryIndicator(const HistoryIndicatorContext& context) {
    const std::shared_ptr<HistoryIndicatorState>& state = context.state;
    if (!state->alive.load() || !context.handles->list) return;
    const std::string kind = HistoryIndicatorKindCode(ChoiceText(context.kind));
    const std::string period = HistoryPeriodCode(ChoiceText(context.period));
    // Minute periods always send "n", whatever the adjust choice shows.
    const std::string adjust = IsMinutePeriodCode(period) ? "n" : AdjustTypeCode(ChoiceText(context.adjust));
    const int32_t count = HistoryRowCount(context.count->GetValue().utf8_string());
    // Pre-increment, so the first request is 1. Example: the show request gets 1, then a period
    // change gets 2. When answer 1 arrives the counter reads 2, so answer 1 is dropped.
    const int32_t sequence = ++state->requestCounter;
    // The placeholder goes through the same fill, so it is row 0 and selected until the answer
    // replaces it.
    FillHistoryIndicatorList(context, {"拉取中..."});

    MainFrame* frame = context.frame;
    std::weak_ptr<int32_t> token = frame->GetLifetimeToken();
    // Runs where the fetch answers. The atomic `alive` lets it skip queueing once the dialog is
    // gone. The token makes `QueueToFrame` drop the work if the frame itself has gone.
    auto post = [frame, token, context, sequence](std::vector<std::string> rows) {
        if (!context.state->alive.load()) return;
        HistoryIndicatorPayload payload{sequence, std::move(rows)};
        MainFrame::QueueToFrame(frame, token,
                                [context, payload = std::move(payload)] { OnHistoryIndicatorRows(context, payload); });
    };
    // Captured into each callback so error texts are formatted where the answer arrives.
    const ErrorMessageFormatter format = ApiErrorFormatter();
    ApiClient& api = frame->apiClient;
    // Any kind code other than MACD, MA or BOLL falls through to the KDJ fetch.
    if (kind == "MACD") {
        api.FetchMacdHistory(context.stock, period, adjust, "", "", count,
                             [post, format](const std::vector<HistoryMacdEntry>& rows, const std::string& error) {
                                 post(FormatHistoryMacdRows(rows, error, format));
                             });
    } else if (kind == "MA") {
        api.FetchMaHistory(context.stock, period, adjust, "", "", count,
                           [post, format](const std::vector<HistoryMaEntry>& rows, const std::string& error) {
                               post(FormatHistoryMaRows(rows, error, format));
                           });
    } else if (kind == "BOLL") {
        api.FetchBollHistory(context.stock, period, adjust, "", "", count,
                             [post, format](const std::vector<HistoryBollEntry>& rows, const std::string& error) {
                                 post(FormatHistoryBollRows(rows, error, format));
                             });
    } else {
        api.FetchKdjHistory(context.stock, period, adjust, "", "", count,
                            [post, format](const std::vector<HistoryKdjEntry>& rows, const std::string& error) {
                                post(FormatHistoryKdjRows(rows, error, format));
                            });
    }
}

// ---- moving-average statistics

struct HistoryMaStatsContext : StockDialogContext {
    using StockDialogContext::StockDialogContext;
    wxChoice* days = nullptr;
    wxChoice* adjust = nullptr;
    wxChoice* ratio = nullptr;
};

// Uses the frame's replaceable message box when one is set. Otherwise it shows a modal
// `wxMessageDialog`. Only the information box gets the OK label 确认; a warning keeps the default
// label.
void ShowAnalysisBox(MainFrame* frame, wxWindow* parent, const wxString& caption, const wxString& text, bool warning) {
    if (frame->analysisMessageBox) {
        frame->analysisMessageBox(parent, caption, text, warning);
        return;
    }
    wxMessageDialog box(parent, text, caption, wxOK | (warning ? wxICON_WARNING : wxICON_INFORMATION));
    if (!warning) box.SetOKLabel(U("确认"));
    box.ShowModal();
}

// Runs on the GUI thread and needs the dialog shown with its list and status. The status label is
// set and the list cleared first. A warning shows only the box and leaves the list empty.
// Otherwise the lines are filled before the modal information box. Selection and focus wait until
// the box returns.
void BuildHistoryMaStatsReport(MainFrame* frame, const std::shared_ptr<DialogHandles>& handles,
                               const std::vector<MinuteKline>& bars, const std::string& error, int32_t days,
                               double ratio) {
    if (!handles->Alive() || !handles->status) return;
    auto* list = static_cast<wxListBox*>(handles->list.get());
    auto* status = static_cast<wxStaticText*>(handles->status.get());
    const HistoryMaStatsReport report = BuildHistoryMaStats(
        bars, error, days, ratio, ApiErrorFormatter(), [](const std::string& day) { return FormatChineseDateText(day); });
    status->SetLabel(U8(report.status));
    list->Clear();
    wxDialog* dialog = handles->dialog.get();
    if (report.warning) {
        ShowAnalysisBox(frame, dialog, U("历史均线统计"), U8(report.boxText), true);
        return;
    }
    wxArrayString lines;
    for (const std::string& line : report.lines) lines.Add(U8(line));
    list->Append(lines);
    ShowAnalysisBox(frame, dialog, U("历史均线统计"), U8(report.boxText), false);
    // The box may have outlived the dialog.
    if (!handles->list) return;
    // Selects the last line, for example index 19 of 20 lines.
    if (list->GetCount() > 0) list->SetSelection(static_cast<int>(list->GetCount()) - 1);
    list->SetFocus();
}

// Does nothing unless the dialog is shown with its status label. The request is built from the
// days text, the adjust selection, whether the stock is an index and the current wall time. The
// status and list are reset before the fetch goes out.
void RunHistoryMaStats(const HistoryMaStatsContext& context) {
    const std::shared_ptr<DialogHandles>& handles = context.handles;
    if (!handles->Alive() || !handles->status) return;
    const HistoryMaStatsRequest request =
        MakeHistoryMaStatsRequest(ChoiceText(context.days), context.adjust->GetSelection(), context.isIndex,
                                  CurrentWallTime());
    // 0.618 applies when no ratio is selected, and also when the selected text does not parse.
    double ratio = 0.618;
    if (context.ratio->GetSelection() != wxNOT_FOUND) ratio = ParseLeadingDouble(ChoiceText(context.ratio), 0.618);
    static_cast<wxStaticText*>(handles->status.get())->SetLabel(U("拉取中..."));
    static_cast<wxListBox*>(handles->list.get())->Clear();

    MainFrame* frame = context.frame;
    std::weak_ptr<int32_t> token = frame->GetLifetimeToken();
    // Copied out so the queued work carries only the day count, not the whole request.
    const int32_t days = request.days;
    // Shared by both fetch paths. `handles` travels as a shared pointer so the report can check
    // the weak references on the GUI thread.
    auto deliver = [frame, token, handles, days, ratio](const std::vector<MinuteKline>& bars, const std::string& error) {
        MainFrame::QueueToFrame(frame, token, [frame, handles, bars, error, days, ratio] {
            BuildHistoryMaStatsReport(frame, handles, bars, error, days, ratio);
        });
    };
    // Indexes ask for daily bars with no adjustment, with the dates reduced to digits, and turn
    // the ticks into day bars. Stocks use the request's adjustment and its dates unchanged.
    if (context.isIndex) {
        frame->apiClient.FetchKlineHistory(context.stock, "d", "n", DigitsOnly(request.start), DigitsOnly(request.end),
                                           request.count,
                                           [deliver](const std::vector<TickEntry>& ticks, const std::string& error) {
                                               deliver(TicksToDayBars(ticks), error);
                                           });
    } else {
        frame->apiClient.FetchTencentKline(context.stock, request.start, request.end, request.count, request.adjust,
                                           deliver);
    }
}

}  // namespace

// Only Hu/Shen A shares and indexes are accepted. The data loads without a button: each choice
// change requests at once, showing the dialog queues a first request, and focusing the list
// requests only if no load has run. Destroying the dialog after `ShowModal` clears `alive`, so
// late answers are dropped.
void MainFrame::ShowHistoryIndicatorsDialogSafe(const StockItem& stock) {
    if (!IsHuShenStock(stock) && !IsIndexItem(stock)) {
        ShowMessageBox(U("提示"), U("该功能仅支持沪深A股和沪深指数"));
        return;
    }
    HistoryIndicatorContext context(this, stock);

    wxDialog* dialog = NewDialog(this, "历史分时指标", 980, 620);
    wxFlexGridSizer* grid = NewTwoPairGrid(10);
    // The entry texts are mapped to codes by `HistoryIndicatorKindCode`. Any entry that does not
    // map to MACD, MA or BOLL loads KDJ.
    context.kind = AddChoiceRow(dialog, grid, "查看内容", {"MACD 动能指标", "均线", "布林带", "KDJ 随机指标"}, 0);
    // Index 4 selects 日线.
    context.period = AddChoiceRow(dialog, grid, "查看周期",
                                  {"5分钟", "15分钟", "30分钟", "60分钟", "日线", "周线", "月线", "年线"}, 4);
    context.adjust = AddChoiceRow(dialog, grid, "价格处理", {"不复权", "前复权", "后复权", "等比前复权", "等比后复权"}, 0);
    AddGridLabel(dialog, grid, "返回条数");
    wxArrayString counts;
    for (const char* count : {"30", "60", "120", "250", "500"}) counts.Add(count);
    // A read-only combo box whose text, "120" at first, is parsed by `HistoryRowCount` on each
    // request.
    context.count = new wxComboBox(dialog, wxID_ANY, "120", wxDefaultPosition, wxDefaultSize, counts, wxCB_READONLY);
    ApplyAccessibleName(context.count, U("返回条数"));
    grid->Add(context.count, 1, wxEXPAND);
    auto* list = new wxListBox(dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    list->SetToolTip(U("选定参数后结果会自动加载，以减少额外操作"));
    ApplyAccessibleName(list, U("历史分时指标结果"));
    // Filled before any handler is bound. `RequestHistoryIndicator` returns early while the list
    // handle is empty.
    context.handles->dialog = dialog;
    context.handles->list = list;
    if (context.isIndex) context.adjust->Disable();
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(grid, 0, wxEXPAND | wxALL, 8);
    main->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    dialog->SetSizer(main);

    std::shared_ptr<HistoryIndicatorState> state = context.state;
    // Only the dialog's own destruction clears `alive`; destroy events from its children are
    // passed on without effect.
    dialog->Bind(wxEVT_DESTROY, [state, dialog](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == dialog) state->alive = false;
        event.Skip();
    });
    // Clears `loadPending` so a later list focus does not issue a second request.
    auto load = [context](wxCommandEvent&) {
        context.state->loadPending = false;
        RequestHistoryIndicator(context);
    };
    context.kind->Bind(wxEVT_CHOICE, load);
    context.adjust->Bind(wxEVT_CHOICE, load);
    context.count->Bind(wxEVT_COMBOBOX, load);
    // Resets the adjustment before requesting, so the request reads the selection that fits the
    // new period.
    context.period->Bind(wxEVT_CHOICE, [context](wxCommandEvent&) {
        ResetHistoryAdjustChoice(context.adjust, context.period, context.isIndex);
        context.state->loadPending = false;
        RequestHistoryIndicator(context);
    });
    // `exchange` returns true only once while pending. Example: the list gains focus before the
    // queued show request has run.
    list->Bind(wxEVT_SET_FOCUS, [context](wxFocusEvent& event) {
        if (context.state->loadPending.exchange(false)) RequestHistoryIndicator(context);
        event.Skip();
    });
    // `Skip` comes first so default handling still runs. The request is queued rather than issued
    // directly, so it runs after the show has finished.
    dialog->Bind(wxEVT_SHOW, [this, context](wxShowEvent& event) {
        event.Skip();
        if (!event.IsShown()) return;
        context.kind->SetFocus();
        QueueOnGui([context] {
            context.state->loadPending = false;
            RequestHistoryIndicator(context);
        });
    });
    // Escape and Backspace both end the dialog with cancel. Other keys go on to the controls.
    dialog->Bind(wxEVT_CHAR_HOOK, [dialog](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE || event.GetKeyCode() == WXK_BACK) {
            dialog->EndModal(wxID_CANCEL);
            return;
        }
        event.Skip();
    });
    // Sets the first enable state for the default 日线 period. Indexes get the adjustment disabled a
    // second time.
    ResetHistoryAdjustChoice(context.adjust, context.period, context.isIndex);
    dialog->ShowModal();
    // Destroying the dialog fires the destroy handler, which turns `alive` off.
    dialog->Destroy();
}

// An empty code only sets a status message. Statistics run only from the 统计 button. `handles`
// includes the status label, so `Alive` also requires it. Selecting a result line copies its text
// into the status label.
void MainFrame::ShowHistoryMaStatsDialog(const StockItem& stock) {
    if (stock.code.empty()) {
        ShowStatusMessage(U("股票代码为空"));
        return;
    }
    HistoryMaStatsContext context(this, stock);
    wxDialog* dialog = NewDialog(this, "历史均线", 980, 620);
    wxFlexGridSizer* grid = NewTwoPairGrid(12);
    std::vector<std::string> days;
    // 5, 10, … 600, which is 120 entries; index 0 selects 5 days.
    for (int d = 5; d <= 600; d += 5) days.push_back(std::to_string(d));
    context.days = AddChoiceRow(dialog, grid, "分析天数", days, 0);
    // Stocks default to 前复权; indexes use 不复权 and the choice is disabled.
    context.adjust = AddChoiceRow(dialog, grid, "复权", {"不复权", "前复权", "后复权"}, context.isIndex ? 0 : 1);
    if (context.isIndex) context.adjust->Disable();
    context.ratio = AddChoiceRow(dialog, grid, "黄金分割位", {"0.191", "0.236", "0.382", "0.500", "0.618", "0.786", "0.809"}, 4);
    AddGridLabel(dialog, grid, "状态");
    auto* status = new wxStaticText(dialog, wxID_ANY, U("请选择参数后点击统计"));
    grid->Add(status, 1, wxEXPAND);
    auto* list = new wxListBox(dialog, wxID_ANY, wxDefaultPosition, wxSize(-1, 400), 0, nullptr, wxLB_SINGLE);
    ApplyAccessibleName(list, U("历史均线结果"));
    auto* run = new wxButton(dialog, wxID_ANY, U("统计"));
    auto* close = new wxButton(dialog, wxID_OK, U("关闭"));
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(grid, 0, wxEXPAND | wxALL, 8);
    main->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    main->Add(NewButtonRow({run, close}), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    dialog->SetSizer(main);
    main->Fit(dialog);

    context.handles->dialog = dialog;
    context.handles->list = list;
    context.handles->status = status;
    run->Bind(wxEVT_BUTTON, [context](wxCommandEvent&) { RunHistoryMaStats(context); });
    close->Bind(wxEVT_BUTTON, [dialog](wxCommandEvent&) { dialog->EndModal(wxID_OK); });
    list->Bind(wxEVT_LISTBOX, [list, status](wxCommandEvent&) {
        if (list->GetSelection() != wxNOT_FOUND) status->SetLabel(list->GetStringSelection());
    });
    // The close keys end the modal loop with `wxID_OK`, the same as the 关闭 button.
    BindDialogCloseKeys(dialog, wxID_OK);
    dialog->ShowModal();
    dialog->Destroy();
}
