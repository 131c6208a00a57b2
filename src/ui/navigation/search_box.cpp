// The main window's search: the instrument catalogue, the search box with its candidate list, the
// remote supplement and the Enter search, and the background refresh of the whole-market snapshot.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <wx/textctrl.h>

#include "app/api_errors.h"
#include "app/main_frame.h"
#include "app/panels.h"
#include "app/text_helpers.h"
#include "speech/accessible.h"
#include "speech/utf8_text.h"
#include "ui/navigation/code_rules.h"
#include "ui/navigation/quote_phrasing.h"
#include "ui/navigation/search_logic.h"
#include "watchlist/watch_list_control.h"

namespace {

// Converts to UTF-8 first, then trims; both catalogue lookups and the remote query use this form.
std::string TrimmedUtf8(const wxString& text) { return TrimSpaces(text.utf8_string()); }

// A Shanghai or Shenzhen stock candidate, whose row shows its instrument data.
bool IsAShareCandidate(const StockItem& item) { return IsMainlandStock(item); }

// Compared in ASCII lower case, so "Index" and "INDEX" both count.
bool IsIndexCandidate(const StockItem& item) { return ToLowerAscii(item.market) == "index"; }

wxString WithoutTrailingSpaces(wxString text) {
    // Trim(true) strips only from the right; leading spaces stay in the text.
    text.Trim(true);
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Instrument catalogue

void MainFrame::EnsureInstrumentLists(std::function<void()> completion) {
    // Once loaded, the completion runs at once on the caller's stack; otherwise it waits in the
    // pending queue.
    if (search.instrumentsLoaded) {
        if (completion) completion();
        return;
    }
    search.pendingInstrumentActions.push_back(std::move(completion));
    // Only the first caller starts the downloads; later callers just queue their completion for
    // the same load.
    if (search.instrumentsLoading) return;
    search.instrumentsLoading = true;
    // Six matches the six Fetch calls below; each reply decrements it, and the last one runs the
    // queued actions.
    auto listsOutstanding = std::make_shared<int>(6);
    std::weak_ptr<int32_t> token = GetLifetimeToken();
    // Each list's reply is queued to the GUI thread; only the A-share and Beijing lists report a failure.
    auto callback = [this, token, listsOutstanding](const char* failurePrefix) {
        const std::string prefix = failurePrefix ? failurePrefix : "";
        return [this, token, listsOutstanding, prefix](const std::vector<StockItem>& items, const std::string& error) {
            QueueToFrame(this, token, [this, listsOutstanding, prefix, items, error] {
                // A null prefix becomes empty, so the Hong Kong, US, fund and index lists fail
                // silently.
                if (!error.empty() && !prefix.empty()) {
                    ShowStatusMessage(U(prefix.c_str()) + Utf8ToWx(FormatApiErrorMessage(error)));
                }
                // The items are indexed whether or not an error came back.
                search.catalogue.IndexInstrumentList(items);
                FinishInstrumentListLoad(listsOutstanding);
            });
        };
    };
    apiClient.FetchAShareList(0, callback("股票列表获取失败: "));
    apiClient.FetchBjStockList(callback("北交所列表获取失败: "));
    apiClient.FetchHkStockList(callback(nullptr));
    apiClient.FetchUsStockList(callback(nullptr));
    apiClient.FetchFundList(callback(nullptr));
    apiClient.FetchIndexList(callback(nullptr));
}

void MainFrame::FinishInstrumentListLoad(const std::shared_ptr<int>& listsOutstanding) {
    // Every reply but the last stops here.
    if (--*listsOutstanding > 0) return;
    // Loaded only if the catalogue ended up with keys. If every list failed, the flag stays false,
    // and the next EnsureInstrumentLists call starts a fresh download.
    search.instrumentsLoaded = search.catalogue.HasKeys();
    search.instrumentsLoading = false;
    // The queue is swapped out before running. An action that calls EnsureInstrumentLists again
    // then pushes into a fresh queue, not the one being iterated.
    std::vector<std::function<void()>> actions;
    actions.swap(search.pendingInstrumentActions);
    for (const std::function<void()>& action : actions) {
        if (action) action();
    }
}

// ---------------------------------------------------------------------------------------------
// Search box

void MainFrame::OnSearchText(wxCommandEvent&) {
    if (!searchCtrl) return;
    const wxString text = searchCtrl->GetValue();
    search.currentSearchText = text;
    // Before the catalogue is ready, a non-empty text arms a 60 ms remote search, so candidates
    // can come from the service meanwhile.
    if (search.instrumentsLoaded) {
        UpdateSearchCandidates(text);
        return;
    }
    if (text.empty()) {
        ClearSearchCandidates();
    } else {
        search.pendingSearchQuery = text;
        searchTimer.StartOnce(60);
        SetAccessibleStatusText(U("输入 ") + text + U("，正在搜索候选"));
    }
    // Every keystroke before the load queues its own completion with its own text. They run in
    // typing order, so the latest text is applied last.
    EnsureInstrumentLists([this, text] { UpdateSearchCandidates(text); });
}

void MainFrame::UpdateSearchCandidates(const wxString& text) {
    const std::string keyword = TrimmedUtf8(text);
    if (keyword.empty()) {
        ClearSearchCandidates();
        SetAccessibleStatusText(U("提示: 请输入股票代码或名称，输入时会显示候选"));
        return;
    }
    // Matched in ASCII lower case, capped at kMaxSearchCandidates.
    search.searchCandidates = search.catalogue.CollectCandidates(ToLowerAscii(keyword), kMaxSearchCandidates);
    FillCandidateList();
    const size_t found = search.searchCandidates.size();
    if (found > 0) {
        SetAccessibleStatusText(U("输入 ") + text + U("，候选 ") + Utf8ToWx(CandidateNames(search.searchCandidates)));
        // Local hits may still be supplemented remotely after 100 ms. Otherwise the timer is
        // stopped so that a search armed by an earlier keystroke does not fire.
        if (WantsRemoteSearch(keyword, found)) {
            search.pendingSearchQuery = text;
            searchTimer.StartOnce(100);
        } else {
            searchTimer.Stop();
        }
        return;
    }
    SetAccessibleStatusText(U("输入 ") + text + U("，正在搜索候选"));
    search.pendingSearchQuery = text;
    searchTimer.StartOnce(100);
}

void MainFrame::FillCandidateList() {
    if (!candidateList) return;
    // Freeze and Thaw bracket the rebuild so the list is not redrawn row by row.
    candidateList->Freeze();
    std::vector<WatchListRow> rows;
    for (const StockItem& candidate : search.searchCandidates) {
        const std::string key = MakeInstrumentKey(candidate);
        auto info = search.candidateInfoCache.find(key);
        auto quote = search.candidateQuoteCache.find(key);
        const StockInstrumentInfo* infoPtr =
            info != search.candidateInfoCache.end() && info->second.valid ? &info->second : nullptr;
        const QuoteData* quotePtr =
            quote != search.candidateQuoteCache.end() && quote->second.status != 0 ? &quote->second : nullptr;
        bool loading = false;
        // Only A-share rows (waiting for info) and index rows (waiting for a quote) can show a
        // loading state; other markets never do.
        if (IsAShareCandidate(candidate)) {
            loading = search.candidateInfoPending.count(key) > 0;
        } else if (IsIndexCandidate(candidate)) {
            loading = search.candidateQuotePending.count(key) > 0;
        }
        WatchListRow row = FormatIndexQuoteText(candidate, infoPtr, quotePtr, loading);
        if (row.text.empty()) row.text = row.name;
        if (row.accessible_text.empty()) {
            row.accessible_text = row.text;
            for (const std::string* line : {&row.detail_line1, &row.detail_line2}) {
                if (!line->empty()) row.accessible_text += "，" + *line;
            }
        }
        rows.push_back(std::move(row));
    }
    candidateList->SetRows(std::move(rows));
    const size_t count = search.searchCandidates.size();
    if (count > 0) {
        candidateList->SetSelection(0);
        // Height is 32 DIPs per row for up to six rows, plus 8. For example, 3 candidates give 104
        // and 10 candidates give 200.
        candidateList->SetMinSize(wxSize(-1, FromDIP(32 * static_cast<int>(std::min<size_t>(count, 6)) + 8)));
        candidateList->Show();
        // The flag is consumed by one fill, so later fills do not pull the focus back into the
        // list.
        if (search.focusCandidatesOnFill) {
            candidateList->SetFocus();
            MoveCandidateSelection(0);
            search.focusCandidatesOnFill = false;
        }
    } else {
        candidateList->Hide();
    }
    candidateList->Thaw();
    if (searchArea) searchArea->Layout();
    NotifyCandidateSelection();
    // Runs last, so any reply it triggers refreshes rows that already exist.
    LoadCandidateRowData();
}

void MainFrame::OnSearchKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    const bool listShown = candidateList && candidateList->IsShown() && !search.searchCandidates.empty();
    // Plain Tab closes the candidates and moves between areas. If CycleFocusArea declines, the key
    // gets default handling.
    if (key == WXK_TAB && !event.ControlDown() && !event.AltDown()) {
        ClearSearchCandidates();
        if (CycleFocusArea(!event.ShiftDown())) return;
        event.Skip();
        return;
    }
    if (listShown) {
        switch (key) {
            case WXK_DOWN:
                MoveCandidateSelection(+1);
                candidateList->SetFocus();
                return;
            case WXK_UP: FocusSearchField(); return;
            case WXK_ESCAPE: ClearSearchCandidates(); return;
            case WXK_RETURN:
            case WXK_NUMPAD_ENTER: {
                // OnSearchTextEnter never reads its event, so an empty one is enough.
                wxCommandEvent empty;
                OnSearchTextEnter(empty);
                return;
            }
            default: break;
        }
    }
    // Below this point only Down on a non-empty text is handled; it forces a local search and
    // moves the focus into the result.
    if (key != WXK_DOWN) {
        event.Skip();
        return;
    }
    const wxString text = WithoutTrailingSpaces(searchCtrl ? searchCtrl->GetValue() : wxString());
    if (text.empty()) {
        event.Skip();
        return;
    }
    search.focusCandidatesOnFill = true;
    UpdateSearchCandidates(text);
    // Local candidates appeared, so the focus moves now and the flag is cleared. If there are
    // none, the flag stays set for the remote fill.
    if (candidateList && candidateList->IsShown() && !search.searchCandidates.empty()) {
        candidateList->SetFocus();
        MoveCandidateSelection(0);
        search.focusCandidatesOnFill = false;
        return;
    }
    // Nothing local: ask the service at once; its first fill moves the focus into the list.
    search.pendingSearchQuery = text;
    searchTimer.Stop();
    StartRemoteSearch(text);
    FocusSearchField();
}

// ClearSearchCandidates empties the pending query, and StartRemoteSearch ignores an empty query.
void MainFrame::OnSearchTimer(wxTimerEvent&) { StartRemoteSearch(search.pendingSearchQuery); }

void MainFrame::OnSearchTextEnter(wxCommandEvent&) {
    const wxString text = WithoutTrailingSpaces(searchCtrl ? searchCtrl->GetValue() : wxString());
    if (text.empty()) {
        ClearSearchCandidates();
        return;
    }
    // Copied, together with the selection below, because ClearSearchCandidates empties both before
    // they are used.
    const std::vector<StockItem> candidates = search.searchCandidates;
    const int selection = candidateList && candidateList->IsShown() ? candidateList->GetSelection() : wxNOT_FOUND;
    ClearSearchCandidates();
    if (!candidates.empty()) {
        // Takes the highlighted row when it is in range, otherwise the first candidate.
        const StockItem chosen =
            selection >= 0 && selection < static_cast<int>(candidates.size()) ? candidates[static_cast<size_t>(selection)]
                                                                              : candidates.front();
        if (searchCtrl) searchCtrl->ChangeValue(FormatCurrentItemText(chosen));
        ShowMarketDetailDialog(chosen, true, nullptr);
        return;
    }
    ShowStatusMessage(U("搜索中..."));
    std::weak_ptr<int32_t> token = GetLifetimeToken();
    // With no candidates, a one-off remote search runs. Its reply goes to OnSearchResult without
    // the sequence check of StartRemoteSearch.
    apiClient.FetchSearchSuggestions(text.utf8_string(),
                                     [this, token](const std::vector<StockItem>& results, const std::string& error) {
                                         QueueToFrame(this, token, [this, results, error] { OnSearchResult(results, error); });
                                     });
}

void MainFrame::OnSearchResult(const std::vector<StockItem>& results, const std::string& error) {
    if (!error.empty()) {
        ShowStatusMessage(U("搜索失败: ") + Utf8ToWx(FormatApiErrorMessage(error)));
        return;
    }
    if (results.empty()) {
        ShowStatusMessage(U("未搜索到结果"));
        return;
    }
    // Only the first remote result is opened, after matching it against the local catalogue.
    const StockItem resolved = search.catalogue.RankLocalCandidates(results.front());
    if (searchCtrl) searchCtrl->ChangeValue(FormatCurrentItemText(resolved));
    ShowMarketDetailDialog(resolved, true, nullptr);
}

void MainFrame::StartRemoteSearch(const wxString& text) {
    const std::string query = TrimmedUtf8(text);
    if (query.empty()) return;
    // Each request takes a new number, and only the reply matching the latest number is applied.
    // For example, typing "60" and then "600" sends requests 5 and 6, and the reply to 5 is
    // dropped. An empty query returns before the number changes.
    const uint64_t sequence = ++search.searchSequence;
    std::weak_ptr<int32_t> token = GetLifetimeToken();
    apiClient.FetchSearchSuggestions(
        query, [this, token, text, sequence](const std::vector<StockItem>& results, const std::string& error) {
            QueueToFrame(this, token, [this, text, sequence, results, error] {
                // Only the latest remote search counts, and a failed one changes nothing.
                if (sequence != search.searchSequence || !error.empty()) return;
                ApplySearchResults(text, results);
            });
        });
}

void MainFrame::ApplySearchResults(const wxString& query, const std::vector<StockItem>& results) {
    const std::string current = TrimmedUtf8(searchCtrl ? searchCtrl->GetValue() : wxString());
    // Dropped if the box no longer holds the queried text (compared trimmed), since the candidates
    // would belong to a different query.
    if (current != TrimmedUtf8(query)) return;
    // Remote results are appended after the local ones, up to kMaxSearchCandidates. Duplicates are
    // skipped by instrument key after resolving, and results without a key are skipped.
    for (const StockItem& result : results) {
        if (search.searchCandidates.size() >= kMaxSearchCandidates) break;
        const StockItem resolved = search.catalogue.RankLocalCandidates(result);
        const std::string key = MakeInstrumentKey(resolved);
        if (key.empty()) continue;
        const bool known = std::any_of(search.searchCandidates.begin(), search.searchCandidates.end(),
                                       [&](const StockItem& c) { return MakeInstrumentKey(c) == key; });
        if (!known) search.searchCandidates.push_back(resolved);
    }
    FillCandidateList();
    if (!search.searchCandidates.empty()) {
        SetAccessibleStatusText(U("输入 ") + query + U("，候选 ") + Utf8ToWx(CandidateNames(search.searchCandidates)));
    }
}

void MainFrame::ClearSearchCandidates() {
    // The state is reset before the null check, so it is cleared even when there is no candidate
    // list.
    search.searchCandidates.clear();
    search.pendingSearchQuery.clear();
    search.focusCandidatesOnFill = false;
    searchTimer.Stop();
    if (!candidateList) return;
    candidateList->SetRows({});
    // Layout is redone only when the list actually hides.
    if (candidateList->IsShown()) {
        candidateList->Hide();
        if (searchArea) searchArea->Layout();
    }
}

// ---------------------------------------------------------------------------------------------
// Candidate list

void MainFrame::MoveCandidateSelection(int step) {
    if (!candidateList || !candidateList->IsShown() || search.searchCandidates.empty()) return;
    const int count = static_cast<int>(search.searchCandidates.size());
    const int current = candidateList->GetSelection();
    // With no selection, any step lands on row 0; otherwise the step is clamped to the list. For
    // example, 5 rows, row 4 and step +1 stays on 4. A step of 0 keeps the row and only
    // re-announces it.
    const int target = current < 0 ? 0 : std::clamp(current + step, 0, count - 1);
    candidateList->SetSelection(target);
    candidateList->RefreshAll();
    NotifyCandidateSelection();
    const StockItem& candidate = search.searchCandidates[static_cast<size_t>(target)];
    // Spoken by name, or by code when the name is empty.
    SetAccessibleStatusText(U("当前候选 ") + Utf8ToWx(candidate.name.empty() ? candidate.code : candidate.name));
}

void MainFrame::NotifyCandidateSelection() {
    if (!candidateList || !candidateList->IsShown() || candidateList->rows.empty()) return;
    const int selection = candidateList->GetSelection();
    // Accessible child ids start at 1, so row 0 is child 1; no selection also reports child 1.
    const int child = selection < 0 ? 1 : selection + 1;
    NotifyAccessibleEvent(kAccEventFocus, candidateList, kAccObjIdClient, child);
    NotifyAccessibleEvent(kAccEventSelection, candidateList, kAccObjIdClient, child);
}

void MainFrame::OnCandidateListSelected(wxCommandEvent&) {
    const int selection = candidateList ? candidateList->GetSelection() : wxNOT_FOUND;
    // Only a selection inside the candidate vector is announced.
    if (selection >= 0 && selection < static_cast<int>(search.searchCandidates.size())) NotifyCandidateSelection();
}

void MainFrame::OnCandidateListDClick(wxCommandEvent&) { OpenSelectedSearchCandidate(); }

void MainFrame::OnCandidateListKeyDown(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
        case WXK_TAB:
            // Ctrl+Tab and Alt+Tab fall through to the text editor, which lets them pass with
            // Skip.
            if (event.ControlDown() || event.AltDown()) break;
            ClearSearchCandidates();
            if (CycleFocusArea(!event.ShiftDown())) return;
            break;
        case WXK_UP:
            // Up from the top row returns the focus to the search field.
            if (candidateList->GetSelection() > 0) {
                MoveCandidateSelection(-1);
            } else {
                FocusSearchField();
            }
            return;
        case WXK_DOWN: MoveCandidateSelection(+1); return;
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER: OpenSelectedSearchCandidate(); return;
        case WXK_ESCAPE:
            ClearSearchCandidates();
            FocusSearchField();
            return;
        default: break;
    }
    // Any other key edits the search text, so typing continues while the focus is in the list.
    EditSearchTextFromCandidateList(event);
}

