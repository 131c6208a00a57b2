// The market-wide periodic-report calendar: one page of report records for a year and report period.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/api_errors.h"
#include "app/date_helpers.h"
#include "app/text_helpers.h"
#include "speech/accessible_naming.h"
#include "ui/info/info_dialogs.h"
#include "ui/info/info_forum.h"

namespace {

// The refresh button and each reply share this state. kind and market shape how records turn into
// rows. The three choices are read again on every load, and the widget pointers are windows owned
// by the dialog.
struct EarningsState {
    std::string kind;
    std::string market;
    wxChoice* year = nullptr;
    wxChoice* report = nullptr;
    wxChoice* count = nullptr;
    wxListBox* list = nullptr;
    wxStaticText* countLabel = nullptr;
};

void FillEarningsReportList(EarningsState& s, const std::vector<EarningsRow>& rows) {
    std::vector<wxString> lines;
    for (const EarningsRow& row : rows) lines.push_back(Utf8ToWx(EarningsRowText(row)));
    FillListBox(s.list, lines);
    s.countLabel->SetLabel(wxString::Format(U("共 %d 条"), static_cast<int>(lines.size())));
    s.list->SetFocus();
}

// Each load reads the current choices, so Refresh always uses what is selected now. "全部" as the
// year becomes an empty year. The report label is mapped by EarningsReportTypeCode, where "全部"
// also gives empty. Only page 1 is ever requested.
void LoadEarningsReports(MainFrame* frame, const std::shared_ptr<EarningsState>& state, const std::weak_ptr<bool>& life) {
    EarningsState& s = *state;
    std::string year = s.year->GetStringSelection().utf8_string();
    if (year == "全部") year.clear();
    std::string reportType = EarningsReportTypeCode(s.report->GetStringSelection().utf8_string());
    long size = 50;
    // A count that does not parse as a number, such as an empty selection, falls back to 50.
    if (!s.count->GetStringSelection().ToLong(&size)) size = 50;
    std::weak_ptr<EarningsState> weak = state;
    auto token = frame->GetLifetimeToken();
    frame->apiClient.FetchFinancialReports(
        s.kind, "", year, reportType, 1, static_cast<int32_t>(size),
        [frame, token, life, weak](const std::vector<EmFinancialReportItem>& records, int32_t, const std::string& error) {
            QueueToDialog(frame, token, life, [frame, weak, records, error] {
                auto s = weak.lock();
                // If the state has gone, the reply is dropped.
                if (!s) return;
                // On error, the list is emptied and the label reads "共 0 条", and the failure
                // itself goes to the status bar.
                if (!error.empty()) {
                    frame->ShowStatusMessage(U("获取财报列表失败: ") + Utf8ToWx(FormatApiErrorMessage(error)));
                    FillEarningsReportList(*s, {});
                    return;
                }
                FillEarningsReportList(*s, FormatEarningsReportRow(s->kind, s->market, records));
            });
        });
}

}  // namespace

void MainFrame::ShowEarningsReportsDialog(const std::string& kind, const wxString& title, const std::string& market) {
    auto state = std::make_shared<EarningsState>();
    state->kind = kind;
    state->market = market;
    auto* dialog = new wxDialog(this, wxID_ANY, title, wxDefaultPosition, wxSize(920, 640), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    // The year list is "全部" followed by six years, counting down from the current one. With
    // current year Y, index 2 selected below is Y-1.
    const int currentYear = ChinaTime(CurrentWallTime()).tm_year + 1900;
    wxArrayString years;
    years.Add(U("全部"));
    for (int y = currentYear; y >= currentYear - 5; --y) years.Add(wxString::Format("%d", y));
    wxArrayString reports;
    for (const char* r : {"全部", "年报", "一季报", "半年报", "三季报"}) reports.Add(U(r));
    wxArrayString counts;
    for (const char* c : {"20", "50", "100"}) counts.Add(c);
    auto addChoice = [&](const char* label, const wxArrayString& items, int selection) {
        top->Add(new wxStaticText(dialog, wxID_ANY, U(label)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
        auto* choice = new wxChoice(dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, items);
        choice->SetSelection(selection);
        SetAccessibleWindowName(choice, U(label));
        top->Add(choice, 0, wxRIGHT, 10);
        return choice;
    };
    state->year = addChoice("年份", years, 2);
    // An appointment calendar starts at "年报" (index 1); every other kind starts at "全部".
    state->report = addChoice("报告", reports, kind == "appointment" ? 1 : 0);
    // Index 1 of "20", "50", "100" starts the count at 50.
    state->count = addChoice("条数", counts, 1);
    auto* refresh = new wxButton(dialog, wxID_ANY, U("刷新"));
    top->Add(refresh, 0);
    top->AddStretchSpacer();
    sizer->Add(top, 0, wxEXPAND | wxALL, 8);
    state->list = new wxListBox(dialog, wxID_ANY);
    SetAccessibleWindowName(state->list, title);
    sizer->Add(state->list, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    state->countLabel = new wxStaticText(dialog, wxID_ANY, U("共 0 条"));
    bottom->Add(state->countLabel, 0, wxALIGN_CENTER_VERTICAL);
    bottom->AddStretchSpacer();
    bottom->Add(new wxButton(dialog, wxID_CANCEL, U("关闭")), 0);
    sizer->Add(bottom, 0, wxEXPAND | wxALL, 8);
    dialog->SetSizer(sizer);
    dialog->Layout();

    DialogLife life = MakeDialogLife();
    std::weak_ptr<bool> weakLife = life;
    MainFrame* frame = this;
    refresh->Bind(wxEVT_BUTTON, [frame, state, weakLife](wxCommandEvent&) { LoadEarningsReports(frame, state, weakLife); });
    wxDialog* shown = dialog;
    // Escape and Backspace both end the modal loop. This dialog has no text field where Backspace
    // would need to edit.
    dialog->Bind(wxEVT_CHAR_HOOK, [shown](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE || event.GetKeyCode() == WXK_BACK) {
            if (shown->IsModal()) shown->EndModal(wxID_CANCEL);
            return;
        }
        event.Skip();
    });
    // The first load is started before the modal loop. Its reply is applied only while the life
    // flag is still true.
    LoadEarningsReports(this, state, weakLife);
    wxListBox* list = state->list;
    // The focus request goes through the same guarded hand-off as replies. It acts only if the
    // list is on screen and enabled when it runs.
    QueueToDialog(this, GetLifetimeToken(), weakLife, [list] {
        if (list->IsShownOnScreen() && list->IsEnabled()) list->SetFocus();
    });
    RunModalWithLife(dialog, life);
}
