// The main window's ranking and stock-change list dialogs and their detail dialogs.
#include "ui/navigation/ranking_dialogs.h"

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
#include "ui/navigation/list_dialog_rows.h"

namespace {

// What tells the members of the list family apart.
template <class Record>
struct MarketListMember {
    using Callback = std::function<void(const std::vector<Record>&, const std::string&)>;
    // Shown as the only line when a load yields no records or fails.
    wxString emptyText;
    // Put before the formatted error in the frame's status message.
    wxString failurePrefix;
    // One list line per record, in record order.
    std::function<wxString(const Record&)> rowText;
    // Starts the member's request for `count` rows; the callback runs on a worker thread.
    std::function<void(int count, Callback callback)> fetch;
    // Opens the detail of one row; empty for a list whose rows open nothing.
    std::function<void(const Record&)> openDetail;
};

// Rebuilds the list from the records: one line each, or the empty-list line; line 0 selected and focused.
template <class Record>
void FillMarketListRows(wxListBox* list, std::vector<Record>& rows, std::vector<Record> records,
                        const MarketListMember<Record>& member) {
    // Freeze and Thaw wrap the rebuild so the list redraws once.
    list->Freeze();
    list->Clear();
    // Rows are replaced before lines are built, so line i is record i. The empty-list line has
    // index rows.size(), which openSelected rejects.
    rows = std::move(records);
    wxArrayString lines;
    for (const Record& record : rows) lines.Add(member.rowText(record));
    if (rows.empty()) lines.Add(member.emptyText);
    list->Append(lines);
    SelectListLine(list, 0);
    list->Thaw();
    list->SetFocus();
}

// Opens the dialog, sets up shared state, binds refresh, back, close and detail keys, starts the
// first load and then runs the dialog modally.
template <class Record>
void RunMarketListDialog(MainFrame* frame, const wxString& title, MarketListMember<Record> memberValue) {
    auto* dialog = new MarketListDialog(frame, title);
    // Member and rows are shared pointers because the reply lambdas can outlive this function and
    // run after it returns.
    auto member = std::make_shared<const MarketListMember<Record>>(std::move(memberValue));
    auto rows = std::make_shared<std::vector<Record>>();
    // The destructor clears this flag, and each queued reply checks it before touching the list.
    std::shared_ptr<bool> alive = dialog->alive;
    wxListBox* list = dialog->list;
    wxChoice* choice = dialog->countChoice;

    // The loader: the count as chosen, one request; the list keeps its lines until the reply.
    auto load = [frame, list, choice, rows, alive, member] {
        // The request size comes from the choice text at call time, so a refresh after changing
        // the choice asks for the new count.
        const int count = ParseListCount(choice->GetStringSelection());
        // The frame's lifetime token is taken here and passed with the reply to QueueToFrame.
        std::weak_ptr<int32_t> token = frame->GetLifetimeToken();
        member->fetch(count, [frame, token, list, rows, alive, member](const std::vector<Record>& records,
                                                                        const std::string& error) {
            // The worker's records and error are copied into the queued lambda, which runs through
            // the frame rather than on the worker thread.
            MainFrame::QueueToFrame(frame, token, [frame, list, rows, alive, member, records, error] {
                if (!*alive) return;
                if (!error.empty()) {
                    frame->ShowStatusMessage(member->failurePrefix + Utf8ToWx(FormatApiErrorMessage(error)));
                    // On failure the status bar shows the error and the list is reset to the
                    // empty-list line, dropping the earlier rows.
                    FillMarketListRows<Record>(list, *rows, {}, *member);
                    return;
                }
                FillMarketListRows<Record>(list, *rows, records, *member);
            });
        });
    };
    auto openSelected = [list, rows, member] {
        const int index = list->GetSelection();
        // Rejects lists without a detail, no selection (-1) and the empty-list line.
        if (!member->openDetail || index < 0 || index >= static_cast<int>(rows->size())) return;
        // A copy: a reply may replace the rows while the detail is open.
        const Record record = (*rows)[static_cast<size_t>(index)];
        member->openDetail(record);
    };

    // Refresh reloads and puts focus back on the list.
    dialog->refreshButton->Bind(wxEVT_BUTTON, [load, list](wxCommandEvent&) {
        load();
        list->SetFocus();
    });
    BindListDialogBackButton(dialog, kListDialogBackId, kListDialogBackId);
    BindDialogCloseKeys(dialog, kListDialogBackId);
    // Detail keys are bound only when rows open something, so on the forex list Enter keeps its
    // default handling.
    if (member->openDetail) {
        list->Bind(wxEVT_KEY_DOWN, [openSelected](wxKeyEvent& event) {
            const int key = event.GetKeyCode();
            // Enter and keypad Enter open the detail; every other key is skipped on to default
            // handling.
            if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
                openSelected();
                return;
            }
            event.Skip();
        });
        list->Bind(wxEVT_LISTBOX_DCLICK, [openSelected](wxCommandEvent&) { openSelected(); });
    }

