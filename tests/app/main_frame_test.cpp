// The main window built for real under Xvfb.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "app/panels.h"
#include "speech/speech_engines.h"
#include "speech/status_line.h"
#include "platform/gui/global_hotkeys.h"
#include "app/timer_rhythm.h"
#include "app/ui_prefs.h"
#include "speech/utf8_text.h"
#include "watchlist/watch_list_control.h"
#include "core/atomic_file.h"
#include "core/endpoints.h"
#include "support/account_server.h"
#include "support/inbox.h"
#include "support/pool_blocker.h"
#include "frame_fixture.h"
#include "app/watch_rows_fixture.h"

namespace {

wxWindow* Named(wxWindow* root, const char* name) { return wxWindow::FindWindowByName(U(name), root); }

// The dialog shown most recently (the last top-level dialog of the frame).
wxDialog* OpenDialog(wxWindow* parent) {
    wxDialog* found = nullptr;
    for (wxWindow* w : wxTopLevelWindows) {
        if (auto* d = dynamic_cast<wxDialog*>(w); d && d->GetParent() == parent && d->IsShown()) found = d;
    }
    return found;
}

TEST_F(FrameTest, WindowTreeCarriesTheNamesAndInitialState) {
    EXPECT_EQ(frame->GetTitle(), U("凯澜行情"));
    struct Expected {
        const char* name;
        wxWindow* window;
    } windows[] = {
        {"主界面", frame->rootPanel},          {"行情摘要", frame->summaryPanel},
        {"搜索区", frame->searchArea},          {"内容区", frame->contentPanel},
        {"导航区", frame->navArea},            {"自选股区", frame->watchArea},
        {"状态栏", frame->statusBarPanel},      {"状态", frame->statusLabel},
        {"提示", frame->searchHintLabel},       {"搜索候选", frame->candidateList},
        {"自选股概况", frame->watchSummaryLabel}, {"自选股状态", frame->watchStatusLabel},
        {"自选股头部", frame->watchHeaderPanel}, {"报价列头", frame->quoteColumnsHeader},
    };
    for (const Expected& e : windows) {
        ASSERT_NE(e.window, nullptr) << e.name;
        EXPECT_EQ(e.window->GetName(), U(e.name)) << e.name;
    }
    EXPECT_EQ(frame->searchCtrl->GetName(), U("搜索"));
    EXPECT_EQ(frame->navList->GetName(), U("导航"));
    EXPECT_EQ(frame->watchList->GetName(), U("自选股"));
    EXPECT_EQ(frame->sortChoice->GetName(), U("排序"));
    EXPECT_EQ(frame->categoryChoice->GetName(), U("分类"));
    EXPECT_NE(Named(frame, "快捷提示"), nullptr);

    // The navigation root, shown at the end of the layout, asks for a choice.
    EXPECT_EQ(frame->statusLabel->GetLabel(), U("请选择左侧导航"));
    EXPECT_EQ(frame->summaryCountLabel->GetLabel(), U("自选 0"));
    EXPECT_EQ(frame->summaryFlatLabel->GetLabel(), U("平盘 0"));
    EXPECT_EQ(frame->watchStatusLabel->GetLabel(), U("刷新: 开启 | 排序: 默认顺序 | 更新: --:--:--"));
    EXPECT_EQ(frame->searchCtrl->GetHint(), U("请输入股票代码级名称"));
    EXPECT_EQ(frame->sortChoice->GetCount(), 5u);
    EXPECT_EQ(frame->sortChoice->GetStringSelection(), U("默认顺序"));
    EXPECT_FALSE(frame->candidateList->IsShown());
    EXPECT_FALSE(frame->categoryChoice->IsShown());
    EXPECT_FALSE(frame->categoryCaption->IsShown());
    EXPECT_FALSE(frame->searchFieldPanel->focused());

    // The areas' own accessible names.
    struct Accessible {
        wxWindow* window;
        const char* name;
        const char* shortcut;
    } accessible[] = {
        {frame->summaryPanel, "自选股涨跌统计，上涨、下跌、平盘概览", ""},
        {frame->watchHeaderPanel, "自选股控制区，包含分类和排序", ""},
        {frame->searchCtrl, "搜索", "Alt+S"},
    };
    for (const Accessible& a : accessible) {
        auto* object = dynamic_cast<NamedWindowAccessible*>(GetWindowAccessible(a.window));
        ASSERT_NE(object, nullptr) << a.name;
        EXPECT_EQ(object->fallbackName(), U(a.name));
        EXPECT_EQ(object->shortcutText(), U(a.shortcut));
    }
    EXPECT_NE(dynamic_cast<WatchListAccessible*>(GetWindowAccessible(frame->watchList)), nullptr);

    // The navigation list takes one third of the content width, the watch area two thirds.
    const int nav = frame->navArea->GetSize().x, watch = frame->watchArea->GetSize().x;
    EXPECT_NEAR(static_cast<double>(watch) / nav, 2.0, 0.1);
}

TEST_F(FrameTest, FontsDeriveFromTheFramesFont) {
    const int body = frame->searchCtrl->GetFont().GetPointSize();
    EXPECT_GE(body, 10);
    EXPECT_EQ(frame->listTitleLabel->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(frame->listTitleLabel->GetFont().GetPointSize(), std::max(body + 1, 11));
    EXPECT_EQ(frame->sortChoice->GetFont().GetPointSize(), std::max(body - 1, 9));
    EXPECT_EQ(frame->summaryUpLabel->GetForegroundColour(), wxColour(230, 57, 70));
    EXPECT_EQ(frame->summaryUpLabel->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
}

TEST_F(FrameTest, StartUpWritesDefaultPreferencesAndStartsTimers) {
    std::string text;
    ASSERT_TRUE(ReadWholeFile(DataFile("ui_prefs.ini"), text));
    EXPECT_EQ(text, FormatUiPrefs(UiPrefs()));
    // The interval a timer repeats with (the window's activation changes may have it in the one-shot
    // that brings it back to its rhythm).
    auto interval = [this](const wxTimer& timer) {
        for (const MainFrame::PausableTimer& t : frame->pausableTimers) {
            if (t.timer == &timer) return t.intervalMs;
        }
        return timer.GetInterval();
    };
    EXPECT_TRUE(frame->alertTimer.IsRunning());
    EXPECT_EQ(interval(frame->alertTimer), 2000);
    EXPECT_TRUE(frame->watchRefreshTimer.IsRunning());
    EXPECT_EQ(interval(frame->watchRefreshTimer), 3000);
    EXPECT_TRUE(frame->backgroundCheckTimer.IsRunning());
    EXPECT_EQ(interval(frame->backgroundCheckTimer), 5000);
    EXPECT_TRUE(frame->periodicTimer.IsRunning());
    EXPECT_EQ(interval(frame->periodicTimer), 60000);
    EXPECT_FALSE(frame->broadcastTimer.IsRunning());
    EXPECT_FALSE(frame->exitTimer.IsRunning());
    // No saved login: no login starts and the status line keeps the navigation root's text.
    EXPECT_EQ(frame->statusLabel->GetLabel(), U("请选择左侧导航"));
    // The first-focus call made the watch view current.
    EXPECT_EQ(frame->currentCategory, U("自选股"));
}

TEST(TimerRhythm, NextTickComesWhenItWouldHaveHadTheTimerKeptRunning) {
    constexpr int64_t kMs = 1'000'000;
    struct Case {
        int64_t sinceNs;
        int32_t intervalMs;
        int32_t delayMs;
    };
    const Case cases[] = {
        {0, 2000, 2000},                 // it has just ticked
        {1 * kMs, 2000, 1999},
        {1999 * kMs, 2000, 1},
        {2000 * kMs, 2000, 2000},        // a tick falls due right now: the next one is a whole interval on
        {5 * 60000 * kMs + 45000 * kMs, 60000, 15000},
        {2999 * kMs + 600'000, 1000, 1}, // less than a millisecond left rounds up to one
        {-5 * kMs, 3000, 3000},          // a clock that went back counts as a tick just now
        {7 * kMs, 0, 1},
    };
    const int64_t last = 1'000'000'000'000;
    for (const Case& c : cases) {
        EXPECT_EQ(NextTickDelayMs(last, last + c.sinceNs, c.intervalMs), c.delayMs) << c.sinceNs << " " << c.intervalMs;
    }
}

// The alert check, watch refresh, background check and periodic snapshot skip their work while the window
// is inactive: they do not run then, and come back in their rhythm when it is active again. The broadcast
// is not among them.
TEST_F(FrameTest, TimersWhoseWorkIsSkippedStopWhileTheWindowIsInactive) {
    auto activate = [this](bool active) {
        wxActivateEvent event(wxEVT_ACTIVATE, active);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    };
    wxTimer* const paused[] = {&frame->alertTimer, &frame->watchRefreshTimer, &frame->backgroundCheckTimer,
                               &frame->periodicTimer};
    frame->broadcastTimer.Start(10000);
    activate(false);
    for (wxTimer* timer : paused) EXPECT_FALSE(timer->IsRunning()) << timer->GetId();
    EXPECT_TRUE(frame->broadcastTimer.IsRunning());
    frame->broadcastTimer.Stop();

    activate(true);
    for (wxTimer* timer : paused) EXPECT_TRUE(timer->IsRunning()) << timer->GetId();

    // Switched off in the settings while the window was inactive: the watch refresh stays off.
    activate(false);
    frame->watchAutoRefresh = false;
    activate(true);
    EXPECT_FALSE(frame->watchRefreshTimer.IsRunning());
    EXPECT_TRUE(frame->alertTimer.IsRunning());
    frame->watchAutoRefresh = true;

    // The alert check last ticked 1,950 ms before the window came back: its next tick comes 50 ms later
    // (not 2 s), and from that tick on it repeats every 2 s again.
    activate(false);
    for (MainFrame::PausableTimer& t : frame->pausableTimers) {
        if (t.timer == &frame->alertTimer) t.lastTickNs = SteadyNowNs() - 1950'000'000;
    }
    frame->alerts.clear();
    activate(true);
    EXPECT_TRUE(frame->alertTimer.IsOneShot());
    EXPECT_LE(frame->alertTimer.GetInterval(), 50);
    ASSERT_TRUE(PumpUntil([this] { return frame->alertTimer.IsRunning() && !frame->alertTimer.IsOneShot(); }, 2000));
    EXPECT_EQ(frame->alertTimer.GetInterval(), 2000);

    // No restart once closing has begun.
    activate(false);
    frame->closing = true;
    activate(true);
    for (wxTimer* timer : paused) EXPECT_FALSE(timer->IsRunning()) << timer->GetId();
    frame->closing = false;
}

TEST(FrameStartTest, ReadsPreferencesAndStateButTurnsRefreshBackOn) {
    ScratchDir documents;
    setenv("XDG_DOCUMENTS_DIR", documents.path().c_str(), 1);
    const std::string dir = documents.path() + "/RadAzIruzor/apps/varnel/";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(WriteFileAtomically(dir + "ui_prefs.ini", "watch_auto_refresh=0\nspeech_engine=zhdu\n"));
    ASSERT_TRUE(WriteFileAtomically(
        dir + "alert_state.json", R"({"next_id":2,"tasks":[{"id":7,"code":"600000","target":9.5}],"hits":["x"]})"));
    ASSERT_TRUE(WriteFileAtomically(dir + "auto_broadcast_state.json", R"({"mode":"change","interval_seconds":30})"));
    auto* frame = new MainFrame();
    std::string text;
    ASSERT_TRUE(ReadWholeFile(dir + "ui_prefs.ini", text));
    EXPECT_NE(text.find("watch_auto_refresh=1\n"), std::string::npos);
    EXPECT_NE(text.find("speech_engine=zhdu\nspeech_use_independent_channel=0\n"), std::string::npos);
    EXPECT_TRUE(frame->watchRefreshTimer.IsRunning());
    EXPECT_EQ(frame->nextAlertId, 8);
    ASSERT_EQ(frame->alerts.size(), 1u);
    EXPECT_EQ(frame->alertHits, (std::vector<std::string>{"x"}));
    EXPECT_EQ(frame->broadcastMode, 1);
    EXPECT_EQ(frame->broadcastIntervalSeconds, 30);
    frame->Destroy();
    PumpEvents(50);
    unsetenv("XDG_DOCUMENTS_DIR");
}

TEST_F(FrameTest, MenuBarTitlesItemsAndAccessKeys) {
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_EQ(bar, frame->menuBar);
    ASSERT_EQ(bar->GetMenuCount(), 4u);
    const char* titles[] = {"菜单(&A)", "市场(&B)", "工具(&C)", "关于(&D)"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(bar->GetMenuLabel(i).utf8_string(), titles[i]);
    struct Item {
        int id;
        const char* label;
    } items[] = {
        {3001, "会员中心(&A)"},  {3002, "设置(&T)"},         {3003, "关闭软件(&B)"},
        {3005, "全球指数(F1)(&F)"}, {3006, "沪深主要指数(F3)(&A)"}, {3007, "F10个股资料(F10)(&B)"},
        {3008, "分时均线(&A)\tCtrl+Alt+1"}, {3011, "指标总览(&A)\tCtrl+Alt+4"}, {3012, "K线形态(&K)"},
        {3004, "帮助(&H)"},
    };
    for (const Item& item : items) {
        wxMenuItem* found = bar->FindItem(item.id);
        ASSERT_NE(found, nullptr) << item.id;
        EXPECT_EQ(found->GetItemLabel().utf8_string(), item.label) << item.id;
    }
}

TEST_F(FrameTest, MenuCommandsDispatchToTheirActions) {
    auto menu = [this](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    };
    menu(3008);  // needs a selected watch stock
    EXPECT_EQ(StatusText(), "请先在自选股中加载并选中股票");
    ShowWatchRowsForTest(*frame, {StockItem{"浦发银行", "600000", "sh"}}, wxNOT_FOUND);
    menu(3009);
    EXPECT_EQ(StatusText(), "请先在自选股中选中股票");
    frame->watchList->SetSelection(0);
    // The analysis views are modal dialogs: each is noted and closed from inside its loop.
    for (const auto& [id, title] : {std::pair{3005, "全球指数"}, std::pair{3010, "历史均线"},
                                    std::pair{3014, "指标 - 参数与复权"}}) {
        std::string opened;
        RunLater([&opened] {
            for (wxWindow* window : wxTopLevelWindows) {
                auto* dialog = dynamic_cast<wxDialog*>(window);
                if (dialog && dialog->IsModal()) {
                    opened = dialog->GetTitle().utf8_string();
                    dialog->EndModal(wxID_CANCEL);
                }
            }
        }, 300);
        menu(id);
        EXPECT_EQ(opened, title);
    }
    // The accelerator commands.
    menu(6001);
    EXPECT_EQ(wxWindow::FindFocus(), frame->searchCtrl);
    menu(6002);
    EXPECT_EQ(wxWindow::FindFocus(), frame->navList);
    menu(6004);
    EXPECT_EQ(wxWindow::FindFocus(), frame->watchList);
}

TEST_F(FrameTest, AltKeysReachTheAcceleratorTableBeforeTheMenus) {
    frame->Raise();
    struct Case {
        int key;
        wxWindow* expected;
    } cases[] = {
        {'S', frame->searchCtrl}, {'D', frame->navList}, {'M', frame->watchList},
        {'N', frame->navList},    {'C', frame->watchList}, {'S', frame->searchCtrl}, {'W', frame->watchList},
    };
    // Each key goes to the control the key before left the focus on.
    wxWindow* from = frame->navList;
    for (const Case& c : cases) {
        ASSERT_TRUE(PressRealKey(from, c.key, wxMOD_ALT));
        EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == c.expected; }, 2000))
            << "Alt+" << static_cast<char>(c.key) << ": " << DescribeFocus(frame);
        from = c.expected;
    }
    // Ctrl+Alt+1 comes from the menu's own accelerator.
    ASSERT_TRUE(PressRealKey(from, '1', wxMOD_CONTROL | wxMOD_ALT));
    EXPECT_TRUE(PumpUntil([this] { return LastStatus() == "请先在自选股中加载并选中股票"; }, 2000))
        << LastStatus() << "; " << DescribeFocus(frame);
}

TEST_F(FrameTest, TabCyclesTheMainAreas) {
    frame->Raise();
    // In the watch view the sort choice sits between the lists; the hidden category choice does not.
    ASSERT_TRUE(PressRealKey(frame->navList, WXK_TAB));
    EXPECT_TRUE(PumpUntil([this] { return wxWindow::FindFocus() == frame->sortChoice; }, 2000)) << DescribeFocus(frame);
    ASSERT_TRUE(PressRealKey(frame->watchList, WXK_TAB));
    EXPECT_TRUE(PumpUntil([this] { return wxWindow::FindFocus() == frame->searchCtrl; }, 2000)) << DescribeFocus(frame);
    ASSERT_TRUE(PressRealKey(frame->navList, WXK_TAB, wxMOD_SHIFT));
    EXPECT_TRUE(PumpUntil([this] { return wxWindow::FindFocus() == frame->searchCtrl; }, 2000)) << DescribeFocus(frame);

    // The cycle itself, outside the watch view: only the search field and the two lists. Returning to the
    // watch view logged out asks for the login, which is declined here.
    ScopedLoginDecliner declineLogin;
    frame->currentCategory = U("新闻");
    frame->watchList->SetFocus();
    PumpUntil([this] { return wxWindow::FindFocus() == frame->watchList; }, 2000);
    ASSERT_TRUE(frame->CycleFocusArea(true));
    EXPECT_EQ(wxWindow::FindFocus(), frame->searchCtrl);
    ASSERT_TRUE(frame->CycleFocusArea(true));
    EXPECT_EQ(wxWindow::FindFocus(), frame->navList);
    ASSERT_TRUE(frame->CycleFocusArea(true));
    EXPECT_EQ(wxWindow::FindFocus(), frame->watchList);
    EXPECT_EQ(frame->currentCategory, U("自选股")) << "Tab into the watch list returns to the watch view";
    EXPECT_EQ(declineLogin.decliner.declined, 1);
}

TEST_F(FrameTest, WatchListKeysNeedASelectedStock) {
    frame->currentCategory = U("自选股");
    frame->watchList->SetFocus();
    ASSERT_TRUE(PumpUntil([this] { return wxWindow::FindFocus() == frame->watchList; }, 2000));
    wxKeyEvent f2(wxEVT_CHAR_HOOK);
    f2.m_keyCode = WXK_F2;
    f2.SetEventObject(frame->watchList);
    frame->watchList->ProcessWindowEvent(f2);
    EXPECT_EQ(StatusText(), "请先选中自选股");
}

TEST_F(FrameTest, VetoableCloseHidesPlaysTheCueAndDestroysLater) {
    EXPECT_FALSE(frame->Close(false));  // refused: the frame stays, hidden
    EXPECT_TRUE(frame->IsClosing());
    EXPECT_FALSE(frame->IsShown());
    EXPECT_TRUE(Played("close_app"));
    EXPECT_FALSE(frame->alertTimer.IsRunning());
    EXPECT_FALSE(frame->watchRefreshTimer.IsRunning());
    EXPECT_FALSE(frame->periodicTimer.IsRunning());
    EXPECT_TRUE(frame->exitTimer.IsRunning());
    std::weak_ptr<int32_t> token = frame->GetLifetimeToken();
    EXPECT_FALSE(frame->Close(false)) << "a second request is vetoed";
    PumpEvents(1000);
    ASSERT_TRUE(frameRef) << "still there 1 s after closing";
    EXPECT_TRUE(PumpUntil([this] { return !frameRef; }, 3000)) << "destroyed about 2 s after closing";
    EXPECT_TRUE(token.expired());
}

TEST_F(FrameTest, ForcedCloseDestroysAtOnceAndDropsQueuedCalls) {
    bool ran = false;
    frame->QueueOnGui([&ran] { ran = true; });
    frame->Close(true);
    EXPECT_TRUE(Played("close_app"));
    EXPECT_TRUE(PumpUntil([this] { return !frameRef; }, 500));
    EXPECT_FALSE(ran) << "a call queued before the close ran after it";
}

// Closing the program while its calls wait on a server that drips its replies: the frame is gone at
// once, and no callback of those calls runs afterwards.
TEST_F(FrameTest, ForcedCloseWithCallsInFlightEndsAtOnce) {
    LoopbackServer dripping;
    dripping.HandleOthers([](const RecordedRequest&) {
        return ScriptedReply(200, std::string(4000, ' ')).Drip(2, std::chrono::milliseconds(400));
    });
    const size_t before = dripping.RequestCount();
    OverrideConfig("api", dripping.base());
    auto late = std::make_shared<std::atomic<int>>(0);
    frame->frameActive = true;
    wxTimerEvent tick(frame->backgroundCheckTimer);
    frame->OnBackgroundRefreshTimer(tick);  // the frame's own health check
    for (int i = 0; i < 4; ++i)
        frame->apiClient.FetchJson(dripping.Url("/q"), [late](const ApiResponse&) { ++*late; });
    ASSERT_TRUE(dripping.WaitForRequests(before + 5, TestBudget(std::chrono::milliseconds(10000))));
    const auto start = std::chrono::steady_clock::now();
    frame->Close(true);
    ASSERT_TRUE(PumpUntil([this] { return !frameRef; }, 2000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    PumpEvents(300);
    EXPECT_EQ(late->load(), 0);
    ResetConfigOverrides();
}

// Whether the client is closed: a write posted now is dropped at once instead of queued, for the client
// sends no write asked for after its close. A write still taken runs, or waits in the queue.
bool ClientClosed(ApiClient& client) {
    auto ran = std::make_shared<std::atomic<bool>>(false);
    client.PostTask([ran] { *ran = true; }, ApiClient::CallKind::Write);
    const bool dropped = ran.use_count() == 1;
    std::atomic_thread_fence(std::memory_order_acquire);  // a task that ran released its copy after it ran
    return dropped && !*ran;
}

// A forced close while a move to another category has removed the stock's entry and its new entry is
// held by the service: the move goes on after the window is gone. The service refuses the new entry, so
// the stock must come back to its old category; nothing of the move reaches the window.
TEST_F(FrameTest, ForcedCloseDuringAMoveKeepsTheStockInTheWatchlist) {
    LoopbackServer server;
    AccountServer accounts;
    accounts.Install(server);
    const int32_t user = accounts.AddUser("13800138000", "pw");
    const std::string token = accounts.IssueToken(user);
    const int32_t mine = accounts.AddCategory(user, "我的");
    const int32_t tech = accounts.AddCategory(user, "科技");
    accounts.AddItem(user, "600000", "浦发银行", mine);
    auto gate = std::make_shared<Gate>();
    auto held = std::make_shared<Inbox<int>>();
    auto posts = std::make_shared<std::atomic<int>>(0);
    server.Handle("POST", "/api/v1/watchlist/items", [&accounts, gate, held, posts](const RecordedRequest& r) {
        if (++*posts != 2) return *accounts.Answer(r);  // the first conflicts, the third is the restore
        held->Put(1);
        gate->Wait();
        return ScriptedReply(500, R"({"code":500,"msg":"写入失败"})");
    });
    OverrideConfig("api", server.base());
    auto heard = std::make_shared<std::atomic<int>>(0);
    frame->apiClient.MoveWatchItemToCategory(user, token, "600000", tech, [heard](const ApiResponse&) { ++*heard; });
    ASSERT_TRUE(held->WaitFor(1));

    // The service lets the POST go once the window's destructor has closed the client (not merely begun:
    // a loaded machine may answer the move in between). The client lives until the held POST ends.
    std::weak_ptr<int32_t> lifetime = frame->GetLifetimeToken();
    ApiClient* client = &frame->apiClient;
    std::thread service([lifetime, client, gate] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ceiling(20000));
        while (!(lifetime.expired() && ClientClosed(*client)) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        gate->Open();
    });
    frame->Close(true);
    EXPECT_FALSE(frame->IsShown()) << "hidden at once";
    EXPECT_TRUE(PumpUntil([this] { return !frameRef; }, 10000));
    service.join();
    ResetConfigOverrides();
    const auto items = accounts.Items(user);
    ASSERT_EQ(items.size(), 1u) << "the stock was dropped from the watchlist";
    EXPECT_EQ(items[0].stockCode, "600000");
    EXPECT_EQ(items[0].categoryId, mine);
    EXPECT_EQ(posts->load(), 3) << "the restore was sent";
    EXPECT_EQ(heard->load(), 0) << "the move's callback ran after the close";
}

TEST_F(FrameTest, CloseEndsAnOpenModalDialogWithCancel) {
    int result = 0;
    RunLater([this] { frame->Close(true); });
    auto* dialog = new wxDialog(frame, wxID_ANY, "modal");
    result = dialog->ShowModal();
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(PumpUntil([this] { return !frameRef; }, 1000));
}

TEST_F(FrameTest, SettingsDialogWritesPreferencesAtOnce) {
    std::vector<std::string> snapshots;
    bool focusOnFirstBox = false;
    RunLater([&] {
        wxDialog* dialog = OpenDialog(frame);
        ASSERT_NE(dialog, nullptr);
        PumpUntil([&] { return wxWindow::FindFocus() && dynamic_cast<wxCheckBox*>(wxWindow::FindFocus()); }, 1000);
        wxCheckBox* first = nullptr;
        wxCheckBox* channel = nullptr;
        wxChoice* engine = nullptr;
        for (wxWindow* child : dialog->GetChildren()) {
            if (auto* box = dynamic_cast<wxCheckBox*>(child)) {
                if (!first) first = box;
                channel = box;
            }
            if (auto* choice = dynamic_cast<wxChoice*>(child)) engine = choice;
        }
        ASSERT_TRUE(first && channel && engine);
        focusOnFirstBox = wxWindow::FindFocus() == first;
        // Access keys were added when the dialog initialised.
        EXPECT_EQ(first->GetLabel().utf8_string(), "启用自选股自动刷新(&W)");
        first->SetValue(false);
        wxCommandEvent toggled(wxEVT_CHECKBOX, first->GetId());
        toggled.SetEventObject(first);
        toggled.SetInt(0);
        first->ProcessWindowEvent(toggled);
        std::string text;
        ReadWholeFile(DataFile("ui_prefs.ini"), text);
        snapshots.push_back(text);
        EXPECT_FALSE(frame->watchRefreshTimer.IsRunning());

        engine->SetSelection(1);
        wxCommandEvent chosen(wxEVT_CHOICE, engine->GetId());
        chosen.SetEventObject(engine);
        chosen.SetInt(1);
        engine->ProcessWindowEvent(chosen);
        EXPECT_FALSE(channel->GetValue()) << "choosing Zhengdu turns the channel off";
        ReadWholeFile(DataFile("ui_prefs.ini"), text);
        snapshots.push_back(text);

        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        escape.SetEventObject(dialog);
        dialog->ProcessWindowEvent(escape);
    });
    frame->ShowSettingsDialog();
    EXPECT_TRUE(focusOnFirstBox);
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_NE(snapshots[0].find("watch_auto_refresh=0\n"), std::string::npos);
    EXPECT_NE(snapshots[1].find("speech_engine=zhdu\nspeech_use_independent_channel=0\n"), std::string::npos);
    EXPECT_FALSE(frame->watchAutoRefresh);
    EXPECT_EQ(frame->speech->speechEngine, 1);
}

TEST_F(FrameTest, AboutDialogClosesWithEscapeButNotBackspaceInItsText) {
    std::vector<int> steps;
    RunLater([&] {
        wxDialog* dialog = OpenDialog(frame);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetTitle(), U("关于软件"));
        auto* text = dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus());
        ASSERT_NE(text, nullptr) << "the focus starts in the agreement text";
        EXPECT_TRUE(text->GetValue().StartsWith(U("股票投资风险协议\n1. 本软件提供的行情")));
        EXPECT_EQ(text->GetNumberOfLines(), 8);  // seven lines and the empty one after the last line feed
        wxKeyEvent back(wxEVT_CHAR_HOOK);
        back.m_keyCode = WXK_BACK;
        back.SetEventObject(text);
        text->ProcessWindowEvent(back);
        steps.push_back(dialog->IsModal() ? 1 : 0);
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        escape.SetEventObject(text);
        text->ProcessWindowEvent(escape);
    });
    frame->ShowAboutDialog();
    EXPECT_EQ(steps, (std::vector<int>{1}));
}

TEST_F(FrameTest, MessageBoxesAreNeverNested) {
    frame->statusLine->SetModalBox([this](wxWindow*, const wxString& caption, const wxString& text) {
        boxes.push_back((caption + ": " + text).utf8_string());
        frame->ShowMessageBox(U("提示"), U("第二个"));  // arrives while the first is open
    });
    frame->ShowMessageBox(U("语音提示"), U("第一个"));
    EXPECT_EQ(boxes, (std::vector<std::string>{"语音提示: 第一个"}));
    EXPECT_EQ(StatusText(), "提示: 第二个");
}

TEST_F(FrameTest, FocusComesBackAfterAMessageBoxUnlessTheFrameIsClosing) {
    frame->searchCtrl->SetFocus();
    ASSERT_TRUE(PumpUntil([this] { return wxWindow::FindFocus() == frame->searchCtrl; }, 2000));
    frame->statusLine->SetModalBox([this](wxWindow*, const wxString&, const wxString&) {
        frame->watchList->SetFocus();  // the box took the focus somewhere
    });
    frame->ShowMessageBox(U("提示"), U("一"));
    EXPECT_TRUE(PumpUntil([this] { return wxWindow::FindFocus() == frame->searchCtrl; }, 2000));

    // A close that begins while the box is up: the queued focus change is dropped.
    frame->statusLine->SetModalBox([this](wxWindow*, const wxString&, const wxString&) {
        frame->watchList->SetFocus();
        frame->closing = true;
    });
    frame->ShowMessageBox(U("提示"), U("二"));
    PumpEvents(300);
    EXPECT_EQ(wxWindow::FindFocus(), frame->watchList);
    frame->closing = false;
}

TEST_F(FrameTest, DestroyedWhileTheSearchFieldHasTheFocus) {
    frame->searchCtrl->SetFocus();
    ASSERT_TRUE(PumpUntil([this] { return wxWindow::FindFocus() == frame->searchCtrl; }, 2000));
    // The field loses the focus while the frame's members are already gone.
    frame->Destroy();
    EXPECT_TRUE(PumpUntil([this] { return !frameRef; }, 1000));
}

TEST_F(FrameTest, ShellCommandsAndWindowMessages) {
    EXPECT_EQ(frame->HandleInstanceMessage(kMessageShellCommand, 17, 0), 0);
    EXPECT_EQ(frame->HandleInstanceMessage(kMessageShellCommand, 14, 0), 1);
    EXPECT_FALSE(frame->IsShown());
    EXPECT_TRUE(Played("hide_window"));
    EXPECT_TRUE(frame->trayIconInstalled);
    wxTaskBarIcon* icon = frame->trayIcon;
    // An auto-started second instance leaves the hidden window alone but records the host window.
    EXPECT_EQ(frame->HandleInstanceMessage(kMessageShow, 77, 1), 0);
    EXPECT_FALSE(frame->IsShown());
    EXPECT_EQ(frame->hostReaderWindow, 77u);
    EXPECT_EQ(frame->HandleInstanceMessage(kMessageShellCommand, 14, 0), 1);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_TRUE(Played("show_window"));
    EXPECT_FALSE(frame->trayIconInstalled);
    EXPECT_EQ(frame->trayIcon, icon) << "the icon object is made once";
    // A plain second start brings a hidden window back.
    frame->HandleInstanceMessage(kMessageShellCommand, 14, 0);
    EXPECT_FALSE(frame->IsShown());
    EXPECT_EQ(frame->HandleInstanceMessage(kMessageShow, 0, 0), 0);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->hostReaderWindow, 77u) << "a zero handle is not recorded";
    // The alert manager opens from its shell command.
    bool managerShown = false;
    RunLater([&managerShown] {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* d = dynamic_cast<wxDialog*>(w);
            if (d && d->IsModal() && d->GetTitle() == U("预警管理")) {
                managerShown = true;
                d->EndModal(wxID_OK);
            }
        }
    }, 300);
    EXPECT_EQ(frame->HandleInstanceMessage(kMessageShellCommand, 15, 0), 1);
    EXPECT_TRUE(PumpUntil([&managerShown] { return managerShown; }, 3000));
    // Everything is refused while closing.
    frame->HandleInstanceMessage(kMessageClose, 0, 0);
    EXPECT_TRUE(frame->IsClosing());
}

