// The main window's content: summary strip, search column, navigation and watch lists, status bar,
// and the wiring of their events, timers and hot keys.
#include <algorithm>
#include <memory>

#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/access_keys.h"
#include "app/main_frame.h"
#include "app/panels.h"
#include "speech/utf8_text.h"
#include "watchlist/watch_list_control.h"
#include "platform/gui/atk_bridge.h"
#include "platform/gui/global_hotkeys.h"
#include "platform/gui/toolkit_keys.h"
#include "speech/accessible.h"
#include "speech/accessible_naming.h"
#include "speech/status_line.h"

namespace {

// Swaps the window's accessible object for a NamedWindowAccessible that carries a fixed name and
// shortcut text, so the screen reader reads these rather than whatever the control reports. A null
// window is skipped, so callers may pass a pointer that was never built. The search field, for
// example, gets the name "搜索" with the shortcut "Alt+S".
void AttachNamed(wxWindow* window, const char* name, const char* shortcut = "") {
    if (!window) return;
    SetWindowAccessible(window, std::make_unique<NamedWindowAccessible>(window, U(name), U(shortcut)));
}

// The page colour is shared by the frame, the root panel and the content panel, so the gaps
// between the rounded cards all show one background.
const wxColour kPageBackground(231, 236, 242);
const wxColour kCardFill(247, 250, 253);
const wxColour kCardBorder(221, 227, 235);
// The tip fill and border are used by both inner cards of the search column: the hint card and the
// market card.
const wxColour kTipFill(239, 244, 250);
const wxColour kTipBorder(222, 231, 241);

// Reads the frame's members directly, so it must run only after every one of them has been
// created. It is called near the end of BuildMainLayout, and the texts that are locals there are
// passed in.
void RelateMainTexts(MainFrame& f, wxWindow* searchSubtitle, wxWindow* marketText, wxWindow* navTitle,
                     wxWindow* navSubtitle, wxWindow* shortcutTips) {
    // A screen reader reads every text that is about no control each time the focus enters its
    // area: each hint and summary line is read with the control it is about instead.
    using atk_bridge::RelateText;
    using atk_bridge::TextRelation;
    // Both the subtitle and the hint describe the search field. A reader therefore reads both once
    // the field takes the focus, and neither on its own.
    RelateText(searchSubtitle, f.searchCtrl, TextRelation::kDescription);
    RelateText(f.searchHintLabel, f.searchCtrl, TextRelation::kDescription);
    RelateText(marketText, f.navList, TextRelation::kDescription);
    // The navigation title becomes the list's label and the subtitle its description. The list is
    // then announced as "导航" followed by the subtitle.
    RelateText(navTitle, f.navList, TextRelation::kLabel);
    RelateText(navSubtitle, f.navList, TextRelation::kDescription);
    RelateText(f.listTitleLabel, f.watchList, TextRelation::kLabel);
    RelateText(f.watchSummaryLabel, f.watchList, TextRelation::kDescription);
    RelateText(f.watchStatusLabel, f.watchList, TextRelation::kDescription);
    RelateText(f.sortLabel, f.sortChoice, TextRelation::kLabel);
    RelateText(f.categoryLabel, f.categoryChoice, TextRelation::kLabel);
    // The status line and the shortcut keys describe the status bar: related to the window they would
    // be read with every return of the focus to it.
    RelateText(f.statusLabel, f.statusBarPanel, TextRelation::kDescription);
    RelateText(shortcutTips, f.statusBarPanel, TextRelation::kDescription);
    // The caption shows the choice's access key; "分类" before the choice is its one label, and the
    // caption names no area.
    atk_bridge::SetAccessKeyTarget(f.categoryCaption, f.categoryChoice);
    KeepArrowKeysFromMovingFocus(&f);
}

}  // namespace

