// The paged news, research and announcement list dialogs of one stock, and their detail roads.
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/sizer.h>

#include <functional>
#include <memory>

#include "app/api_errors.h"
#include "app/text_helpers.h"
#include "speech/accessible_naming.h"
#include "ui/navigation/code_rules.h"
#include "ui/info/info_dialogs.h"
#include "ui/info/info_text.h"

namespace {

// Rows requested per news or research page. The announcements dialog uses the page size stored in
// the main window instead.
constexpr int32_t kPageSize = 20;

// The controls every paged list dialog has. While the list shows a placeholder row ("加载中...", a
// failure) its rows are not the stored items, so Enter and double click open nothing; the flag is
// shared by every copy of the controls.
struct PagedDialog {
    wxDialog* dialog = nullptr;
    wxListBox* list = nullptr;
    wxButton* previous = nullptr;
    wxButton* next = nullptr;
    // Each default-constructed PagedDialog gets its own flag. Copies, such as those held by the
    // reply callbacks and the button handlers, share it, so a placeholder shown through one copy
    // is seen by every handler.
    std::shared_ptr<bool> placeholder = std::make_shared<bool>(false);
};

// The flag is set before the list is filled, so an Enter arriving while the row shows already
// finds it set.
void ShowPlaceholderRow(const PagedDialog& d, const wxString& row) {
    *d.placeholder = true;
    FillListBox(d.list, {row});
}

// Clears the flag even for an empty page. The openers then rely on their own index check against
// the stored items, which with no items rejects every selection.
void FillItemRows(const PagedDialog& d, const std::vector<wxString>& rows) {
    *d.placeholder = false;
    FillListBox(d.list, rows, U("暂无数据"));
}

PagedDialog BuildPagedDialog(wxWindow* parent, const wxString& title, const wxSize& size, bool resizable) {
    PagedDialog d;
    // The news dialog passes true and the announcements dialog false; only the border style
    // differs.
    long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | (resizable ? wxRESIZE_BORDER : 0);
    d.dialog = new wxDialog(parent, wxID_ANY, title, wxDefaultPosition, size, style);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    d.list = new wxListBox(d.dialog, wxID_ANY);
    SetAccessibleWindowName(d.list, title + U("列表"));
    sizer->Add(d.list, 1, wxEXPAND | wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    d.previous = new wxButton(d.dialog, wxID_ANY, U("上一页"));
    d.next = new wxButton(d.dialog, wxID_ANY, U("下一页"));
    buttons->Add(d.previous, 0, wxALL, 4);
    buttons->Add(d.next, 0, wxALL, 4);
    buttons->AddStretchSpacer();
    // With wxID_OK, wx ends the modal dialog on a click without a handler here.
    buttons->Add(new wxButton(d.dialog, wxID_OK, U("返回")), 0, wxALL, 4);
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    d.dialog->SetSizer(sizer);
    d.dialog->SetSize(size);
    return d;
}

// Enter on the list opens the selected row unless a placeholder is shown; Escape or Backspace anywhere
// end the dialog.
void BindPagedKeys(const PagedDialog& d, std::function<void()> open) {
    // Captures the flag's shared pointer rather than d, so the handlers stay valid however the
    // PagedDialog they came from is later copied or dropped.
    auto openRow = [placeholder = d.placeholder, open = std::move(open)] {
        if (!*placeholder) open();
    };
    wxDialog* dialog = d.dialog;
    // A char hook on the dialog sees keys before the focused control, so Escape and Backspace
    // close the dialog from the list or a button alike. The IsModal check keeps EndModal from
    // running when the dialog is not in its modal loop.
    dialog->Bind(wxEVT_CHAR_HOOK, [dialog](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if (key == WXK_ESCAPE || key == WXK_BACK) {
            if (dialog->IsModal()) dialog->EndModal(wxID_OK);
            return;
        }
        // Every other key goes on to the focused control.
        event.Skip();
    });
    d.list->Bind(wxEVT_KEY_DOWN, [openRow](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
            openRow();
            return;
        }
        event.Skip();
    });
    d.list->Bind(wxEVT_LISTBOX_DCLICK, [openRow](wxCommandEvent&) { openRow(); });
}

// News and research share one dialog; they differ in title, requests and row text.
struct NewsListState {
    // Chooses both the requests and the row text, and is fixed when the dialog is built.
    bool research = false;
    std::string code;
    // Pages are numbered from 1. pageCount stays 0 until the first successful reply.
    int32_t page = 1;
    int32_t pageCount = 0;
    std::vector<NewsItem> items;
    PagedDialog controls;
};

void FillNewsList(NewsListState& s) {
    std::vector<wxString> rows;
    for (const NewsItem& item : s.items) rows.push_back(Utf8ToWx(s.research ? ResearchRowText(item) : NewsPageRowText(item)));
    FillItemRows(s.controls, rows);
    s.controls.list->SetFocus();
}

void LoadNewsPage(MainFrame* frame, const std::shared_ptr<NewsListState>& state, const std::weak_ptr<bool>& life) {
    ShowPlaceholderRow(state->controls, U("加载中..."));
    // The reply holds only weak references to the state and to the dialog life, so a late reply
    // neither keeps them alive nor reaches freed controls.
    std::weak_ptr<NewsListState> weak = state;
    auto token = frame->GetLifetimeToken();
    auto onPage = [frame, token, life, weak](const std::vector<NewsItem>& items, int32_t pages, const std::string& error) {
        QueueToDialog(frame, token, life, [weak, items, pages, error] {
            auto s = weak.lock();
            // A reply for a dialog that is no longer shown is dropped.
            if (!s || !s->controls.dialog->IsShown()) return;
            // On error the page is shown empty, while pageCount and the button states keep their
            // previous values.
            if (!error.empty()) {
                s->items.clear();
                FillNewsList(*s);
                return;
            }
            s->items = items;
            s->pageCount = pages;
            FillNewsList(*s);
            PageButtons b = PageButtonsFor(s->page, s->pageCount);
            s->controls.previous->Enable(b.previous);
            s->controls.next->Enable(b.next);
        });
    };
    // Both requests take the same callback and page size; only the service call differs.
    if (state->research) {
        frame->apiClient.FetchResearchReports(state->code, state->page, kPageSize, onPage);
    } else {
        frame->apiClient.FetchNewsList(state->code, state->page, kPageSize, onPage);
    }
}

void LoadNewsDetail(MainFrame* frame, NewsListState& s) {
    int row = s.controls.list->GetSelection();
    // Also rejects the no-data row: with no stored items, any selection is out of range.
    if (row < 0 || row >= static_cast<int>(s.items.size())) return;
    // Copied because a page load may replace items before the detail reply arrives.
    NewsItem item = s.items[static_cast<size_t>(row)];
    const bool research = s.research;
    frame->ShowStatusMessage(research ? U("加载研报详情...") : U("加载新闻详情..."));
    // The detail needs only the main window: it opens even when the list was closed meanwhile.
    auto token = frame->GetLifetimeToken();
    auto onDetail = [frame, token, item, research](const NewsItem& detail, const std::string& error) {
        MainFrame::QueueToFrame(frame, token, [frame, item, research, detail, error] {
            if (!error.empty()) {
                frame->ShowStatusMessage(U("获取失败: ") + Utf8ToWx(FormatApiErrorMessage(error)));
                return;
            }
            frame->ShowInfoDetailDialog(research ? MergeResearchDetail(item, detail) : MergeNewsDetail(item, detail));
        });
    };
    if (research) {
        frame->apiClient.FetchResearchDetail(item, onDetail);
    } else {
        frame->apiClient.FetchNewsDetail(item, onDetail);
    }
}

void RunNewsDialog(MainFrame* frame, const std::string& code, bool research) {
    auto state = std::make_shared<NewsListState>();
    state->research = research;
    state->code = code;
    state->controls = BuildPagedDialog(frame, research ? U("研报") : U("新闻"), wxSize(760, 560), true);
    DialogLife life = MakeDialogLife();
    std::weak_ptr<bool> weakLife = life;
    // The Enter handler holds a raw pointer. It stays valid because the button handlers hold the
    // shared state for as long as their bindings exist.
    NewsListState* s = state.get();
    BindPagedKeys(state->controls, [frame, s] { LoadNewsDetail(frame, *s); });
    s->controls.previous->Bind(wxEVT_BUTTON, [frame, s, state, weakLife](wxCommandEvent&) {
        // Previous stops at page 1. Next has no bound here, and its enabled state comes from
        // PageButtonsFor after each successful reply.
        if (s->page <= 1) return;
        --s->page;
        LoadNewsPage(frame, state, weakLife);
    });
    s->controls.next->Bind(wxEVT_BUTTON, [frame, s, state, weakLife](wxCommandEvent&) {
        ++s->page;
        LoadNewsPage(frame, state, weakLife);
    });
    // The first page is requested before the modal loop starts, with the list already showing the
    // loading row.
    LoadNewsPage(frame, state, weakLife);
    RunModalWithLife(s->controls.dialog, life);
}

// The announcements dialog keeps its page state in the main window (InfoViewState).
struct AnnouncementControls {
    PagedDialog controls;
    // Kept so each page load can choose the code to request.
    StockItem stock;
};

// Rows are built from the main window's stored items, so a list index points at the same element
// that LoadAnnouncementText reads.
void FillAnnouncementList(MainFrame* frame, const PagedDialog& d) {
    std::vector<wxString> rows;
    for (const AnnouncementItem& item : frame->info.announcementItems) rows.push_back(Utf8ToWx(AnnouncementRowText(item)));
    FillItemRows(d, rows);
}

void UpdatePagingButtons(MainFrame* frame, const PagedDialog& d) {
    PageButtons b = PageButtonsFor(frame->info.announcementPage, frame->info.announcementPageCount);
    d.previous->Enable(b.previous);
    d.next->Enable(b.next);
}

void LoadAnnouncementsPage(MainFrame* frame, const AnnouncementControls& c, const std::weak_ptr<bool>& life) {
    ShowPlaceholderRow(c.controls, U("加载中..."));
    // Hong Kong stocks are requested with the padded code; all others use SplitStockCode's result.
    std::string code = IsHkStock(c.stock) ? PadHkCode(c.stock) : SplitStockCode(c.stock.code);
    // This copy shares the placeholder flag with the dialog's other handlers, so filling rows from
    // the reply clears the flag they check.
    PagedDialog d = c.controls;
    auto token = frame->GetLifetimeToken();
    frame->apiClient.FetchNotices(
        code, frame->info.announcementPage, frame->info.announcementPageSize,
        [frame, token, life, d](const std::vector<AnnouncementItem>& items, int32_t pages, const std::string& error) {
            QueueToDialog(frame, token, life, [frame, d, items, pages, error] {
                if (!d.dialog->IsShown()) return;
                if (!error.empty()) {
                    // Unlike the news list, a failure shows its message as a placeholder row. The
                    // previous page's items stay stored, but the flag blocks opening them.
                    ShowPlaceholderRow(d, U("获取失败: ") + Utf8ToWx(FormatApiErrorMessage(error)));
                    return;
                }
                // The items and page count are stored in the main window before the rows are built
                // from them.
                frame->info.announcementItems = items;
                frame->info.announcementPageCount = pages;
                FillAnnouncementList(frame, d);
                UpdatePagingButtons(frame, d);
            });
        });
}

void LoadAnnouncementText(MainFrame* frame, wxListBox* list) {
    int row = list->GetSelection();
    auto& items = frame->info.announcementItems;
    if (row < 0 || row >= static_cast<int>(items.size())) return;
    AnnouncementItem item = items[static_cast<size_t>(row)];
    // Three sources are tried in order: text already on the row, the body cache keyed by art_code,
    // then a fetch.
    if (!item.content.empty()) {
        frame->ShowAnnouncementDetailDialog(item, item.content, std::string());
        return;
    }
    if (!item.art_code.empty()) {
        auto cached = frame->info.announcementBodies.find(item.art_code);
        if (cached != frame->info.announcementBodies.end()) {
            // Writing the cached body onto the row lets the next open take the first branch
            // directly.
            items[static_cast<size_t>(row)].content = cached->second;
            frame->ShowAnnouncementDetailDialog(item, cached->second, std::string());
            return;
        }
    }
    frame->ShowStatusMessage(U("加载公告正文..."));
    auto token = frame->GetLifetimeToken();
    // The item is copied into the reply. An error opens the detail dialog with an empty body and
    // the error text instead of a status message.
    frame->apiClient.FetchNoticeDetail(item.art_code, item.code, [frame, token, item](const AnnouncementItem& detail,
                                                                                      const std::string& error) {
        MainFrame::QueueToFrame(frame, token, [frame, item, detail, error] {
            if (!error.empty()) {
                frame->ShowAnnouncementDetailDialog(item, std::string(), error);
                return;
            }
            AnnouncementItem merged = MergeAnnouncementDetail(item, detail);
            // The list may have paged or reloaded meanwhile: the row is found by its code, not its index.
            WriteBackAnnouncement(frame->info.announcementItems, merged);
            // Only a non-empty body with a code is cached, so an empty result is fetched again on
            // the next open.
            if (!merged.art_code.empty() && !merged.content.empty()) {
                frame->info.announcementBodies[merged.art_code] = merged.content;
            }
            frame->ShowAnnouncementDetailDialog(merged, merged.content, std::string());
        });
    });
}

}  // namespace

