/*
 * Turns the info records (news, research, announcements, stock pools, chip ranges, AI analysis and
 * market-calendar lines) into the UTF-8 or wx strings that the views show and speak. Row texts
 * join only the non-empty fields with " | " or spaces, and detail texts are "label,value" lines,
 * again only for filled fields. The Merge functions lay a fetched detail over its list row, and
 * WriteBackAnnouncement then stores the merged announcement back into the caller's vector. The
 * calendar parser walks its lines in order and carries the last bracketed category forward onto
 * each row that follows it.
 */
#include "ui/info/info_text.h"

#include "app/api_errors.h"
#include "app/text_helpers.h"
#include "core/text_util.h"
#include "speech/utf8_text.h"

namespace {

// Overwrites the field only when the new value is non-empty, so an empty detail field never wipes
// out what the list row already held.
void Keep(std::string& field, const std::string& value) {
    if (!value.empty()) field = value;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Skips past the inserted text so the replacement is never scanned again; for example
        // "a,b" with "," → ": " gives "a: b" in a single pass.
        pos += to.size();
    }
}

}  // namespace

wxString JoinTextBlocks(const std::string& text, int width) {
    wxString result;
    for (const std::string& paragraph : SplitParagraphs(text)) {
        wxString shown = Utf8ToWx(CollapseWhitespace(paragraph));
        // A paragraph that is empty after collapsing is dropped before wrapping, so it never adds
        // a separator.
        if (shown.empty()) continue;
        wxString wrapped = WrapText(shown, width);
        // A paragraph of white space alone wraps to nothing and adds no blank line.
        if (wrapped.empty()) continue;
        // The blank-line separator goes only between kept paragraphs, never before the first or
        // after the last.
        if (!result.empty()) result += "\n\n";
        result += wrapped;
    }
    return result;
}

std::vector<wxString> ChipDistributionRows(const wxString& title, const ChipDistRange& range) {
    // An invalid range gives one row, the title followed by the no-data text, in place of the five
    // detail rows.
    if (!range.valid) return {title + U("：暂无数据")};
    // winner and jzd are fractions scaled by 100 and shown with 2 decimals; for example winner
    // 0.1234 becomes "12.34%". low, high and cost50 are shown as they are, with 2 decimals.
    return {
        U("【") + title + U("】"),
        U("├─ 获利比例：") + Utf8ToWx(FormatDecimal(range.winner * 100.0, 2)) + "%",
        U("├─ 价格区间：") + Utf8ToWx(FormatDecimal(range.low, 2)) + "~" + Utf8ToWx(FormatDecimal(range.high, 2)),
        U("├─ 集中度：") + Utf8ToWx(FormatDecimal(range.jzd * 100.0, 2)) + "%",
        U("└─ 成本中位数：") + Utf8ToWx(FormatDecimal(range.cost50, 2)),
    };
}

void FormatChipDistributionText(const ChipRowAdder& addRow, const wxString& title, const ChipDistRange& range) {
    // A null adder adds nothing, and the rows are not built at all.
    if (!addRow) return;
    for (const wxString& row : ChipDistributionRows(title, range)) addRow(row);
}

std::string NewsPageRowText(const NewsItem& item) {
    std::string text = item.title;
    // Missing time or source adds no " | " either; for example title "T" with source "S" and no
    // time gives "T | S".
    if (!item.time.empty()) text += " | " + item.time;
    if (!item.source.empty()) text += " | " + item.source;
    return text;
}

std::string ResearchRowText(const NewsItem& item) {
    std::string text = item.title;
    if (!item.source.empty()) text += " | " + item.source;
    if (!item.summary.empty()) text += " | 评级:" + item.summary;
    if (!item.time.empty()) text += " | " + item.time;
    return text;
}

std::string AnnouncementRowText(const AnnouncementItem& item) {
    std::string text = item.title;
    // A page count without a type still writes the space and the slash, so type "" with pages "12"
    // gives "T /12".
    if (!item.notice_type.empty() || !item.page_count_text.empty()) {
        text += " " + item.notice_type;
        if (!item.page_count_text.empty()) text += "/" + item.page_count_text;
    }
    // The date goes through TruncateText with a limit of 10 before it is appended.
    if (!item.notice_date.empty()) text += " " + TruncateText(item.notice_date, 10);
    return text;
}

PageButtons PageButtonsFor(int32_t page, int32_t pageCount) {
    PageButtons buttons;
    buttons.previous = page > 1;
    // A pageCount below 1 counts as unknown and keeps "next" on. For example page 1 of 3 gives
    // previous=false, next=true; page 3 of 3 gives next=false; page 2 of 0 gives both true.
    buttons.next = pageCount < 1 || page < pageCount;
    return buttons;
}

