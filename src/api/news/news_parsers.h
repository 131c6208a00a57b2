#pragma once
// Reply readers of the news and information calls. Each is a pure function of the reply (and of the
// request values it needs), so the views' data can be checked without a network.
#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "api/news/html_text.h"
#include "core/api_response.h"
#include "core/records.h"

// What one reply handler hands to its caller: the records, for paged lists the page count, and the
// error text (empty on success; with an error the records are empty and the page count 0).
template <typename Record>
struct InfoList {
    std::vector<Record> records;
    std::string error;
};
template <typename Record>
struct InfoPage {
    std::vector<Record> records;
    int32_t pages = 0;
    std::string error;
};
template <typename Record>
struct InfoDetail {
    Record record;
    std::string error;
};
struct InfoText {
    std::string text;
    std::string error;
};


// Error text of an envelope-first reply: empty when the reply succeeded (integer "code" 0, or no
// integer "code" and status 200), else the reply's message or "Request failed".
std::string EnvelopeFailure(const ApiResponse& reply);

// Number of pages for a total at a page size: 0 unless the total is above 0.
int32_t PageCount(int32_t total, int32_t size);

// ---- CLS flash feeds ----
// Turns feed items of any of the CLS feeds into records (output cleared first); items without a
// title are dropped, elements that are no objects skipped.
void ParseFeedItems(const rapidjson::Value& items, std::vector<NewsItem>& out);
// Reads a figure given as a JSON number or as a text starting with a number.
bool ParseFeedNumber(const rapidjson::Value& item, const char* key, double& value);
InfoList<NewsItem> ParseClsFeed(const ApiResponse& reply);
InfoList<NewsItem> ParseClsInvestPro(const ApiResponse& reply);

// ---- stock news and research reports ----
InfoPage<NewsItem> ParseNewsList(const ApiResponse& reply, int32_t requestedSize);
InfoDetail<NewsItem> ParseNewsDetail(const ApiResponse& reply);
InfoPage<NewsItem> ParseResearchList(const ApiResponse& reply, int32_t requestedSize);
InfoDetail<NewsItem> ParseResearchDetail(const ApiResponse& reply);

// ---- announcements ----
InfoPage<AnnouncementItem> ParseNotices(const ApiResponse& reply, int32_t requestedSize);
InfoDetail<AnnouncementItem> ParseNoticeDetail(const ApiResponse& reply);

// ---- stock data tables and periodic reports ----
// Appends one record made from a JSON object (sorted keys, numbers as "%f" text, booleans "1"/"0",
// arrays and objects as compact JSON, null and empty texts left out); a non-object adds nothing.
void FormatRecordValues(std::vector<FinancialRecord>& records, const rapidjson::Value& row);
InfoList<FinancialRecord> ParseFinancialStatements(const ApiResponse& reply);
InfoPage<EmFinancialReportItem> ParseFinancialReports(const ApiResponse& reply, int32_t requestedSize);

// ---- forum ----
InfoList<GubaPost> ParseGubaHomeTitles(const ApiResponse& reply);
InfoList<GubaPost> ParseGubaStockPosts(const ApiResponse& reply);
// Post reply: fills the header fields and the plain-text body; false with the error text on failure.
bool ParseGubaPost(const ApiResponse& reply, GubaPostDetail& detail, std::string& error);
// Replies reply: counters and reply lines when the reply holds them. Returns why the replies could not
// be read (the reply failed, or holds no "data" object); empty when they were, none among them included.
std::string ParseGubaReplies(const ApiResponse& reply, GubaPostDetail& detail);
// Appends one indented line per reply, depth first (children, then the further children).
void ParseGubaReplyTree(const rapidjson::Value& replies, int depth, std::vector<std::string>* lines);
std::string ReadReplyTextField(const rapidjson::Value& reply, const char* key);

// ---- article-list feeds of the legacy and macro servers ----
bool ParseArticleList(const ApiResponse& reply, std::vector<NewsItem>& items, std::string& error);
bool ParseMacroArticles(const ApiResponse& reply, std::vector<NewsItem>& items, std::string& error);

// ---- outside-source feeds and rating reviews ----
InfoList<NewsItem> ParseSinaDataBySource(const ApiResponse& reply, const std::string& source, int32_t limit);
InfoList<NewsItem> ParseStockReviews(const ApiResponse& reply, int32_t limit);

// ---- company boards ----
InfoList<std::string> ParseCompanyBoards(const ApiResponse& reply);

// ---- per-stock express events ----
InfoText ParseStockExpress(const ApiResponse& reply);
