// The watch list's dialogs against the stand-in: price alerts firing from a moving price, the
// auto-broadcast speaking through the recording bridge, and the category manager; their accessible
// names and a picture of each.
#include "watch_fixture.h"

#include "gui_support/accessibility_check.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/textdlg.h>

#include "ui/navigation/quote_phrasing.h"
#include "watchlist/watch_menu.h"

namespace {

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Calls fn with the dialog of that title once it is shown (also inside a modal loop).
void WhenShown(const wxString& title, std::function<void(wxDialog*)> fn, int triesLeft = 100) {
    RunLater([title, fn, triesLeft] {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* d = dynamic_cast<wxDialog*>(w);
            if (d && d->IsShown() && d->GetTitle() == title) {
                fn(d);
                return;
            }
        }
        if (triesLeft > 0) WhenShown(title, fn, triesLeft - 1);
    }, 100);
}

template <class T>
T* FindChild(wxWindow* parent) {
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* found = dynamic_cast<T*>(child)) return found;
    }
    return nullptr;
}

// The button whose label (access key aside) starts with the text.
wxButton* FindButton(wxWindow* parent, const char* text) {
    for (wxWindow* child : parent->GetChildren()) {
        auto* button = dynamic_cast<wxButton*>(child);
        if (button && button->GetLabelText().StartsWith(U(text))) return button;
    }
    return nullptr;
}

class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& path) : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~CurrentFolder() { std::filesystem::current_path(previous); }

private:
    std::filesystem::path previous;
};

