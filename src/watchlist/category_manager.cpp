// The category manager: lists the categories a user may delete, creates and deletes categories on the
// account server, and has the main window reload its categories after a change.
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>
#include <wx/weakref.h>

#include "app/access_keys.h"
#include "app/api_errors.h"
#include "app/dialog_keys.h"
#include "app/main_frame.h"
#include "app/text_helpers.h"
#include "speech/utf8_text.h"

namespace {

// Success needs both code 200 and a parsed body; a 200 without JSON counts as a failure.
bool IsSuccess(const ApiResponse& reply) { return reply.code == 200 && reply.json != nullptr; }

// What the dialog's handlers and the late replies share. Windows are reached only through weak
// references, so a reply after the dialog closed touches nothing of it.
struct CategoryManagerState {
    MainFrame* frame = nullptr;
    // Alive tests this token before touching frame, so a destroyed frame is never dereferenced.
    std::weak_ptr<int32_t> frameToken;
    // These references become null when their windows are destroyed, which is how late replies
    // find the dialog gone.
    wxWeakRef<wxDialog> dialog;
    wxWeakRef<wxListBox> list;
    wxWeakRef<wxButton> createButton;
    // Holds the parsed categories. After a good load, row n of list is categories[n]; message and
    // placeholder rows have no entry here.
    std::vector<WatchCategory> categories;

    bool Alive() const { return !frameToken.expired() && !frame->IsClosing(); }

    void Focus() {
        // The list takes focus only when it is on screen, enabled and has rows, with the first row
        // selected if none is. Otherwise the create button takes focus under the same conditions.
        if (list && list->IsShownOnScreen() && list->IsEnabled() && list->GetCount() > 0) {
            if (list->GetSelection() == wxNOT_FOUND) list->SetSelection(0);
            list->SetFocus();
        } else if (createButton && createButton->IsShownOnScreen() && createButton->IsEnabled()) {
            createButton->SetFocus();
        }
    }

    static void QueueFocus(const std::shared_ptr<CategoryManagerState>& state) {
        // The lambda holds the shared state, so the state lives until the deferred focus runs.
        MainFrame::QueueToFrame(state->frame, state->frameToken, [state] { state->Focus(); });
    }

    void Fill(const ApiResponse& reply) {
        // A reply for a dialog that is gone or hidden is dropped.
        if (!dialog || !dialog->IsShown() || !list) return;
        list->Clear();
        categories.clear();
        if (!IsSuccess(reply)) {
            list->Append(reply.message.empty() ? U("获取分类失败") : Utf8ToWx(FormatApiErrorMessage(reply.message)));
            return;
        }
        categories = watch::ParseManageableCategories(*reply.json);
        if (categories.empty()) {
            list->Append(U("暂无可管理分类"));
        } else {
            for (const WatchCategory& category : categories) list->Append(Utf8ToWx(watch::CategoryManagerRow(category)));
        }
        // Some row always exists at this point, either the categories or one placeholder row, so
        // row 0 can be selected.
        list->SetSelection(0);
    }

    static void Load(const std::shared_ptr<CategoryManagerState>& state) {
        if (!state->dialog || !state->list) return;
        state->list->Clear();
        state->categories.clear();
        // The loading row stands until Fill clears the list.
        state->list->Append(U("加载中..."));
        MainFrame* frame = state->frame;
        // The user id is narrowed to int32_t for the request, and the reply passes through
        // QueueToFrame before Fill touches any window.
        frame->apiClient.FetchWatchCategories(static_cast<int32_t>(frame->userId), frame->sessionToken,
                                              [state](const ApiResponse& reply) {
                                                  MainFrame::QueueToFrame(state->frame, state->frameToken,
                                                                          [state, reply] { state->Fill(reply); });
                                              });
    }

