// The global index strip: nine indices in one plain-text reply of the outside Tencent simple-quote service.
#include "api/quotes/quote_parsers.h"

#include <algorithm>

#include "core/client_text.h"
#include "core/endpoints.h"
#include "core/text_util.h"
#include "platform/http.h"

// All nine symbols go comma-separated in a single q parameter. ReadGlobalIndexRecords keeps only
// the reply pieces that contain "v_s_".
std::string GlobalIndexPath() {
    return "/qt?app=tengxuncaijing&q="
           "s_sh000001,s_sz399001,s_sz399006,s_sh000688,s_sh000300,"
           "s_hkHSI,s_usDJI,s_usIXIC,s_usINX";
}

// The body is converted from GBK to UTF-8 before splitting. Each kept piece contributes the text
// between its first and last double quote, split on "~". For example, a piece of the form
// v_s_x="1~Name~Code~10~0.5~1.2" gives six fields, with the name at index 1. Pieces without a
// valid quote pair are skipped.
std::vector<std::vector<std::string>> ReadGlobalIndexRecords(const std::string& gbkBody) {
    std::vector<std::vector<std::string>> records;
    // A record ends at its ";" or at the end of its line: a line that lost its ";" must not swallow the next.
    std::string text = GbkToUtf8(gbkBody);
    std::replace(text.begin(), text.end(), '\n', ';');
    for (const std::string& piece : SplitText(text, ';')) {
        if (piece.find("v_s_") == std::string::npos) continue;
        size_t first = piece.find('"');
        size_t last = piece.rfind('"');
        if (first == std::string::npos || last == std::string::npos || last <= first) continue;
        std::vector<std::string> fields = SplitText(piece.substr(first + 1, last - first - 1), '~');
        // Dropping records with fewer than six fields guarantees that indexes 1 to 5 exist for
        // both record readers below.
        if (fields.size() < 6) continue;
        records.push_back(std::move(fields));
    }
    return records;
}

// Records with an empty name (field 1) are skipped. Fields 2 to 5 are copied as text, even when
// they are empty.
std::vector<GlobalIndexItem> GlobalIndexItemsFromRecords(const std::vector<std::vector<std::string>>& records) {
    std::vector<GlobalIndexItem> items;
    for (const auto& fields : records) {
        if (fields[1].empty()) continue;
        GlobalIndexItem item;
        item.name = fields[1];
        item.code = fields[2];
        item.price = fields[3];
        item.change = fields[4];
        item.change_percent = fields[5];
        items.push_back(std::move(item));
    }
    return items;
}

// Each non-empty field adds its labelled part. Fields name "N", code "C", price "10" and empty
// fields 4 and 5 give "N(C) 最新:10". A record with all five fields empty adds no line.
std::vector<std::string> GlobalIndexLinesFromRecords(const std::vector<std::vector<std::string>>& records) {
    std::vector<std::string> lines;
    for (const auto& f : records) {
        std::string line;
        if (!f[1].empty()) line += f[1];
        if (!f[2].empty()) line += "(" + f[2] + ")";
        if (!f[3].empty()) line += " 最新:" + f[3];
        if (!f[4].empty()) line += " 涨跌:" + f[4];
        if (!f[5].empty()) line += " 涨幅:" + f[5] + "%";
        if (!line.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

namespace {

// One exchange, reported like the service's own; the records go to `build`, whose result is delivered.
template <class Row, class Callback, class Build>
void RunIndexStripTask(ApiClient& client, const std::string& url, const Callback& callback, Build build) {
    std::vector<Row> rows;
    std::string error;
    try {
        HttpResult result = HttpSimpleRequest(url);
        if (!result.error.empty()) {
            client.ReportServerStatus(false, result.error);
            error = result.error;
        } else {
            client.ReportServerStatus(true, std::string());
            rows = build(ReadGlobalIndexRecords(result.body));
            if (rows.empty()) error = kQuoteEmptyData;
        }
    } catch (...) {
        try {
            client.ReportServerStatus(false, kClientException);
        } catch (...) {
        }
        rows.clear();
        error = kClientException;
    }
    DeliverOnce(callback, rows, error);
}

}  // namespace

void ApiClient::RequestGlobalIndices(const std::string& url, const GlobalIndicesCallback& callback) {
    // Row is named explicitly because it cannot be deduced from the callback or the builder.
    RunIndexStripTask<GlobalIndexItem>(*this, url, callback, GlobalIndexItemsFromRecords);
}

void ApiClient::RequestGlobalIndexLines(const std::string& url, const GlobalIndexLinesCallback& callback) {
    RunIndexStripTask<std::string>(*this, url, callback, GlobalIndexLinesFromRecords);
}

void ApiClient::FetchGlobalIndices(GlobalIndicesCallback callback) {
    std::string url = ServiceUrl(service::kTencentSimple, GlobalIndexPath());
    // The request runs in the posted task rather than on the caller's thread. The task captures
    // this, so the client must stay alive until it runs.
    PostTask([this, url, callback = std::move(callback)] { RequestGlobalIndices(url, callback); });
}

void ApiClient::FetchGlobalIndexLines(GlobalIndexLinesCallback callback) {
    std::string url = ServiceUrl(service::kTencentSimple, GlobalIndexPath());
    PostTask([this, url, callback = std::move(callback)] { RequestGlobalIndexLines(url, callback); });
}