TEST_F(WatchTest, AnAlertFiresOnceWithItsHitLineSavedStateTwoSoundsAndPopup) {
    // The alert sounds are looked for in the working folder.
    std::filesystem::create_directories(program.path() + "/sous");
    for (const char* file : {"sz.wav", "xdyd.wav"}) std::ofstream(program.path() + "/sous/" + file) << "RIFF";
    CurrentFolder here(program.path());

    AlertTask task;
    task.id = frame->nextAlertId++;
    task.stock = StockItem{"平安银行", "000001", "sz"};
    task.target = 10.45;  // the stand-in's price rises from 10.40 in steps of 0.5 %
    task.is_up = true;
    frame->alerts.push_back(task);

    std::string popupText;
    bool textFocused = false;
    WhenShown(U("预警提醒"), [&](wxDialog* d) {
        wxTextCtrl* text = FindChild<wxTextCtrl>(d);
        if (text) {
            popupText = text->GetValue().utf8_string();
            textFocused = wxWindow::FindFocus() == text;
        }
        EXPECT_TRUE(FindAccessibilityProblems(d).empty()) << JoinProblems(FindAccessibilityProblems(d));
        EXPECT_TRUE(Screenshot(d, "alert_popup"));
        d->EndModal(wxID_OK);
    }, 200);
    ASSERT_TRUE(PumpUntil([&] { return !popupText.empty(); }, 20000));
    EXPECT_EQ(popupText.rfind("预警触发\n股票: 平安银行 000001\n方向: 上涨\n触发价: 10.45\n当前价: ", 0), 0u) << popupText;
    EXPECT_NE(popupText.find("状态: 已自动从预警管理移除"), std::string::npos);
    EXPECT_TRUE(textFocused);
    EXPECT_TRUE(frame->alerts.empty());
    ASSERT_EQ(frame->alertHits.size(), 1u);
    EXPECT_EQ(frame->alertHits[0].rfind("平安银行 000001 触发 ", 0), 0u);
    std::ifstream saved(DataFile("alert_state.json"));
    std::string state((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(state.find(frame->alertHits[0]), std::string::npos);
    auto upSounds = [&] {
        return std::count_if(sounds->played.begin(), sounds->played.end(),
                             [](const std::string& p) { return p.find("sous/sz.wav") != std::string::npos; });
    };
    ASSERT_TRUE(PumpUntil([&] { return upSounds() == 2; }, 2000));
    // Later quotes find no alert: it fired once.
    PumpEvents(2500);
    EXPECT_EQ(frame->alertHits.size(), 1u);
    EXPECT_EQ(upSounds(), 2);
}

TEST_F(WatchTest, AlertsWaitWhileTheWindowIsInactiveAndTwoFiringTogetherOpenOnePopup) {
    std::filesystem::create_directories(program.path() + "/sous");
    for (const char* file : {"sz.wav", "xdyd.wav"}) std::ofstream(program.path() + "/sous/" + file) << "RIFF";
    CurrentFolder here(program.path());
    auto add = [&](const StockItem& stock, double target, bool up) {
        AlertTask task;
        task.id = frame->nextAlertId++;
        task.stock = stock;
        task.target = target;
        task.is_up = up;
        frame->alerts.push_back(task);
    };
    const StockItem pingan{"平安银行", "000001", "sz"};
    add(pingan, 0.01, true);       // met by any price
    add(pingan, 100000, false);    // met by any price
    add(StockItem{"浦发银行", "600000", "sh"}, 100000, true);  // never met

    // In the background nothing is asked.
    frame->frameActive = false;
    const size_t asked = standin.Server("tencent_quote").RequestsTo("/q=sz000001").size();
    wxTimerEvent tick(frame->alertTimer);
    frame->OnAlertTimer(tick);
    PumpEvents(2500);
    EXPECT_EQ(standin.Server("tencent_quote").RequestsTo("/q=sz000001").size(), asked);
    EXPECT_EQ(frame->alerts.size(), 3u);

    // Active again: both alerts of 平安银行 fire; the first opens the popup, the second goes to the status
    // line while it is open.
    std::string popupText, statusMeanwhile;
    WhenShown(U("预警提醒"), [&](wxDialog* d) {
        if (wxTextCtrl* text = FindChild<wxTextCtrl>(d)) popupText = text->GetValue().utf8_string();
        PumpUntil([&] { return frame->alerts.size() == 1; }, 20000);
        PumpEvents(200);
        statusMeanwhile = LastStatus();
        d->EndModal(wxID_OK);
    }, 200);
    frame->frameActive = true;
    ASSERT_TRUE(PumpUntil([&] { return !popupText.empty(); }, 20000));
    ASSERT_EQ(frame->alerts.size(), 1u);
    EXPECT_EQ(frame->alerts[0].stock.code, "600000");
    ASSERT_EQ(frame->alertHits.size(), 2u);
    EXPECT_EQ(statusMeanwhile.rfind("预警提醒: 预警触发\n股票: 平安银行 000001\n方向: ", 0), 0u) << statusMeanwhile;
    // One alert of each direction: the popup and the status line tell different ones.
    const bool popupUp = popupText.find("方向: 上涨") != std::string::npos;
    EXPECT_NE(statusMeanwhile.find(popupUp ? "方向: 下跌" : "方向: 上涨"), std::string::npos) << statusMeanwhile;
    EXPECT_EQ(std::count_if(wxTopLevelWindows.begin(), wxTopLevelWindows.end(),
                            [](wxWindow* w) { return w->IsShown() && w->GetLabel() == U("预警提醒"); }),
              0);

    // The manager: clearing the hits keeps the alert; clearing all empties both.
    std::vector<unsigned> counts;
    WhenShown(U("预警管理"), [&](wxDialog* d) {
        wxListBox* list = FindChild<wxListBox>(d);
        ASSERT_NE(list, nullptr);
        counts.push_back(list->GetCount());
        for (const char* label : {"清空达标记录", "清空全部预警"}) {
            wxButton* button = FindButton(d, label);
            ASSERT_NE(button, nullptr) << label;
            wxCommandEvent click(wxEVT_BUTTON, button->GetId());
            click.SetEventObject(button);
            button->ProcessWindowEvent(click);
            counts.push_back(list->GetCount());
            if (counts.size() == 2) {
                EXPECT_EQ(frame->alerts.size(), 1u);
            }
        }
        d->EndModal(wxID_OK);
    });
    frame->ShowAlertManagerDialog();
    EXPECT_EQ(counts, (std::vector<unsigned>{4, 1, 0}));
    EXPECT_TRUE(frame->alerts.empty());
    EXPECT_TRUE(frame->alertHits.empty());
}

TEST_F(WatchTest, AddAlertDialogRefusesWhatIsNoPriceAndManagerDeletes) {
    struct Case {
        const char* typed;
        bool added;
    } cases[] = {{"inf", false}, {"nan", false}, {"12abc", false}, {"", false}, {"-5", false}, {"12.5", true}};
    const StockItem stock{"浦发银行", "600000", "sh"};
    for (const Case& c : cases) {
        const size_t before = frame->alerts.size();
        WhenShown(U("添加预警"), [&](wxDialog* d) {
            for (wxWindow* child : d->GetChildren()) {
                if (auto* text = dynamic_cast<wxTextCtrl*>(child)) text->SetValue(U(c.typed));
            }
            EXPECT_TRUE(FindAccessibilityProblems(d).empty()) << JoinProblems(FindAccessibilityProblems(d));
            if (c.added) Screenshot(d, "add_alert");
            d->EndModal(wxID_OK);
        });
        frame->ShowAddAlertDialog(stock);
        EXPECT_EQ(frame->alerts.size(), before + (c.added ? 1 : 0)) << c.typed;
        EXPECT_EQ(StatusText(), c.added ? "已添加预警: 浦发银行 上涨 12.50" : "预警价格无效") << c.typed;
    }
    frame->alertHits = {"浦发银行 600000 触发 12.60"};
    std::vector<wxString> rows;
    WhenShown(U("预警管理"), [&](wxDialog* d) {
        wxListBox* list = FindChild<wxListBox>(d);
        ASSERT_NE(list, nullptr);
        for (unsigned i = 0; i < list->GetCount(); ++i) rows.push_back(list->GetString(i));
        EXPECT_TRUE(FindAccessibilityProblems(d).empty()) << JoinProblems(FindAccessibilityProblems(d));
        EXPECT_TRUE(Screenshot(d, "alert_manager"));
        // Deleting the header row does nothing; deleting the alert row removes it.
        list->SetSelection(1);
        wxButton* remove = FindButton(d, "删除选中预警");
        if (!remove) {
            ADD_FAILURE() << "no delete button";
            d->EndModal(wxID_OK);
            return;
        }
        wxCommandEvent click(wxEVT_BUTTON, remove->GetId());
        click.SetEventObject(remove);
        remove->ProcessWindowEvent(click);
        EXPECT_EQ(frame->alerts.size(), 1u);
        list->SetSelection(0);
        remove->ProcessWindowEvent(click);
        EXPECT_TRUE(frame->alerts.empty());
        EXPECT_EQ(list->GetCount(), 2u);
        d->EndModal(wxID_OK);
    });
    frame->ShowAlertManagerDialog();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], U("浦发银行 600000 上涨 12.50"));
    EXPECT_EQ(rows[1], U("---- 达标记录 ----"));
}

