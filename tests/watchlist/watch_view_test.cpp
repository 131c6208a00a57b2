// The watch view against the stand-in: loading after login, categories, quotes, sorting, refresh and
// the membership commands of the context menu, each checked through what the service then lists.
#include "watch_fixture.h"

#include <wx/dialog.h>
#include <wx/menu.h>

#include <chrono>
#include <functional>

#include "app/watch_rows_fixture.h"
#include "watchlist/watch_menu.h"

namespace {

TEST_F(WatchTest, LoadsCategoriesItemsAndQuotesAfterLogin) {
    LogIn();
    OpenWatchView(2);
    EXPECT_EQ(ShownCodes(), (std::vector<std::string>{"600000", "000001"}));
    ASSERT_EQ(frame->categoryChoice->GetCount(), 2u);
    EXPECT_EQ(frame->categoryChoice->GetString(0), U("默认分类"));
    EXPECT_EQ(frame->categoryChoice->GetString(1), U("关注"));
    EXPECT_TRUE(frame->categoryChoice->IsShown());
    // The quotes of the load's pass are drawn: 浦发银行 at the fixture's 7.12.
    ASSERT_TRUE(PumpUntil([&] { return frame->watchList->rows[0].price_text == "7.12"; }, 5000));
    EXPECT_EQ(frame->watchList->rows[0].name, "浦发银行");
    EXPECT_EQ(frame->watchList->rows[0].change_trend, kTrendUp);
    EXPECT_EQ(frame->watchList->GetSelection(), 0);
    EXPECT_EQ(frame->GetCurrentListTitle(), U("自选股"));
    EXPECT_TRUE(Screenshot(frame, "watch_list"));
}

TEST_F(WatchTest, WithoutLoginTheLoadAsksForTheLoginAndShowsNothing) {
    bool loginAsked = false;
    RunLater([&loginAsked] {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* d = dynamic_cast<wxDialog*>(w);
            if (d && d->IsModal()) {
                loginAsked = true;
                d->EndModal(wxID_CANCEL);
            }
        }
    }, 500);
    frame->LoadWatchCategories();
    PumpEvents(800);
    EXPECT_TRUE(loginAsked);
    EXPECT_TRUE(frame->watchList->rows.empty());
    EXPECT_FALSE(frame->categoriesLoading);
}

TEST_F(WatchTest, SwitchingCategoriesLoadsTheirItems) {
    LogIn();
    OpenWatchView(2);
    frame->categoryChoice->SetSelection(1);
    wxCommandEvent choice(wxEVT_CHOICE, frame->categoryChoice->GetId());
    frame->OnWatchCategoryChoice(choice);
    ASSERT_TRUE(WaitForReload({"600519"}));
    frame->categoryChoice->SetSelection(0);
    frame->OnWatchCategoryChoice(choice);
    ASSERT_TRUE(WaitForReload({"600000", "000001"}));
}