void MainFrame::EditSearchTextFromCandidateList(wxKeyEvent& event) {
    if (!searchCtrl) return;
    wxString text = searchCtrl->GetValue();
    long pos = searchCtrl->GetInsertionPoint();
    // A negative insertion point means end of text; any position is also clamped to the length.
    if (pos < 0) pos = static_cast<long>(text.length());
    pos = std::min(pos, static_cast<long>(text.length()));
    const int key = event.GetKeyCode();
    if (key == WXK_TAB) {
        event.Skip();
        return;
    }
    if (key == WXK_BACK) {
        if (pos <= 0 || text.empty()) {
            event.Skip();
            return;
        }
        // Backspace removes the character before the caret. For example, "600" with the caret at 3
        // becomes "60" with the caret at 2.
        text.erase(static_cast<size_t>(pos - 1), 1);
        --pos;
    } else if (key == WXK_DELETE) {
        if (pos >= static_cast<long>(text.length())) {
            event.Skip();
            return;
        }
        text.erase(static_cast<size_t>(pos), 1);
    } else {
        const wxChar c = event.GetUnicodeKey();
        // Non-character keys and control characters (below 0x20 and 0x7F) are left to default
        // handling.
        if (c == WXK_NONE || c < 0x20 || c == 0x7F) {
            event.Skip();
            return;
        }
        text.insert(static_cast<size_t>(pos), 1, c);
        ++pos;
    }
    // ChangeValue sends no text event, so the stored text and the candidate update are done here
    // by hand.
    searchCtrl->ChangeValue(text);
    searchCtrl->SetInsertionPoint(pos);
    search.currentSearchText = text;
    FocusSearchField();
    UpdateSearchCandidates(text);
}