// The main window speaking through the recording bridge: every text handed to the screen reader's library
// is a line of the record.
class BroadcastTest : public WatchTest {
protected:
    BroadcastTest() { recordSpeech = true; }

    size_t SpokenAbout(const char* name) const {
        const std::vector<std::string> texts = SpokenLines();
        return std::count_if(texts.begin(), texts.end(),
                             [name](const std::string& t) { return t.find(name) != std::string::npos; });
    }
    size_t QuoteRequests(const std::string& prefixedCode) {
        return standin.Server("tencent_quote").RequestsTo("/q=" + prefixedCode).size();
    }
    void Queue() {
        // Added in an order that is not the codes' order, so that the two rotations differ.
        for (const StockItem& s : {StockItem{"贵州茅台", "600519", "sh"}, StockItem{"平安银行", "000001", "sz"},
                                   StockItem{"浦发银行", "600000", "sh"}}) {
            frame->AddToBroadcastQueue(s);
        }
    }

};

TEST_F(BroadcastTest, IntervalModeSpeaksTheQueueInTheOrderOfAdditionAtTheIntervalAndStops) {
    frame->StartAutoBroadcast();
    EXPECT_EQ(StatusText(), "播报队列为空");
    EXPECT_FALSE(frame->broadcastRunning);

    Queue();
    EXPECT_EQ(boxes.back(), "加入播报队列: 浦发银行 添加成功，请确认");
    frame->AddToBroadcastQueue(StockItem{"浦发银行", "600000", "sh"});
    EXPECT_EQ(StatusText(), "播报队列已存在");
    EXPECT_EQ(frame->broadcastOrder.size(), 3u);

    // The first stock is spoken at once, long before a tick of a one-minute interval.
    frame->broadcastIntervalSeconds = 60;
    frame->StartAutoBroadcast();
    EXPECT_TRUE(frame->broadcastRunning);
    EXPECT_EQ(StatusText(), "已开启自动播报");
    ASSERT_TRUE(PumpUntil([&] { return SpokenLines().size() == 1; }, 20000)) << StatusText();
    EXPECT_NE(SpokenLines()[0].find("贵州茅台"), std::string::npos) << SpokenLines()[0];
    frame->StopAutoBroadcast();
    EXPECT_EQ(StatusText(), "已关闭自动播报");

    // At a one-second interval a new start begins the rotation again: one stock per tick, in the order
    // of addition, so the fourth text comes no sooner than three ticks after the start.
    frame->broadcastIntervalSeconds = 1;
    const auto started = std::chrono::steady_clock::now();
    frame->StartAutoBroadcast();
    ASSERT_TRUE(PumpUntil([&] { return SpokenLines().size() >= 5; }, 40000)) << StatusText();
    const auto elapsed = std::chrono::steady_clock::now() - started;
    frame->StopAutoBroadcast();
    EXPECT_GE(elapsed, std::chrono::milliseconds(2800));
    std::vector<std::string> texts = SpokenLines();
    const char* order[] = {"贵州茅台", "贵州茅台", "平安银行", "浦发银行", "贵州茅台"};
    for (size_t i = 0; i < 5; ++i) EXPECT_NE(texts[i].find(order[i]), std::string::npos) << i << ": " << texts[i];
    // Spoken after what is being said, never cutting it off.
    for (const std::string& line : ReadLines(speechRecord)) EXPECT_EQ(line.rfind("BoyCtrlStopSpeaking", 0), std::string::npos) << line;

    // Stopped is silent.
    const size_t after = SpokenLines().size();
    PumpEvents(2500);
    EXPECT_EQ(SpokenLines().size(), after);
    EXPECT_FALSE(frame->broadcastTimer.IsRunning());
}

