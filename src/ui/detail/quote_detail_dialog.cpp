// The quote detail dialog: its windows, its row renderer and summary, its actions, and how it ends.
#include <algorithm>
#include <memory>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "app/main_frame.h"
#include "app/panels.h"
#include "app/text_helpers.h"
#include "core/text_util.h"
#include "speech/accessible.h"
#include "speech/accessible_naming.h"
#include "speech/utf8_text.h"
#include "ui/detail/detail_rows.h"
#include "ui/detail/detail_session.h"
#include "ui/detail/market_chart_panel.h"
#include "ui/navigation/code_rules.h"
#include "watchlist/watch_list_control.h"

namespace {

// Accepts only ASCII 0 to 9 and is false for empty text.
bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// Maps a stored choice index onto a control with count items: a negative or too-large value
// becomes 0. For example, stored 7 with 5 items gives 0.
int StoredSelection(int32_t stored, unsigned count) {
    return stored < 0 || static_cast<unsigned>(stored) >= count ? 0 : stored;
}

}  // namespace

// Derives the session's classification flags once from the instrument; later renderings and
// actions read only these flags. When the market field normalizes to nothing, the text after the
// first dot of the code is tried. A trailing dot is skipped by the dot + 1 check.
DetailSession::DetailSession(MainFrame* owner, const StockItem& instrument)
    : frame(owner), frameToken(owner->GetLifetimeToken()), item(instrument) {
    std::string market = NormalizeDetailMarket(item.market);
    if (market.empty()) {
        const size_t dot = item.code.find('.');
        if (dot != std::string::npos && dot + 1 < item.code.size()) market = NormalizeDetailMarket(item.code.substr(dot + 1));
    }
    fund = market == "fund" || market == "fd" || LooksLikeFundCode(item.code);
    us = IsUsStock(item);
    index = IsIndexItem(item);
    huShen = IsHuShenStock(item);
    // bareCode is lowercased by SplitStockCode; the news and research dialogs receive it as it
    // stands.
    bareCode = SplitStockCode(item.code);
    sixDigit = bareCode.size() == 6 && AllDigits(bareCode);
    // Covers both five-digit Hong Kong codes and six-digit codes; only lines chosen by this flag
    // open the concept-sector dialog.
    fiveOrSixDigit = (bareCode.size() == 5 || bareCode.size() == 6) && AllDigits(bareCode);
    queryCode = ComparableStockCode(item);
}

// Reads back the hidden working list as label and value pairs. The result is empty when there is
// no list.
std::vector<QuoteDetailRow> DetailSession::ReadWorkingRows() const {
    std::vector<QuoteDetailRow> rows;
    if (!workingList) return rows;
    const int count = workingList->GetItemCount();
    for (int i = 0; i < count; ++i) {
        rows.push_back({workingList->GetItemText(i, 0).utf8_string(), workingList->GetItemText(i, 1).utf8_string()});
    }
    return rows;
}

// Replaces every row of the hidden list, keeping the order of rows.
void DetailSession::WriteWorkingRows(const std::vector<QuoteDetailRow>& rows) {
    if (!workingList) return;
    workingList->DeleteAllItems();
    for (size_t i = 0; i < rows.size(); ++i) {
        const long at = workingList->InsertItem(static_cast<long>(i), Utf8ToWx(rows[i].label));
        workingList->SetItem(at, 1, Utf8ToWx(rows[i].value));
    }
}

// Writes column 1 of at most kSummaryFieldCount pre-built rows, showing "-" for empty values. All
// colours are reset first. Rows 1 and 2 then turn red for a positive direction and green for a
// negative one. Freeze and Thaw batch the updates, and the dialog is laid out again afterwards.
void DetailSession::FillSummaryList(const std::vector<QuoteDetailRow>& kept) {
    if (!summaryList) return;
    const auto values = BuildSummaryValues(kept);
    const wxColour plain(58, 66, 76);
    summaryList->Freeze();
    for (size_t i = 0; i < kSummaryFieldCount && static_cast<int>(i) < summaryList->GetItemCount(); ++i) {
        summaryList->SetItem(static_cast<long>(i), 1, values[i].empty() ? wxString("-") : Utf8ToWx(values[i]));
        summaryList->SetItemTextColour(static_cast<long>(i), plain);
    }
    const int direction = SummaryDirection(kept);
    const wxColour colour = direction > 0 ? wxColour(215, 59, 71) : (direction < 0 ? wxColour(33, 167, 115) : plain);
    // Rows 1 and 2 are "最新" and "涨跌幅".
    summaryList->SetItemTextColour(1, colour);
    summaryList->SetItemTextColour(2, colour);
    summaryList->Thaw();
    if (dialog) {
        dialog->Layout();
        dialog->PostSizeEvent();
    }
}

