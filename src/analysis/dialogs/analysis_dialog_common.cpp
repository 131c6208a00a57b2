/*
 * Builds and serves the analysis dialogs: labelled grid rows and choices, a two-column result list
 * named for the screen reader, and the key and value rows that go into and come out of that list.
 * FillResultList writes rows in; ReadResultList reads the shown text back, and the CSV export
 * works from those rows. StockDialogContext pairs the frame and stock with an index flag and a
 * DialogHandles object shared by pointer, and Alive tells whether its dialog and list can still be
 * used.
 */
#include "analysis/dialogs/analysis_dialog_common.h"

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/filedlg.h>
#include <wx/stattext.h>

#include "analysis/result_list_export.h"
#include "app/api_errors.h"
#include "app/date_helpers.h"
#include "app/main_frame.h"
#include "app/text_helpers.h"
#include "core/code_rules.h"
#include "speech/accessible_naming.h"

bool DialogHandles::Alive() const {
    // A hidden dialog counts as gone, as does a missing dialog or list.
    if (!dialog || !dialog->IsShown() || !list) return false;
    return true;
}

StockDialogContext::StockDialogContext(MainFrame* frame, const StockItem& stock)
    : frame(frame), stock(stock), isIndex(IsIndexItem(stock)), handles(std::make_shared<DialogHandles>()) {}

wxString U8(const std::string& text) { return Utf8ToWx(text); }

std::string ChoiceText(const wxChoice* choice) {
    // An empty string stands for no control or no selection.
    if (!choice || choice->GetSelection() == wxNOT_FOUND) return {};
    return choice->GetStringSelection().utf8_string();
}

ErrorMessageFormatter ApiErrorFormatter() {
    return [](const std::string& error) { return FormatApiErrorMessage(error); };
}

wxStaticText* AddGridLabel(wxWindow* parent, wxFlexGridSizer* grid, const char* label) {
    auto* text = new wxStaticText(parent, wxID_ANY, wxString::FromUTF8(label));
    grid->Add(text, 0, wxALIGN_CENTER_VERTICAL);
    return text;
}

wxChoice* AddChoiceRow(wxWindow* parent, wxFlexGridSizer* grid, const char* label,
                       const std::vector<std::string>& items, int selection) {
    AddGridLabel(parent, grid, label);
    wxArrayString entries;
    for (const std::string& item : items) entries.Add(wxString::FromUTF8(item));
    auto* choice = new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, entries);
    // A selection out of range leaves the choice with nothing selected.
    if (selection >= 0 && selection < static_cast<int>(entries.size())) choice->SetSelection(selection);
    // The row's label is also the choice's accessible name.
    ApplyAccessibleName(choice, wxString::FromUTF8(label));
    grid->Add(choice, 1, wxEXPAND);
    return choice;
}

// The vertical gap is always 8; only the horizontal one is passed in.
wxFlexGridSizer* NewGrid(int rows, int cols, int hgap) { return new wxFlexGridSizer(rows, cols, 8, hgap); }

wxFlexGridSizer* NewTwoPairGrid(int hgap) {
    // Two label and control pairs per row: columns 1 and 3 hold the controls and take the spare
    // width.
    wxFlexGridSizer* grid = NewGrid(2, 4, hgap);
    grid->AddGrowableCol(1);
    grid->AddGrowableCol(3);
    return grid;
}