    // The first request starts before the modal loop, and the list stays empty until its reply
    // arrives.
    load();
    RunListDialogModal(dialog);
}

// ranking rows of one market, as the ranking requests deliver them
MarketListMember<EmFundRankingItem> RankingMember(MainFrame* frame, RankingListKind kind, const char* empty,
                                                  const char* failure,
                                                  std::function<void(int, ApiClient::RankingCallback)> fetch) {
    // Only forex rankings leave openDetail empty. Every other market opens the ranking detail
    // dialog.
    MarketListMember<EmFundRankingItem> member;
    member.emptyText = U(empty);
    member.failurePrefix = U(failure);
    member.rowText = [kind](const EmFundRankingItem& item) { return RankingRowText(kind, item); };
    member.fetch = std::move(fetch);
    if (kind != RankingListKind::Forex) {
        member.openDetail = [frame](const EmFundRankingItem& item) { frame->ShowRankingItemDetailDialog(item); };
    }
    return member;
}

}  // namespace

MarketListDialog::MarketListDialog(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxSize(820, 560)) {
    SetMinSize(wxSize(760, 520));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* tools = new wxBoxSizer(wxHORIZONTAL);
    tools->Add(new wxStaticText(this, wxID_ANY, U("条数")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    // Offers 20, 50 and 100 rows; selection index 1 makes 50 the default.
    const wxString counts[] = {U("20"), U("50"), U("100")};
    countChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 3, counts);
    countChoice->SetSelection(1);
    tools->Add(countChoice, 0, wxRIGHT, 10);
    refreshButton = new wxButton(this, wxID_ANY, U("刷新"));
    tools->Add(refreshButton, 0);
    tools->AddStretchSpacer(1);
    sizer->Add(tools, 0, wxEXPAND | wxALL, 8);
    list = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    // The count label names the choice; the list is named after the dialog.
    ApplyAccessibleName(countChoice, U("条数"));
    ApplyAccessibleName(list, title);
    sizer->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    backButton = new wxButton(this, kListDialogBackId, U("返回"));
    sizer->Add(backButton, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(sizer);
    Layout();
}

// Marks the dialog gone so replies that arrive after it closes are dropped.
MarketListDialog::~MarketListDialog() { *alive = false; }

// Lines are inserted after layout, the first one is selected and focused, and the back and close
// keys behave as in the list dialog.
ListDetailDialog::ListDetailDialog(wxWindow* parent, const wxString& title, const wxArrayString& lines)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxSize(560, 420)) {
    SetMinSize(wxSize(520, 380));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    list = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    ApplyAccessibleName(list, title);
    sizer->Add(list, 1, wxEXPAND | wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    quoteButton = new wxButton(this, wxID_ANY, U("查看行情"));
    buttons->Add(quoteButton, 0, wxRIGHT, 8);
    buttons->AddStretchSpacer(1);
    backButton = new wxButton(this, kListDialogBackId, U("返回"));
    buttons->Add(backButton, 0);
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(sizer);
    Layout();
    list->InsertItems(lines, 0);
    SelectListLine(list, 0);
    list->SetFocus();
    BindListDialogBackButton(this, kListDialogBackId, kListDialogBackId);
    BindDialogCloseKeys(this, kListDialogBackId);
}

// The ranking type and the chosen count are passed straight to the Hong Kong request.
void MainFrame::ShowHkRankingDialog(const std::string& type, const wxString& title) {
    RunMarketListDialog(this, title,
                        RankingMember(this, RankingListKind::HongKong, "暂无港股榜单数据", "获取港股榜单失败: ",
                                      [this, type](int count, ApiClient::RankingCallback callback) {
                                          apiClient.FetchHkRankings(type, count, std::move(callback));
                                      }));
}

void MainFrame::ShowFundRankingDialog(const std::string& type, const wxString& title) {
    RunMarketListDialog(this, title,
                        RankingMember(this, RankingListKind::Fund, "暂无基金榜单数据", "获取基金榜单失败: ",
                                      [this, type](int count, ApiClient::RankingCallback callback) {
                                          apiClient.FetchFundRankings(type, count, std::move(callback));
                                      }));
}

void MainFrame::ShowUsRankingDialog(const std::string& type, const wxString& title) {
    RunMarketListDialog(this, title,
                        RankingMember(this, RankingListKind::Us, "暂无美股榜单数据", "获取美股榜单失败: ",
                                      [this, type](int count, ApiClient::RankingCallback callback) {
                                          apiClient.FetchUsRankings(type, count, std::move(callback));
                                      }));
}

void MainFrame::ShowForexRankingDialog(const std::string& type, const wxString& title) {
    RunMarketListDialog(this, title,
                        RankingMember(this, RankingListKind::Forex, "暂无外汇榜单数据", "获取外汇榜单失败: ",
                                      [this, type](int count, ApiClient::RankingCallback callback) {
                                          apiClient.FetchForexRankings(type, count, std::move(callback));
                                      }));
}

void MainFrame::ShowAShareRankingDialog(const std::string& market, const std::string& type, const wxString& title) {
    // Empty texts are passed first because the A-share texts are built from the title just below.
    auto member = RankingMember(this, RankingListKind::AShare, "", "",
                                [this, market, type](int count, ApiClient::RankingCallback callback) {
                                    apiClient.FetchRankings(market, type, count, std::move(callback));
                                });
    member.emptyText = title + U("暂无数据");
    member.failurePrefix = title + U("获取失败: ");
    RunMarketListDialog(this, title, std::move(member));
}

// Side and types are passed unchanged to the stock-change request along with the count.
void MainFrame::ShowStockChangesDialog(const std::string& side, const std::string& types, const wxString& title) {
    MarketListMember<EmStockChangeItem> member;
    member.emptyText = U("暂无异动数据");
    member.failurePrefix = U("获取股票异动失败: ");
    member.rowText = [](const EmStockChangeItem& item) { return StockChangeRowText(item); };
    member.fetch = [this, side, types](int count, ApiClient::StockChangeCallback callback) {
        apiClient.FetchStockChanges(side, types, count, std::move(callback));
    };
    member.openDetail = [this](const EmStockChangeItem& item) { ShowStockChangeDetailDialog(item); };
    RunMarketListDialog(this, title, std::move(member));
}

// Looks up the pair by exact category and label, opens that A-share ranking titled with the label
// and returns true. Returns false when nothing matches.
bool MainFrame::OpenMarketRanking(const wxString& category, const wxString& label) {
    struct Entry {
        const char* category;
        const char* market;
        const char* label;
        const char* type;
    };
    // The a_share market has six types, amplitude included; the bj market has five, with no
    // amplitude.
    static const Entry kEntries[] = {
        {"A股自选", "a_share", "沪深涨幅排行", "gainers"},   {"A股自选", "a_share", "沪深跌幅排行", "losers"},
        {"A股自选", "a_share", "沪深成交量排行", "volume"},  {"A股自选", "a_share", "沪深成交额排行", "amount"},
        {"A股自选", "a_share", "沪深换手率排行", "turnover"}, {"A股自选", "a_share", "沪深振幅排行", "amplitude"},
        {"北交所自选", "bj", "京市涨幅排行", "gainers"},      {"北交所自选", "bj", "京市跌幅排行", "losers"},
        {"北交所自选", "bj", "京市成交量排行", "volume"},     {"北交所自选", "bj", "京市成交额排行", "amount"},
        {"北交所自选", "bj", "京市换手率排行", "turnover"},
    };
    for (const Entry& entry : kEntries) {
        if (category == U(entry.category) && label == U(entry.label)) {
            ShowAShareRankingDialog(entry.market, entry.type, label);
            return true;
        }
    }
    return false;
}

void MainFrame::ShowRankingItemDetailDialog(const EmFundRankingItem& item) {
    auto* dialog = new ListDetailDialog(this, U("基金榜单详情"), RankingItemDetailLines(item));
    // Every ranking row opens its trades as a fund: the detail dialog is shared by every market.
    const StockItem stock{item.name, item.symbol, "fund"};
    dialog->quoteButton->Bind(wxEVT_BUTTON, [this, stock](wxCommandEvent&) { ShowRealtimeTradesDialog(stock); });
    RunListDialogModal(dialog);
}

void MainFrame::ShowStockChangeDetailDialog(const EmStockChangeItem& item) {
    auto* dialog = new ListDetailDialog(this, U("股票异动详情"), StockChangeDetailLines(item));
    // Stock-change rows open their trades with the market word "A".
    const StockItem stock{item.name, item.symbol, "A"};
    dialog->quoteButton->Bind(wxEVT_BUTTON, [this, stock](wxCommandEvent&) { ShowRealtimeTradesDialog(stock); });
    RunListDialogModal(dialog);
}