NewsItem MergeNewsDetail(const NewsItem& row, const NewsItem& detail) {
    NewsItem merged = row;
    Keep(merged.title, detail.title);
    Keep(merged.time, detail.time);
    Keep(merged.source, detail.source);
    Keep(merged.content, detail.content);
    return merged;
}

NewsItem MergeResearchDetail(const NewsItem& row, const NewsItem& detail) {
    // Research merges the news fields first, then adds author and summary on top.
    NewsItem merged = MergeNewsDetail(row, detail);
    Keep(merged.author, detail.author);
    Keep(merged.summary, detail.summary);
    return merged;
}

AnnouncementItem MergeAnnouncementDetail(const AnnouncementItem& row, const AnnouncementItem& detail) {
    AnnouncementItem merged = row;
    Keep(merged.code, detail.code);
    Keep(merged.name, detail.name);
    Keep(merged.title, detail.title);
    Keep(merged.notice_date, detail.notice_date);
    Keep(merged.detail_link, detail.detail_link);
    Keep(merged.pdf_url, detail.pdf_url);
    Keep(merged.content_source_text, detail.content_source_text);
    Keep(merged.page_count_text, detail.page_count_text);
    // Unlike the other fields, content is always taken from the detail, even when it is empty.
    merged.content = detail.content;
    return merged;
}

bool WriteBackAnnouncement(std::vector<AnnouncementItem>& items, const AnnouncementItem& merged) {
    // An empty art_code matches nothing, so the function returns false without scanning the list.
    if (merged.art_code.empty()) return false;
    bool written = false;
    // Every row with the same art_code is replaced, not just the first, and the result is true if
    // any row was replaced.
    for (AnnouncementItem& item : items) {
        if (item.art_code == merged.art_code) {
            item = merged;
            written = true;
        }
    }
    return written;
}

wxString NewsDetailText(const NewsItem& item) {
    std::string text = "新闻\n";
    const std::pair<const char*, const std::string*> fields[] = {
        {"标题,", &item.title}, {"时间,", &item.time}, {"来源,", &item.source},
        {"作者,", &item.author}, {"摘要,", &item.summary},
    };
    for (const auto& [label, value] : fields) {
        if (!value->empty()) text += std::string(label) + *value + "\n";
    }
    // Content wins over the link, and the url is written only when there is no content.
    if (!item.content.empty()) {
        text += "内容," + item.content;
    } else if (!item.url.empty()) {
        text += "链接," + item.url;
    }
    return Utf8ToWx(text);
}

wxArrayString RatingDetailRows(const NewsItem& item) {
    wxArrayString rows;
    if (!item.title.empty()) rows.Add(U("标题: ") + Utf8ToWx(item.title));
    if (!item.time.empty()) rows.Add(U("日期: ") + Utf8ToWx(item.time));
    if (!item.summary.empty()) rows.Add(U("评级摘要: ") + Utf8ToWx(item.summary));
    // Each non-blank content line becomes one row with its commas turned into ": "; for example
    // "PE,12.5" becomes "PE: 12.5".
    for (const std::string& raw : SplitLines(item.content)) {
        std::string line = TrimSpaces(raw);
        if (line.empty()) continue;
        ReplaceAll(line, ",", ": ");
        line = CollapseWhitespace(line);
        if (!line.empty()) rows.Add(Utf8ToWx(line));
    }
    // If the title, date, summary and content lines are all empty, one no-data row is added, so
    // the list is never empty.
    if (rows.empty()) rows.Add(U("暂无数据"));
    return rows;
}

wxString AnnouncementDetailText(const AnnouncementItem& item, const std::string& body, const std::string& reason) {
    wxString text;
    const std::pair<const char*, const std::string*> fields[] = {
        {"名称,", &item.name}, {"代码,", &item.code}, {"标题,", &item.title},
        {"公告日期,", &item.notice_date}, {"展示时间,", &item.display_time},
    };
    for (const auto& [label, value] : fields) {
        if (!value->empty()) text += U(label) + Utf8ToWx(*value) + "\n";
    }
    if (!item.notice_type.empty() || !item.page_count_text.empty()) {
        text += U("类型,") + Utf8ToWx(item.notice_type);
        if (!item.page_count_text.empty()) text += "/" + Utf8ToWx(item.page_count_text);
        text += "\n";
    }
    if (!item.content_source_text.empty()) text += U("来源,") + Utf8ToWx(item.content_source_text) + "\n";
    if (!body.empty()) {
        // The body is re-wrapped by JoinTextBlocks at width 40. When there is a body, the reason
        // is not shown.
        text += U("内容,") + JoinTextBlocks(body, 40);
    } else if (!item.detail_link.empty()) {
        text += U("详情链接,") + Utf8ToWx(item.detail_link);
        // With a detail link, the reason follows it on its own line. Without a link, the reason is
        // shown alone.
        if (!reason.empty()) text += U("\n原因,") + Utf8ToWx(FormatApiErrorMessage(reason));
    } else if (!reason.empty()) {
        text += U("原因,") + Utf8ToWx(FormatApiErrorMessage(reason));
    }
    return text;
}