TEST_F(WatchTest, EverySortModeOrdersTheRowsAndKeepsTheSelectedStock) {
    LogIn();
    OpenWatchView(2);
    ASSERT_TRUE(QuotesArrived());
    frame->watchList->SelectRow(RowOf("600000"), false);
    struct Case {
        int mode;
        std::vector<std::string> order;
        const char* name;
    } cases[] = {
        {3, {"000001", "600000"}, "代码↑"},
        {4, {"000001", "600000"}, "名称↑"},  // 平安 sorts before 浦发 by its UTF-8 bytes
        {0, {"600000", "000001"}, "默认"},
    };
    for (const Case& c : cases) {
        frame->sortChoice->SetSelection(c.mode);
        wxCommandEvent event(wxEVT_CHOICE, frame->sortChoice->GetId());
        frame->OnSortModeChoice(event);
        EXPECT_EQ(ShownCodes(), c.order) << c.mode;
        EXPECT_EQ(SelectedCode(), "600000") << c.mode;
        EXPECT_EQ(frame->GetWatchSortModeName(), U(c.name));
    }
    // By change: 浦发 +1.14 % is fixed; 平安's price moves, so compare with what the cache holds.
    for (int mode : {1, 2}) {
        frame->sortChoice->SetSelection(mode);
        wxCommandEvent event(wxEVT_CHOICE, frame->sortChoice->GetId());
        frame->OnSortModeChoice(event);
        const double pf = frame->nav.quoteCache["600000"].pc, pa = frame->nav.quoteCache["000001"].pc;
        const bool pfFirst = pf == pa ? false : (mode == 1 ? pf > pa : pf < pa);
        EXPECT_EQ(ShownCodes()[0], pfFirst ? "600000" : "000001") << mode;
        EXPECT_EQ(SelectedCode(), "600000") << mode;
    }
    // Whoever reads the selection gets the stock of the row as shown, not the item at that place in the
    // server's order (600000 comes first there).
    frame->sortChoice->SetSelection(3);
    wxCommandEvent byCode(wxEVT_CHOICE, frame->sortChoice->GetId());
    frame->OnSortModeChoice(byCode);
    frame->watchList->SelectRow(0, false);
    std::string prompted;
    frame->PromptSelectWatchStock([&](const StockItem& stock) { prompted = stock.code; });
    EXPECT_EQ(prompted, "000001");
}

TEST_F(WatchTest, RefreshEveryThreeSecondsKeepsTheSelectedStockAndItsSpokenText) {
    LogIn();
    OpenWatchView(2);
    ASSERT_TRUE(QuotesArrived());
    frame->watchList->SelectRow(RowOf("000001"), false);
    const std::string spoken = frame->watchList->rows[RowOf("000001")].accessible_text;
    // 平安银行's price moves with every request the stand-in answers; the second change after the
    // selection's own pass can only come from the 3-second timer.
    for (int change = 0; change < 2; ++change) {
        const double before = frame->nav.quoteCache["000001"].p;
        ASSERT_TRUE(PumpUntil([&] { return frame->nav.quoteCache["000001"].p != before; }, 8000)) << change;
    }
    PumpUntil([&] { return !frame->watchQuoteRefreshInFlight; }, 3000);
    EXPECT_EQ(SelectedCode(), "000001");
    EXPECT_EQ(frame->watchList->rows[RowOf("000001")].price_text, watch::FormatPrice(frame->nav.quoteCache["000001"].p));
    // A refresh does not change what the screen reader was given for the row.
    EXPECT_EQ(frame->watchList->rows[RowOf("000001")].accessible_text, spoken);
}

TEST_F(WatchTest, NoRefreshPassWhileInactiveOrWithoutStockRows) {
    LogIn();
    OpenWatchView(2);
    PumpUntil([&] { return !frame->itemsLoading; }, 5000);
    frame->listMode = 1;
    frame->RefreshWatchQuotes();
    EXPECT_FALSE(frame->watchQuoteRefreshInFlight);
    frame->listMode = 0;
    frame->contextMenuOpen = true;
    frame->RefreshWatchQuotes();
    EXPECT_FALSE(frame->watchQuoteRefreshInFlight);
    frame->contextMenuOpen = false;
    frame->RefreshWatchQuotes();
    EXPECT_TRUE(frame->watchQuoteRefreshInFlight);
    ASSERT_TRUE(PumpUntil([&] { return !frame->watchQuoteRefreshInFlight; }, 5000));
}

TEST_F(WatchTest, ReorderingCommandsReachTheService) {
    LogIn();
    OpenWatchView(2);
    struct Case {
        const char* code;
        int command;
        std::vector<std::string> after;
    } cases[] = {
        {"000001", watch_menu::kMoveUp, {"000001", "600000"}},
        {"000001", watch_menu::kMoveDown, {"600000", "000001"}},
        {"000001", watch_menu::kMoveTop, {"000001", "600000"}},
        {"000001", watch_menu::kMoveBottom, {"600000", "000001"}},
    };
    for (const Case& c : cases) {
        frame->watchList->SelectRow(RowOf(c.code), false);
        Command(c.command);
        ASSERT_TRUE(WaitForReload(c.after)) << c.command;
    }
}