TEST_F(FrameTest, ServerStatusReachesTheStatusLineThroughTheListener) {
    frame->apiClient.ReportServerStatus(false, "服务器暂不可用");
    EXPECT_TRUE(PumpUntil(
        [this] { return StatusText() == "[服务器异常] 服务器暂不可用 | 服务器连接异常，已自动重试"; }, 2000))
        << StatusText();
    frame->apiClient.ReportServerStatus(true, "");
    EXPECT_TRUE(PumpUntil([this] { return StatusText() == "服务器连接已恢复"; }, 2000)) << StatusText();
}

TEST_F(FrameTest, HotKeyShiftXTogglesTheTray) {
    if (!GlobalHotKeys::Available()) GTEST_SKIP() << "no X11 display";
    // The hot keys belong to the whole display, whichever window has the focus.
    ASSERT_TRUE(PressRealKey(nullptr, 'x', wxMOD_SHIFT));
    EXPECT_TRUE(PumpUntil([this] { return !frame->IsShown(); }, 2000)) << DescribeFocus(frame);
    EXPECT_TRUE(Played("hide_window"));
    ASSERT_TRUE(PressRealKey(nullptr, 'x', wxMOD_SHIFT));
    EXPECT_TRUE(PumpUntil([this] { return frame->IsShown(); }, 2000)) << DescribeFocus(frame);
    // Shift+W speaks the selected watch stock's quote; without one it says so.
    ASSERT_TRUE(PressRealKey(nullptr, 'w', wxMOD_SHIFT));
    EXPECT_TRUE(PumpUntil([this] { return !boxes.empty() || StatusText() != "就绪"; }, 2000)) << DescribeFocus(frame);
}

}  // namespace