TEST_F(BroadcastTest, AReplyUnderWayWhenStoppedIsNotSpokenAndAFailedQuoteIsReported) {
    standin.Handle("tencent_quote", "GET", "/q=sh600519", [](const RecordedRequest&) {
        return ScriptedReply(500, "busy").Delay(std::chrono::milliseconds(1500));
    });
    frame->broadcastIntervalSeconds = 1;
    frame->AddToBroadcastQueue(StockItem{"贵州茅台", "600519", "sh"});
    frame->StartAutoBroadcast();
    ASSERT_TRUE(PumpUntil([&] { return QuoteRequests("sh600519") == 1; }, 20000));
    frame->StopAutoBroadcast();
    PumpEvents(3000);
    EXPECT_EQ(StatusText(), "已关闭自动播报") << "the late failure of a stopped broadcast is not reported";
    EXPECT_EQ(QuoteRequests("sh600519"), 1u);

    // Running, the failed quote is reported on the status line and nothing is spoken.
    frame->StartAutoBroadcast();
    ASSERT_TRUE(PumpUntil([&] { return StatusText().find("贵州茅台 暂无行情") != std::string::npos; }, 20000))
        << StatusText();
    frame->StopAutoBroadcast();
    EXPECT_TRUE(SpokenLines().empty());
}

TEST_F(BroadcastTest, PriceChangeModeVisitsByCodeAndSpeaksOnlyWhatMoved) {
    Queue();
    frame->broadcastMode = 1;
    frame->StartAutoBroadcast();
    // Each stock is spoken on its first quote, in the codes' order; 平安银行's price moves with every
    // request and is spoken again, the others stay and are not.
    ASSERT_TRUE(PumpUntil([&] { return SpokenLines().size() >= 4; }, 40000)) << StatusText();
    std::vector<std::string> texts = SpokenLines();
    const char* order[] = {"平安银行", "浦发银行", "贵州茅台", "平安银行"};
    for (size_t i = 0; i < 4; ++i) EXPECT_NE(texts[i].find(order[i]), std::string::npos) << i << ": " << texts[i];
    // Once 贵州茅台 was asked again, 浦发银行's second reply has been handled: one request at a time.
    ASSERT_TRUE(PumpUntil([&] { return QuoteRequests("sh600519") >= 2; }, 20000));
    PumpEvents(300);
    frame->StopAutoBroadcast();
    EXPECT_GE(QuoteRequests("sh600000"), 2u);
    EXPECT_EQ(SpokenAbout("浦发银行"), 1u);
    EXPECT_EQ(SpokenAbout("贵州茅台"), 1u);
    EXPECT_GE(SpokenAbout("平安银行"), 2u);
}

