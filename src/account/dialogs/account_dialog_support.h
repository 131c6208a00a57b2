#pragma once
// What the account dialogs share: a modal dialog with its own lifetime token, the report of a form
// problem, and the reading and clearing of fields. GUI thread only.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/textctrl.h>

#include "account/dialogs/account_rules.h"

class MainFrame;

// A modal account dialog. Its token lives while the dialog is open: requests sent from it hold the
// token weakly together with the frame's, and a reply for a closed dialog is dropped.
class AccountDialog : public wxDialog {
public:
    AccountDialog(wxWindow* parent, const wxString& title, const wxSize& size);
    ~AccountDialog() override;

    std::weak_ptr<int32_t> GetLifetimeToken() const { return token; }
    // True while the token lives and the dialog is not being destroyed.
    static bool IsAlive(const std::weak_ptr<int32_t>& token) { return !token.expired(); }
    // Drops the token: nothing queued for this dialog runs any more.
    void EndLifetime() { token.reset(); }
    // Gives `window` the focus once the dialog is on screen.
    void FocusOnShow(wxWindow* window);
    // Empties the masked fields, so the toolkit's buffers do not keep a password after the dialog.
    void ClearSecretFields();
    // Shows the dialog modally and ends its lifetime when the modal loop has returned.
    int RunModal();

    wxTextCtrl* AddField(wxSizer* sizer, const char* label, bool masked, int labelFlags, int labelBorder,
                         int fieldFlags, int fieldBorder);

private:
    std::shared_ptr<int32_t> token = std::make_shared<int32_t>(1);
    std::vector<wxTextCtrl*> secretFields;
};

// The form problem's box: the field to correct takes the focus with its text selected, then the box
// "提示" shows the text.
void ReportFormProblem(MainFrame* frame, const FormProblem& problem, std::initializer_list<wxTextCtrl*> fields);

// The field's text as UTF-8, as typed.
std::string FieldText(const wxTextCtrl* field);
