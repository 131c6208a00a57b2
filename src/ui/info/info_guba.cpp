// The stock forum: one page of a stock's posts with a search over their titles, and one post with a
// page of its replies.
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/api_errors.h"
#include "app/dialog_keys.h"
#include "app/text_helpers.h"
#include "speech/accessible_naming.h"
#include "ui/navigation/code_rules.h"
#include "ui/info/info_dialogs.h"
#include "ui/info/info_forum.h"

namespace {

// These counts are sent with each request. The reply paging then uses the page size returned in
// the reply, not kReplyPageSize.
constexpr int32_t kPostPageSize = 20;
constexpr int32_t kReplyPageSize = 10;

// posts holds the current page, and shown maps each list row to an index in posts. Placeholder
// rows (loading, errors, "暂无匹配结果") always come with shown empty, so the bounds check when opening
// a post rejects them.
struct GubaListState {
    std::string forumCode;
    int32_t page = 1;
    std::vector<GubaPost> posts;
    std::vector<int32_t> shown;
    wxDialog* dialog = nullptr;
    wxTextCtrl* search = nullptr;
    wxListBox* list = nullptr;
};

// The filter is recomputed from the current search text. It runs on each keystroke and after each
// page arrives, so the typed search survives paging.
void FilterGubaPosts(GubaListState& s) {
    s.shown = FilterGubaPostIndices(s.posts, s.search->GetValue().utf8_string());
    std::vector<wxString> rows;
    for (int32_t index : s.shown) rows.push_back(Utf8ToWx(s.posts[static_cast<size_t>(index)].title));
    FillListBox(s.list, rows, U("暂无匹配结果"));
}

void LoadGubaPostsPage(MainFrame* frame, const std::shared_ptr<GubaListState>& state, const std::weak_ptr<bool>& life) {
    GubaListState& s = *state;
    // shown is cleared first, so Enter on the loading row opens nothing. With an empty forum code,
    // no request is made; the page number the caller already changed is kept.
    s.shown.clear();
    FillListBox(s.list, {U("加载中...")});
    if (s.forumCode.empty()) {
        FillListBox(s.list, {U("股票代码为空")});
        return;
    }
    std::weak_ptr<GubaListState> weak = state;
    auto token = frame->GetLifetimeToken();
    frame->apiClient.FetchGubaStockPosts(
        s.forumCode, s.page, kPostPageSize,
        [frame, token, life, weak](const std::vector<GubaPost>& posts, const std::string& error) {
            QueueToDialog(frame, token, life, [weak, posts, error] {
                auto s = weak.lock();
                if (!s) return;
                // Posts are cleared before the error check, so a failed page leaves no stale posts
                // behind the error row.
                s->posts.clear();
                s->shown.clear();
                if (!error.empty()) {
                    FillListBox(s->list, {U("获取失败: ") + Utf8ToWx(FormatApiErrorMessage(error))});
                    return;
                }
                s->posts = posts;
                FilterGubaPosts(*s);
            });
        });
}

void OpenGubaPostFromList(MainFrame* frame, GubaListState& s) {
    int row = s.list->GetSelection();
    if (row < 0 || row >= static_cast<int>(s.shown.size())) return;
    // The post is copied out before the detail dialog opens, because that dialog runs its own
    // modal loop while the list can still change. A post without a link is ignored.
    GubaPost post = s.posts[static_cast<size_t>(s.shown[static_cast<size_t>(row)])];
    if (post.link.empty()) return;
    frame->ShowStatusMessage(U("打开股吧详情..."));
    frame->ShowGubaPostDialog(post);
}

// replyPage counts from 1 and is the page to request; the buttons keep it from going below 1.
struct GubaPostState {
    GubaPost post;
    int32_t replyPage = 1;
    wxDialog* dialog = nullptr;
    wxStaticText* pageLabel = nullptr;
    wxTextCtrl* text = nullptr;
    wxButton* previous = nullptr;
    wxButton* next = nullptr;
};

void LoadGubaPost(MainFrame* frame, const std::shared_ptr<GubaPostState>& state, const std::weak_ptr<bool>& life) {
    GubaPostState& s = *state;
    s.text->SetValue(U("加载中..."));
    // Both buttons stay disabled until a successful reply enables them according to its paging.
    // After an error they stay off, and the dialog can still be closed.
    s.previous->Disable();
    s.next->Disable();
    std::weak_ptr<GubaPostState> weak = state;
    auto token = frame->GetLifetimeToken();
    frame->apiClient.FetchGubaPostDetail(
        s.post.link, s.replyPage, kReplyPageSize,
        [frame, token, life, weak](const GubaPostDetail& detail, const std::string& error) {
            QueueToDialog(frame, token, life, [frame, weak, detail, error] {
                auto s = weak.lock();
                if (!s) return;
                if (!error.empty()) {
                    s->text->SetValue(U("获取失败: ") + Utf8ToWx(FormatApiErrorMessage(error)));
                    return;
                }
                s->text->SetValue(Utf8ToWx(GubaPostText(s->post, detail)));
                // The caret moves to the start, so reading begins at the title rather than the end
                // of the replies.
                s->text->SetInsertionPoint(0);
                // The post came but its replies did not: no reader may take it for a post nobody answered.
                if (!detail.replies_error.empty()) {
                    frame->ShowStatusMessage(U("回复加载失败: ") + Utf8ToWx(FormatApiErrorMessage(detail.replies_error)));
                }
                ReplyPaging paging = ReplyPagingFor(s->replyPage, detail.reply_page_size, detail.reply_total);
                s->pageLabel->SetLabel(Utf8ToWx(paging.label));
                s->previous->Enable(paging.previous);
                s->next->Enable(paging.next);
            });
        });
}

// The post dialog's only text field is read-only, so Backspace can close it like Escape.
void BindCloseOnEscapeAndBackspace(wxDialog* dialog) {
    dialog->Bind(wxEVT_CHAR_HOOK, [dialog](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE || event.GetKeyCode() == WXK_BACK) {
            if (dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
            return;
        }
        event.Skip();
    });
}

}  // namespace

