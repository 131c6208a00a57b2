// The main window's index dialogs: F1 the global index strip, F3 the Shanghai/Shenzhen main indices.
#include "ui/navigation/index_lists.h"

#include <functional>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>

#include "app/api_errors.h"
#include "app/dialog_keys.h"
#include "app/main_frame.h"
#include "app/text_helpers.h"
#include "speech/accessible_naming.h"
#include "speech/utf8_text.h"
#include "ui/navigation/list_dialog.h"
#include "ui/navigation/list_dialog_rows.h"
#include "ui/navigation/quote_phrasing.h"

namespace {

// Refills the list from a reply: the failure line, "暂无数据", or one line per record (kept in rows).
template <class Record, class RowText>
void ApplyIndexListResult(IndexListDialog* dialog, std::vector<Record>& rows, const std::vector<Record>& records,
                          const std::string& error, RowText rowText) {
    // A reply that arrives after the dialog is hidden changes nothing.
    if (!dialog->IsShown()) return;
    wxListBox* list = dialog->list;
    // The list and rows are cleared together so that line i always maps to rows[i]. This also
    // removes the "加载中..." placeholder.
    list->Clear();
    rows.clear();
    if (!error.empty()) {
        list->Append(U("获取失败: ") + Utf8ToWx(FormatApiErrorMessage(error)));
    } else if (records.empty()) {
        list->Append(U("暂无数据"));
    } else {
        wxArrayString lines;
        for (const Record& record : records) {
            lines.Add(rowText(record));
            rows.push_back(record);
        }
        // Rows are only filled on success, so the failure and no-data lines have no record behind
        // them.
        list->Append(lines);
    }
    // Selects the first line and puts the keyboard cursor on it, whichever outcome was shown.
    SelectListLine(list, 0);
}

// The selected line's record, or null on a line without one ("加载中...", "暂无数据", a failure).
template <class Record>
const Record* SelectedRecord(wxListBox* list, const std::vector<Record>& rows) {
    const int index = list->GetSelection();
    // Any line past the end of rows, including the placeholder, failure or no-data line when rows
    // is empty, yields null.
    if (index < 0 || index >= static_cast<int>(rows.size())) return nullptr;
    return &rows[static_cast<size_t>(index)];
}

// Asks for the quote of a main index; the reply is spoken as a quote line or as " 暂无行情".
void FetchSelectedIndexQuote(MainFrame* frame, const StockItem& index) {
    frame->ShowStatusMessage(U("拉取报价中..."));
    // The reply is handed to QueueToFrame with the frame's lifetime token, so the frame is reached
    // only through it.
    std::weak_ptr<int32_t> token = frame->GetLifetimeToken();
    frame->apiClient.FetchRealtimeQuote(index, [frame, token, index](const QuoteData& quote, const std::string& error) {
        MainFrame::QueueToFrame(frame, token, [frame, index, quote, error] {
            // A quote with status 0, or any error, falls back to the name (or the code when the
            // name is empty) followed by " 暂无行情", both shown and spoken.
            if (error.empty() && quote.status != 0) {
                frame->SpeakText(FormatQuoteCsvLine(frame->nav.quoteMode, index.name, quote.p, quote.ud, quote.pc), false);
                return;
            }
            // The index is captured by value, so the name is still available when the reply comes
            // back.
            const wxString text = Utf8ToWx(index.name.empty() ? index.code : index.name) + U(" 暂无行情");
            frame->ShowStatusMessage(text);
            frame->SpeakText(text, false);
        });
    });
}

// Builds the dialog, asks for its list with `fetch`, binds the list's keys (and double click, when
// `onActivate` is given) and runs it modally.
template <class Record, class Fetch, class RowText, class OnKey>
void RunIndexListDialog(MainFrame* frame, const wxString& title, Fetch fetch, RowText rowText, OnKey onKey,
                        std::function<void(const Record&)> onActivate = {}) {
    // The dialog is created with new and destroyed by RunListDialogModal after the modal loop
    // ends.
    auto* dialog = new IndexListDialog(frame, title);
    // rows is shared by the fetch reply and the key handlers, so both see the same records
    // whichever finishes first.
    auto rows = std::make_shared<std::vector<Record>>();
    std::shared_ptr<bool> alive = dialog->alive;
    std::weak_ptr<int32_t> token = frame->GetLifetimeToken();
    // The request goes out before the modal loop starts, so its reply can fill the list while the
    // dialog is open.
    fetch([frame, token, dialog, alive, rows, rowText](const std::vector<Record>& records, const std::string& error) {
        MainFrame::QueueToFrame(frame, token, [dialog, alive, rows, rowText, records, error] {
            // alive turns false in the dialog's destructor, so a reply that comes after the dialog
            // is gone never dereferences it.
            if (!*alive) return;
            ApplyIndexListResult(dialog, *rows, records, error, rowText);
        });
    });
    wxListBox* list = dialog->list;
    list->Bind(wxEVT_KEY_DOWN, [list, rows, onKey](wxKeyEvent& event) {
        // onKey returns true to consume the key; other keys are skipped on to the list, which
        // keeps its own arrow-key movement.
        if (!onKey(event.GetKeyCode(), SelectedRecord(list, *rows))) event.Skip();
    });
    if (onActivate) {
        list->Bind(wxEVT_LISTBOX_DCLICK, [list, rows, onActivate](wxCommandEvent&) {
            if (const Record* record = SelectedRecord(list, *rows)) {
                // onActivate gets its own copy instead of a pointer into rows.
                const Record copy = *record;
                onActivate(copy);
            }
        });
    }
    // Blocks until the dialog closes.
    RunListDialogModal(dialog);
}

}  // namespace