// Each set of loaded rows passes through here. The rows are stored in lastRows so a watch-state
// change can re-render them. Then the rows are filtered, given a leading "股票" row, summarized, and
// turned into the action lines of the quote list. knownName and knownCode keep a name and code
// across renderings when the item has none.
void DetailSession::RenderDetailRows(const std::vector<QuoteDetailRow>& rows) {
    lastRows = rows;
    std::string name = item.name.empty() ? knownName : item.name;
    std::string code = item.code.empty() ? knownCode : item.code;
    // The "股票" row is derived on every rendering, so one read back from the working list is dropped.
    std::vector<QuoteDetailRow> input;
    for (const QuoteDetailRow& row : rows) {
        if (row.label != "股票") input.push_back(row);
    }
    // Filtering uses the item's own name and code, before any fallback to the watch selection
    // below.
    std::vector<QuoteDetailRow> kept = FilterDetailRows(input, name, code);
    if (code.empty()) {
        // An instrument without any code: the stock selected in the watch view stands in.
        StockItem copy = item;
        if (const StockItem* selected = frame->SelectedWatchStock()) copy = *selected;
        if (name.empty()) name = copy.name;
        if (!copy.code.empty()) code = copy.code;
        // For a Hong Kong stock a five-digit bare code replaces the full code, so "hk00700" is
        // shown as "00700".
        if (IsHkStock(copy) && !code.empty()) {
            const std::string bare = SplitStockCode(copy.code);
            if (bare.size() == 5) code = bare;
        }
    }
    knownName = name;
    knownCode = code;
    PrependStockRow(kept, name, code);
    FillSummaryList(kept);

    if (quoteList) {
        // The previous selection is kept while it is still in range; otherwise the first line is
        // selected. An empty list gets no selection.
        const int previous = quoteList->GetSelection();
        DetailActionFacts facts;
        facts.sixDigit = sixDigit;
        facts.fiveOrSixDigit = fiveOrSixDigit;
        facts.index = index;
        facts.huShenOrIndex = huShen || index;
        facts.queryCode = queryCode;
        facts.watchState = watchState;
        // The facts decide which action lines BuildDetailLines offers, including the watch line
        // that follows watchState.
        quoteList->rows = BuildDetailLines(kept, facts);
        const int count = static_cast<int>(quoteList->rows.size());
        quoteList->SetItemCount(static_cast<size_t>(count));
        if (count > 0) {
            quoteList->SetSelection(previous >= 0 && previous < count ? previous : 0);
        } else {
            quoteList->SetSelection(wxNOT_FOUND);
        }
        quoteList->RefreshAll();
    }
    // Written last, so the working list holds exactly the rendered rows, including the "股票" row
    // that the next rendering drops.
    WriteWorkingRows(kept);
}

