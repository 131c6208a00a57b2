// The screener: two screening passes build the candidate pool, a batch scan asks for the signals one
// batch at a time, and the results view groups the hits per stock. Every step runs on the GUI thread as
// a call queued with the frame's token, so a run ends by itself when the main window closes.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "analysis/dialogs/analysis_dialog_common.h"
#include "app/api_errors.h"
#include "app/dialog_keys.h"
#include "app/main_frame.h"
#include "speech/accessible_naming.h"
#include "speech/utf8_text.h"

namespace {

using ScreenReplyHandler = std::function<void(MainFrame* frame, const std::vector<std::string>& symbols,
                                              const std::string& error)>;

// Both requests of one pass, A-share first; each reply is queued to the GUI thread.
void SendScreenPass(MainFrame* frame, const std::vector<ScreenCondition>& conditions, ScreenReplyHandler handler) {
    // Both requests of the pass share the token taken here.
    std::weak_ptr<int32_t> token = frame->GetLifetimeToken();
    // Each market asks for page 1 of 100 symbols sorted by change_percent, descending. Replies may
    // come back in any order; the handlers count them through the pass state.
    for (const char* market : {"a", "hk"}) {
        frame->apiClient.FetchScreenSymbols(
            market, "change_percent", "desc", 1, 100, conditions,
            [frame, token, handler](const std::vector<std::string>& symbols, const std::string& error) {
                // The handler is copied into each queued call, so it keeps its own captures alive
                // until the reply has run.
                MainFrame::QueueToFrame(frame, token, [frame, handler, symbols, error] { handler(frame, symbols, error); });
            });
    }
}

// Gathers the second pass and intersects it with the first pool. An error, an empty second pool or
// an empty intersection each scans the first pool instead. After an error, failed makes the other
// reply do nothing.
void ApplySecondaryFilter(MainFrame* frame, const std::shared_ptr<ScreenPassState>& pass,
                          const std::vector<std::string>& firstPool, const std::vector<std::string>& symbols,
                          const std::string& error) {
    if (pass->failed) return;
    if (!error.empty()) {
        pass->failed = true;
        frame->ShowStatusMessage(U("二次筛选失败，回退一次筛选结果"));
        frame->ScanCandidatePool(pass->settings, firstPool);
        return;
    }
    pass->collected.insert(pass->collected.end(), symbols.begin(), symbols.end());
    // Waits until the last reply of the pass has arrived.
    if (--pass->pending > 0) return;
    const std::vector<std::string> second = ParseStockPoolText(pass->collected);
    if (second.empty()) {
        frame->ShowStatusMessage(U("二次筛选后为空，已回退一次筛选结果"));
        frame->ScanCandidatePool(pass->settings, firstPool);
        return;
    }
    const std::vector<std::string> both = IntersectPools(firstPool, second);
    if (both.empty()) {
        frame->ShowStatusMessage(U("二次筛选交集为空，已回退一次筛选结果"));
        frame->ScanCandidatePool(pass->settings, firstPool);
        return;
    }
    frame->ShowStatusMessage(U("已应用二次筛选"));
    // Only the stocks found by both passes are scanned.
    frame->ScanCandidatePool(pass->settings, both);
}

// One scan: its progress, its settings, and the step that sends the next batch. The step captures the
// state weakly: the reply in flight holds the state, so it is freed as soon as the scan has ended.
struct BatchScanState {
    explicit BatchScanState(std::vector<std::string> pool, ScreenerScanSettings settings)
        : progress(std::move(pool)), settings(std::move(settings)) {}
    BatchScanProgress progress;
    ScreenerScanSettings settings;
    // Set by ScanCandidatePool, called after each accepted batch, and cleared once the scan is
    // done.
    std::function<void()> continuation;
};

void RunBatchSignalScan(MainFrame* frame, const std::shared_ptr<BatchScanState>& state);

// A failed batch is reported and the scan stops there: nothing calls the continuation, so the
// state goes away with this queued call.
void ReportBatchProgress(MainFrame* frame, const std::shared_ptr<BatchScanState>& state, size_t end, int32_t number,
                         const std::vector<std::string>& lines, const std::string& error) {
    if (!error.empty()) {
        frame->ReportScreenerMessage(U8("批量信号失败(批次" + std::to_string(number) +
                                        "): " + FormatApiErrorMessage(error)));
        return;
    }
    state->progress.AcceptBatch(end, number, lines);
    // The check covers a reply that arrives after the continuation was cleared.
    if (state->continuation) state->continuation();
}

// Each call sends one batch and returns; the next call comes from that batch's reply, so one
// request at most is in flight.
void RunBatchSignalScan(MainFrame* frame, const std::shared_ptr<BatchScanState>& state) {
    if (!state->progress.Done()) {
        BatchScanProgress::Batch batch = state->progress.NextBatch(state->settings.batchSize);
        std::weak_ptr<int32_t> token = frame->GetLifetimeToken();
        const size_t end = batch.end;
        const int32_t number = batch.number;
        frame->apiClient.FetchSignalBatch(
            batch.symbols, state->settings.marketScope, state->settings.riskLevel, state->settings.stopLossPct,
            [frame, token, state, end, number](const std::vector<std::string>& lines, const std::string& error) {
                MainFrame::QueueToFrame(frame, token, [frame, state, end, number, lines, error] {
                    ReportBatchProgress(frame, state, end, number, lines, error);
                });
            });
        return;
    }
    const int32_t minStrength = state->settings.minStrength;
    // Only signals reaching minStrength count as hits.
    const BatchScanOutput output = BuildBatchScanOutput(state->progress.resultLines, minStrength);
    // Clearing it ends the scan, so no later reply can start another round.
    state->continuation = nullptr;
    if (output.hits == 0) {
        // The message first, then the count and summary lines replace it in the main list.
        frame->ReportScreenerMessage(U("当前筛选条件下无匹配信号"));
        frame->ShowTextRows(output.lines);
        return;
    }
    // Hits open the grouped results dialog; the status line is set after it closes.
    frame->ShowBatchSignalResultsDialog(output.lines, minStrength);
    frame->ShowStatusMessage(U("批量信号扫描完成(默认参数)"));
}

}  // namespace