TEST_F(BroadcastTest, BothModesSpeakTheQuoteAsTheMainWindowsQuoteModeSays) {
    // The latest price alone, or the detailed quote once Left has switched the main window to it.
    const char* const detailParts[] = {"，涨跌 ", "，涨幅 ", "，今开 ", "，最高 ", "，最低 "};
    auto expectSpoken = [&](const std::string& line, const char* name, bool detailed) {
        EXPECT_NE(line.find(std::string(name) + "，最新 "), std::string::npos) << line;
        for (const char* part : detailParts) EXPECT_EQ(line.find(part) != std::string::npos, detailed) << line;
    };
    frame->AddToBroadcastQueue(StockItem{"浦发银行", "600000", "sh"});
    frame->broadcastIntervalSeconds = 60;
    for (int32_t mode : {kQuoteModeLatest, kQuoteModeDetailed}) {
        frame->nav.quoteMode = mode;
        const size_t before = SpokenLines().size();
        frame->StartAutoBroadcast();
        ASSERT_TRUE(PumpUntil([&] { return SpokenLines().size() == before + 1; }, 20000)) << StatusText();
        frame->StopAutoBroadcast();
        expectSpoken(SpokenLines().back(), "浦发银行", mode == kQuoteModeDetailed);
    }
    // Price changes: 浦发银行's price stands still and is passed over; 贵州茅台 is spoken on its first quote.
    frame->AddToBroadcastQueue(StockItem{"贵州茅台", "600519", "sh"});
    frame->broadcastMode = 1;
    const size_t before = SpokenLines().size();
    frame->StartAutoBroadcast();
    ASSERT_TRUE(PumpUntil([&] { return SpokenLines().size() == before + 1; }, 20000)) << StatusText();
    frame->StopAutoBroadcast();
    expectSpoken(SpokenLines().back(), "贵州茅台", true);
}

TEST_F(BroadcastTest, RemovingTheNextStockSkipsItAndAModeChangeRestartsAtOnce) {
    Queue();
    frame->broadcastIntervalSeconds = 60;
    frame->OpenBroadcastQueueDialog();
    ASSERT_NE(frame->broadcastQueueList, nullptr);
    frame->StartAutoBroadcast();
    ASSERT_TRUE(PumpUntil([&] { return SpokenLines().size() == 1 && !frame->broadcastFetchInFlight; }, 20000));
    EXPECT_EQ(frame->broadcastStartButton->GetLabel(), U("停止播报"));

    // 平安银行 is next in the rotation: removed, its turn passes without a request.
    const size_t asked = QuoteRequests("sz000001");
    frame->broadcastQueueList->SetSelection(1);
    frame->RemoveSelectedBroadcastItem();
    ASSERT_EQ(frame->broadcastQueueList->GetCount(), 2u);
    EXPECT_EQ(frame->broadcastQueueList->GetString(1), U("浦发银行 600000"));
    wxTimerEvent tick(frame->broadcastTimer);
    frame->OnBroadcastTimer(tick);
    EXPECT_FALSE(frame->broadcastFetchInFlight);
    frame->OnBroadcastTimer(tick);
    ASSERT_TRUE(PumpUntil([&] { return SpokenLines().size() == 2 && !frame->broadcastFetchInFlight; }, 20000));
    EXPECT_NE(SpokenLines()[1].find("浦发银行"), std::string::npos) << SpokenLines()[1];
    EXPECT_EQ(QuoteRequests("sz000001"), asked);

    // Switching to price changes while running restarts the timer at that mode's period and asks at once:
    // the new rotation goes by code, so 平安银行, added again, comes first and is spoken on its first quote.
    frame->AddToBroadcastQueue(StockItem{"平安银行", "000001", "sz"});
    frame->broadcastModeChoice->SetSelection(1);
    wxCommandEvent changed(wxEVT_CHOICE, frame->broadcastModeChoice->GetId());
    changed.SetEventObject(frame->broadcastModeChoice);
    frame->broadcastModeChoice->ProcessWindowEvent(changed);
    EXPECT_EQ(frame->broadcastMode, 1);
    EXPECT_EQ(frame->broadcastTimer.GetInterval(), 2000);
    ASSERT_TRUE(PumpUntil([&] { return SpokenLines().size() == 3; }, 20000)) << StatusText();
    EXPECT_NE(SpokenLines()[2].find("平安银行"), std::string::npos) << SpokenLines()[2];

    // Clearing the queue stops the broadcast.
    wxButton* clear = FindButton(frame->autoBroadcastDialog, "清空队列");
    ASSERT_NE(clear, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, clear->GetId());
    click.SetEventObject(clear);
    clear->ProcessWindowEvent(click);
    EXPECT_FALSE(frame->broadcastRunning);
    EXPECT_EQ(frame->broadcastQueueList->GetCount(), 0u);
    EXPECT_EQ(frame->broadcastStartButton->GetLabel(), U("开始播报"));
    EXPECT_EQ(StatusText(), "已关闭自动播报");
}