// Dispatches on the text of the selected line. A line matching none of the cases does nothing.
// refocus goes through a weak reference, so it does nothing once the quote list is destroyed.
void DetailSession::OnDetailActionChosen() {
    if (!quoteList) return;
    const int selected = quoteList->GetSelection();
    if (selected < 0 || selected >= static_cast<int>(quoteList->rows.size())) return;
    const std::string text = quoteList->rows[static_cast<size_t>(selected)].text;
    wxWeakRef<WatchListControl> list = quoteList.get();
    auto refocus = [list] {
        if (list) list->SetFocus();
    };
    if (text == "查看公告") {
        frame->ShowAnnouncementsDialog(item);
        refocus();
    } else if (text == "查看新闻") {
        frame->ShowNewsDialog(bareCode);
        refocus();
    } else if (text == "查看研报") {
        frame->ShowResearchReportsDialog(bareCode);
        refocus();
    } else if (text == "查看均线系统") {
        frame->ShowHistoryIndicatorsDialogSafe(item);
        refocus();
    } else if (text == "查看资金流向") {
        frame->ShowCapitalFlowDialog(item);
        refocus();
    } else if (text == "概念板块") {
        // Concept sectors open only for five- or six-digit codes; any other code just gets the
        // focus back.
        if (fiveOrSixDigit) frame->ShowConceptSectorsDialog(item);
        refocus();
    } else if (text == "检查自选状态...") {
        frame->ShowStatusMessage(U("正在检查自选状态..."));
        RefreshDetailWatchState();
        refocus();
    } else if (text == "加入自选" || text == "删除自选") {
        const bool add = text == "加入自选";
        if (queryCode.empty()) {
            frame->ShowStatusMessage(add ? U("股票代码无效，无法加入自选") : U("股票代码无效，无法删除自选"));
            refocus();
            return;
        }
        if (!frame->EnsureLoggedIn()) {
            refocus();
            return;
        }
        // While the change runs the row reads "检查自选状态...": a second Enter sends no second change.
        watchState = DetailWatchActionState::Checking;
        // Re-rendering the stored rows swaps the add or remove line for the checking line.
        if (!lastRows.empty()) RenderDetailRows(lastRows);
        // The result reaches the main window even when the dialog has closed meanwhile.
        auto self = shared_from_this();
        // The reply is queued to the main window with the token taken at construction. The
        // captured self keeps the session alive until the handler has run.
        auto done = [self, add](const ApiResponse& reply) {
            MainFrame::QueueToFrame(self->frame, self->frameToken, [self, add, reply] {
                if (add) {
                    self->frame->HandleDetailAddWatchResult(reply, self);
                } else {
                    self->frame->HandleRemoveWatchResult(reply, self);
                }
            });
        };
        if (add) {
            // userId is narrowed to 32 bits for the request.
            frame->apiClient.AddWatchItem(static_cast<int32_t>(frame->userId), frame->sessionToken, queryCode,
                                          item.name, done);
        } else {
            frame->apiClient.RemoveWatchItem(static_cast<int32_t>(frame->userId), frame->sessionToken, queryCode, done);
        }
    }
}

