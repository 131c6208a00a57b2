// The account centre "会员中心": who is logged in, and a button for every account action.
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/settings.h>

#include "account/dialogs/account_dialog_support.h"
#include "app/dialog_keys.h"
#include "app/main_frame.h"
#include "app/text_helpers.h"
#include "speech/utf8_text.h"

namespace {

// Gives every account button the same minimum size, a 10-point normal font and the shared colours.
void StyleAccountButton(wxButton* button, const wxColour& background, const wxColour& foreground) {
    button->SetMinSize(wxSize(96, 38));
    button->SetFont(wxFont(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    button->SetBackgroundColour(background);
    button->SetForegroundColour(foreground);
}

}  // namespace

// Refreshes the summary from the frame's current login state. It does nothing once the dialog's
// lifetime token has expired, so a late call after the dialog is destroyed never touches its
// widgets.
void MainFrame::UpdateAccountSummary(const AccountSummaryView& view) {
    if (view.alive.expired() || !view.dialog || !view.summary) return;
    view.summary->ChangeValue(Utf8ToWx(FormatAccountSummaryText(loggedIn, accountPhone, accountNickname)));
    // Moving the caret to the start keeps the top of the text in view after the refill.
    view.summary->SetInsertionPoint(0);
    view.dialog->Layout();
}

// Builds the modal account centre, runs it, destroys it, and only then runs the action of a button
// that closed it. The summary is filled once before the modal loop, and the profile dialog gets
// the same view so that it can refill it.
void MainFrame::ShowAccountCenterDialog() {
    const wxColour grey(240, 240, 240);
    auto* dialog = new AccountDialog(this, U("会员中心"), wxSize(560, 430));
    dialog->SetName(U("会员中心"));
    dialog->SetBackgroundColour(grey);

    auto* heading = new wxBoxSizer(wxHORIZONTAL);
    auto* title = new wxStaticText(dialog, wxID_ANY, U("会员中心"));
    title->SetFont(wxFont(16, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    heading->Add(title, 1, wxLEFT | wxALIGN_CENTER_VERTICAL, 6);

    auto* body = new wxBoxSizer(wxHORIZONTAL);
    auto* infoArea = new wxPanel(dialog, wxID_ANY);
    infoArea->SetBackgroundColour(grey);
    infoArea->SetName(U("会员信息区域"));
    auto* infoColumn = new wxBoxSizer(wxVERTICAL);
    auto* infoPanel = new wxPanel(infoArea, wxID_ANY);
    infoPanel->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    infoPanel->SetName(U("会员信息"));
    auto* infoInner = new wxBoxSizer(wxVERTICAL);
    auto* summary = new wxTextCtrl(infoPanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, 180),
                                   wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2 | wxTE_DONTWRAP);
    summary->SetName(U("会员状态"));
    infoInner->Add(summary, 1, wxEXPAND | wxALL, 6);
    infoPanel->SetSizer(infoInner);
    infoColumn->Add(infoPanel, 0, wxEXPAND | wxBOTTOM, 6);
    infoArea->SetSizer(infoColumn);
    body->Add(infoArea, 1, wxEXPAND | wxRIGHT, 8);

    auto* buttonPanel = new wxPanel(dialog, wxID_ANY);
    buttonPanel->SetBackgroundColour(grey);
    const wxColour buttonBack(245, 245, 245);
    const wxColour buttonText(51, 51, 51);
    struct Entry {
        const char* label;
        const char* name;
        int id;
    };
    // Creation order is the Tab order. The first button is named after what it does now: a screen
    // reader that said "登录" on the button that logs out would mislead.
    const Entry entries[] = {{loggedIn ? "退出" : "登录", loggedIn ? "退出按钮" : "登录按钮", wxID_ANY}, {"注册", "注册按钮", wxID_ANY},
                             {"找回密码", "找回密码按钮", wxID_ANY},          {"修改密码", "修改密码按钮", wxID_ANY},
                             {"修改资料", "修改资料按钮", wxID_ANY},          {"关闭", "关闭按钮", wxID_CANCEL}};
    wxButton* buttons[6];
    for (int i = 0; i < 6; ++i) {
        buttons[i] = new wxButton(buttonPanel, entries[i].id, U(entries[i].label));
        StyleAccountButton(buttons[i], buttonBack, buttonText);
        buttons[i]->SetName(U(entries[i].name));
    }
    wxButton* loginButton = buttons[0];
    wxButton* registerButton = buttons[1];
    wxButton* resetButton = buttons[2];
    wxButton* passwordButton = buttons[3];
    wxButton* profileButton = buttons[4];
    wxButton* closeButton = buttons[5];
    auto* column = new wxBoxSizer(wxVERTICAL);
    // The column stacks the buttons in reverse of their creation order, with profile on top and
    // login last before close. Only the layout changes this way; the Tab order stays the creation
    // order.
    for (wxButton* button : {profileButton, passwordButton, resetButton, registerButton, loginButton}) {
        column->Add(button, 0, wxEXPAND | wxBOTTOM, 8);
    }
    // The close button goes last, without the bottom gap of the others.
    column->Add(closeButton, 0, wxEXPAND);
    buttonPanel->SetSizer(column);
    body->Add(buttonPanel, 0, wxEXPAND);

    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(heading, 0, wxEXPAND | wxALL, 8);
    main->Add(body, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    dialog->SetSizer(main);
    dialog->Layout();
    dialog->SetMinSize(wxSize(560, 430));
    // Focus starts on the summary text rather than on any button.
    dialog->FocusOnShow(summary);

    // A button that leaves the account centre first runs its action once the modal loop has ended.
    std::function<void()> after;
    // The lambda stores the action in `after`, which it holds by reference, and ends the modal
    // loop. The handlers can fire only inside RunModal below, while `after` is alive, and the
    // action waits until the dialog is destroyed.
    auto endThen = [dialog, &after](std::function<void()> action) {
        after = std::move(action);
        if (dialog->IsModal()) dialog->EndModal(wxID_OK);
    };
    loginButton->Bind(wxEVT_BUTTON, [this, endThen](wxCommandEvent&) { endThen([this] { Logout(); }); });
    registerButton->Bind(wxEVT_BUTTON,
                         [this, endThen](wxCommandEvent&) { endThen([this] { ShowRegisterDialog(); }); });
    resetButton->Bind(wxEVT_BUTTON,
                      [this, endThen](wxCommandEvent&) { endThen([this] { ShowResetPasswordDialog(); }); });
    // Change password and edit profile open over the account centre without ending it; edit
    // profile gets the view so that it can refresh the summary through UpdateAccountSummary.
    passwordButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowChangePasswordDialog(); });
    AccountSummaryView view{dialog->GetLifetimeToken(), dialog, summary};
    profileButton->Bind(wxEVT_BUTTON, [this, view](wxCommandEvent&) { ShowEditProfileDialog(view); });
    UpdateAccountSummary(view);
    // BindDialogCloseKeys maps the close keys to wxID_CANCEL, the close button's id.
    BindDialogCloseKeys(dialog, wxID_CANCEL);

    dialog->RunModal();
    dialog->Destroy();
    // A deferred action runs only when a button set one and the frame is not closing, so no new
    // dialog opens on a frame that is shutting down.
    if (after && !closing.load()) after();
}