TEST_F(WatchTest, RemoveMoveToCategoryAndAddReachTheService) {
    LogIn();
    OpenWatchView(2);
    // Move 600000 into "关注": it leaves the default category at once and after the reload.
    frame->watchList->SelectRow(RowOf("600000"), false);
    RunLater([] {
        if (auto* d = FindDialog(U("移动到分类"))) {
            dynamic_cast<wxSingleChoiceDialog*>(d)->SetSelection(1);
            d->EndModal(wxID_OK);
        }
    }, 300);
    Command(watch_menu::kMoveToCategory);
    ASSERT_TRUE(WaitForReload({"000001"}));

    // Remove 000001: the list empties.
    frame->watchList->SelectRow(0, false);
    Command(watch_menu::kRemove);
    ASSERT_TRUE(PumpUntil([&] { return frame->watchList->rows.empty() && !frame->itemsLoading; }, 8000));

    // "关注" now holds both stocks that were moved there or were there.
    frame->categoryChoice->SetSelection(1);
    wxCommandEvent choice(wxEVT_CHOICE, frame->categoryChoice->GetId());
    frame->OnWatchCategoryChoice(choice);
    ASSERT_TRUE(WaitForReload({"600519", "600000"}) || WaitForReload({"600000", "600519"}));

    // Add from another stock list: the list variant's "加入自选" files it in the default category.
    frame->currentCategory = U("A股自选");
    frame->nav.stockRows = {StockItem{"招商银行", "600036", "sh"}};
    frame->watchList->ClearRows();
    frame->watchList->AppendTextRow("招商银行 600036");
    frame->watchList->SetSelection(0);
    Command(watch_menu::kAdd);
    ASSERT_TRUE(PumpUntil([&] { return StatusText().find("已加入自选") != std::string::npos; }, 5000));
    OpenWatchView(1);
    EXPECT_EQ(ShownCodes(), (std::vector<std::string>{"600036"}));
    // The same stock again: the service refuses it (409) and its message is shown mapped.
    frame->currentCategory = U("A股自选");
    frame->nav.stockRows = {StockItem{"招商银行", "600036", "sh"}};
    frame->watchList->ClearRows();
    frame->watchList->AppendTextRow("招商银行 600036");
    frame->watchList->SetSelection(0);
    Command(watch_menu::kAdd);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.empty(); }, 5000));
    EXPECT_EQ(boxes.back(), "添加自选结果: 自选股已存在");
}

TEST_F(WatchTest, ContextMenuVariants) {
    struct Case {
        bool watch, index;
        int present, absent, disabled;
    } cases[] = {
        {true, false, watch_menu::kMoveUp, watch_menu::kAdd, 0},
        {false, false, watch_menu::kAddAndMove, watch_menu::kChipDistribution, 0},
        {true, true, watch_menu::kRemove, watch_menu::kAdd, watch_menu::kCapitalFlow},
        {false, true, watch_menu::kAdd, watch_menu::kQuantSignal, watch_menu::kAnnouncements},
    };
    for (const Case& c : cases) {
        std::unique_ptr<wxMenu> menu(BuildWatchContextMenu(c.watch, c.index, false));
        EXPECT_NE(menu->FindItem(c.present), nullptr);
        EXPECT_EQ(menu->FindItem(c.absent), nullptr);
        if (c.disabled) {
            EXPECT_FALSE(menu->IsEnabled(c.disabled));
        }
        EXPECT_TRUE(menu->IsEnabled(watch_menu::kIntradayData));
    }
    std::unique_ptr<wxMenu> on(BuildWatchContextMenu(true, false, true));
    EXPECT_TRUE(on->FindItem(watch_menu::kBroadcastToggle)->GetItemLabelText().StartsWith(U("自动播报开关(当前:开启)")));
    // A watch list without a selected stock opens no menu and a command finds nothing to act on.
    wxContextMenuEvent event(wxEVT_CONTEXT_MENU);
    frame->OnWatchListContextMenu(event);
    EXPECT_FALSE(frame->contextMenuOpen);
}