// Builds the modal dialog, binds its handlers, runs it, and afterwards returns focus. The shared
// session is held by the handlers and by pending replies. The dialog and its timer live on this
// stack only until ShowModal returns, and the session's alive flag is cleared when the dialog is
// destroyed.
void MainFrame::ShowMarketDetailDialog(const StockItem& stock, bool fromSearch, bool* watchChangedOut) {
    // Reset first, so the flag reads false unless the session reports a change through the
    // pointer.
    if (watchChangedOut) *watchChangedOut = false;
    // Only name, code and market are carried into the session.
    auto session = std::make_shared<DetailSession>(this, StockItem{stock.name, stock.code, stock.market});
    session->watchChangedOut = watchChangedOut;

    wxDialog dialog(this, wxID_ANY, U("行情详情"), wxDefaultPosition, wxSize(980, 760),
                    wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    session->dialog = &dialog;

    // Summary panel.
    auto* summaryPanel =
        new RoundedPanel(&dialog, wxID_ANY, wxColour(247, 250, 253), wxColour(220, 226, 234), 8, 1);
    auto* caption = new wxStaticText(summaryPanel, wxID_ANY, U("摘要"));
    auto* summary = new wxListCtrl(summaryPanel, wxID_ANY, wxDefaultPosition, wxSize(-1, FromDIP(220)),
                                   wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    // A read-only group named "摘要" without children: the quote list below reads the same fields
    // line by line. The drawn list's inner window, which takes the focus, carries the same object.
    SetAccessibleWindowName(summary, U("摘要"));
    SetWindowAccessible(summary, std::make_unique<PassiveSummaryAccessible>(summary, U("摘要"), wxString()));
    // Each focusable inner window of the list gets the same name and passive accessible object.
    for (wxWindow* inner : summary->GetChildren()) {
        if (!inner->AcceptsFocus()) continue;
        SetAccessibleWindowName(inner, U("摘要"));
        SetWindowAccessible(inner, std::make_unique<PassiveSummaryAccessible>(inner, U("摘要"), wxString()));
    }
    summary->InsertColumn(0, U("字段"), wxLIST_FORMAT_LEFT, 160);
    summary->InsertColumn(1, U("内容"), wxLIST_FORMAT_LEFT, 700);
    // Every summary row is created here with "-"; FillSummaryList only rewrites these rows and
    // never adds any.
    for (size_t i = 0; i < kSummaryFieldCount; ++i) {
        const long at = summary->InsertItem(static_cast<long>(i), U(SummaryLabels()[i]));
        summary->SetItem(at, 1, "-");
    }
    session->summaryList = summary;

    // Options row.
    auto* periodLabel = new wxStaticText(&dialog, wxID_ANY, U("周期"));
    auto* period = new wxChoice(&dialog, wxID_ANY);
    for (const char* p : {"分时", "日K", "周K", "月K", "年K"}) period->Append(U(p));
    // Restores the stored period; an out-of-range value falls back to the first entry.
    period->SetSelection(StoredSelection(detailChartPeriodSelection, period->GetCount()));
    auto* showMa = new wxCheckBox(&dialog, wxID_ANY, U("显示均线"));
    showMa->SetValue(detailChartShowMa);
    auto* mainLabel = new wxStaticText(&dialog, wxID_ANY, U("主图"));
    auto* mainChoice = new wxChoice(&dialog, wxID_ANY);
    for (const char* p : {"均线", "BOLL"}) mainChoice->Append(U(p));
    mainChoice->SetSelection(StoredSelection(detailChartMainIndicatorSelection, mainChoice->GetCount()));
    auto* subLabel = new wxStaticText(&dialog, wxID_ANY, U("副图"));
    auto* subChoice = new wxChoice(&dialog, wxID_ANY);
    for (const char* p : {"成交量", "MACD", "RSI", "KDJ", "成交额"}) subChoice->Append(U(p));
    subChoice->SetSelection(StoredSelection(detailChartSubIndicatorSelection, subChoice->GetCount()));
    auto* adjustLabel = new wxStaticText(&dialog, wxID_ANY, U("复权"));
    auto* adjust = new wxChoice(&dialog, wxID_ANY);
    for (const char* p : {"前复权", "不复权"}) adjust->Append(U(p));
    adjust->SetSelection(StoredSelection(detailChartAdjustSelection, adjust->GetCount()));
    // The choices carry their captions as names (a choice has no label of its own).
    SetAccessibleWindowName(period, U("周期"));
    SetAccessibleWindowName(showMa, U("显示均线"));
    SetAccessibleWindowName(mainChoice, U("主图"));
    SetAccessibleWindowName(subChoice, U("副图"));
    SetAccessibleWindowName(adjust, U("复权"));
    session->periodChoice = period;

    // Chart.
    auto* chart = new MarketChartPanel(&dialog);
    chart->chart.drawData = true;
    chart->chart.showMa = detailChartShowMa;
    // Only the second entry selects main indicator 1. Sub indicators 1 to 4 are kept, and anything
    // else, including no selection, becomes 0.
    chart->chart.mainIndicator = mainChoice->GetSelection() == 1 ? 1 : 0;
    const int sub = subChoice->GetSelection();
    chart->chart.subIndicator = sub >= 1 && sub <= 4 ? sub : 0;
    chart->Refresh();
    session->chart = chart;
    auto* chartStatus = new wxStaticText(&dialog, wxID_ANY, U("图表加载中..."));
    session->chartStatus = chartStatus;

    // Quote list and the hidden working list.
    auto* quoteList = new WatchListControl(&dialog, wxID_ANY);
    quoteList->detailsVisible = true;
    SetAccessibleWindowName(quoteList, U("行情"));
    quoteList->SetMinSize(wxSize(-1, FromDIP(220)));
    session->quoteList = quoteList;
    // Hidden store of the rendered rows, starting with a single placeholder row.
    auto* working = new wxListCtrl(&dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    working->Hide();
    working->InsertColumn(0, U("字段"), wxLIST_FORMAT_LEFT, 160);
    working->InsertColumn(1, wxString(), wxLIST_FORMAT_LEFT, 320);
    working->InsertItem(0, U("加载中..."));
    session->workingList = working;

    auto* refresh = new wxButton(&dialog, wxID_ANY, U("刷新"));
    auto* close = new wxButton(&dialog, wxID_OK, U("关闭"));

    // Layout.
    auto* summarySizer = new wxBoxSizer(wxVERTICAL);
    summarySizer->Add(caption, 0, wxLEFT | wxRIGHT | wxTOP, 8);
    summarySizer->Add(summary, 1, wxEXPAND | wxALL, 8);
    summaryPanel->SetSizer(summarySizer);
    auto* options = new wxBoxSizer(wxHORIZONTAL);
    options->Add(periodLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    options->Add(period, 0, wxRIGHT, 8);
    options->Add(showMa, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    options->Add(mainLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    options->Add(mainChoice, 0, wxRIGHT, 10);
    options->Add(subLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    options->Add(subChoice, 0, wxRIGHT, 10);
    options->Add(adjustLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    options->Add(adjust, 0, wxRIGHT, 10);
    auto* content = new wxBoxSizer(wxVERTICAL);
    content->Add(quoteList, 0, wxEXPAND | wxBOTTOM, 8);
    content->Add(chart, 1, wxEXPAND, 0);
    content->Add(chartStatus, 0, wxEXPAND | wxTOP, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    buttons->Add(refresh, 0, wxRIGHT, 6);
    buttons->Add(close, 0, 0, 0);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(summaryPanel, 0, wxEXPAND | wxALL, 8);
    top->Add(options, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    top->Add(content, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    dialog.SetSizer(top);
    // 980 by 760 leaves the chart far below its own minimum height once the summary and quote lists
    // have theirs: the dialog grows to what its contents need, as far as the screen allows.
    const wxSize needed = top->ComputeFittingWindowSize(&dialog);
    // Uses the display that shows the main window, or display 0 when none is found.
    const wxRect screen = wxDisplay(wxDisplay::GetFromWindow(this) == wxNOT_FOUND
                                        ? 0u
                                        : static_cast<unsigned>(wxDisplay::GetFromWindow(this)))
                              .GetClientArea();
    // The size is at least 980 by 760 and at most the screen's client area. For example, needing
    // 900 by 1000 on a 1040-high area gives 980 by 1000.
    dialog.SetSize(std::min(std::max(980, needed.x), screen.width), std::min(std::max(760, needed.y), screen.height));
    quoteList->SetFocus();

    // The timer lives only while this function runs and is stopped right after the dialog ends.
    wxTimer fallbackTimer(&dialog, kDetailFallbackTimerId);
    session->fallbackTimer = &fallbackTimer;

    // Handlers.
    dialog.Bind(wxEVT_DESTROY, [session, dlg = &dialog](wxWindowDestroyEvent& event) {
        // Destroy events of child windows reach this handler too; only the dialog's own event
        // clears alive.
        if (event.GetEventObject() == dlg) session->alive.store(false);
        event.Skip();
    });
    wxWeakRef<WatchListControl> quoteRef = quoteList;
    // Focus moves after the current event through CallAfter, so the summary list never keeps it.
    auto focusQuoteListLater = [quoteRef] {
        if (quoteRef) quoteRef->CallAfter([quoteRef] {
                if (quoteRef) quoteRef->SetFocus();
            });
    };
    summary->Bind(wxEVT_SET_FOCUS, [focusQuoteListLater](wxFocusEvent&) { focusQuoteListLater(); });
    summary->Bind(wxEVT_LEFT_DOWN, [focusQuoteListLater](wxMouseEvent&) { focusQuoteListLater(); });
    summary->Bind(wxEVT_NAVIGATION_KEY, [focusQuoteListLater](wxNavigationKeyEvent&) { focusQuoteListLater(); });
    // Any key in the summary moves focus to the quote list and is not passed on.
    summary->Bind(wxEVT_CHAR_HOOK, [quoteRef](wxKeyEvent&) {
        if (quoteRef) quoteRef->SetFocus();
    });
    dialog.Bind(wxEVT_SHOW, [session](wxShowEvent& event) {
        // The exchange makes only the first showing start a load.
        if (event.IsShown() && !session->shownOnce.exchange(true)) session->StartDetailQuoteLoad();
        event.Skip();
    });
    dialog.Bind(wxEVT_TIMER, [session](wxTimerEvent&) { session->OnDetailRefreshTimer(); }, kDetailFallbackTimerId);
    refresh->Bind(wxEVT_BUTTON, [session, quoteRef](wxCommandEvent&) {
        session->StartDetailQuoteLoad();
        if (quoteRef) quoteRef->SetFocus();
    });
    quoteList->Bind(wxEVT_LISTBOX_DCLICK, [session](wxCommandEvent&) { session->OnDetailActionChosen(); });
    // Enter on a row activates it like a double click.
    quoteList->Bind(wxEVT_KEY_DOWN, [session](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        // Enter with any modifier, or with no selected row, is passed on unhandled.
        if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers() && session->quoteList &&
            session->quoteList->GetSelection() != wxNOT_FOUND) {
            session->OnDetailActionChosen();
            return;
        }
        event.Skip();
    });
    // The period choice is stored, saved, and used to reload the chart with the current
    // adjustment.
    period->Bind(wxEVT_CHOICE, [this, session, period](wxCommandEvent&) {
        detailChartPeriodSelection = period->GetSelection();
        SaveUiPrefs();
        session->LoadDetailChart(period->GetStringSelection(), detailChartAdjustSelection);
    });
    adjust->Bind(wxEVT_CHOICE, [this, session, period, adjust](wxCommandEvent&) {
        detailChartAdjustSelection = adjust->GetSelection();
        SaveUiPrefs();
        session->LoadDetailChart(period->GetStringSelection(), detailChartAdjustSelection);
    });
    // The display flag changes, so the chart is only repainted and not reloaded.
    showMa->Bind(wxEVT_CHECKBOX, [this, chart, showMa](wxCommandEvent&) {
        detailChartShowMa = showMa->GetValue();
        chart->chart.showMa = detailChartShowMa;
        chart->Refresh();
        SaveUiPrefs();
    });
    // NotifyChartSelection passes byUser false, so the readout handler below shows nothing for
    // this change.
    mainChoice->Bind(wxEVT_CHOICE, [this, chart, mainChoice](wxCommandEvent&) {
        detailChartMainIndicatorSelection = mainChoice->GetSelection();
        chart->chart.mainIndicator = detailChartMainIndicatorSelection == 1 ? 1 : 0;
        chart->NotifyChartSelection();
        chart->Refresh();
        SaveUiPrefs();
    });
    subChoice->Bind(wxEVT_CHOICE, [this, chart, subChoice](wxCommandEvent&) {
        detailChartSubIndicatorSelection = subChoice->GetSelection();
        const int kind = detailChartSubIndicatorSelection;
        chart->chart.subIndicator = kind >= 1 && kind <= 4 ? kind : 0;
        chart->NotifyChartSelection();
        chart->Refresh();
        SaveUiPrefs();
    });
    dialog.Bind(wxEVT_CHAR_HOOK, [dlg = &dialog](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        // Backspace and Escape end the dialog as if Close was pressed; other keys pass on.
        if (key == WXK_BACK || key == WXK_ESCAPE) {
            dlg->EndModal(wxID_OK);
            return;
        }
        event.Skip();
    });

    // The chart's readouts reach the user: a moved selection on the status line, Space or Enter also
    // spoken at once.
    chart->onSelection = [this, chart](const wxString& full, const wxString& brief, bool byUser) {
        // Minute charts show the full readout; other periods show the brief one.
        if (byUser) ShowStatusMessage(chart->chart.minute ? full : brief);
    };
    chart->onActivate = [this](const wxString& full) {
        ShowStatusMessage(full);
        SpeakText(full, true);
    };

    dialog.ShowModal();

    fallbackTimer.Stop();
    // A changed watch list reopens the watch view. Otherwise, a dialog opened from search returns
    // focus to the search box.
    if (session->watchChanged.load()) {
        ShowWatchListView(false, true);
    } else if (fromSearch && searchCtrl) {
        wxWeakRef<wxTextCtrl> search = searchCtrl;
        // Queued so the focus lands after the dialog is gone; the weak reference skips a destroyed
        // search box.
        QueueOnGui([search] {
            if (!search) return;
            search->SetFocus();
            search->SelectAll();
        });
    }
}