wxDialog* NewDialog(MainFrame* frame, const char* title, int width, int height) {
    // There is no resize border: only a caption, a system menu and a close box.
    return new wxDialog(frame, wxID_ANY, wxString::FromUTF8(title), wxDefaultPosition, wxSize(width, height),
                        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
}

wxDataViewListCtrl* NewResultList(wxWindow* parent, const char* column0, int width0, const char* column1, int width1,
                          const char* name) {
    // The toolkit's native tree view: its rows and cells reach the screen reader as they are.
    auto* list = new wxDataViewListCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(-1, 300), wxDV_SINGLE);
    // The toolkit's best width of the control is far below its columns': a dialog fitted to its sizer
    // would cut the value column off.
    list->SetMinSize(wxSize(width0 + width1 + 24, 300));
    list->AppendTextColumn(wxString::FromUTF8(column0), wxDATAVIEW_CELL_INERT, width0);
    wxDataViewColumn* second = list->AppendTextColumn(wxString::FromUTF8(column1), wxDATAVIEW_CELL_INERT, width1);
    // A header shown without a title still takes the keyboard focus: the screen reader reads it as the
    // other result lists' second column, 内容.
    if (!*column1 && second) {
        // The toolkit handle comes as an untyped pointer and is cast to the native tree view
        // column; a missing column or button or accessible object skips the naming.
        auto* column = static_cast<GtkTreeViewColumn*>(static_cast<void*>(second->GetGtkHandle()));
        GtkWidget* button = column ? gtk_tree_view_column_get_button(column) : nullptr;
        if (AtkObject* accessible = button ? gtk_widget_get_accessible(button) : nullptr) {
            atk_object_set_name(accessible, "内容");
        }
    }
    // The control's own window name is a generic "dataviewCtrl"; the focus goes to its inner tree view,
    // which is what the screen reader reads, so both carry the name.
    const wxString accessibleName = CleanAccessibleName(wxString::FromUTF8(name));
    SetAccessibleWindowName(list, accessibleName);
    if (GtkWidget* tree = list->GtkGetTreeView()) {
        if (AtkObject* accessible = gtk_widget_get_accessible(tree)) {
            // Set through ATK so the inner tree view, not only the control, is read with this
            // name.
            atk_object_set_name(accessible, accessibleName.utf8_string().c_str());
        }
    }
    return list;
}

void FillResultList(wxDataViewListCtrl* list, const ResultRows& rows) {
    // Freeze and Thaw hold back redraws until every row is in; DeleteAllItems makes the fill
    // replace the rows rather than add to them.
    list->Freeze();
    list->DeleteAllItems();
    for (const ResultRow& row : rows) {
        wxVector<wxVariant> values;
        values.push_back(wxVariant(U8(row.key)));
        values.push_back(wxVariant(U8(row.value)));
        list->AppendItem(values);
    }
    list->Thaw();
}

ResultRows ReadResultList(const wxDataViewListCtrl* list) {
    ResultRows rows;
    for (int i = 0; i < list->GetItemCount(); ++i) {
        // Reads the displayed text of both columns, so the export gets what the user sees.
        rows.push_back({list->GetTextValue(i, 0).utf8_string(), list->GetTextValue(i, 1).utf8_string()});
    }
    return rows;
}

wxBoxSizer* NewButtonRow(const std::vector<wxButton*>& buttons) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer(1);
    for (wxButton* button : buttons) row->Add(button, 0, wxALL, 4);
    return row;
}

bool CopyRowsToClipboard(const ResultRows& rows) {
    // False only when the clipboard cannot be opened; Flush keeps the text on the clipboard after
    // the program exits.
    if (!wxTheClipboard->Open()) return false;
    wxTheClipboard->SetData(new wxTextDataObject(U8(ResultListCopyText(rows))));
    wxTheClipboard->Flush();
    wxTheClipboard->Close();
    return true;
}

void ExportResultListCsv(MainFrame* frame, wxDialog* parent, const wxDataViewListCtrl* list, const char* title,
                         const char* fileName, const char* doneText) {
    if (!list) return;
    std::string path;
    // When the frame has its own save prompt it takes the place of the file dialog.
    if (frame->analysisSavePrompt) {
        path = frame->analysisSavePrompt(parent, wxString::FromUTF8(title), wxString::FromUTF8(fileName));
    } else {
        wxFileDialog chooser(parent, wxString::FromUTF8(title), wxString(), wxString::FromUTF8(fileName),
                             "CSV files (*.csv)|*.csv", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (chooser.ShowModal() == wxID_OK) path = chooser.GetPath().utf8_string();
    }
    // An empty path, as from a cancelled dialog, ends the export without a message.
    if (path.empty()) return;
    if (!WriteResultListCsv(path, ReadResultList(list))) {
        frame->ShowStatusMessage(wxString::FromUTF8("导出失败：无法写入文件"));
        return;
    }
    frame->ShowStatusMessage(wxString::FromUTF8(doneText));
}

// Today's date in China time, as FormatDateYmd writes it, taken from the current wall time.
std::string TodayYmd() { return FormatDateYmd(ChinaTime(CurrentWallTime())); }