void MainFrame::OpenSelectedSearchCandidate() {
    // With no candidates, this falls back to the Enter search path.
    if (search.searchCandidates.empty()) {
        wxCommandEvent empty;
        OnSearchTextEnter(empty);
        return;
    }
    const int selection = candidateList && candidateList->IsShown() ? candidateList->GetSelection() : wxNOT_FOUND;
    const StockItem chosen = selection >= 0 && selection < static_cast<int>(search.searchCandidates.size())
                                 ? search.searchCandidates[static_cast<size_t>(selection)]
                                 : search.searchCandidates.front();
    ClearSearchCandidates();
    // Cleared first, and ChangeValue sends no text event, so the candidate list stays closed after
    // the box is set.
    if (searchCtrl) searchCtrl->ChangeValue(FormatCurrentItemText(chosen));
    ShowMarketDetailDialog(chosen, true, nullptr);
}

void MainFrame::LoadCandidateRowData() {
    std::weak_ptr<int32_t> token = GetLifetimeToken();
    for (const StockItem& candidate : search.searchCandidates) {
        const std::string key = MakeInstrumentKey(candidate);
        if (key.empty()) continue;
        if (IsIndexCandidate(candidate)) {
            // insert() returns false for a key already pending, so each instrument has at most one
            // request in flight. A cached key is never fetched again.
            if (search.candidateQuoteCache.count(key) || !search.candidateQuotePending.insert(key).second) continue;
            apiClient.FetchRealtimeQuote(candidate, [this, token, key](const QuoteData& quote, const std::string& error) {
                QueueToFrame(this, token, [this, key, quote, error] {
                    // Pending is cleared even on failure and only good data is cached, so a failed
                    // row is fetched again on the next fill.
                    search.candidateQuotePending.erase(key);
                    if (error.empty() && quote.status != 0) search.candidateQuoteCache[key] = quote;
                    RefreshCandidateRow(key);
                });
            });
        } else if (IsAShareCandidate(candidate)) {
            if (search.candidateInfoCache.count(key) || !search.candidateInfoPending.insert(key).second) continue;
            apiClient.FetchInstrumentInfo(
                candidate, [this, token, key](const StockInstrumentInfo& info, const std::string& error) {
                    QueueToFrame(this, token, [this, key, info, error] {
                        search.candidateInfoPending.erase(key);
                        if (error.empty() && info.valid) search.candidateInfoCache[key] = info;
                        RefreshCandidateRow(key);
                    });
                });
        }
    }
}

