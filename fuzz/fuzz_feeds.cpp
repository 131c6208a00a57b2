// News, notices, research, financial tables and forum feeds: records or an error, never both, never a
// crash.
#include "api/news/news_parsers.h"
#include "fuzz_support.h"

namespace {

// Checks a result that has `records` and `error`: once it carries an error it must carry no
// records, and, when its type also has `pages`, a zero page count. A result without an error is
// not checked here.
template <class Result>
void RequireRecordsOrError(const Result& result) {
    if (result.error.empty()) return;
    fuzz::Require(result.records.empty(), "a failed reply hands over no records");
    // The requires-expression drops the page check at compile time for result types without a
    // `pages` member, so one template serves every parser above.
    if constexpr (requires { result.pages; }) fuzz::Require(result.pages == 0, "a failed reply counts no pages");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ApiResponse response = fuzz::Reply(data, size);
    RequireRecordsOrError(ParseClsFeed(response));
    RequireRecordsOrError(ParseClsInvestPro(response));
    RequireRecordsOrError(ParseNewsList(response, 20));
    RequireRecordsOrError(ParseResearchList(response, 20));
    RequireRecordsOrError(ParseNotices(response, 20));
    RequireRecordsOrError(ParseFinancialStatements(response));
    RequireRecordsOrError(ParseFinancialReports(response, 50));
    RequireRecordsOrError(ParseGubaHomeTitles(response));
    RequireRecordsOrError(ParseGubaStockPosts(response));
    RequireRecordsOrError(ParseSinaDataBySource(response, "flash_news", 50));
    RequireRecordsOrError(ParseStockReviews(response, 20));
    RequireRecordsOrError(ParseCompanyBoards(response));
    // The detail, article and forum parsers below run only to catch crashes; their results are not
    // checked. ParseGubaReplies runs only after ParseGubaPost succeeds, on the detail it filled.
    ParseNewsDetail(response);
    ParseResearchDetail(response);
    ParseNoticeDetail(response);
    ParseStockExpress(response);
    std::vector<NewsItem> items;
    std::string error;
    ParseArticleList(response, items, error);
    ParseMacroArticles(response, items, error);
    GubaPostDetail detail;
    if (ParseGubaPost(response, detail, error)) ParseGubaReplies(response, detail);
    return 0;
}