// Builds the whole widget tree from the top down, then calls WireMainLayout. statusLine is
// dereferenced near the end and hotKeys inside WireMainLayout, so both must be constructed before
// this method runs.
void MainFrame::BuildMainLayout() {
    // 1-2: root panel and the two main sizers.
    rootPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    rootPanel->SetName(U("主界面"));
    rootPanel->SetBackgroundColour(kPageBackground);
    auto* rootSizer = new wxBoxSizer(wxVERTICAL);
    auto* middleRow = new wxBoxSizer(wxHORIZONTAL);

    // 3: fonts derived from the frame's initial font.
    const int baseSize = GetFont().GetPointSize();
    // The title font is at least 11 pt and the body font at least 10 pt. A base of 9 gives a title
    // of max(10, 11) = 11 and a body of max(9, 10) = 10. A base of 12 gives 13 and 12.
    wxFont titleFont(wxFontInfo(std::max(baseSize + 1, 11)).FaceName("Microsoft YaHei UI").Bold());
    wxFont bodyFont(wxFontInfo(std::max(baseSize, 10)).FaceName("Microsoft YaHei UI"));
    SetFont(bodyFont);
    SetBackgroundColour(kPageBackground);

    // 4: summary strip.
    summaryPanel = new RoundedPanel(rootPanel, wxID_ANY, wxColour(244, 248, 252), wxColour(223, 229, 237), 8, 1);
    summaryPanel->SetName(U("行情摘要"));
    auto* summarySizer = new wxBoxSizer(wxHORIZONTAL);
    // Adds one bold label to the summary strip, with a 10 px border on every side. It returns the
    // label so the stored pointers can later be updated with live counts.
    auto addSummaryLabel = [&](const char* text, const wxColour& colour) {
        auto* label = new wxStaticText(summaryPanel, wxID_ANY, U(text));
        label->SetForegroundColour(colour);
        wxFont bold = bodyFont;
        bold.SetWeight(wxFONTWEIGHT_BOLD);
        label->SetFont(bold);
        summarySizer->Add(label, 0, wxALL | wxALIGN_CENTER_VERTICAL, 10);
        return label;
    };
    // All four counts start at zero, and each label has its own colour. The strings are
    // placeholders until the watch list is loaded.
    summaryCountLabel = addSummaryLabel("自选 0", wxColour(55, 64, 76));
    summaryUpLabel = addSummaryLabel("上涨 0", wxColour(230, 57, 70));
    summaryDownLabel = addSummaryLabel("下跌 0", wxColour(42, 157, 143));
    summaryFlatLabel = addSummaryLabel("平盘 0", wxColour(118, 126, 138));
    summaryPanel->SetSizer(summarySizer);

    // 5: search area.
    searchArea = new RoundedPanel(rootPanel, wxID_ANY, kCardFill, kCardBorder, 8, 1);
    searchArea->SetName(U("搜索区"));
    // "&S" marks the access key in the visible caption. The window name drops the marker, so the
    // accessible name reads cleanly.
    auto* searchTitle = new wxStaticText(searchArea, wxID_ANY, U("搜索(&S)"));
    searchTitle->SetName(U("搜索"));
    searchTitle->SetFont(titleFont);
    searchTitle->SetForegroundColour(wxColour(51, 58, 69));
    searchFieldPanel = new SearchFieldPanel(searchArea, wxID_ANY);
    auto* fieldSizer = new wxBoxSizer(wxVERTICAL);
    // wxTE_PROCESS_ENTER makes Enter raise wxEVT_TEXT_ENTER, which WireMainLayout routes to
    // OnSearchTextEnter. Without it the key would not reach that handler.
    searchCtrl = new wxTextCtrl(searchFieldPanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxTE_PROCESS_ENTER | wxBORDER_NONE);
    searchCtrl->SetName(U("搜索"));
    searchCtrl->SetHelpText(U("快捷键 Alt+S"));
    searchCtrl->SetHint(U("请输入股票代码级名称"));
    // The width here is in raw pixels, while the height is scaled by FromDIP.
    searchCtrl->SetMinSize(wxSize(228, FromDIP(40)));
    searchCtrl->SetForegroundColour(wxColour(43, 48, 56));
    searchCtrl->SetBackgroundColour(*wxWHITE);
    searchCtrl->SetFont(bodyFont);
    fieldSizer->Add(searchCtrl, 1, wxEXPAND | wxALL, 10);
    searchFieldPanel->SetSizer(fieldSizer);
    // The accessible shortcut "Alt+S" matches the help text set a few lines above.
    AttachNamed(searchCtrl, "搜索", "Alt+S");
    auto* searchSubtitle = new wxStaticText(searchArea, wxID_ANY, U("快速定位个股、指数、板块与功能入口"));
    searchSubtitle->SetForegroundColour(wxColour(103, 112, 124));
    auto* tipCard = new RoundedPanel(searchArea, wxID_ANY, kTipFill, kTipBorder, 8, 1);
    auto* tipSizer = new wxBoxSizer(wxVERTICAL);
    searchHintLabel = new wxStaticText(tipCard, wxID_ANY, U("回车打开详情，/ 聚焦搜索，Alt+D 返回自选，左右键执行播报"));
    searchHintLabel->SetName(U("提示"));
    searchHintLabel->SetForegroundColour(wxColour(105, 113, 123));
    // Wrapping at 220 DIP keeps the hint inside the search column. That column is added to
    // middleRow with proportion 0 and so never widens.
    searchHintLabel->Wrap(FromDIP(220));
    tipSizer->Add(searchHintLabel, 1, wxEXPAND | wxALL, 12);
    tipCard->SetSizer(tipSizer);
    // The candidate list starts with details off and hidden. Because sizers skip hidden windows,
    // its slot in searchSizer takes no space until search code shows it. RefreshRows runs after
    // the flag change so the rows match the flag.
    candidateList = new WatchListControl(searchArea, wxID_ANY);
    candidateList->SetName(U("搜索候选"));
    candidateList->detailsVisible = false;
    candidateList->RefreshRows();
    candidateList->SetMinSize(wxSize(-1, FromDIP(180)));
    candidateList->Hide();
    auto* marketCard = new RoundedPanel(searchArea, wxID_ANY, kTipFill, kTipBorder, 8, 1);
    auto* marketSizer = new wxBoxSizer(wxVERTICAL);
    auto* marketText = new wxStaticText(marketCard, wxID_ANY,
                                        U("常用市场\nA股  港股  美股  基金\n\n常用功能\n新闻  vedu  龙虎榜  日内统计"));
    marketText->SetForegroundColour(wxColour(86, 94, 106));
    marketText->Wrap(FromDIP(220));
    marketSizer->Add(marketText, 1, wxEXPAND | wxALL, 12);
    marketCard->SetSizer(marketSizer);

    // 6: the search area's column.
    auto* searchSizer = new wxBoxSizer(wxVERTICAL);
    searchSizer->Add(searchTitle, 0, wxLEFT | wxRIGHT | wxTOP, 16);
    searchSizer->Add(searchSubtitle, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    searchSizer->Add(searchFieldPanel, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 16);
    searchSizer->Add(candidateList, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    searchSizer->Add(tipCard, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 16);
    searchSizer->Add(marketCard, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 16);
    // The stretch spacer takes all leftover height, which keeps the cards packed at the top of the
    // column.
    searchSizer->AddStretchSpacer(1);
    searchArea->SetSizer(searchSizer);

    // 7: content panel with the navigation area.
    contentPanel = new wxPanel(rootPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    contentPanel->SetName(U("内容区"));
    contentPanel->SetBackgroundColour(kPageBackground);
    // The navigation card is a child of contentPanel, not rootPanel. It therefore moves with the
    // content area and shares its layout with the watch card.
    navArea = new RoundedPanel(contentPanel, wxID_ANY, kCardFill, kCardBorder, 8, 1);
    navArea->SetName(U("导航区"));
    auto* navTitle = new wxStaticText(navArea, wxID_ANY, U("导航"));
    navTitle->SetName(U("导航"));
    navTitle->SetFont(titleFont);
    navTitle->SetForegroundColour(wxColour(51, 58, 69));
    auto* navSubtitle = new wxStaticText(navArea, wxID_ANY, U("市场分类与功能模块"));
    navSubtitle->SetForegroundColour(wxColour(104, 112, 123));
    auto* navLine = new wxStaticLine(navArea, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL);
    navList = new WatchListControl(navArea, wxID_ANY);
    navList->SetName(U("导航"));
    navList->SetFont(bodyFont);
    navList->SetBackgroundColour(*wxWHITE);
    navList->SetForegroundColour(wxColour(49, 55, 65));
    // Unlike the candidate list, the navigation list shows details. RefreshRows again applies the
    // flag.
    navList->detailsVisible = true;
    navList->RefreshRows();
    auto* navSizer = new wxBoxSizer(wxVERTICAL);
    navSizer->Add(navTitle, 0, wxLEFT | wxRIGHT | wxTOP, 14);
    navSizer->Add(navSubtitle, 0, wxLEFT | wxRIGHT | wxTOP, 4);
    navSizer->Add(navLine, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    navSizer->Add(navList, 1, wxEXPAND | wxALL, 10);
    navArea->SetSizer(navSizer);

    // 8: the category caption, hidden until the category code shows it.
    categoryCaption = new wxStaticText(contentPanel, wxID_ANY, U("分类(&C)"));
    categoryCaption->SetName(U("分类"));
    categoryCaption->SetForegroundColour(wxColour(105, 113, 123));
    categoryCaption->Hide();

    // 9: watch area with its header.
    watchArea = new RoundedPanel(contentPanel, wxID_ANY, kCardFill, kCardBorder, 8, 1);
    watchArea->SetName(U("自选股区"));
    // The header has the same fill as the card, a fully transparent border colour and a border
    // width of 0, so it blends into the watch card.
    watchHeaderPanel = new RoundedPanel(watchArea, wxID_ANY, kCardFill, wxColour(0, 0, 0, 0), 8, 0);
    watchHeaderPanel->SetName(U("自选股头部"));
    wxFont smallFont = bodyFont;
    // The small font is one point below the body font, with a floor of 9. A body of 10 gives 9,
    // and a body of 12 gives 11.
    smallFont.SetPointSize(std::max(bodyFont.GetPointSize() - 1, 9));
    listTitleLabel = new wxStaticText(watchHeaderPanel, wxID_ANY, U("自选股"));
    listTitleLabel->SetName(U("自选股"));
    listTitleLabel->SetFont(titleFont);
    listTitleLabel->SetForegroundColour(wxColour(51, 58, 69));
    watchSummaryLabel = new wxStaticText(watchHeaderPanel, wxID_ANY, U("0 只，平盘为主"));
    watchSummaryLabel->SetName(U("自选股概况"));
    watchSummaryLabel->SetFont(smallFont);
    watchSummaryLabel->SetForegroundColour(wxColour(96, 103, 115));
    watchStatusLabel = new wxStaticText(watchHeaderPanel, wxID_ANY, U("刷新: 开启 | 排序: 默认顺序 | 更新: --:--:--"));
    watchStatusLabel->SetName(U("自选股状态"));
    watchStatusLabel->SetFont(smallFont);
    watchStatusLabel->SetForegroundColour(wxColour(118, 126, 138));
    sortLabel = new wxStaticText(watchHeaderPanel, wxID_ANY, U("排序"));
    sortLabel->SetName(U("排序"));
    sortLabel->SetFont(smallFont);
    sortLabel->SetForegroundColour(wxColour(105, 113, 123));
    categoryLabel = new wxStaticText(watchHeaderPanel, wxID_ANY, U("分类"));
    categoryLabel->SetName(U("分类"));
    categoryLabel->SetFont(smallFont);
    categoryLabel->SetForegroundColour(wxColour(105, 113, 123));
    categoryChoice = new wxChoice(watchHeaderPanel, wxID_ANY);
    categoryChoice->SetName(U("分类"));
    categoryChoice->SetLabel(U("分类"));
    categoryChoice->SetHelpText(U("分类"));
    categoryChoice->SetToolTip(U("分类"));
    // The named accessible object is attached before the choice is hidden. When category code
    // later shows the choice, it is already named.
    AttachNamed(categoryChoice, "分类");
    categoryChoice->Hide();
    categoryChoice->SetMinSize(FromDIP(wxSize(124, 38)));
    categoryChoice->SetForegroundColour(wxColour(49, 55, 65));
    categoryChoice->SetBackgroundColour(*wxWHITE);
    categoryChoice->SetFont(smallFont);
    // Bound while the controls are built: the category choice announces itself and hands Tab on.
    categoryChoice->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        NotifyAccessibleEvent(kAccEventNameChange, categoryChoice, kAccObjIdClient, 0);
        NotifyAccessibleEvent(kAccEventFocus, categoryChoice, kAccObjIdClient, 0);
        event.Skip();
    });
    // Plain Tab jumps straight into the watch list only while the category is "自选股" and that list
    // is shown. Returning without Skip consumes the key, so default traversal does not move the
    // focus a second time. Shift+Tab, Alt+Tab and every other key fall through to Skip.
    categoryChoice->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_TAB && !event.ShiftDown() && !event.AltDown() &&
            currentCategory == U("自选股") && watchList && watchList->IsShown()) {
            watchList->SetFocus();
            return;
        }
        event.Skip();
    });
    // The count of 5 passed on the next line must match this array. Selection 0 matches the "默认顺序"
    // shown in the initial watch status text.
    const wxString sortItems[] = {U("默认顺序"), U("涨幅从高到低"), U("涨幅从低到高"), U("代码升序"), U("名称升序")};
    sortChoice = new wxChoice(watchHeaderPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 5, sortItems);
    sortChoice->SetName(U("排序"));
    sortChoice->SetSelection(0);
    sortChoice->SetMinSize(FromDIP(wxSize(124, 38)));
    sortChoice->SetForegroundColour(wxColour(49, 55, 65));
    sortChoice->SetBackgroundColour(*wxWHITE);
    sortChoice->SetFont(smallFont);
    AttachNamed(sortChoice, "排序");
    sortChoice->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        NotifyAccessibleEvent(kAccEventNameChange, sortChoice, kAccObjIdClient, 0);
        NotifyAccessibleEvent(kAccEventFocus, sortChoice, kAccObjIdClient, 0);
        event.Skip();
    });

    // 10: the header's control row.
    auto* controlsRow = new wxBoxSizer(wxHORIZONTAL);
    // The leading stretch spacer pushes both label and choice pairs to the right edge of the
    // header.
    controlsRow->AddStretchSpacer(1);
    controlsRow->Add(categoryLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    controlsRow->Add(categoryChoice, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    controlsRow->Add(sortLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    controlsRow->Add(sortChoice, 0, wxALIGN_CENTER_VERTICAL, 0);

    // 11: the painted column header.
    quoteColumnsHeader = new QuoteColumnsHeaderPanel(watchHeaderPanel, wxID_ANY);
    quoteColumnsHeader->SetName(U("报价列头"));
    // wxBG_STYLE_PAINT leaves the whole background to the paint handler. The handler is bound to
    // the panel itself, so OnPaint runs on that object.
    quoteColumnsHeader->SetBackgroundStyle(wxBG_STYLE_PAINT);
    quoteColumnsHeader->SetBackgroundColour(wxColour(236, 240, 245));
    quoteColumnsHeader->SetMinSize(wxSize(-1, FromDIP(34)));
    quoteColumnsHeader->Bind(wxEVT_PAINT, &QuoteColumnsHeaderPanel::OnPaint, quoteColumnsHeader);

    // 12: the header's column.
    auto* headerSizer = new wxBoxSizer(wxVERTICAL);
    headerSizer->Add(listTitleLabel, 0, wxLEFT | wxRIGHT | wxTOP, 16);
    headerSizer->Add(watchSummaryLabel, 0, wxLEFT | wxRIGHT | wxTOP, 3);
    headerSizer->Add(watchStatusLabel, 0, wxLEFT | wxRIGHT | wxTOP, 2);
    headerSizer->Add(controlsRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    headerSizer->Add(quoteColumnsHeader, 0, wxEXPAND | wxALL, 8);
    watchHeaderPanel->SetSizer(headerSizer);

    // 13: the watch list.
    watchList = new WatchListControl(watchArea, wxID_ANY);
    auto* watchSizer = new wxBoxSizer(wxVERTICAL);
    watchSizer->Add(watchHeaderPanel, 0, wxEXPAND | wxTOP, 10);
    watchSizer->Add(watchList, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    watchArea->SetSizer(watchSizer);

    // 14: one third navigation, two thirds watch area. The category caption, when shown, takes a line of
    // its own above the cards, at the watch card's side: placed anywhere else it would cover a card.
    auto* cardsRow = new wxBoxSizer(wxHORIZONTAL);
    // Proportions 1 and 2 split the free width. About 900 px gives roughly 300 to navigation and
    // 600 to the watch card, each minus its 6 px borders.
    cardsRow->Add(navArea, 1, wxEXPAND | wxALL, 6);
    cardsRow->Add(watchArea, 2, wxEXPAND | wxALL, 6);
    auto* contentSizer = new wxBoxSizer(wxVERTICAL);
    contentSizer->Add(categoryCaption, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxTOP, 6);
    contentSizer->Add(cardsRow, 1, wxEXPAND, 0);
    contentPanel->SetSizer(contentSizer);
    // Showing or hiding the caption does not relayout its parent by itself. The handler therefore
    // lays out contentPanel again, so the caption's line opens or collapses. Skip comes first so
    // other handlers still see the event.
    categoryCaption->Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (contentPanel) contentPanel->Layout();
    });

    // 15: status bar.
    statusBarPanel = new wxPanel(rootPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    statusBarPanel->SetName(U("状态栏"));
    statusBarPanel->SetBackgroundColour(wxColour(244, 248, 252));
    statusLabel = new wxStaticText(statusBarPanel, wxID_ANY, U("就绪"));
    statusLabel->SetName(U("状态"));
    statusLabel->SetForegroundColour(wxColour(73, 79, 90));
    auto* shortcutTips = new wxStaticText(statusBarPanel, wxID_ANY,
                                          U("/ 搜索   Alt+S 搜索   Alt+D 自选   F1 全球指数   F3 沪深指数"));
    shortcutTips->SetName(U("快捷提示"));
    shortcutTips->SetForegroundColour(wxColour(116, 123, 134));
    auto* statusSizer = new wxBoxSizer(wxHORIZONTAL);
    // The status text has proportion 1 and takes the free width. The shortcut tips keep their
    // natural width at the right edge.
    statusSizer->Add(statusLabel, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 10);
    statusSizer->Add(shortcutTips, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 10);
    statusBarPanel->SetSizer(statusSizer);

    // 16: the middle row and the root column.
    middleRow->Add(searchArea, 0, wxEXPAND | wxALL, 10);
    middleRow->Add(contentPanel, 1, wxEXPAND | wxTOP | wxRIGHT | wxBOTTOM, 10);
    // The summary strip sits at the top, the middle row stretches with proportion 1, and the
    // status bar sits at the bottom. Each gets 10 px borders except between the strip and the
    // middle row.
    rootSizer->Add(summaryPanel, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    rootSizer->Add(middleRow, 1, wxEXPAND, 0);
    rootSizer->Add(statusBarPanel, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    rootPanel->SetSizer(rootSizer);

    // 17: the areas' accessible objects.
    AttachNamed(rootPanel, "主界面");
    // The summary panel gets a longer descriptive accessible name in place of its short window
    // name, so the reader explains what the four counts mean.
    SetWindowAccessible(summaryPanel, std::make_unique<NamedWindowAccessible>(
                                          summaryPanel, U("自选股涨跌统计，上涨、下跌、平盘概览"), wxString()));
    AttachNamed(searchArea, "搜索区");
    AttachNamed(contentPanel, "内容区");
    AttachNamed(navArea, "导航区");
    AttachNamed(watchArea, "自选股区");
    AttachNamed(watchHeaderPanel, "自选股控制区，包含分类和排序");
    AttachNamed(quoteColumnsHeader, "报价列头");
    AttachNamed(statusBarPanel, "状态栏");

    // 18: passive panels announce themselves when they get the focus; access keys and names.
    for (wxWindow* panel : {static_cast<wxWindow*>(summaryPanel), static_cast<wxWindow*>(watchHeaderPanel),
                            static_cast<wxWindow*>(quoteColumnsHeader), static_cast<wxWindow*>(statusBarPanel)}) {
        if (panel) panel->Bind(wxEVT_SET_FOCUS, &MainFrame::AnnounceFocusedPanel, this);
    }
    // Access keys and area names are assigned only now, once the whole tree under rootPanel
    // exists, so both walks see every control.
    AssignButtonAccessKeys(rootPanel);
    NameAccessibleAreas(rootPanel);
    UpdateListHeaderLabel();
    // Relations are set last, because RelateMainTexts dereferences members that are only assigned
    // above.
    RelateMainTexts(*this, searchSubtitle, marketText, navTitle, navSubtitle, shortcutTips);

    // The status line writes into these controls. Its queue goes through QueueOnGui, so an update
    // posted from a worker is dropped once the frame is closing or its lifetime token has expired.
    statusLine->SetWindows(this, statusLabel, searchHintLabel, navList);
    statusLine->SetGuiQueue([this](std::function<void()> fn) { QueueOnGui(std::move(fn)); });

    // 19: the wiring.
    WireMainLayout();
}

// The event object is the panel that received the focus, since each panel is bound separately. A
// failed cast announces nothing, and Skip still lets default focus handling run.
void MainFrame::AnnounceFocusedPanel(wxFocusEvent& event) {
    auto* panel = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (panel) {
        NotifyAccessibleEvent(kAccEventNameChange, panel, kAccObjIdClient, 0);
        NotifyAccessibleEvent(kAccEventFocus, panel, kAccObjIdClient, 0);
    }
    event.Skip();
}

// Command events such as text, list box, choice and context menu events propagate up to the frame.
// They are therefore bound on the frame and filtered by control id. Focus and key events do not
// propagate, so those are bound on each control.
void MainFrame::WireMainLayout() {
    const int searchId = searchCtrl->GetId();
    Bind(wxEVT_TEXT_ENTER, &MainFrame::OnSearchTextEnter, this, searchId);
    Bind(wxEVT_TEXT, &MainFrame::OnSearchText, this, searchId);
    // Selecting all on focus means typing replaces the previous query. The accelerator-change
    // notification makes the reader pick up the field's Alt+S shortcut along with the focus.
    searchCtrl->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        if (searchCtrl) {
            if (searchFieldPanel) searchFieldPanel->SetFocusHighlight(true);
            searchCtrl->SelectAll();
            NotifyAccessibleEvent(kAccEventAcceleratorChange, searchCtrl, kAccObjIdClient, 0);
            NotifyAccessibleEvent(kAccEventFocus, searchCtrl, kAccObjIdClient, 0);
        }
        event.Skip();
    });
    searchCtrl->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        // A frame destroyed while the field has the focus: the field loses it after the frame's
        // members are gone (the destructor sets the closing flag first).
        if (closing.load()) {
            event.Skip();
            return;
        }
        // Candidates survive only when the focus moves into the candidate list itself, so arrowing
        // or tabbing into them keeps them. Leaving for any other window clears them.
        if (searchFieldPanel) searchFieldPanel->SetFocusHighlight(false);
        if (event.GetWindow() != candidateList) ClearSearchCandidates();
        event.Skip();
    });
    searchCtrl->Bind(wxEVT_KEY_DOWN, &MainFrame::OnSearchKeyDown, this);
    Bind(wxEVT_LISTBOX, &MainFrame::OnCandidateListSelected, this, candidateList->GetId());
    Bind(wxEVT_LISTBOX_DCLICK, &MainFrame::OnCandidateListDClick, this, candidateList->GetId());
    candidateList->Bind(wxEVT_KEY_DOWN, &MainFrame::OnCandidateListKeyDown, this);
    Bind(wxEVT_CHOICE, &MainFrame::OnSortModeChoice, this, sortChoice->GetId());
    Bind(wxEVT_LISTBOX, &MainFrame::OnNavListSelected, this, navList->GetId());
    // At list level 2, outside modes 1 and 2 and not showing sector constituents, a double click
    // first tries to open the selected row's detail. If that fails, or another state applies, the
    // selection handler runs directly with navActivationMark set. The mark is cleared after the
    // call, so it is set only during an activation and never during a plain selection.
    Bind(
        wxEVT_LISTBOX_DCLICK,
        [this](wxCommandEvent&) {
            if (!navList) return;
            if (listLevel == 2 && listMode != 1 && listMode != 2 && !showingSectorConstituents &&
                OpenSelectedCandidateDetail(navList)) {
                return;
            }
            navActivationMark = true;
            wxCommandEvent empty;
            OnNavListSelected(empty);
            navActivationMark = false;
        },
        navList->GetId());
    Bind(wxEVT_LISTBOX, &MainFrame::OnWatchListSelected, this, watchList->GetId());
    // A double click on the watch list opens the selected item. A single selection goes to
    // OnWatchListSelected.
    Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OpenSelectedListItem(); }, watchList->GetId());
    Bind(wxEVT_CHOICE, &MainFrame::OnWatchCategoryChoice, this, categoryChoice->GetId());
    // No id is given, so this receives context-menu events from any child they propagate from, not
    // only from the watch list.
    Bind(wxEVT_CONTEXT_MENU, &MainFrame::OnWatchListContextMenu, this);

    // These timers were constructed with the frame as owner and fixed ids, so their events arrive
    // at the frame and are told apart by id. periodicTimer has no owner, so it is bound on the
    // timer itself.
    Bind(wxEVT_TIMER, &MainFrame::OnAlertTimer, this, frame_ids::kAlertTimer);
    Bind(wxEVT_TIMER, &MainFrame::OnBroadcastTimer, this, frame_ids::kBroadcastTimer);
    Bind(wxEVT_TIMER, &MainFrame::OnWatchRefreshTimer, this, frame_ids::kWatchRefreshTimer);
    Bind(wxEVT_TIMER, &MainFrame::OnBackgroundRefreshTimer, this, frame_ids::kBackgroundCheckTimer);
    Bind(wxEVT_TIMER, &MainFrame::OnSearchTimer, this, frame_ids::kSearchTimer);
    Bind(wxEVT_TIMER, &MainFrame::OnExitTimer, this, frame_ids::kExitTimer);
    periodicTimer.Bind(wxEVT_TIMER, &MainFrame::OnPeriodicTimer, this);

    // Both lists share OnListKeyDown and OnFrameCharHook, but their focus handlers differ. The
    // watch list gets its own.
    watchList->Bind(wxEVT_SET_FOCUS, &MainFrame::OnWatchListSetFocus, this);
    navList->Bind(wxEVT_SET_FOCUS, &MainFrame::OnListSetFocus, this);
    Bind(wxEVT_NAVIGATION_KEY, &MainFrame::OnNavigationKey, this);
    navList->Bind(wxEVT_KEY_DOWN, &MainFrame::OnListKeyDown, this);
    watchList->Bind(wxEVT_KEY_DOWN, &MainFrame::OnListKeyDown, this);
    navList->Bind(wxEVT_CHAR_HOOK, &MainFrame::OnFrameCharHook, this);
    watchList->Bind(wxEVT_CHAR_HOOK, &MainFrame::OnFrameCharHook, this);
    // Both global hot keys go to one handler, which tells them apart by the event's id.
    Bind(EVT_KQ_GLOBAL_HOTKEY, &MainFrame::OnGlobalHotKey, this, frame_ids::kHotKeySpeakQuote);
    Bind(EVT_KQ_GLOBAL_HOTKEY, &MainFrame::OnGlobalHotKey, this, frame_ids::kHotKeyTrayToggle);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { RestoreFromTray(); }, frame_ids::kTrayShow);
    // Close(true) forces the close, so the tray's exit item is not vetoed by OnFrameClose.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(true); }, frame_ids::kTrayExit);
    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnFrameClose, this);
    Bind(wxEVT_ACTIVATE, &MainFrame::OnFrameActivate, this);

    // Closing steps of the layout.
    BuildMenuBar();
    BuildAcceleratorTable();
    ShowNavRoot(true);
    // Deferred through QueueOnGui, so it runs after the current event has finished and is dropped
    // if the frame starts closing first. The focus moves only to a list that is on screen and
    // enabled.
    QueueOnGui([this] {
        currentCategory = U("自选股");
        ShowWatchListView(false, false);
        if (watchList && watchList->IsShownOnScreen() && watchList->IsEnabled()) watchList->SetFocus();
    });
    // The timers start at 2000 ms for alerts, 3000 ms for the watch refresh, 60000 ms for the
    // periodic timer and 5000 ms for the background check. The search and exit timers are not
    // started here.
    alertTimer.Start(alertIntervalMs);
    watchRefreshTimer.Start(watchRefreshIntervalMs);
    periodicTimer.Start(60000);
    backgroundCheckTimer.Start(5000);
    StartFullQuotesDownload();
    // Shift+W and Shift+X are registered last, after their handlers are bound above, so a press
    // arriving right away already has a handler.
    hotKeys->RegisterShiftLetter(frame_ids::kHotKeySpeakQuote, 'W');
    hotKeys->RegisterShiftLetter(frame_ids::kHotKeyTrayToggle, 'X');
    // The window message filter has no counterpart: the hand-over socket admits only this user.
}