TEST_F(WatchTest, MembershipIsAnsweredFromTheLoadAndClearedForAnotherUser) {
    LogIn();
    OpenWatchView(2);
    bool answered = false, inList = false;
    frame->CheckWatchMembership("sh600000", [&](bool in, const std::string&) {
        answered = true;
        inList = in;
    });
    EXPECT_TRUE(answered);  // at once, from the cache
    EXPECT_TRUE(inList);
    // Another user: the answer comes from the service, not from the first user's load.
    frame->userId += 1000;
    answered = false;
    std::string error;
    frame->CheckWatchMembership("600000", [&](bool in, const std::string& e) {
        answered = true;
        inList = in;
        error = e;
    });
    EXPECT_FALSE(answered);
    ASSERT_TRUE(PumpUntil([&] { return answered; }, 5000));
    // The token still belongs to the demo user, so the service says it is there, now for this user.
    EXPECT_TRUE(error.empty());
}

TEST_F(WatchTest, LocalMirrorPutsAnAddOnTopAndTakesARemovalOutByAnyCodeForm) {
    LogIn();
    OpenWatchView(2);
    frame->AddLocalWatchItem(StockItem{"招商银行", "600036", "sh"});
    EXPECT_EQ(ShownCodes(), (std::vector<std::string>{"600036", "600000", "000001"}));
    frame->AddLocalWatchItem(StockItem{"招商银行", "600036", "sh"});
    EXPECT_EQ(ShownCodes().size(), 3u);
    frame->RemoveLocalWatchItem("SH600000");
    EXPECT_EQ(ShownCodes(), (std::vector<std::string>{"600036", "000001"}));
}

}  // namespace

namespace {

// Waits for a shown dialog with that title, closes it from inside whatever loop runs, and says whether it came.
bool OpensDialog(const std::string& title, const std::function<void()>& open) {
    bool seen = false;
    bool over = false;  // the poll gave up
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ceiling(6000));
    std::function<void()> poll = [&] {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(window);
            if (!dialog || !dialog->IsShown() || dialog->GetTitle().utf8_string() != title) continue;
            seen = true;
            if (dialog->IsModal()) {
                dialog->EndModal(wxID_CANCEL);
            } else {
                dialog->Close(true);
            }
            return;
        }
        if (std::chrono::steady_clock::now() < deadline) {
            RunLater(poll, 100);
            return;
        }
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(window);
            if (dialog && dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
        }
        over = true;
    };
    RunLater(poll, 100);
    open();
    // The poll ends by its deadline at the latest, and uses this function's variables until it does.
    while (!seen && !over) PumpEvents(10);
    return seen;
}

}  // namespace

TEST_F(WatchTest, MenuCommandsOpenTheViewsOfTheSelectedStock) {
    ShowWatchRowsForTest(*frame, {StockItem{"浦发银行", "600000", "sh"}});
    const std::pair<int, const char*> cases[] = {
        {watch_menu::kQuantSignal, "亮化选股单股信号"},  {watch_menu::kAnnouncements, "公告"},
        {watch_menu::kAiAnalysis, "AI分析"},            {watch_menu::kCapitalFlow, "资金流向"},
        {watch_menu::kHistoryIndicators, "历史分时指标"}, {watch_menu::kFinancialStatements, "选择财务报表"},
        {watch_menu::kGuba, "vedu"},
    };
    for (const auto& [id, title] : cases) {
        EXPECT_TRUE(OpensDialog(title, [&] { Command(id); })) << title << " / " << StatusText();
    }
}

