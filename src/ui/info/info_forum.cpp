/*
 * This is the pure text logic behind the forum and report-calendar dialogs. It filters posts by
 * title, builds a post's readable text and its reply paging label, and turns report records into
 * six-field rows and their joined line. No widgets are touched; each function only maps its inputs
 * to its result.
 */
#include "ui/info/info_forum.h"

#include "app/text_helpers.h"

// Only ASCII letters are folded, so other text such as Chinese must match byte for byte. An empty
// keyword keeps every index, in order.
std::vector<int32_t> FilterGubaPostIndices(const std::vector<GubaPost>& posts, const std::string& keyword) {
    const std::string folded = ToLowerAscii(keyword);
    std::vector<int32_t> shown;
    for (size_t i = 0; i < posts.size(); ++i) {
        if (folded.empty() || ToLowerAscii(posts[i].title).find(folded) != std::string::npos) {
            shown.push_back(static_cast<int32_t>(i));
        }
    }
    return shown;
}

std::string GubaPostText(const GubaPost& post, const GubaPostDetail& detail) {
    std::string text;
    // Any field with an empty value is left out, label and all.
    auto line = [&text](const char* label, const std::string& value) {
        if (!value.empty()) text += std::string(label) + value + "\r\n";
    };
    // Detail values win over the list post's: the detail title over the post title, the publish
    // time over the update time, and the comment count over the reply count.
    line("标题,", detail.title.empty() ? post.title : detail.title);
    line("作者,", detail.author);
    if (!detail.publish_time.empty()) {
        line("发布时间,", detail.publish_time);
    } else {
        line("时间,", post.update_time);
    }
    line("最后更新,", detail.last_time);
    line("阅读,", detail.read_count);
    if (!detail.comment_count.empty()) {
        line("回复数,", detail.comment_count);
    } else {
        line("回复,", post.reply_count);
    }
    line("来源,", detail.from);
    line("IP属地,", detail.ip_address);
    if (!detail.content.empty()) text += "\r\n正文,\r\n" + detail.content + "\r\n";
    text += "\r\n楼层回复,\r\n";
    if (detail.replies.empty()) {
        // A failed page of replies must not read as a post nobody answered.
        text += detail.replies_error.empty() ? "暂无回复" : "回复加载失败";
    } else {
        for (const std::string& reply : detail.replies) text += reply + "\r\n";
    }
    return text;
}

ReplyPaging ReplyPagingFor(int32_t page, int32_t size, int32_t total) {
    // Pages are total divided by size, rounded up. When total or size is not positive, the current
    // page is used as the count, and then at least 1. Example: page 2, size 10 and total 25 give 3
    // pages. previous is true, and next is true because 25 > 20. On page 3, next is false because
    // 25 > 30 fails. The product is taken in 64 bits so it cannot overflow.
    int32_t pages = (total > 0 && size > 0) ? (total + size - 1) / size : page;
    if (pages < 1) pages = 1;
    ReplyPaging paging;
    paging.label = "回复页 " + std::to_string(page) + "/" + std::to_string(pages) + "  共" + std::to_string(total) + "条";
    paging.previous = page > 1;
    paging.next = static_cast<int64_t>(total) > static_cast<int64_t>(size) * page;
    return paging;
}

std::string NavForumRowText(const GubaPost& post) {
    std::string text = post.title;
    if (!post.update_time.empty()) text += "," + post.update_time;
    if (!post.reply_count.empty()) text += "," + post.reply_count;
    return text;
}

std::vector<EarningsRow> FormatEarningsReportRow(const std::string& kind, const std::string& market,
                                                 const std::vector<EmFinancialReportItem>& records) {
    std::vector<EarningsRow> rows;
    for (const EmFinancialReportItem& r : records) {
        // For the "bj" market, a record is kept if it has a six-digit code starting with 4 or 8,
        // or if its trade market mentions "北交所".
        if (market == "bj") {
            bool bjCode = r.code.size() == 6 && (r.code[0] == '4' || r.code[0] == '8');
            if (!bjCode && r.trade_market.find("北交所") == std::string::npos) continue;
        }
        // The date is the first non-empty of the appointed publish, notice, actual publish and
        // update dates, and falls back to report_date.
        std::string date = r.report_date;
        for (const std::string* candidate :
             {&r.appoint_publish_date, &r.notice_date, &r.actual_publish_date, &r.update_date}) {
            if (!candidate->empty()) {
                date = *candidate;
                break;
            }
        }
        std::vector<std::string> parts;
        auto add = [&parts](const std::string& prefix, const std::string& value) {
            if (!value.empty()) parts.push_back(prefix + value);
        };
        // Without a published flag, the text is empty, so add leaves it out.
        const std::string published = !r.has_is_published ? std::string() : (r.is_published ? "已披露" : "待披露");
        if (kind == "forecast") {
            add("", r.predict_type);
            add("净利润:", r.net_profit);
        } else if (kind == "express") {
            add("营收:", r.revenue);
            add("净利润:", r.net_profit);
        } else if (kind == "appointment") {
            if (r.has_residual_days) parts.push_back("剩余:" + std::to_string(r.residual_days) + "天");
            add("", published);
        } else if (kind == "disclosure") {
            add("", published);
        }
        std::string extra;
        for (const std::string& part : parts) extra += (extra.empty() ? "" : " ") + part;
        // The field order must match the six texts that EarningsRow describes.
        rows.push_back({r.name, r.code, r.report_type, date, extra, r.trade_market});
    }
    return rows;
}

std::string EarningsRowText(const EarningsRow& row) {
    std::string text;
    // The fields are joined with " | ", including empty ones. A row of "A", "" and "B" reads "A |
    // | B".
    for (size_t i = 0; i < row.size(); ++i) text += (i ? " | " : "") + row[i];
    return text;
}

std::string EarningsReportTypeCode(const std::string& label) {
    if (label == "年报") return "annual";
    if (label == "一季报") return "q1";
    if (label == "半年报") return "half";
    if (label == "三季报") return "q3";
    return std::string();
}