void MainFrame::ShowGubaDialog(const StockItem& stock) {
    auto state = std::make_shared<GubaListState>();
    state->forumCode = NormalizeCodeDigits(stock.code);
    auto* dialog = new wxDialog(this, wxID_ANY, "vedu", wxDefaultPosition, wxSize(720, 520));
    state->dialog = dialog;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* searchRow = new wxBoxSizer(wxHORIZONTAL);
    searchRow->Add(new wxStaticText(dialog, wxID_ANY, U("搜索")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    state->search = new wxTextCtrl(dialog, wxID_ANY);
    SetAccessibleWindowName(state->search, U("搜索"));
    searchRow->Add(state->search, 1);
    sizer->Add(searchRow, 0, wxEXPAND | wxALL, 8);
    state->list = new wxListBox(dialog, wxID_ANY);
    SetAccessibleWindowName(state->list, U("帖子列表"));
    sizer->Add(state->list, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* previous = new wxButton(dialog, wxID_ANY, U("上一页"));
    auto* next = new wxButton(dialog, wxID_ANY, U("下一页"));
    buttons->Add(previous, 0, wxALL, 4);
    buttons->Add(next, 0, wxALL, 4);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(dialog, wxID_CANCEL, U("返回")), 0, wxALL, 4);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 8);
    dialog->SetSizer(sizer);
    dialog->SetSize(720, 520);

    DialogLife life = MakeDialogLife();
    std::weak_ptr<bool> weakLife = life;
    MainFrame* frame = this;
    GubaListState* s = state.get();
    // Backspace in the search field corrects the typed text; elsewhere it closes, like Escape.
    BindDialogCloseKeys(dialog, wxID_CANCEL);
    // Enter on the list opens the selected post; every other key goes on to normal list handling.
    s->list->Bind(wxEVT_KEY_DOWN, [frame, s](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
            OpenGubaPostFromList(frame, *s);
            return;
        }
        event.Skip();
    });
    s->list->Bind(wxEVT_LISTBOX_DCLICK, [frame, s](wxCommandEvent&) { OpenGubaPostFromList(frame, *s); });
    // Typing filters the posts already loaded; no request is made.
    s->search->Bind(wxEVT_TEXT, [s](wxCommandEvent&) { FilterGubaPosts(*s); });
    previous->Bind(wxEVT_BUTTON, [frame, state, weakLife](wxCommandEvent&) {
        // At page 1, Previous only moves the focus back to the list.
        if (state->page > 1) {
            --state->page;
            LoadGubaPostsPage(frame, state, weakLife);
        }
        state->list->SetFocus();
    });
    // Next has no upper bound; a page past the end shows whatever the forum returns for it.
    next->Bind(wxEVT_BUTTON, [frame, state, weakLife](wxCommandEvent&) {
        ++state->page;
        LoadGubaPostsPage(frame, state, weakLife);
        state->list->SetFocus();
    });
    FilterGubaPosts(*s);
    LoadGubaPostsPage(this, state, weakLife);
    RunModalWithLife(dialog, life);
}

void MainFrame::ShowGubaPostDialog(const GubaPost& post) {
    auto state = std::make_shared<GubaPostState>();
    state->post = post;
    auto* dialog = new wxDialog(this, wxID_ANY, U("vedu详情"), wxDefaultPosition, wxSize(860, 700),
                    wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    state->dialog = dialog;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    state->pageLabel = new wxStaticText(dialog, wxID_ANY, U("回复页 1"));
    sizer->Add(state->pageLabel, 0, wxALL, 8);
    state->text = new wxTextCtrl(dialog, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2);
    SetAccessibleWindowName(state->text, U("帖子内容"));
    sizer->Add(state->text, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    state->previous = new wxButton(dialog, wxID_ANY, U("上一页回复"));
    state->next = new wxButton(dialog, wxID_ANY, U("下一页回复"));
    buttons->Add(state->previous, 0, wxALL, 4);
    buttons->Add(state->next, 0, wxALL, 4);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(dialog, wxID_CANCEL, U("关闭")), 0, wxALL, 4);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 8);
    dialog->SetSizer(sizer);
    dialog->SetSize(860, 700);

    DialogLife life = MakeDialogLife();
    std::weak_ptr<bool> weakLife = life;
    MainFrame* frame = this;
    BindCloseOnEscapeAndBackspace(dialog);
    state->previous->Bind(wxEVT_BUTTON, [frame, state, weakLife](wxCommandEvent&) {
        // The reply page never goes below 1, even if a click arrives here.
        if (state->replyPage <= 1) return;
        --state->replyPage;
        LoadGubaPost(frame, state, weakLife);
    });
    state->next->Bind(wxEVT_BUTTON, [frame, state, weakLife](wxCommandEvent&) {
        ++state->replyPage;
        LoadGubaPost(frame, state, weakLife);
    });
    // The first reply page is requested before the modal loop, and its reply is applied only while
    // the life flag holds.
    LoadGubaPost(this, state, weakLife);
    state->text->SetFocus();
    RunModalWithLife(dialog, life);
}