    // After a create or delete succeeded: reload the list, and the main window's categories while the
    // watch list is shown.
    static void AfterChange(const std::shared_ptr<CategoryManagerState>& state) {
        Load(state);
        state->Focus();
        // The main window's categories are reloaded too, but only while it shows the watch list
        // title.
        if (state->frame->currentCategory == U("自选股")) state->frame->LoadWatchCategories();
    }
};

void CreateCategory(const std::shared_ptr<CategoryManagerState>& state) {
    MainFrame* frame = state->frame;
    // The dialog is modal, and other events, replies included, can run while it is up; that is why
    // Alive is tested after it returns.
    wxTextEntryDialog ask(frame, U("请输入新分类名称"), U("新建分类"), wxString(), wxOK | wxCANCEL | wxCENTRE);
    SetDialogButtonLabels(&ask, U("确认"), U("取消"));
    BindDialogCloseKeys(&ask, wxID_CANCEL);
    const int result = ask.ShowModal();
    if (!state->Alive()) return;
    if (result != wxID_OK) {
        CategoryManagerState::QueueFocus(state);
        return;
    }
    // Spaces are trimmed, so a name made only of spaces is refused as empty.
    const std::string name = TrimSpaces(ask.GetValue().utf8_string());
    if (name.empty()) {
        frame->ShowMessageBox(U("提示"), U("分类名称不能为空"));
        if (state->Alive()) CategoryManagerState::QueueFocus(state);
        return;
    }
    // The reply is handled through QueueToFrame. Success is announced with a box before reloading;
    // a failure shows the server message through FormatApiErrorMessage, or a default text when the
    // message is empty.
    frame->apiClient.CreateWatchCategory(static_cast<int32_t>(frame->userId), frame->sessionToken, name, 0,
                                         [state](const ApiResponse& reply) {
                                             MainFrame::QueueToFrame(state->frame, state->frameToken, [state, reply] {
                                                 MainFrame* f = state->frame;
                                                 if (IsSuccess(reply)) {
                                                     f->ShowMessageBox(U("新建分类"), U("分类创建成功"));
                                                     if (state->Alive()) CategoryManagerState::AfterChange(state);
                                                     return;
                                                 }
                                                 f->ShowMessageBox(U("新建分类"),
                                                                   reply.message.empty()
                                                                       ? U("新建分类失败")
                                                                       : Utf8ToWx(FormatApiErrorMessage(reply.message)));
                                                 if (state->Alive()) CategoryManagerState::QueueFocus(state);
                                             });
                                         });
}

void DeleteCategory(const std::shared_ptr<CategoryManagerState>& state) {
    MainFrame* frame = state->frame;
    // Without the list, with no selection, or with a placeholder row selected, the index fails the
    // check below.
    const int s = state->list ? state->list->GetSelection() : wxNOT_FOUND;
    if (s == wxNOT_FOUND || static_cast<size_t>(s) >= state->categories.size()) {
        frame->ShowMessageBox(U("提示"), U("请先选择要删除的分类"));
        if (state->Alive()) CategoryManagerState::QueueFocus(state);
        return;
    }
    // Copied by value, because a load reply handled during the confirmation's modal loop may
    // refill categories.
    const WatchCategory category = state->categories[static_cast<size_t>(s)];
    // The toolkit's own dialog rather than the desktop's, so that its buttons carry our names.
    wxGenericMessageDialog confirm(frame,
                            U("确认删除分类：") + Utf8ToWx(category.name) + U("\n该分类下股票将自动回到默认分类。"),
                            U("删除分类"), wxOK | wxCANCEL | wxICON_WARNING);
    confirm.SetOKCancelLabels(U("确认删除"), U("取消"));
    const int result = confirm.ShowModal();
    if (!state->Alive()) return;
    if (result != wxID_OK) {
        CategoryManagerState::QueueFocus(state);
        return;
    }
    // The category is deleted by its id, not by its name.
    frame->apiClient.DeleteWatchCategory(
        static_cast<int32_t>(frame->userId), frame->sessionToken, category.id, [state](const ApiResponse& reply) {
            MainFrame::QueueToFrame(state->frame, state->frameToken, [state, reply] {
                MainFrame* f = state->frame;
                if (IsSuccess(reply)) {
                    f->ShowMessageBox(U("删除分类"), U("分类删除成功"));
                    if (state->Alive()) CategoryManagerState::AfterChange(state);
                    return;
                }
                const std::string text =
                    reply.message.empty() ? std::string("删除分类失败") : FormatApiErrorMessage(reply.message);
                // The failure text, from the server or the default, is wrapped by
                // CategoryDeleteFailureText before it is shown.
                f->ShowMessageBox(U("删除分类"), Utf8ToWx(watch::CategoryDeleteFailureText(text)));
                if (state->Alive()) CategoryManagerState::QueueFocus(state);
            });
        });
}

}  // namespace

