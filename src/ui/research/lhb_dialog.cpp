// The main window's dragon-tiger dialogs: the latest listings, a stock's statistics and the branch
// ranking, whose rows open the detail of a stock or a branch, and the field list of one listed row.
// Loads never wait: each result comes back through a queued call that first reads the dialog's flag,
// so a dialog closed while its request is in flight never receives the result.
#include "ui/research/lhb_dialog.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/api_errors.h"
#include "app/dialog_keys.h"
#include "app/main_frame.h"
#include "app/text_helpers.h"
#include "speech/accessible_naming.h"
#include "speech/utf8_text.h"
#include "ui/navigation/list_dialog.h"
#include "ui/research/lhb_rows.h"

namespace {

// Used for status-bar failures: the fixed prefix followed by the API error as
// FormatApiErrorMessage words it.
wxString FailureText(const char* prefix, const std::string& error) {
    return U(prefix) + Utf8ToWx(FormatApiErrorMessage(error));
}

// Adds a label and a drop-down to the tool row and returns the drop-down. `count` must not exceed
// the length of `items`, and `selected` indexes into them. The label also becomes the control's
// accessible name, since the static text is not tied to the control.
wxChoice* AddChoice(wxWindow* parent, wxSizer* row, const char* label, const char* const* items, int count,
                    int selected) {
    row->Add(new wxStaticText(parent, wxID_ANY, U(label)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    wxArrayString texts;
    for (int i = 0; i < count; ++i) texts.Add(U(items[i]));
    auto* choice = new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, texts);
    choice->SetSelection(selected);
    ApplyAccessibleName(choice, U(label));
    row->Add(choice, 0, wxRIGHT, 10);
    return choice;
}

// Rebuilds the list from the records (one line each, or "暂无数据"), keeping them as the rows shown;
// line 0 selected and the list focused. The list repaints once.
template <class Record, class RowText>
void FillRecordRows(wxListBox* list, std::vector<Record>& shown, const std::vector<Record>& rows, RowText rowText) {
    list->Freeze();
    list->Clear();
    // When the caller passes the store itself as the new rows, the copy is skipped. Otherwise the
    // store becomes the new rows, so line n always shows element n for SelectedRow.
    if (&shown != &rows) shown = rows;
    wxArrayString lines;
    for (const Record& record : shown) lines.Add(rowText(record));
    // With an empty store the placeholder sits at index 0, which SelectedRow rejects because 0 is
    // not below size 0.
    if (shown.empty()) lines.Add(U("暂无数据"));
    list->Append(lines);
    SelectListLine(list, 0);
    list->Thaw();
    list->SetFocus();
}

// Rebuilds the list from ready-made lines (an empty one stays an empty row), or "暂无数据".
void FillTextRows(wxListBox* list, const std::vector<std::string>& lines, bool focus) {
    list->Freeze();
    list->Clear();
    wxArrayString rows;
    for (const std::string& line : lines) rows.Add(Utf8ToWxOrAscii(line));
    if (rows.empty()) rows.Add(U("暂无数据"));
    list->Append(rows);
    SelectListLine(list, 0);
    list->Thaw();
    // Stock detail passes false so the focus stays where the user left it, such as on 刷新; branch
    // detail passes true.
    if (focus) list->SetFocus();
}

// Enter, keypad Enter and a double-click on the list open the selected row; other keys go on, so the
// dialog's close keys still work from the list.
void BindOpenRow(wxListBox* list, std::function<void()> open) {
    // Both handlers hold their own copy of `open`, which carries its copy of the context.
    list->Bind(wxEVT_KEY_DOWN, [open](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
            // Enter is handled here and not skipped, so it goes no further than this handler.
            open();
            return;
        }
        event.Skip();
    });
    list->Bind(wxEVT_LISTBOX_DCLICK, [open](wxCommandEvent&) { open(); });
}

// The selected row's index in `rows`, or -1 for no selection and the "暂无数据" line.
template <class Record>
int SelectedRow(wxListBox* list, const std::vector<Record>& rows) {
    const int index = list->GetSelection();
    // GetSelection gives -1 for no selection, and an index past the store is the placeholder line.
    // Example: an empty store shows 暂无数据 at 0, and since 0 >= 0 the result is -1.
    if (index < 0 || index >= static_cast<int>(rows.size())) return -1;
    return index;
}

int CountOf(const LhbLoadContext& context) {
    // The choice is read when the request is made, so a changed choice applies from the next 刷新. A
    // missing choice passes an empty text.
    return LhbCountOfChoice(context.countChoice ? context.countChoice->GetStringSelection().utf8_string() : "");
}

std::string CycleOf(const LhbLoadContext& context) {
    // Without a 周期 choice the empty text goes to LhbCycleOfChoice, which finds no bar and gives
    // "04".
    return LhbCycleOfChoice(context.cycleChoice ? context.cycleChoice->GetStringSelection().utf8_string() : "");
}

wxArrayString ToDisplayLines(const std::vector<std::string>& lines) {
    wxArrayString out;
    for (const std::string& line : lines) out.Add(Utf8ToWxOrAscii(line));
    return out;
}

// The context of a list dialog's loads; the caller adds the store of its rows.
LhbLoadContext ListDialogContext(MainFrame* frame, const LhbListDialog* dialog) {
    // The pointers and the `alive` flag are copied, so every copy of the context in a handler or
    // queued result shares the dialog's one flag.
    LhbLoadContext context;
    context.frame = frame;
    context.list = dialog->list;
    context.cycleChoice = dialog->cycleChoice;
    context.countChoice = dialog->countChoice;
    context.alive = dialog->alive;
    return context;
}

using LhbContextStep = void (MainFrame::*)(const LhbLoadContext&);

// Loads the list now and on 刷新 (the focus goes back to the list), opens the selected row with Enter or a
// double click, and runs the dialog.
void RunLhbListDialog(LhbListDialog* dialog, const LhbLoadContext& context, LhbContextStep refresh,
                      LhbContextStep open) {
    MainFrame* frame = context.frame;
    // The context is captured by value; its shared row store and flag keep every copy in step.
    dialog->refreshButton->Bind(wxEVT_BUTTON, [frame, context, refresh](wxCommandEvent&) {
        (frame->*refresh)(context);
        context.list->SetFocus();
    });
    // Enter and double-click call the given open step with the same context, which reads the
    // selection at that moment.
    BindOpenRow(dialog->list, [frame, context, open] { (frame->*open)(context); });
    (frame->*refresh)(context);
    RunListDialogModal(dialog);
}

}  // namespace

