// What a screen reader gets from every dialog of the information views.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/frame_fixture.h"
#include "core/endpoints.h"
#include "gui_support/accessibility_check.h"
#include "support/loopback_server.h"
#include "watchlist/watch_list_control.h"
#include "app/watch_rows_fixture.h"

namespace {

// The fixture adds a handle on the server for the api family, so a test can build URLs on it.
class InfoAccessibility : public FrameTest {
protected:
    // The dialogs read the stand-in's replies for 600000.
    LoopbackServer& api = standin.Server(service::kApi);
};

// Each dialog is given just enough data to build its controls. A bare title or a name is enough
// for most detail dialogs.
TEST_F(InfoAccessibility, EveryDialogIsReadable) {
    ShowWatchRowsForTest(*frame, {StockItem{"浦发银行", "600000", "sh"}});
    const StockItem stock{"浦发银行", "600000", "sh"};
    GubaPost post;
    post.title = "帖子";
    post.link = "http://guba.test/news,600000,1400000001.html";
    NewsItem news;
    news.title = "新闻";
    AnnouncementItem notice;
    notice.title = "公告";
    notice.art_code = "AN1";
    NewsItem rating;
    rating.source = "机构评级";
    rating.title = "买入评级";
    StockPoolItem pool;
    pool.stock_name = "浦发银行";
    struct Entry {
        std::string name;
        std::function<void()> open;
    } entries[] = {
        {"news", [&] { frame->ShowNewsDialog("600000"); }},
        {"research", [&] { frame->ShowResearchReportsDialog("600000"); }},
        {"announcements", [&] { frame->ShowAnnouncementsDialog(stock); }},
        {"news detail", [&] { frame->ShowInfoDetailDialog(news); }},
        {"announcement detail", [&] { frame->ShowAnnouncementDetailDialog(notice, "正文", ""); }},
        {"rating detail", [&] { frame->ShowInfoDetailDialog(rating); }},
        {"stock pool detail", [&] { frame->ShowStockPoolDetail(pool); }},
        {"item list", [&] { frame->ShowItemListDialog(wxString::FromUTF8("概念板块"), wxArrayString(), {}); }},
        {"ai analysis", [&] { frame->ShowAiAnalysisDialog(stock); }},
        {"f10", [&] { frame->ShowF10Dialog(); }},
        {"statements chooser", [&] { frame->ShowFinancialStatementsDialog(stock); }},
        {"forum", [&] { frame->ShowGubaDialog(stock); }},
        {"forum post", [&] { frame->ShowGubaPostDialog(post); }},
        {"image article", [&] { frame->ShowNewsArticleDialog(news, api.Url("/missing.png")); }},
        {"report calendar", [&] { frame->ShowEarningsReportsDialog("appointment", wxString::FromUTF8("年报预约"), ""); }},
    };
    // Each opener runs inside FindAccessibilityProblemsOfModal, which inspects the modal it opens.
    // A failure names the dialog and lists every problem found in it.
    for (const Entry& entry : entries) {
        auto problems = FindAccessibilityProblemsOfModal(entry.open);
        EXPECT_TRUE(problems.empty()) << entry.name << ":\n" << JoinProblems(problems);
    }
}

}  // namespace