// The list shows "加载中..." until the reply replaces it, and the title doubles as the list's
// accessible name.
IndexListDialog::IndexListDialog(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxSize(600, 520)) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    list = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    ApplyAccessibleName(list, title);
    sizer->Add(list, 1, wxEXPAND | wxALL, 8);
    backButton = new wxButton(this, kIndexDialogBackId, U("返回"));
    sizer->Add(backButton, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizerAndFit(sizer);
    list->Append(U("加载中..."));
    SelectListLine(list, 0);
    // "返回" ends the modal loop with its own id as the end code.
    BindListDialogBackButton(this, kIndexDialogBackId, kIndexDialogBackId);
    BindDialogCloseKeys(this, kIndexDialogBackId);
}

// Tells any reply still pending that this dialog is gone.
IndexListDialog::~IndexListDialog() { *alive = false; }

void MainFrame::ShowGlobalIndicesDialog() {
    // No activate handler is passed, so a double click does nothing here.
    RunIndexListDialog<GlobalIndexItem>(
        this, U("全球指数"),
        [this](ApiClient::GlobalIndicesCallback callback) { apiClient.FetchGlobalIndices(std::move(callback)); },
        [](const GlobalIndexItem& item) { return GlobalIndexRowText(item); },
        [this](int key, const GlobalIndexItem* item) {
            // Left toggles the quote mode. Right shows and speaks the selected index in the
            // current mode. Both keys are consumed even when no record is selected.
            if (key == WXK_LEFT) {
                ToggleQuoteMode(false);
                return true;
            }
            if (key == WXK_RIGHT) {
                if (item) {
                    const wxString text = GlobalIndexSpeechText(*item, nav.quoteMode);
                    ShowStatusMessage(text);
                    SpeakText(text, false);
                }
                return true;
            }
            return false;
        });
}

void MainFrame::ShowMainIndicesDialog() {
    RunIndexListDialog<StockItem>(
        this, U("沪深主要指数"),
        [this](ApiClient::StockItemsCallback callback) { apiClient.FetchIndexList(std::move(callback)); },
        [](const StockItem& item) { return MainIndexRowText(item); },
        [this](int key, const StockItem* item) {
            // Enter and double click both open the same market detail for a copy of the selected
            // index.
            if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
                // Consumed here, so the list's own activation does not open the detail a second time.
                if (item) {
                    const StockItem stock = *item;
                    ShowMarketDetailDialog(stock, false, nullptr);
                }
                return true;
            }
            if (key == WXK_LEFT) {
                ToggleQuoteMode(false);
                return true;
            }
            if (key == WXK_RIGHT) {
                // Right asks for a live quote instead of reading the row's own fields.
                if (item) FetchSelectedIndexQuote(this, *item);
                return true;
            }
            return false;
        },
        [this](const StockItem& item) { ShowMarketDetailDialog(item, false, nullptr); });
}
