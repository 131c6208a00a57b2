// The structured table dialog and the main window's member that opens it.
#include "ui/navigation/structured_table_dialog.h"

#include <algorithm>
#include <utility>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/api_errors.h"
#include "app/dialog_keys.h"
#include "app/main_frame.h"
#include "app/text_helpers.h"
#include "speech/accessible_naming.h"
#include "speech/utf8_text.h"
#include "ui/navigation/list_dialog.h"

namespace {

// One line of the list: the cells in column order, a missing cell shown empty.
wxString JoinCells(const TableRow& cells, size_t columnCount) {
    // The count is the larger of the cells and the columns, so a short row gets trailing empty
    // cells and a long row shows every cell. Cells {"a"} with 3 columns give "a |  | ". The header
    // passes 0 and shows just the labels.
    std::string line;
    const size_t count = std::max(cells.size(), columnCount);
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) line += " | ";
        if (i < cells.size()) line += cells[i];
    }
    return Utf8ToWx(line);
}

}  // namespace

StructuredTableDialog::StructuredTableDialog(MainFrame* frame, const wxString& title,
                                             const std::vector<std::string>& columns, TableLoader loader,
                                             int timeoutMs)
    : wxDialog(frame, wxID_ANY, title, wxDefaultPosition, wxSize(900, 600), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      frame(frame),
      columns(columns),
      loader(std::move(loader)),
      timeoutMs(timeoutMs),
      timeoutTimer(this) {
    SetMinSize(wxSize(760, 480));
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    auto* tools = new wxBoxSizer(wxHORIZONTAL);
    tools->Add(new wxStaticText(this, wxID_ANY, U("筛选")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    filterBox = new wxTextCtrl(this, wxID_ANY);
    tools->Add(filterBox, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    tools->Add(new wxStaticText(this, wxID_ANY, U("排序列")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    wxArrayString sortItems;
    // Entry 0 means no sorting, so ShowRows maps sort selection n to column n - 1.
    sortItems.Add(U("无"));
    for (const std::string& column : columns) sortItems.Add(Utf8ToWx(column));
    sortChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, sortItems);
    sortChoice->SetSelection(0);
    tools->Add(sortChoice, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    const wxString orders[] = {U("升序"), U("降序")};
    orderChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, orders);
    orderChoice->SetSelection(0);
    tools->Add(orderChoice, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    refreshButton = new wxButton(this, wxID_ANY, U("刷新"));
    tools->Add(refreshButton, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(tools, 0, wxEXPAND | wxALL, 8);

    list = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    sizer->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    countLabel = new wxStaticText(this, wxID_ANY, U("共 0 条"));
    bottom->Add(countLabel, 0, wxALIGN_CENTER_VERTICAL);
    bottom->AddStretchSpacer(1);
    // The close button carries kListDialogBackId, the id both the back-button binding and the
    // close keys act on.
    closeButton = new wxButton(this, kListDialogBackId, U("关闭"));
    bottom->Add(closeButton, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(bottom, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(sizer);
    Layout();

    // Nothing on screen labels the list and the direction choice: the title and "排序方向" name them.
    ApplyAccessibleName(filterBox, U("筛选"));
    ApplyAccessibleName(sortChoice, U("排序列"));
    ApplyAccessibleName(orderChoice, U("排序方向"));
    ApplyAccessibleName(list, title);

    // Filter and sort changes redraw from the stored rows without loading again; only the refresh
    // button runs the loader.
    filterBox->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { ShowRows(); });
    sortChoice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ShowRows(); });
    orderChoice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ShowRows(); });
    refreshButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Load(); });
    Bind(wxEVT_TIMER, &StructuredTableDialog::OnTimeout, this, timeoutTimer.GetId());
    BindListDialogBackButton(this, kListDialogBackId, kListDialogBackId);
    // Backspace edits the filter while it has the focus and closes the dialog elsewhere.
    BindDialogCloseKeys(this, kListDialogBackId);

    // The placeholder is set before the first draw, so the header and the loading line show until
    // Load gets an answer.
    placeholder = "拉取中...";
    ShowRows();
    list->SetFocus();
}

StructuredTableDialog::~StructuredTableDialog() {
    // The timer is stopped so no time-out fires into a dead dialog. Resetting lifetime expires
    // every dialogToken, so answers still queued return without touching the dialog.
    timeoutTimer.Stop();
    lifetime.reset();
}

void StructuredTableDialog::Load() {
    // Each load carries its own number, and OnLoaded drops an answer whose number is no longer the
    // latest.
    const uint64_t current = ++generation;
    loading = true;
    frame->ShowStatusMessage(U("拉取中..."));
    // The timer starts before the loader runs, so an answer that comes at once can still stop it.
    timeoutTimer.StartOnce(timeoutMs);
    // Without a loader the load ends at once with no rows, which shows "暂无数据".
    if (!loader) {
        OnLoaded(current, {}, std::string());
        return;
    }
    // The answer may come on any thread, or at once on this one: it always reaches the dialog through
    // the queue, and only while the frame and the dialog both live and the frame is not closing.
    MainFrame* owner = frame;
    std::weak_ptr<int32_t> frameToken = frame->GetLifetimeToken();
    std::weak_ptr<int32_t> dialogToken = lifetime;
    // Only raw pointers and weak tokens are captured; the dialog pointer is used only after
    // dialogToken is checked on the frame's side.
    loader([owner, frameToken, dialogToken, dialog = this, current](const std::vector<TableRow>& loaded,
                                                                    const std::string& error) {
        MainFrame::QueueToFrame(owner, frameToken, [dialogToken, dialog, current, loaded, error] {
            if (dialogToken.expired()) return;
            dialog->OnLoaded(current, loaded, error);
        });
    });
}

void StructuredTableDialog::OnLoaded(uint64_t answered, const std::vector<TableRow>& loaded, const std::string& error) {
    // An answer of a replaced load, or one after its time-out, is dropped.
    if (answered != generation || !loading) return;
    loading = false;
    timeoutTimer.Stop();
    // On failure the rows are cleared and the failure text takes their place, so filtering and
    // sorting then show only that line.
    if (!error.empty()) {
        const std::string failure = "获取失败: " + FormatApiErrorMessage(error);
        frame->ShowStatusMessage(Utf8ToWx(failure));
        rows.clear();
        placeholder = failure;
    } else {
        rows = loaded;
        placeholder = rows.empty() ? "暂无数据" : "";
    }
    ShowRows();
}

void StructuredTableDialog::OnTimeout(wxTimerEvent&) {
    // A time-out goes through the failure path with the current number, so it ends the load like
    // an error answer.
    if (loading) OnLoaded(generation, {}, "请求超时");
}

void StructuredTableDialog::ShowRows() {
    std::vector<TableRow> shown;
    // While a placeholder is shown, filtering and sorting are skipped and the count reads 0.
    if (placeholder.empty()) {
        const std::string filter = ToLowerAscii(filterBox->GetValue().utf8_string());
        // Sort selection 0 gives -1, which means no sort; selection 2 sorts by column 1. Direction
        // index 1 is descending, and anything else sorts ascending.
        const int column = sortChoice->GetSelection() > 0 ? sortChoice->GetSelection() - 1 : -1;
        shown = FilterAndSortTableRows(rows, filter, column, orderChoice->GetSelection() != 1);
    }
    wxArrayString lines;
    lines.Add(JoinCells(columns, 0));
    if (!placeholder.empty()) lines.Add(Utf8ToWx(placeholder));
    for (const TableRow& row : shown) lines.Add(JoinCells(row, columns.size()));
    // Freeze and Thaw batch the clear and append into one redraw.
    list->Freeze();
    list->Clear();
    list->Append(lines);
    // The first line under the header, so that the screen reader reads a row or what stands for them.
    SelectListLine(list, lines.size() > 1 ? 1 : 0);
    list->Thaw();
    // The count covers the filtered rows only, not the header or the placeholder.
    countLabel->SetLabel(wxString::Format(U("共 %d 条"), static_cast<int>(shown.size())));
}

void MainFrame::ShowStructuredTableDialog(const wxString& title, const std::vector<std::string>& columns,
                                          TableLoader loader, int timeoutMs) {
    // The load is started before the modal run, so the answer can come while the dialog is shown.
    auto* dialog = new StructuredTableDialog(this, title, columns, std::move(loader), timeoutMs);
    dialog->Load();
    RunListDialogModal(dialog);
}