LhbListDialog::LhbListDialog(wxWindow* parent, const wxString& title, const wxSize& size, bool withCycle)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* tools = new wxBoxSizer(wxHORIZONTAL);
    if (withCycle) {
        // The cycle choice comes first in the row when asked for. Without it cycleChoice stays
        // null and CycleOf falls back to the empty text.
        cycleChoice = AddChoice(this, tools, "周期", kLhbCycleItems, 4, kLhbDefaultCycleIndex);
    }
    countChoice = AddChoice(this, tools, "条数", kLhbCountItems, 3, kLhbDefaultCountIndex);
    refreshButton = new wxButton(this, wxID_ANY, U("刷新"));
    tools->Add(refreshButton, 0);
    // The spacer fills the rest of the row, keeping the controls at its left.
    tools->AddStretchSpacer(1);
    sizer->Add(tools, 0, wxEXPAND | wxALL, 8);
    // A single-selection list, so SelectedRow reads exactly one index.
    list = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    // Nothing labels the list on screen: the title names it for the screen reader.
    ApplyAccessibleName(list, title);
    sizer->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    backButton = new wxButton(this, kListDialogBackId, U("返回"));
    sizer->Add(backButton, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(sizer);
    Layout();
    BindListDialogBackButton(this, kListDialogBackId, kListDialogBackId);
    BindDialogCloseKeys(this, kListDialogBackId);
}

// Clearing the shared flag here makes a result queued after the window's destruction return before
// it touches the list.
LhbListDialog::~LhbListDialog() { *alive = false; }