// One message in three places: the status bar, the main list and speech.
void MainFrame::ReportScreenerMessage(const wxString& text) {
    ShowStatusMessage(text);
    ShowListRows(text);
    SpeakText(text, false);
}

// Starts the first pass with a fresh pass state. The handler holds it strongly, so it lives until
// the last reply of the pass has run.
void MainFrame::StartCandidateScreening() {
    ShowStatusMessage(U("按默认条件拉取候选池..."));
    auto pass = std::make_shared<ScreenPassState>();
    SendScreenPass(this, PrimaryScreenConditions(),
                   [pass](MainFrame* frame, const std::vector<std::string>& symbols, const std::string& error) {
                       frame->OnCandidatePoolLoaded(pass, symbols, error);
                   });
}

// An error here stops the whole run; unlike the second pass there is nothing to fall back on. An
// empty first pool still goes on, and ScanCandidatePool then reports it as empty.
void MainFrame::OnCandidatePoolLoaded(const std::shared_ptr<ScreenPassState>& pass,
                                      const std::vector<std::string>& symbols, const std::string& error) {
    if (pass->failed) return;
    if (!error.empty()) {
        pass->failed = true;
        ReportScreenerMessage(U8("拉取候选池失败: " + FormatApiErrorMessage(error)));
        return;
    }
    pass->collected.insert(pass->collected.end(), symbols.begin(), symbols.end());
    if (--pass->pending > 0) return;
    const std::vector<std::string> firstPool = ParseStockPoolText(pass->collected);
    // A new state for the second pass; it keeps the settings of the first.
    auto second = std::make_shared<ScreenPassState>();
    second->settings = pass->settings;
    SendScreenPass(this, SecondaryScreenConditions(),
                   [second, firstPool](MainFrame* frame, const std::vector<std::string>& symbols,
                                       const std::string& error) {
                       ApplySecondaryFilter(frame, second, firstPool, symbols, error);
                   });
}

// Parses and filters the candidates by market scope, then sends the first batch. Once this
// returns, only the reply in flight holds the state.
void MainFrame::ScanCandidatePool(const ScreenerScanSettings& settings, const std::vector<std::string>& candidates) {
    std::vector<std::string> pool = FilterByMarketScope(ParseStockPoolText(candidates), settings.marketScope);
    if (pool.empty()) {
        ReportScreenerMessage(U("候选股票池为空"));
        return;
    }
    auto state = std::make_shared<BatchScanState>(std::move(pool), settings);
    ShowStatusMessage(U("扫描中..."));
    std::weak_ptr<BatchScanState> weak = state;
    // The continuation captures the state weakly, so the state holds no strong reference to
    // itself.
    state->continuation = [this, weak] {
        if (auto held = weak.lock()) RunBatchSignalScan(this, held);
    };
    state->continuation();
}