wxString StockPoolDetailText(const StockPoolItem& item) {
    // The stock name is always written, even when empty; the code is added after a comma only when
    // present.
    std::string text = "股票," + item.stock_name;
    if (!item.stock_code.empty()) text += "," + item.stock_code;
    text += "\n";
    const std::pair<const char*, const std::string*> fields[] = {
        {"标题,", &item.stock_title}, {"推荐人,", &item.recommender}, {"推荐时间,", &item.recommend_time}};
    for (const auto& [label, value] : fields) {
        if (!value->empty()) text += std::string(label) + *value + "\n";
    }
    if (!item.recommend_reason.empty()) text += "推荐理由," + item.recommend_reason;
    return Utf8ToWx(text);
}

std::vector<std::string> AiAnalysisRows(const std::string& text) {
    std::vector<std::string> rows;
    for (std::string paragraph : SplitParagraphs(text)) {
        ReplaceAll(paragraph, "\t", " ");
        ReplaceAll(paragraph, "**", "");
        ReplaceAll(paragraph, "##", "");
        ReplaceAll(paragraph, "`", "");
        // "\r\n" is replaced before "\n" and "\r", so a CRLF becomes one space instead of two.
        ReplaceAll(paragraph, "\r\n", " ");
        ReplaceAll(paragraph, "\n", " ");
        ReplaceAll(paragraph, "\r", " ");
        paragraph = CollapseWhitespace(paragraph);
        if (!paragraph.empty()) rows.push_back(std::move(paragraph));
    }
    return rows;
}

std::vector<CalendarRow> MakeAnnouncementReasonRows(const std::vector<std::string>& lines) {
    static const std::string kReason = " 原因:";
    static const std::string kOpen = "【", kClose = "】";
    std::vector<CalendarRow> rows;
    std::string category;
    for (const std::string& raw : lines) {
        std::string line = TrimSpaces(raw);
        // The rfind(…, 0) == 0 pattern is a starts-with test. Lines that start with "日期:" are
        // skipped.
        if (line.empty() || line.rfind("日期:", 0) == 0) continue;
        // A line that is wholly 【…】 sets the category for every later row until the next such
        // line. Rows before the first one get an empty category.
        if (line.rfind(kOpen, 0) == 0 && line.size() >= kOpen.size() + kClose.size() &&
            line.compare(line.size() - kClose.size(), kClose.size(), kClose) == 0) {
            category = line.substr(kOpen.size(), line.size() - kOpen.size() - kClose.size());
            continue;
        }
        std::string head = line, reason;
        // Only the first " 原因:" splits the line; with no marker, the whole line is the head and
        // the reason is empty.
        size_t at = line.find(kReason);
        if (at != std::string::npos) {
            head = line.substr(0, at);
            reason = line.substr(at + kReason.size());
        }
        // "name(code)": the code is the text in the last parentheses at the end.
        std::string name = head, code;
        size_t open = head.rfind('(');
        // For example "ABC(600000)" gives name "ABC" and code "600000". A head not ending in ')'
        // stays whole as the name, with an empty code.
        if (!head.empty() && head.back() == ')' && open != std::string::npos) {
            name = head.substr(0, open);
            code = head.substr(open + 1, head.size() - open - 2);
        }
        // The row order is category, code, name, reason, matching CalendarRow's columns.
        rows.push_back({category, code, name, reason});
    }
    return rows;
}

void ParseAnnouncementReasons(const std::function<void(const std::vector<CalendarRow>&, const std::string&)>& done,
                              const std::vector<std::string>& lines, const std::string& error) {
    // A null callback makes the call do nothing. On success the rows are passed with an empty
    // error string.
    if (!done) return;
    if (!error.empty()) {
        done({}, error);
        return;
    }
    done(MakeAnnouncementReasonRows(lines), std::string());
}