void MainFrame::RefreshCandidateRow(const std::string& key) {
    if (!candidateList) return;
    // Both vectors bound the loop because the candidates may have changed since the request. If
    // the key is gone, nothing is refreshed; only the first matching row is replaced.
    for (size_t i = 0; i < search.searchCandidates.size() && i < candidateList->rows.size(); ++i) {
        const StockItem& candidate = search.searchCandidates[i];
        if (MakeInstrumentKey(candidate) != key) continue;
        auto info = search.candidateInfoCache.find(key);
        auto quote = search.candidateQuoteCache.find(key);
        // Either pending set counts as loading. The caches hold only valid entries, so no validity
        // check is needed.
        const bool loading = search.candidateInfoPending.count(key) > 0 || search.candidateQuotePending.count(key) > 0;
        WatchListRow row = FormatIndexQuoteText(candidate, info != search.candidateInfoCache.end() ? &info->second : nullptr,
                                                quote != search.candidateQuoteCache.end() ? &quote->second : nullptr,
                                                loading);
        if (row.text.empty()) row.text = row.name;
        if (row.accessible_text.empty()) {
            row.accessible_text = row.text;
            for (const std::string* line : {&row.detail_line1, &row.detail_line2}) {
                if (!line->empty()) row.accessible_text += "，" + *line;
            }
        }
        candidateList->rows[i] = std::move(row);
        candidateList->RefreshRow(i);
        return;
    }
}

