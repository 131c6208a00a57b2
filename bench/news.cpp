// Throughput of the forum body cleaning and of the CLS feed item reader.
#include <benchmark/benchmark.h>

#include <string>

#include <rapidjson/document.h>

#include "api/news/news_parsers.h"

namespace {

// About 1 MB of a forum article: paragraphs, line breaks, links, entities and Chinese text.
std::string Article() {
    // The paragraph mixes lower- and upper-case break tags, a link with attributes, named and
    // numeric entities, and a run of three newlines. Repeating it gives the cleaner every case at
    // scale.
    const std::string paragraph =
        "<p>今天大盘放量上涨，银行板块表现强势&nbsp;。<br/>浦发银行盘中一度涨超3%&amp;成交额明显放大，"
        "<a href=\"http://guba.example/news,600000,1400000001.html\" class=\"link\">查看原帖</a>。</p>\n"
        "<p>机构认为&quot;估值修复&quot;仍在继续&#183;建议关注高股息品种。<BR>风险提示：仅供参考。</p>\n\n\n";
    std::string html;
    // The loop stops at the first size of at least 1 MiB, so the text ends under 1 MiB plus one
    // paragraph. Reserving that much means the string never reallocates while it grows.
    html.reserve((1 << 20) + paragraph.size());
    while (html.size() < (1 << 20)) html += paragraph;
    return html;
}

// The article is built once. Each iteration cleans the whole text, and the throughput counts the
// input bytes, not the shorter output.
void BM_HtmlToText(benchmark::State& state) {
    const std::string html = Article();
    for (auto _ : state) {
        std::string text = HtmlToText(html);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(html.size()));
}
BENCHMARK(BM_HtmlToText)->Unit(benchmark::kMillisecond);

// Items cycle through three shapes by i mod 3. The first has a numeric id and article fields. The
// second has a string id prefixed "s" and a time given as text. The third has no id at all. The
// 1,000 items split 334, 333 and 333.
std::string FeedReply(int items) {
    std::string json = "[";
    for (int i = 0; i < items; ++i) {
        if (i) json += ",";
        switch (i % 3) {
        case 0:
            json += R"({"id":)" + std::to_string(1598000 + i) +
                    R"(,"title":"美联储维持利率不变","brief":"美联储宣布维持联邦基金利率目标区间不变。",)"
                    R"("content":"【美联储维持利率不变】财联社讯。","author":"财联社","url":"https://x/)" +
                    std::to_string(i) + R"(","ctime":1700000000})";
            break;
        case 1:
            json += R"({"id":"s)" + std::to_string(i) +
                    R"(","plate_name":"半导体","last_px":"3050.12","change_value":12.5,"change_px":0.41,"time":"1700000300"})";
            break;
        default:
            json += R"({"secu_name":"贵州茅台","main_fund_diff":2000000,"publish_date":"2023-11-15 15:00:00"})";
        }
    }
    return json + "]";
}

// The reply is parsed into a DOM once, before the loop, so only ParseFeedItems is timed. The same
// items vector is passed in every iteration.
void BM_ParseFeedItems(benchmark::State& state) {
    rapidjson::Document doc;
    doc.Parse(FeedReply(static_cast<int>(state.range(0))).c_str());
    std::vector<NewsItem> items;
    for (auto _ : state) {
        ParseFeedItems(doc, items);
        benchmark::DoNotOptimize(items.data());
    }
    // Counts state.range(0) items per iteration, which is 1,000 with the Arg below.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ParseFeedItems)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