void MainFrame::ShowCategoryManagerDialog() {
    // A missing user id or session first opens the login dialog. The frame token is copied
    // beforehand so the check afterwards can see whether the frame is gone, and a login that is
    // still missing ends here.
    if (userId < 1 || sessionToken.empty()) {
        std::weak_ptr<int32_t> token = lifetimeToken;
        ShowLoginDialog();
        if (token.expired() || userId < 1 || sessionToken.empty()) return;
    }
    // The dialog lives on this stack frame and ends with the function; handlers and replies reach
    // it only through the weak references in the state.
    wxDialog dialog(this, wxID_ANY, U("设置 - 分类管理"), wxDefaultPosition, wxSize(520, 420));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(&dialog, wxID_ANY, U("可新建分类，删除仅允许用户创建的分类。")), 0,
               wxTOP | wxLEFT | wxRIGHT, 8);
    auto* list = new wxListBox(&dialog, wxID_ANY);
    list->SetName(U("分类列表"));
    list->SetMinSize(dialog.FromDIP(wxSize(480, 260)));
    sizer->Add(list, 1, wxEXPAND | wxALL, 8);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* create = new wxButton(&dialog, wxID_ANY, U("新建分类"));
    auto* remove = new wxButton(&dialog, wxID_ANY, U("删除分类"));
    auto* reload = new wxButton(&dialog, wxID_ANY, U("刷新"));
    auto* back = new wxButton(&dialog, wxID_OK, U("返回"));
    row->Add(create, 0, wxALL, 4);
    row->Add(remove, 0, wxALL, 4);
    row->Add(reload, 0, wxALL, 4);
    row->AddStretchSpacer(1);
    row->Add(back, 0, wxALL, 4);
    sizer->Add(row, 0, wxEXPAND | wxALL, 4);
    dialog.SetSizerAndFit(sizer);

    // One state is shared by every handler and pending reply and kept alive by the last of them,
    // possibly after the dialog has ended.
    auto state = std::make_shared<CategoryManagerState>();
    state->frame = this;
    state->frameToken = lifetimeToken;
    state->dialog = &dialog;
    state->list = list;
    state->createButton = create;

    create->Bind(wxEVT_BUTTON, [state](wxCommandEvent&) { CreateCategory(state); });
    remove->Bind(wxEVT_BUTTON, [state](wxCommandEvent&) { DeleteCategory(state); });
    reload->Bind(wxEVT_BUTTON, [state](wxCommandEvent&) {
        CategoryManagerState::Load(state);
        state->Focus();
    });
    // Back ends the modal loop directly with wxID_OK.
    back->Bind(wxEVT_BUTTON, [&dialog](wxCommandEvent&) { dialog.EndModal(wxID_OK); });
    // Focus is set after each showing through the queue, once the dialog is on screen, because
    // Focus requires IsShownOnScreen.
    dialog.Bind(wxEVT_SHOW, [state](wxShowEvent& event) {
        if (event.IsShown()) CategoryManagerState::QueueFocus(state);
        event.Skip();
    });
    // Close keys end the dialog with wxID_OK, as Back does.
    BindDialogCloseKeys(&dialog, wxID_OK);
    // Its reply comes through the queue, so it finds the dialog shown.
    CategoryManagerState::Load(state);
    dialog.ShowModal();
}