// groups and visible are shared by the lambdas; visible maps each row of the hit list to an index
// into groups.
void MainFrame::ShowBatchSignalResultsDialog(const std::vector<std::string>& lines, int32_t minStrength) {
    auto groups = std::make_shared<std::vector<BatchResultGroup>>(GroupBatchResults(lines));
    auto visible = std::make_shared<std::vector<size_t>>();
    auto* dialog = new wxDialog(this, wxID_ANY, U("批量信号结果"), wxDefaultPosition, wxSize(900, 560),
                                wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    auto* controls = new wxBoxSizer(wxHORIZONTAL);
    auto* strengthLabel = new wxStaticText(dialog, wxID_ANY, U("信号"));
    wxArrayString strengths;
    for (const char* item : {"全部", "1", "2", "3", "4"}) strengths.Add(U(item));
    auto* strength = new wxChoice(dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, strengths);
    // The strength filter starts at the choice that InitialStrengthSelection picks for the scan's
    // minStrength.
    strength->SetSelection(InitialStrengthSelection(minStrength));
    ApplyAccessibleName(strength, U("信号"));
    auto* countLabel = new wxStaticText(dialog, wxID_ANY, U("显示条数"));
    wxArrayString countItems;
    for (const char* item : {"全部", "前3只", "前5只", "前10只", "前20只"}) countItems.Add(U(item));
    auto* count = new wxChoice(dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, countItems);
    count->SetSelection(0);
    ApplyAccessibleName(count, U("显示条数"));
    auto* hitLabel = new wxStaticText(dialog, wxID_ANY, U("命中:0"));
    auto* apply = new wxButton(dialog, wxID_ANY, U("确定"));
    auto* close = new wxButton(dialog, wxID_CLOSE, U("关闭"));
    controls->Add(strengthLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    controls->Add(strength, 0, wxRIGHT, 12);
    controls->Add(countLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    controls->Add(count, 0, wxRIGHT, 12);
    controls->Add(hitLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    controls->AddStretchSpacer(1);
    controls->Add(apply, 0, wxRIGHT, 8);
    controls->Add(close, 0);
    auto* hits = new wxListBox(dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    ApplyAccessibleName(hits, U("命中股票"));
    auto* detail = new wxListBox(dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    ApplyAccessibleName(detail, U("信号明细"));
    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    lists->Add(hits, 1, wxEXPAND | wxRIGHT, 8);
    lists->Add(detail, 2, wxEXPAND);
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(controls, 0, wxEXPAND | wxALL, 8);
    main->Add(lists, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    dialog->SetSizer(main);

    auto showSelectedRows = [groups, visible, hits, detail] {
        detail->Clear();
        const int selection = hits->GetSelection();
        // Also covers the list being cleared, or holding rows beyond visible.
        if (selection == wxNOT_FOUND || static_cast<size_t>(selection) >= visible->size()) return;
        const BatchResultGroup& group = (*groups)[(*visible)[static_cast<size_t>(selection)]];
        for (const std::string& row : group.rows) detail->Append(U8(row));
        if (detail->GetCount() > 0) detail->SetSelection(0);
    };
    // Rebuilds the hit list from the two choices and updates the count label; it runs at start and
    // on 确定 only, so a changed choice shows nothing new until 确定.
    auto formatHits = [groups, visible, strength, count, hits, detail, hitLabel, showSelectedRows](bool moveFocus) {
        *visible = VisibleGroupIndices(*groups, strength->GetSelection(), count->GetSelection());
        hits->Clear();
        for (size_t index : *visible) hits->Append(U8((*groups)[index].title));
        hitLabel->SetLabel(U8("命中:" + std::to_string(visible->size())));
        if (!visible->empty()) {
            hits->SetSelection(0);
            if (moveFocus) hits->SetFocus();
        } else if (moveFocus) {
            detail->SetFocus();
        }
        showSelectedRows();
    };
    hits->Bind(wxEVT_LISTBOX, [showSelectedRows](wxCommandEvent&) { showSelectedRows(); });
    apply->Bind(wxEVT_BUTTON, [formatHits](wxCommandEvent&) { formatHits(true); });
    close->Bind(wxEVT_BUTTON, [dialog](wxCommandEvent&) { dialog->EndModal(wxID_CLOSE); });
    BindDialogCloseKeys(dialog, wxID_CLOSE);
    // The first fill leaves focus alone, so the strength choice gets it next.
    formatHits(false);
    strength->SetFocus();
    dialog->ShowModal();
    dialog->Destroy();
}
