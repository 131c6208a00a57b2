// The sector stocks dialog: one page of a sector's stocks as a table, filtered and sorted on the page,
// paged, reloaded, and another sector typed in. Its page loader waits for the page on the GUI thread
// (30 s at most) and refuses the same page of the same sector again within 2 s.
#include "ui/research/sector_stocks_dialog.h"

#include <chrono>

#include <wx/sizer.h>

#include "app/api_errors.h"
#include "app/dialog_keys.h"
#include "app/main_frame.h"
#include "app/text_helpers.h"
#include "speech/accessible_naming.h"
#include "speech/utf8_text.h"
#include "ui/navigation/list_dialog.h"
#include "ui/navigation/table_rows.h"

namespace {

constexpr int kCloseKeyEndCode = 5100;

// Steady-clock nanoseconds are the units SectorStocksThrottleWait expects, and changes to the wall
// clock cannot shorten or stretch the 2 s window.
int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Builds the dialog, loads page 1 of the given sector, and runs it modally. Every handler captures
// its own copy of the context, and all the copies share one PageState, so a page change made by
// one handler is seen by the others.
void MainFrame::ShowShowapiSectorStocksDialog(const std::string& sectorCode) {
    auto* dialog = new wxDialog(this, wxID_ANY, U("板块股票"), wxDefaultPosition, wxSize(1040, 680),
                                wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticText(dialog, wxID_ANY, U("板块编码")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    // An empty sector code opens the default sector.
    auto* codeBox = new wxTextCtrl(dialog, wxID_ANY, Utf8ToWx(sectorCode.empty() ? kDefaultSectorCode : sectorCode));
    top->Add(codeBox, 0, wxRIGHT, 10);
    top->Add(new wxStaticText(dialog, wxID_ANY, U("筛选")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    auto* filterBox = new wxTextCtrl(dialog, wxID_ANY, wxEmptyString);
    top->Add(filterBox, 1, wxRIGHT, 10);
    top->Add(new wxStaticText(dialog, wxID_ANY, U("排序列")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    // Entry 0 ("无") means no sorting. Entry k sorts on table column k-1, as
    // OnSectorStocksSortChanged maps it.
    const wxString columns[] = {U("无"), U("代码"), U("名称"), U("流通市值"), U("总市值"), U("市场")};
    auto* sortChoice = new wxChoice(dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, 6, columns);
    sortChoice->SetSelection(0);
    top->Add(sortChoice, 0, wxRIGHT, 6);
    const wxString directions[] = {U("升序"), U("降序")};
    auto* directionChoice = new wxChoice(dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, directions);
    directionChoice->SetSelection(0);
    top->Add(directionChoice, 0, wxRIGHT, 10);
    auto* refreshButton = new wxButton(dialog, wxID_ANY, U("刷新"));
    top->Add(refreshButton, 0);
    sizer->Add(top, 0, wxEXPAND | wxALL, 8);

    auto* list = new wxListBox(dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    sizer->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    auto* pageLabel = new wxStaticText(dialog, wxID_ANY, U("页码 1/1"));
    bottom->Add(pageLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    auto* countLabel = new wxStaticText(dialog, wxID_ANY, U("共 0 条"));
    bottom->Add(countLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    auto* previousButton = new wxButton(dialog, wxID_ANY, U("上一页"));
    bottom->Add(previousButton, 0, wxRIGHT, 6);
    auto* nextButton = new wxButton(dialog, wxID_ANY, U("下一页"));
    bottom->Add(nextButton, 0);
    bottom->AddStretchSpacer(1);
    bottom->Add(new wxButton(dialog, kListDialogBackId, U("关闭")), 0);
    sizer->Add(bottom, 0, wxEXPAND | wxALL, 8);
    dialog->SetSizer(sizer);
    dialog->Layout();

    // The fields are read under their labels; the direction choice and the table have none on screen.
    ApplyAccessibleName(codeBox, U("板块编码"));
    ApplyAccessibleName(filterBox, U("筛选"));
    ApplyAccessibleName(sortChoice, U("排序列"));
    ApplyAccessibleName(directionChoice, U("排序方向"));
    ApplyAccessibleName(list, U("板块股票"));

    // The widgets are held as weak references, so a handler or the loader finds them null after
    // they are destroyed instead of touching freed windows.
    SectorStocksPageContext context;
    context.frame = this;
    context.state = std::make_shared<PageState>();
    context.codeBox = codeBox;
    context.filterBox = filterBox;
    context.sortChoice = sortChoice;
    context.directionChoice = directionChoice;
    context.dialog = dialog;
    context.list = list;
    context.countLabel = countLabel;
    context.pageLabel = pageLabel;
    context.previousButton = previousButton;
    context.nextButton = nextButton;

    filterBox->Bind(wxEVT_TEXT, [context](wxCommandEvent&) { context.frame->OnSectorStocksFilterText(context); });
    sortChoice->Bind(wxEVT_CHOICE, [context](wxCommandEvent&) { context.frame->OnSectorStocksSortChanged(context); });
    directionChoice->Bind(wxEVT_CHOICE,
                          [context](wxCommandEvent&) { context.frame->OnSectorStocksSortChanged(context); });
    refreshButton->Bind(wxEVT_BUTTON, [context](wxCommandEvent&) {
        // Reloads the current page, which the throttle refuses within 2 s of the last send of that
        // same page.
        context.frame->RefreshSectorStocksPage(context, context.state->page);
    });
    previousButton->Bind(wxEVT_BUTTON, [context](wxCommandEvent&) {
        // On page 1 this asks for page 0, which RefreshSectorStocksPage raises to 1.
        context.frame->RefreshSectorStocksPage(context, context.state->page - 1);
    });
    nextButton->Bind(wxEVT_BUTTON, [context](wxCommandEvent&) {
        context.frame->RefreshSectorStocksPage(context, context.state->page + 1);
    });
    BindListDialogBackButton(dialog, kListDialogBackId, kListDialogBackId);
    // Escape closes; Backspace too, except while it edits the code or the filter.
    BindDialogCloseKeys(dialog, kCloseKeyEndCode);

    // This first load runs before the dialog is shown and can hold the GUI thread for up to
    // kSectorStocksWaitSeconds.
    RefreshSectorStocksPage(context, 1);
    // The table is what the user came for: the keyboard starts there.
    list->SetFocus();
    RunListDialogModal(dialog);
}

// Checks the code, clamps the page, consults the throttle, and records the request as sent. It
// then blocks until the reply or the deadline, and fills the rows or a placeholder row.
void MainFrame::RefreshSectorStocksPage(const SectorStocksPageContext& context, int page) {
    PageState& state = *context.state;
    const std::string code = context.codeBox ? TrimSpaces(context.codeBox->GetValue().utf8_string()) : std::string();
    if (code.empty()) {
        ShowStatusMessage(U("板块编码不能为空"));
        return;
    }
    const int32_t p = page < 1 ? 1 : page;
    const int64_t now = SteadyNowNs();
    // A refusal returns before the last-request fields are touched, so a refused attempt does not
    // restart the 2000 ms window.
    if (const int64_t wait = SectorStocksThrottleWait(state.lastCode, state.lastPage, state.lastRequestTime, code, p, now)) {
        ShowStatusMessage(wxString::Format(U("请求过于频繁，请 %lld 秒后重试"), static_cast<long long>(wait)));
        return;
    }
    // These fields are recorded before sending, so a request that later fails or times out still
    // counts for the throttle.
    state.lastCode = code;
    state.lastPage = p;
    state.lastRequestTime = now;
    ShowStatusMessage(U("拉取中..."));

    // The callback holds its own shared_ptr, so a reply that arrives after the deadline writes
    // into state that is still alive, though no one reads it.
    auto fetch = std::make_shared<FetchState>();
    apiClient.FetchShowapiSectorStocks(code, p, [fetch](const std::vector<std::string>& lines, const std::string& error) {
        {
            std::lock_guard<std::mutex> lock(fetch->mutex);
            fetch->lines = lines;
            fetch->error = error;
            fetch->done = true;
        }
        // Notifying after the lock is released lets the waiter take the mutex at once.
        fetch->condition.notify_all();
    });
    std::vector<std::string> lines;
    std::string error;
    {
        // This dialog waits on the GUI thread on purpose; a late reply lands in the abandoned state.
        std::unique_lock<std::mutex> lock(fetch->mutex);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kSectorStocksWaitSeconds);
        // The predicate covers spurious wakeups and a reply that set done before the wait began;
        // without it, such a reply would be waited out until the deadline.
        fetch->condition.wait_until(lock, deadline, [&fetch] { return fetch->done; });
        if (fetch->done) {
            lines = std::move(fetch->lines);
            error = fetch->error;
        } else {
            error = "请求超时";
        }
    }
    // The weak reference is null when the dialog was destroyed during the wait, and then nothing
    // is touched.
    if (!context.dialog) return;

    // A failure replaces the page with one explanatory row and resets the stored filter, sort and
    // paging to their defaults.
    if (!error.empty()) {
        const std::string message = FormatApiErrorMessage(error);
        ShowStatusMessage(IsRateLimitError(error) ? U("请求过于频繁，请稍后重试") : U("获取失败: ") + Utf8ToWx(message));
        state.rows = {SectorStocksPlaceholderRow("获取失败: " + message)};
        state.filterText.clear();
        state.sortColumn = -1;
        state.ascending = true;
        state.page = 1;
        state.pageCount = 1;
        ApplySectorStocksFilter(context);
        return;
    }
    int32_t loadedPage = 1, pageCount = 1;
    MakeSectorStockRows(lines, &state.rows, &loadedPage, &pageCount);
    // An empty page still shows one row, "暂无数据", so the table never shows only its header.
    if (state.rows.empty()) state.rows = {SectorStocksPlaceholderRow("暂无数据")};
    state.page = loadedPage;
    state.pageCount = pageCount;
    // Page 1 of 1 disables both buttons; the last page disables only 下一页.
    if (context.previousButton) context.previousButton->Enable(state.page > 1);
    if (context.nextButton) context.nextButton->Enable(state.page < state.pageCount);
    ApplySectorStocksFilter(context);
}

void MainFrame::ApplySectorStocksFilter(const SectorStocksPageContext& context) {
    PageState& state = *context.state;
    // viewRows is always rebuilt from rows, so narrowing the filter and then widening it again
    // loses no rows.
    state.viewRows = FilterAndSortTableRows(state.rows, state.filterText, state.sortColumn, state.ascending);
    FormatSectorStocksPage(context);
}

void MainFrame::FormatSectorStocksPage(const SectorStocksPageContext& context) {
    // If the dialog or any needed widget is already gone, nothing is redrawn.
    if (!context.dialog || !context.list || !context.countLabel || !context.pageLabel) return;
    const PageState& state = *context.state;
    wxListBox* list = context.list;
    const int selected = list->GetSelection();
    wxArrayString lines;
    lines.Add(Utf8ToWx(SectorStocksHeaderLine()));
    for (const SectorStockRow& row : state.viewRows) lines.Add(Utf8ToWx(SectorStocksRowLine(row)));
    list->Freeze();
    list->Clear();
    list->InsertItems(lines, 0);
    // Redrawing does not move the reader: the selected line stays selected while it exists.
    if (selected != wxNOT_FOUND && selected < static_cast<int>(list->GetCount())) SelectListLine(list, selected);
    list->Thaw();
    context.countLabel->SetLabel(wxString::Format(U("共 %d 条"), static_cast<int>(state.viewRows.size())));
    context.pageLabel->SetLabel(wxString::Format(U("页码 %d/%d"), state.page, state.pageCount));
}

void MainFrame::OnSectorStocksFilterText(const SectorStocksPageContext& context) {
    if (!context.filterBox) return;
    // The text is lower-cased here to keep PageState's rule that filterText is lower-cased.
    context.state->filterText = ToLowerAscii(context.filterBox->GetValue().utf8_string());
    ApplySectorStocksFilter(context);
}

void MainFrame::OnSectorStocksSortChanged(const SectorStocksPageContext& context) {
    if (!context.sortChoice || !context.directionChoice) return;
    const int column = context.sortChoice->GetSelection();
    // For example, "无" (index 0) gives -1 (no sorting) and "流通市值" (index 3) gives column 2. No
    // selection (wxNOT_FOUND) is treated as index 0, which also gives -1.
    context.state->sortColumn = (column == wxNOT_FOUND ? 0 : column) - 1;
    // Only "降序" (index 1) sorts descending; no selection counts as ascending.
    context.state->ascending = context.directionChoice->GetSelection() != 1;
    ApplySectorStocksFilter(context);
}