namespace {

TEST_F(FrameTest, BackgroundCheckAgainstAnUnreachableServerMarksTheStatusLine) {
    // A port on loopback where nothing listens.
    OverrideConfig("api", "http://127.0.0.1:9");
    frame->frameActive = true;
    wxTimerEvent tick(frame->backgroundCheckTimer);
    frame->OnBackgroundRefreshTimer(tick);
    EXPECT_TRUE(frame->backgroundCheckBusy);
    frame->OnBackgroundRefreshTimer(tick);  // a second tick while busy starts nothing
    EXPECT_TRUE(PumpUntil([this] { return !frame->backgroundCheckBusy; }, 20000));
    // The frame's own start-up calls to the stand-in report the server reachable when they end; in a slow
    // (sanitized) build one may end after the check and win. Another check then settles it.
    auto marked = [this] { return PumpUntil([this] { return StatusText().rfind("[服务器异常]", 0) == 0; }, 2000); };
    for (int again = 0; again < 3 && !marked(); ++again) {
        frame->OnBackgroundRefreshTimer(tick);
        PumpUntil([this] { return !frame->backgroundCheckBusy; }, 20000);
    }
    EXPECT_TRUE(marked()) << StatusText();
    EXPECT_NE(StatusText().find("服务器连接异常，已自动重试"), std::string::npos) << StatusText();
    ResetConfigOverrides();
}

TEST_F(FrameTest, NoBackgroundCheckWhileHiddenOrInactive) {
    // Only the test's own ticks count: a check the frame's timer started on a slow machine ends first.
    frame->backgroundCheckTimer.Stop();
    ASSERT_TRUE(PumpUntil([this] { return !frame->backgroundCheckBusy; }, 20000));
    frame->frameActive = false;
    wxTimerEvent tick(frame->backgroundCheckTimer);
    frame->OnBackgroundRefreshTimer(tick);
    EXPECT_FALSE(frame->backgroundCheckBusy);
    frame->frameActive = true;
    frame->Hide();
    frame->OnBackgroundRefreshTimer(tick);
    EXPECT_FALSE(frame->backgroundCheckBusy);
}

}  // namespace
