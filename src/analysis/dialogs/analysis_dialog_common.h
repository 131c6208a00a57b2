#pragma once
// Shared pieces of the analysis dialogs: the weak handles a late answer checks on the GUI thread, the
// two-column result list, labelled rows of a grid, and the texts of choices. GUI thread only.
#include <memory>
#include <string>
#include <vector>

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/dataview.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include "analysis/result_rows.h"
#include "core/records.h"

class MainFrame;

// Created on the GUI thread; worker callbacks only copy the shared pointer, and the GUI thread reads the
// weak references right before it touches a window.
struct DialogHandles {
    wxWeakRef<wxDialog> dialog;
    wxWeakRef<wxWindow> list;
    wxWeakRef<wxWindow> status;

    // The dialog is there and shown, and so is the list (and the status text when one was given).
    bool Alive() const;
    // The dialog and the list still exist (shown or not yet).
    bool Exists() const { return dialog && list; }
};

// What the handlers of a dialog on one stock carry: the frame, the stock, whether it is an index (taken
// when the dialog opens) and the dialog's handles, which the dialog fills once its windows exist.
struct StockDialogContext {
    StockDialogContext(MainFrame* frame, const StockItem& stock);
    MainFrame* frame = nullptr;
    StockItem stock;
    bool isIndex = false;
    std::shared_ptr<DialogHandles> handles;
};

wxString U8(const std::string& text);
std::string ChoiceText(const wxChoice* choice);
ErrorMessageFormatter ApiErrorFormatter();

// A label and a control after it in a grid; the control is named after the label.
wxStaticText* AddGridLabel(wxWindow* parent, wxFlexGridSizer* grid, const char* label);
wxChoice* AddChoiceRow(wxWindow* parent, wxFlexGridSizer* grid, const char* label,
                       const std::vector<std::string>& items, int selection);
wxFlexGridSizer* NewGrid(int rows, int cols, int hgap);
// A grid of label and control pairs, two pairs a row, the controls' columns growing.
wxFlexGridSizer* NewTwoPairGrid(int hgap);
// A fixed-size modal dialog of the frame with caption, system menu and close box.
wxDialog* NewDialog(MainFrame* frame, const char* title, int width, int height);

// A report list with two columns, single selection, named for the screen reader.
wxDataViewListCtrl* NewResultList(wxWindow* parent, const char* column0, int width0, const char* column1, int width1,
                          const char* name);
// Replaces the rows (frozen while it refills).
void FillResultList(wxDataViewListCtrl* list, const ResultRows& rows);
ResultRows ReadResultList(const wxDataViewListCtrl* list);

// A horizontal row of buttons after a stretch spacer, each with a border of 4.
wxBoxSizer* NewButtonRow(const std::vector<wxButton*>& buttons);

// Copies the rows to the clipboard as text; false when the clipboard cannot be opened.
bool CopyRowsToClipboard(const ResultRows& rows);
// Asks for a CSV file and writes the list to it; reports on the status line.
void ExportResultListCsv(MainFrame* frame, wxDialog* parent, const wxDataViewListCtrl* list, const char* title,
                         const char* fileName, const char* doneText);

// Date of today in China time, "%Y-%m-%d".
std::string TodayYmd();