bool MainFrame::OpenSelectedCandidateDetail(WatchListControl* list) {
    if (!list) return false;
    const int selection = list->GetSelection();
    if (selection < 0 || selection >= static_cast<int>(list->rows.size())) return false;
    const WatchListRow& row = list->rows[static_cast<size_t>(selection)];
    StockItem stock;
    // The instrument is recovered by matching the row text (or name) against the catalogue. It
    // returns false when no stock matches, so the caller can handle the key itself.
    if (!StockNamedInText(TrimSpaces(row.text.empty() ? row.name : row.text), search.catalogue, &stock)) return false;
    // The second argument is true only when the row comes from the search candidates.
    ShowMarketDetailDialog(stock, list == candidateList, nullptr);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Whole-market snapshot

void MainFrame::StartFullQuotesDownload() {
    // Skipped while closing, inactive, hidden or minimised, and while a download is already
    // running, so only one runs at a time.
    if (closing.load() || !frameActive || !IsShown() || IsIconized() || search.fullQuotesDownloading) return;
    search.fullQuotesDownloading = true;
    std::weak_ptr<int32_t> token = GetLifetimeToken();
    // The client keeps the rows in its snapshot cache (a minute old at most answers at once); the window
    // only learns that the download is over.
    apiClient.FetchFullQuotes([this, token](const std::vector<FullQuote>&, const std::string&) {
        // The flag is cleared on every reply, failed ones included, so the next call can start
        // again.
        QueueToFrame(this, token, [this] { search.fullQuotesDownloading = false; });
    });
}