// News and research share RunNewsDialog; the flag picks the title, the requests and the row text.
void MainFrame::ShowNewsDialog(const std::string& code) { RunNewsDialog(this, code, false); }

void MainFrame::ShowResearchReportsDialog(const std::string& code) { RunNewsDialog(this, code, true); }

void MainFrame::ShowAnnouncementsDialog(const StockItem& stock) {
    // Reset on every open because this page state lives in the main window and would otherwise
    // carry the last dialog's page and rows. The announcementBodies cache is kept across opens.
    info.announcementPage = 1;
    info.announcementPageCount = 0;
    info.announcementItems.clear();
    AnnouncementControls c;
    c.controls = BuildPagedDialog(this, U("公告"), wxSize(720, 520), false);
    c.stock = stock;
    DialogLife life = MakeDialogLife();
    std::weak_ptr<bool> weakLife = life;
    MainFrame* frame = this;
    wxListBox* list = c.controls.list;
    // Captures only the list, since the Enter handler needs nothing but its selection.
    BindPagedKeys(c.controls, [frame, list] { LoadAnnouncementText(frame, list); });
    // c is captured by value; its PagedDialog copy shares the placeholder flag with the other
    // handlers.
    c.controls.previous->Bind(wxEVT_BUTTON, [frame, c, weakLife](wxCommandEvent&) {
        if (frame->info.announcementPage > 1) {
            --frame->info.announcementPage;
            LoadAnnouncementsPage(frame, c, weakLife);
        }
        // Focus returns to the list even at page 1, where nothing is loaded.
        c.controls.list->SetFocus();
    });
    c.controls.next->Bind(wxEVT_BUTTON, [frame, c, weakLife](wxCommandEvent&) {
        ++frame->info.announcementPage;
        LoadAnnouncementsPage(frame, c, weakLife);
        c.controls.list->SetFocus();
    });
    LoadAnnouncementsPage(this, c, weakLife);
    RunModalWithLife(c.controls.dialog, life);
}