TEST_F(WatchTest, BroadcastDialogTogglesWithShiftQAndRemovesTheSelectedStock) {
    frame->AddToBroadcastQueue(StockItem{"浦发银行", "600000", "sh"});
    frame->AddToBroadcastQueue(StockItem{"平安银行", "000001", "sz"});
    frame->OpenAutoBroadcastDialog();
    ASSERT_NE(frame->autoBroadcastDialog, nullptr);
    PumpEvents(200);
    EXPECT_TRUE(frame->autoBroadcastDialog->IsShown());
    EXPECT_TRUE(FindAccessibilityProblems(frame->autoBroadcastDialog).empty())
        << JoinProblems(FindAccessibilityProblems(frame->autoBroadcastDialog));
    ASSERT_EQ(frame->broadcastQueueList->GetCount(), 2u);
    EXPECT_EQ(frame->broadcastQueueList->GetString(0), U("浦发银行 600000"));
    EXPECT_TRUE(Screenshot(frame->autoBroadcastDialog, "auto_broadcast"));

    frame->RemoveSelectedBroadcastItem();
    EXPECT_EQ(frame->broadcastOrder, (std::vector<std::string>{"000001"}));
    frame->broadcastIntervalText->SetValue("abc");
    frame->broadcastModeChoice->SetSelection(1);

    // Shift+Q in the dialog hides it and keeps its settings (a bad interval is ignored).
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = 'Q';
    key.SetShiftDown(true);
    key.SetEventObject(frame->autoBroadcastDialog);
    frame->autoBroadcastDialog->ProcessWindowEvent(key);
    EXPECT_FALSE(frame->autoBroadcastDialog->IsShown());
    EXPECT_EQ(frame->broadcastMode, 1);
    EXPECT_EQ(frame->broadcastIntervalSeconds, 10);
    std::ifstream saved(DataFile("auto_broadcast_state.json"));
    std::string state((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(state.find("\"change\""), std::string::npos);
}

TEST_F(WatchTest, CategoryManagerCreatesAndDeletesOnTheService) {
    LogIn();
    OpenWatchView(2);
    std::vector<wxString> afterCreate, afterDelete;
    WhenShown(U("设置 - 分类管理"), [&](wxDialog* d) {
        wxListBox* list = FindChild<wxListBox>(d);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return list->GetCount() == 1 && list->GetString(0).StartsWith(U("关注")); }, 5000));
        EXPECT_TRUE(FindAccessibilityProblems(d).empty()) << JoinProblems(FindAccessibilityProblems(d));
        EXPECT_TRUE(Screenshot(d, "category_manager"));
        auto click = [d](const char* label) {
            wxButton* button = FindButton(d, label);
            ASSERT_NE(button, nullptr) << label;
            wxCommandEvent event(wxEVT_BUTTON, button->GetId());
            event.SetEventObject(button);
            button->ProcessWindowEvent(event);
        };
        WhenShown(U("新建分类"), [](wxDialog* ask) {
            dynamic_cast<wxTextEntryDialog*>(ask)->SetValue(U("  科技  "));
            ask->EndModal(wxID_OK);
        });
        click("新建分类");
        ASSERT_TRUE(PumpUntil([&] { return list->GetCount() == 2 && list->GetString(1).StartsWith(U("科技")); }, 5000));
        for (unsigned i = 0; i < list->GetCount(); ++i) afterCreate.push_back(list->GetString(i));
        list->SetSelection(1);
        WhenShown(U("删除分类"), [](wxDialog* confirm) { confirm->EndModal(wxID_OK); });
        click("删除分类");
        ASSERT_TRUE(PumpUntil([&] { return list->GetCount() == 1 && list->GetString(0).StartsWith(U("关注")); }, 5000));
        for (unsigned i = 0; i < list->GetCount(); ++i) afterDelete.push_back(list->GetString(i));
        d->EndModal(wxID_OK);
    }, 100);
    frame->ShowCategoryManagerDialog();
    ASSERT_EQ(afterCreate.size(), 2u);
    EXPECT_TRUE(afterCreate[1].StartsWith(U("科技  (ID:")));
    ASSERT_EQ(afterDelete.size(), 1u);
    EXPECT_TRUE(afterDelete[0].StartsWith(U("关注")));
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "新建分类: 分类创建成功"), boxes.end());
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "删除分类: 分类删除成功"), boxes.end());
    // The main window reloaded its categories after each change.
    ASSERT_TRUE(PumpUntil([&] { return frame->categoryChoice->GetCount() == 2 && !frame->categoriesLoading; }, 5000));
}

