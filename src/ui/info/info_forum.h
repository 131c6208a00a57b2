#pragma once
// The forum's pure parts: the search over one page of posts, the text of a post with its replies and
// the reply paging; and the periodic-report calendar rows.
#include <cstdint>
#include <string>
#include <vector>

#include "core/records.h"

// Indices of the posts whose title contains the keyword (ASCII letters folded); all for an empty one.
std::vector<int32_t> FilterGubaPostIndices(const std::vector<GubaPost>& posts, const std::string& keyword);
// The post and its replies as CR LF lines of "label,value".
std::string GubaPostText(const GubaPost& post, const GubaPostDetail& detail);
struct ReplyPaging {
    std::string label;  // "回复页 1/3  共25条"
    bool previous = false;
    bool next = false;
};
ReplyPaging ReplyPagingFor(int32_t page, int32_t size, int32_t total);
// A row of the main list's forum page: the title, then "," and the update time, then "," and the reply
// count, each only when not empty.
std::string NavForumRowText(const GubaPost& post);

// The six texts of one calendar row: name, code, report type, date, extra, trade market.
using EarningsRow = std::vector<std::string>;
std::vector<EarningsRow> FormatEarningsReportRow(const std::string& kind, const std::string& market,
                                                 const std::vector<EmFinancialReportItem>& records);
std::string EarningsRowText(const EarningsRow& row);
// "年报" -> "annual" and so on; "全部" and anything else -> empty.
std::string EarningsReportTypeCode(const std::string& label);
