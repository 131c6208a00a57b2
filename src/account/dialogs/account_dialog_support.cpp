/*
 * Implements the shared account dialog. RunModal drops the dialog's lifetime token once the modal
 * loop returns, and the destructor drops it again. AddField records each masked field so
 * ClearSecretFields can empty them later. FocusOnShow queues a focus request that runs after the
 * toolkit's own focus move. ReportFormProblem maps a FormProblem's field index onto the fields
 * passed in order, and FieldText reads a field as UTF-8.
 */
#include "account/dialogs/account_dialog_support.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include "app/main_frame.h"
#include "speech/utf8_text.h"

AccountDialog::AccountDialog(wxWindow* parent, const wxString& title, const wxSize& size)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size) {}

AccountDialog::~AccountDialog() {
    // Resetting the token first expires it, so a focus callback still queued from FocusOnShow
    // finds it dead and does nothing.
    token.reset();
    ClearSecretFields();
}

void AccountDialog::FocusOnShow(wxWindow* window) {
    window->SetFocus();
    wxWeakRef<wxWindow> target(window);
    std::weak_ptr<int32_t> alive = token;
    // Each call adds one more show handler; the lambda holds only weak references, so it keeps
    // neither the window nor the token alive.
    Bind(wxEVT_SHOW, [target, alive](wxShowEvent& event) {
        if (event.IsShown()) {
            // The toolkit moves the focus to the first control after showing: take it back afterwards.
            wxTheApp->CallAfter([target, alive] {
                // Both checks are needed: the token covers a dialog whose lifetime has ended, the
                // weak ref a control that was already destroyed.
                if (!alive.expired() && target) target->SetFocus();
            });
        }
        event.Skip();
    });
}

void AccountDialog::ClearSecretFields() {
    for (wxTextCtrl* field : secretFields) field->ChangeValue(wxEmptyString);
}

int AccountDialog::RunModal() {
    const int result = ShowModal();
    EndLifetime();
    return result;
}

wxTextCtrl* AccountDialog::AddField(wxSizer* sizer, const char* label, bool masked, int labelFlags,
                                    int labelBorder, int fieldFlags, int fieldBorder) {
    sizer->Add(new wxStaticText(this, wxID_ANY, U(label)), 0, labelFlags, labelBorder);
    auto* field = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 masked ? wxTE_PASSWORD : 0);
    sizer->Add(field, 0, fieldFlags, fieldBorder);
    if (masked) secretFields.push_back(field);
    return field;
}

void ReportFormProblem(MainFrame* frame, const FormProblem& problem, std::initializer_list<wxTextCtrl*> fields) {
    if (problem.ok()) return;
    // A negative index or one beyond the list leaves the focus where it is; e.g. field 5 with two
    // fields given only shows the box.
    if (problem.field >= 0 && static_cast<size_t>(problem.field) < fields.size()) {
        wxTextCtrl* field = fields.begin()[problem.field];
        field->SetFocus();
        field->SelectAll();
    }
    frame->ShowMessageBox(U("提示"), U(problem.text.c_str()));
}

std::string FieldText(const wxTextCtrl* field) { return field->GetValue().utf8_string(); }