TEST_F(WatchTest, CategoryManagerClosedWhileTheServiceDelaysGetsNothing) {
    LogIn();
    standin.Handle("api", "GET", "/api/v1/watchlist/categories", [](const RecordedRequest&) {
        return ScriptedReply(200, R"({"code":0,"data":[{"id":9,"name":"迟到"}]})").Delay(std::chrono::milliseconds(800));
    });
    bool closed = false;
    WhenShown(U("设置 - 分类管理"), [&](wxDialog* d) {
        closed = true;
        d->EndModal(wxID_OK);
    }, 100);
    frame->ShowCategoryManagerDialog();
    ASSERT_TRUE(closed);
    const size_t windows = wxTopLevelWindows.size();
    ASSERT_TRUE(PumpUntil([&] { return standin.Server("api").RequestsTo("/api/v1/watchlist/categories").size() == 1; }, 3000));
    PumpEvents(1500);
    // The late reply reached neither the closed dialog nor the main window.
    EXPECT_EQ(wxTopLevelWindows.size(), windows);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(frame->watchCategories.empty());
}

// A create or delete still under way when the manager is closed: its reply reaches no window of the closed
// manager; the user still hears the outcome and the main window reloads its categories.
TEST_F(WatchTest, CategoryManagerClosedWhileACreateOrDeleteIsDelayedTouchesNoClosedWindow) {
    LogIn();
    OpenWatchView(2);
    int32_t followed = 0;
    for (const WatchCategory& category : frame->watchCategories) {
        if (category.name == "关注") followed = category.id;
    }
    ASSERT_GT(followed, 0);
    struct Case {
        const char* button;
        const char* method;
        std::string path;
        const char* box;
    } cases[] = {
        {"新建分类", "POST", "/api/v1/watchlist/categories", "新建分类: 分类创建成功"},
        {"删除分类", "DELETE", "/api/v1/watchlist/categories/" + std::to_string(followed), "删除分类: 分类删除成功"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        auto answered = std::make_shared<std::atomic<bool>>(false);
        standin.Handle("api", c.method, c.path, [answered](const RecordedRequest&) {
            ScriptedReply reply = ScriptedReply(200, R"({"code":0,"data":{"id":77,"name":"科技"}})")
                                      .Delay(std::chrono::milliseconds(1500));
            answered->store(true);
            return reply;
        });
        wxWeakRef<wxListBox> closedList;
        WhenShown(U("设置 - 分类管理"), [&](wxDialog* d) {
            wxListBox* list = FindChild<wxListBox>(d);
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(PumpUntil([&] { return list->GetCount() == 1 && list->GetString(0).StartsWith(U("关注")); },
                                  10000));
            closedList = list;
            list->SetSelection(0);
            WhenShown(U("新建分类"), [](wxDialog* ask) {
                dynamic_cast<wxTextEntryDialog*>(ask)->SetValue(U("科技"));
                ask->EndModal(wxID_OK);
            });
            WhenShown(U("删除分类"), [](wxDialog* confirm) { confirm->EndModal(wxID_OK); });
            wxButton* button = FindButton(d, c.button);
            ASSERT_NE(button, nullptr);
            wxCommandEvent click(wxEVT_BUTTON, button->GetId());
            click.SetEventObject(button);
            button->ProcessWindowEvent(click);
            d->EndModal(wxID_OK);
        }, 100);
        frame->ShowCategoryManagerDialog();
        EXPECT_FALSE(closedList) << "the manager is gone";
        const size_t loads = standin.Server("api").RequestsTo("/api/v1/watchlist/categories").size();
        const size_t windows = wxTopLevelWindows.size();
        ASSERT_TRUE(PumpUntil([&] { return answered->load(); }, 10000)) << c.button;
        ASSERT_TRUE(PumpUntil([&] { return !boxes.empty(); }, 10000)) << c.button;
        EXPECT_EQ(boxes, std::vector<std::string>{c.box});
        // The main window shows its categories again; nothing opened in place of the closed manager.
        ASSERT_TRUE(PumpUntil([&] {
            return standin.Server("api").RequestsTo("/api/v1/watchlist/categories").size() > loads &&
                   !frame->categoriesLoading;
        }, 10000)) << c.button;
        EXPECT_EQ(wxTopLevelWindows.size(), windows);
    }
}

// Closing the program while an alert's quote, a watch quote pass and an add-and-move are still under way:
// their replies arrive at a closing window and do nothing (no alert fires, no move is sent, no crash).
TEST_F(WatchTest, ClosingWhileQuotesAndAnAddAndMoveAreDelayedDoesNothingWithTheirReplies) {
    std::filesystem::create_directories(program.path() + "/sous");
    std::ofstream(program.path() + "/sous/sz.wav") << "RIFF";
    CurrentFolder here(program.path());
    LogIn();
    OpenWatchView(2);
    ASSERT_TRUE(QuotesArrived());

    const std::string fixtures = standin.fixturesDir();
    for (const char* path : {"/q=sz000001", "/q=sh600000"}) {
        standin.Handle("tencent_quote", "GET", path, [fixtures](const RecordedRequest& r) {
            return StandinServer::FixtureReply(fixtures, "tencent_quote", r).Delay(std::chrono::milliseconds(1500));
        });
    }
    auto posts = std::make_shared<std::atomic<int>>(0);
    standin.Handle("api", "POST", "/api/v1/watchlist/items", [posts](const RecordedRequest&) {
        posts->fetch_add(1);
        return ScriptedReply(200, R"({"code":0,"data":{"id":501}})").Delay(std::chrono::milliseconds(1500));
    });
    const size_t before = standin.Server("tencent_quote").RequestsTo("/q=sz000001").size();

    AlertTask task;
    task.id = frame->nextAlertId++;
    task.stock = StockItem{"平安银行", "000001", "sz"};
    task.target = 0.01;  // met by any price
    task.is_up = true;
    frame->alerts.push_back(task);
    wxTimerEvent tick(frame->alertTimer);
    frame->OnAlertTimer(tick);
    frame->watchQuoteRefreshInFlight = false;
    frame->RefreshWatchQuotes();
    frame->watchList->SetSelection(RowOf("000001"));
    WhenShown(U("加入并移动到分类"), [](wxDialog* d) {
        auto* choose = dynamic_cast<wxSingleChoiceDialog*>(d);
        choose->SetSelection(1);
        d->EndModal(wxID_OK);
    });
    Command(watch_menu::kAddAndMove);
    ASSERT_TRUE(PumpUntil([&] {
        return standin.Server("tencent_quote").RequestsTo("/q=sz000001").size() >= before + 2 && posts->load() == 1;
    }, 10000));

    frame->Close(false);
    ASSERT_TRUE(PumpUntil([&] { return !frameRef; }, 10000)) << "the window closes";
    PumpEvents(2500);
    EXPECT_EQ(posts->load(), 1) << "no move after the add";
    EXPECT_FALSE(Played("sous/sz")) << "no alert fired";
    EXPECT_TRUE(wxTopLevelWindows.empty());
    std::ifstream saved(DataFile("alert_state.json"));
    std::string state((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ(state.find("触发"), std::string::npos) << state;
}

}  // namespace
