// News, notices and forum feeds: records and errors, never a crash.
#include "api/news/news_parsers.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ApiResponse response = fuzz::Reply(data, size);
    ParseClsFeed(response);
    ParseNewsList(response, 20);
    ParseNotices(response, 20);
    ParseSinaDataBySource(response, "flash_news", 50);
    ParseCompanyBoards(response);
    ParseGubaStockPosts(response);
    std::vector<NewsItem> items;
    std::string error;
    ParseArticleList(response, items, error);
    GubaPostDetail detail;
    if (ParseGubaPost(response, detail, error)) ParseGubaReplies(response, detail);
    return 0;
}