LhbDetailDialog::LhbDetailDialog(wxWindow* parent, const wxString& title, const wxSize& size, const wxSize& minSize,
                                 const wxString& headerText, bool withStockButtons)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size) {
    SetMinSize(minSize);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    header = new wxStaticText(this, wxID_ANY, headerText);
    top->Add(header, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    refreshButton = new wxButton(this, wxID_ANY, U("刷新"));
    top->Add(refreshButton, 0);
    sizer->Add(top, 0, wxEXPAND | wxALL, 8);
    list = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    // The header says whose detail this is; it names the list, which has the focus.
    ApplyAccessibleName(list, headerText);
    sizer->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    backButton = new wxButton(this, kListDialogBackId, U("返回"));
    // Only the stock detail has these two buttons; for a branch they stay null and are never
    // bound. The stretch spacer pushes 返回 to the right of them.
    if (withStockButtons) {
        auto* bottom = new wxBoxSizer(wxHORIZONTAL);
        branchesButton = new wxButton(this, wxID_ANY, U("营业部统计"));
        bottom->Add(branchesButton, 0, wxRIGHT, 8);
        institutionsButton = new wxButton(this, wxID_ANY, U("机构席位"));
        bottom->Add(institutionsButton, 0, wxRIGHT, 8);
        bottom->AddStretchSpacer(1);
        bottom->Add(backButton, 0);
        sizer->Add(bottom, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    } else {
        sizer->Add(backButton, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    }
    SetSizer(sizer);
    Layout();
    BindListDialogBackButton(this, kListDialogBackId, kListDialogBackId);
    BindDialogCloseKeys(this, kListDialogBackId);
}

// Same role as the list dialog's flag: pending detail loads check it before filling the list.
LhbDetailDialog::~LhbDetailDialog() { *alive = false; }

// ---- branch ranking and branch detail

void MainFrame::ShowLhbBranchRanksDialog() {
    auto* dialog = new LhbListDialog(this, U("龙虎榜营业部排行"), wxSize(820, 560), true);
    LhbLoadContext context = ListDialogContext(this, dialog);
    // The row store is made before any handler copies the context, so every copy shares this one
    // vector.
    context.branches = std::make_shared<std::vector<LhbBranchRankItem>>();
    RunLhbListDialog(dialog, context, &MainFrame::RefreshLhbBranchRanks, &MainFrame::OpenLhbBranchDetail);
}

void MainFrame::RefreshLhbBranchRanks(const LhbLoadContext& context) {
    // No loading text: the list keeps its rows until the result arrives.
    std::weak_ptr<int32_t> token = GetLifetimeToken();
    apiClient.FetchLhbBranchRanks(
        CycleOf(context), CountOf(context),
        [this, token, context](const std::vector<LhbBranchRankItem>& rows, const std::string& error) {
            QueueToFrame(this, token, [this, context, rows, error] { OnLhbBranchRanksLoaded(context, rows, error); });
        });
}

void MainFrame::OnLhbBranchRanksLoaded(const LhbLoadContext& context, const std::vector<LhbBranchRankItem>& rows,
                                       const std::string& error) {
    // The dialog may have closed while the request was in flight, and its list must not be touched
    // then.
    if (!*context.alive) return;
    if (error.empty()) {
        FillLhbBranchRankRows(context, rows);
        return;
    }
    ShowStatusMessage(FailureText("获取营业部排行失败: ", error));
    // On failure the list and the store are emptied, so the old rows vanish and Enter opens
    // nothing.
    FillLhbBranchRankRows(context, {});
}

void MainFrame::FillLhbBranchRankRows(const LhbLoadContext& context, const std::vector<LhbBranchRankItem>& rows) {
    FillRecordRows(context.list, *context.branches, rows, LhbBranchRankRowText);
}

void MainFrame::OpenLhbBranchDetail(const LhbLoadContext& context) {
    const int index = SelectedRow(context.list, *context.branches);
    if (index < 0) return;
    // A copy: a later result may replace the rows while the detail is open.
    const LhbBranchRankItem row = (*context.branches)[static_cast<size_t>(index)];
    // The detail is fetched by code, so a row without one only reports the problem on the status
    // bar.
    if (row.operate_dept_code.empty()) {
        ShowStatusMessage(U("该营业部缺少代码，无法查看详情"));
        return;
    }
    // Only the code and name are passed on; the detail dialog loads the rest itself.
    ShowLhbBranchDetailDialog(row.operate_dept_code, row.operate_dept_name);
}

void MainFrame::ShowLhbBranchDetailDialog(const std::string& code, const std::string& name) {
    // false: a branch detail has no stock buttons. Its context holds only the frame, list, flag
    // and code; no store or choices are used.
    auto* dialog = new LhbDetailDialog(this, U("龙虎榜营业部详情"), wxSize(760, 540), wxSize(720, 500),
                                       LhbBranchHeaderText(code, name), false);
    LhbLoadContext context;
    context.frame = this;
    context.list = dialog->list;
    context.alive = dialog->alive;
    context.code = code;
    dialog->refreshButton->Bind(wxEVT_BUTTON, [this, context](wxCommandEvent&) {
        RefreshLhbBranchDetail(context);
        context.list->SetFocus();
    });
    RefreshLhbBranchDetail(context);
    RunListDialogModal(dialog);
}

void MainFrame::RefreshLhbBranchDetail(const LhbLoadContext& context) {
    // Unlike the list dialogs, detail loads replace the rows with a loading line at once.
    FillLhbBranchDetailRows(context.list, {"加载中..."});
    std::weak_ptr<int32_t> token = GetLifetimeToken();
    apiClient.FetchLhbBranchDetail(
        context.code, [this, token, context](const std::vector<std::string>& lines, const std::string& error) {
            QueueToFrame(this, token,
                         [this, context, lines, error] { OnLhbBranchDetailLoaded(context, lines, error); });
        });
}

void MainFrame::OnLhbBranchDetailLoaded(const LhbLoadContext& context, const std::vector<std::string>& lines,
                                        const std::string& error) {
    if (!*context.alive) return;
    if (error.empty()) {
        FillLhbBranchDetailRows(context.list, lines);
        return;
    }
    // Formatted once and used both in the status message and as the second row, after 获取失败.
    const std::string message = FormatApiErrorMessage(error);
    ShowStatusMessage(U("获取营业部详情失败: ") + Utf8ToWx(message));
    FillLhbBranchDetailRows(context.list, {"获取失败", message});
}

// The branch detail takes the focus after each fill, including the loading line.
void MainFrame::FillLhbBranchDetailRows(wxListBox* list, const std::vector<std::string>& lines) {
    FillTextRows(list, lines, true);
}

// ---- latest listings, stock statistics and stock detail

void MainFrame::ShowLhbLatestDialog() {
    // Latest listings and stock statistics share the LhbItem store and OpenLhbStockDetail. They
    // differ in the 周期 choice, the request and the row text.
    auto* dialog = new LhbListDialog(this, U("龙虎榜最新上榜"), wxSize(780, 560), false);
    LhbLoadContext context = ListDialogContext(this, dialog);
    context.items = std::make_shared<std::vector<LhbItem>>();
    RunLhbListDialog(dialog, context, &MainFrame::RefreshLhbLatest, &MainFrame::OpenLhbStockDetail);
}

void MainFrame::ShowLhbStockStatsDialog() {
    auto* dialog = new LhbListDialog(this, U("龙虎榜个股统计"), wxSize(780, 560), true);
    LhbLoadContext context = ListDialogContext(this, dialog);
    context.items = std::make_shared<std::vector<LhbItem>>();
    RunLhbListDialog(dialog, context, &MainFrame::RefreshLhbStockStats, &MainFrame::OpenLhbStockDetail);
}

void MainFrame::RefreshLhbLatest(const LhbLoadContext& context) {
    std::weak_ptr<int32_t> token = GetLifetimeToken();
    // Only the 条数 choice is sent, since this dialog has no 周期.
    apiClient.FetchLhbDetails(CountOf(context),
                              [this, token, context](const std::vector<LhbItem>& rows, const std::string& error) {
                                  QueueToFrame(this, token, [this, context, rows, error] {
                                      OnLhbLatestLoaded(context, rows, error);
                                  });
                              });
}

void MainFrame::RefreshLhbStockStats(const LhbLoadContext& context) {
    // Both the 周期 and 条数 choices go into the request.
    std::weak_ptr<int32_t> token = GetLifetimeToken();
    apiClient.FetchLhbStats(CycleOf(context), CountOf(context),
                            [this, token, context](const std::vector<LhbItem>& rows, const std::string& error) {
                                QueueToFrame(this, token, [this, context, rows, error] {
                                    OnLhbStockStatsLoaded(context, rows, error);
                                });
                            });
}

void MainFrame::OnLhbLatestLoaded(const LhbLoadContext& context, const std::vector<LhbItem>& rows,
                                  const std::string& error) {
    if (!*context.alive) return;
    if (error.empty()) {
        FillLhbLatestRows(context, rows);
        return;
    }
    ShowStatusMessage(FailureText("获取最新上榜失败: ", error));
    // Failure empties the list and the store, as for the branch ranking.
    FillLhbLatestRows(context, {});
}

void MainFrame::OnLhbStockStatsLoaded(const LhbLoadContext& context, const std::vector<LhbItem>& rows,
                                      const std::string& error) {
    if (!*context.alive) return;
    if (error.empty()) {
        FillLhbStockStatsRows(context, rows);
        return;
    }
    ShowStatusMessage(FailureText("获取个股统计失败: ", error));
    FillLhbStockStatsRows(context, {});
}

void MainFrame::FillLhbLatestRows(const LhbLoadContext& context, const std::vector<LhbItem>& rows) {
    FillRecordRows(context.list, *context.items, rows, LhbLatestRowText);
}

void MainFrame::FillLhbStockStatsRows(const LhbLoadContext& context, const std::vector<LhbItem>& rows) {
    FillRecordRows(context.list, *context.items, rows, LhbStockStatsRowText);
}

void MainFrame::OpenLhbStockDetail(const LhbLoadContext& context) {
    const int index = SelectedRow(context.list, *context.items);
    if (index < 0) return;
    // Copied before use, since a later result may replace the store. LhbCodeOf and LhbNameOf fall
    // back to security_code and security_name.
    const LhbItem row = (*context.items)[static_cast<size_t>(index)];
    ShowLhbStockDetailDialog(LhbCodeOf(row), LhbNameOf(row));
}

void MainFrame::ShowLhbStockDetailDialog(const std::string& code, const std::string& name) {
    auto* dialog = new LhbDetailDialog(this, U("龙虎榜个股详情"), wxSize(760, 560), wxSize(720, 520),
                                       LhbStockHeaderText(code, name), true);
    LhbLoadContext context;
    context.frame = this;
    context.list = dialog->list;
    context.alive = dialog->alive;
    context.code = code;
    // 刷新 leaves the focus on itself here.
    dialog->refreshButton->Bind(wxEVT_BUTTON, [this, context](wxCommandEvent&) { RefreshLhbStockDetail(context); });
    // The two lists belong to the stock, not to this dialog: a result opens its list even after the
    // dialog closed (only the main window's own lifetime and closing are checked).
    dialog->branchesButton->Bind(wxEVT_BUTTON, [this, code](wxCommandEvent&) {
        std::weak_ptr<int32_t> token = GetLifetimeToken();
        // Always asks with the cycle text "04", the same text LhbCycleOfChoice gives when no cycle
        // is chosen.
        apiClient.FetchLhbStockBranches(
            code, "04", [this, token](const std::vector<std::string>& lines, const std::string& error) {
                QueueToFrame(this, token, [this, lines, error] { OnLhbStockBranchesLoaded(lines, error); });
            });
    });
    dialog->institutionsButton->Bind(wxEVT_BUTTON, [this, code](wxCommandEvent&) {
        std::weak_ptr<int32_t> token = GetLifetimeToken();
        apiClient.FetchLhbStockInstitutions(
            code, [this, token](const std::vector<std::string>& lines, const std::string& error) {
                QueueToFrame(this, token, [this, lines, error] { OnLhbStockInstitutionsLoaded(lines, error); });
            });
    });
    RefreshLhbStockDetail(context);
    RunListDialogModal(dialog);
}

void MainFrame::RefreshLhbStockDetail(const LhbLoadContext& context) {
    // The loading line is shown without taking the focus, which FillLhbStockDetailRows never
    // moves.
    FillLhbStockDetailRows(context.list, {"加载中..."});
    std::weak_ptr<int32_t> token = GetLifetimeToken();
    apiClient.FetchLhbStockDetail(
        context.code, [this, token, context](const std::vector<std::string>& lines, const std::string& error) {
            QueueToFrame(this, token,
                         [this, context, lines, error] { OnLhbStockDetailLoaded(context, lines, error); });
        });
}

void MainFrame::OnLhbStockDetailLoaded(const LhbLoadContext& context, const std::vector<std::string>& lines,
                                       const std::string& error) {
    if (!*context.alive) return;
    if (error.empty()) {
        FillLhbStockDetailRows(context.list, lines);
        return;
    }
    // Unlike the branch detail, a failure here is shown only in the list, with no status message.
    FillLhbStockDetailRows(context.list, {"获取失败", FormatApiErrorMessage(error)});
}

void MainFrame::FillLhbStockDetailRows(wxListBox* list, const std::vector<std::string>& lines) {
    FillTextRows(list, lines, false);
}

void MainFrame::OnLhbStockBranchesLoaded(const std::vector<std::string>& lines, const std::string& error) {
    // A failure is reported on the status bar and opens no dialog. A success opens a separate list
    // of the converted lines.
    if (!error.empty()) {
        ShowStatusMessage(FailureText("获取营业部统计失败: ", error));
        return;
    }
    // Empty lines still open the list; what it shows then is up to ShowGenericListDialog.
    ShowGenericListDialog(U("龙虎榜营业部统计"), ToDisplayLines(lines));
}

void MainFrame::OnLhbStockInstitutionsLoaded(const std::vector<std::string>& lines, const std::string& error) {
    // Same handling for the institutions list.
    if (!error.empty()) {
        ShowStatusMessage(FailureText("获取机构席位失败: ", error));
        return;
    }
    ShowGenericListDialog(U("龙虎榜机构席位"), ToDisplayLines(lines));
}

// ---- one listed row

void MainFrame::ShowLhbDetailDialog(const LhbItem& item) { ShowGenericListDialog(U("龙虎榜详情"), LhbDetailLines(item)); }