TEST_F(WatchTest, AlertListViewShowsTheAlertsAndSpeaksTheSelectedOne) {
    const StockItem pf{"浦发银行", "600000", "sh"}, pa{"平安银行", "000001", "sz"};
    ShowWatchRowsForTest(*frame, {pf, pa});
    AlertTask up;
    up.stock = pf;
    up.target = 12.5;
    AlertTask down;
    down.stock = pa;
    down.target = 9;
    down.is_up = false;
    down.trigger_time = "2026-12-14 10:31:05";
    frame->alerts = {up, down};
    frame->ShowAlertListView();
    ASSERT_EQ(frame->watchList->rows.size(), 2u) << "the stock rows it replaced are gone";
    EXPECT_EQ(frame->watchList->rows[0].text, "浦发银行 600000 上涨预警 12.50");
    EXPECT_EQ(frame->watchList->rows[1].text, "平安银行 000001 下跌预警 9.00");
    frame->AnnounceSelectedRow(1);
    EXPECT_EQ(LastStatus(), "平安银行 000001 下跌预警 9.00\n2026-12-14 10:31:05");
}

TEST_F(WatchTest, ANewsRowThatNamesAStockGetsTheMenuOnThatStock) {
    frame->search.catalogue.IndexInstrumentList({StockItem{"浦发银行", "600000", "sh"}});
    NewsItem byContent;
    byContent.content = "  平安银行 000001 获增持";
    frame->currentCategory = U("财经新闻");
    frame->ShowNewsRows({NewsItem{"1", "600000 发布年报"}, byContent, NewsItem{"3", "央行公开市场操作"},
                         NewsItem{"4", "HK01810 回购"}});
    struct Case {
        int row;
        bool found;
        const char* name;  // from the catalogue, else from the text, else the code
        const char* code;
        const char* market;
    } cases[] = {
        {0, true, "浦发银行", "600000", "a"}, {1, true, "平安银行", "000001", "a"}, {2, false, "", "", ""},
        {3, true, "01810", "01810", "hk"},    {4, false, "", "", ""},
    };
    for (const Case& c : cases) {
        StockItem stock;
        EXPECT_EQ(frame->GetContextMenuStock(c.row, &stock), c.found) << c.row;
        if (!c.found) continue;
        EXPECT_EQ(stock.name, c.name) << c.row;
        EXPECT_EQ(stock.code, c.code) << c.row;
        EXPECT_EQ(stock.market, c.market) << c.row;
    }
    // The menu's commands act on that stock; on a row that names none they do nothing.
    frame->watchList->SetSelection(0);
    Command(watch_menu::kAddToBroadcast);
    ASSERT_EQ(frame->broadcastOrder, (std::vector<std::string>{"600000"}));
    EXPECT_EQ(frame->broadcastTasks.at("600000").stock.name, "浦发银行");
    frame->watchList->SetSelection(2);
    Command(watch_menu::kAddToBroadcast);
    EXPECT_EQ(frame->broadcastOrder.size(), 1u);
}

TEST_F(WatchTest, ToolsMenuAveragesTakeAnyStockRowOfTheContentList) {
    std::string prompted;
    auto prompt = [&] {
        prompted.clear();
        frame->ShowStatusMessage("-");
        frame->PromptSelectWatchStock([&](const StockItem& stock) { prompted = stock.code; });
    };
    // A ranking list, not the watch view.
    frame->currentCategory = U("上涨排行");
    frame->ShowStockRows({});
    prompt();
    EXPECT_EQ(prompted, "");
    EXPECT_EQ(StatusText(), "请先在自选股中加载并选中股票");
    frame->ShowStockRows({StockItem{"浦发银行", "600000", "sh"}, StockItem{"贵州茅台", "600519", "sh"}});
    frame->watchList->SetSelection(wxNOT_FOUND);
    prompt();
    EXPECT_EQ(prompted, "");
    EXPECT_EQ(StatusText(), "请先在自选股中选中股票");
    frame->watchList->SetSelection(1);
    prompt();
    EXPECT_EQ(prompted, "600519");
    const std::pair<int, const char*> commands[] = {
        {frame_ids::kMenuIntradayMa, "分时均线"},
        {frame_ids::kMenuMovingAverage, "移动平均线"},
        {frame_ids::kMenuHistoryMa, "历史均线"}};
    for (const auto& [id, title] : commands) {
        EXPECT_TRUE(OpensDialog(title, [&, id = id] {
            wxCommandEvent event(wxEVT_MENU, id);
            frame->ProcessWindowEvent(event);
        })) << title << " / " << StatusText();
    }
}
