// A company's boards from its profile, and a stock's express events as the AI analysis text.
#include <unordered_set>
#include <utility>

#include "api/news/news_json.h"
#include "api/news/news_parsers.h"
#include "core/api_client.h"
#include "core/endpoints.h"
#include "core/json_readers.h"
#include "core/text_util.h"
#include "core/url_util.h"

namespace {

// Keeps each non-empty board name once, in first-seen order.
struct CollectConceptBoards {
    // This holds a reference to the caller's vector, so a CollectConceptBoards must not outlive
    // that vector.
    std::vector<std::string>& names;
    std::unordered_set<std::string> seen;
    void operator()(const std::string& name) {
        // A duplicate makes insert's second value false, so it is skipped. Example: "A", "B", "A",
        // "" yields ["A","B"].
        if (name.empty() || !seen.insert(name).second) return;
        names.push_back(name);
    }
};

// "Q" and "A" read by JsonValueToText, other members by JsonToText; "" and "-" give no line.
void AppendEventLines(const rapidjson::Value& event, std::vector<std::string>& lines) {
    // before lets the check below tell whether this particular event added any line of its own.
    size_t before = lines.size();
    if (const rapidjson::Value* ai = news_json::ObjectMember(event, "ai_content")) {
        auto add = [&lines](const std::string& label, const std::string& value) {
            if (!value.empty() && value != "-") lines.push_back(label + ": " + value);
        };
        // Q and A come first, whatever the member order, followed by the other members in document
        // order; Q and A are skipped there so that neither appears twice.
        if (const rapidjson::Value* q = news_json::Member(*ai, "Q")) add("Q", JsonValueToText(*q));
        if (const rapidjson::Value* a = news_json::Member(*ai, "A")) add("A", JsonValueToText(*a));
        for (const auto& member : ai->GetObject()) {
            std::string name = news_json::Text(member.name);
            if (name == "Q" || name == "A") continue;
            add(name, JsonToText(member.value));
        }
    }
    // An event with no ai_content, or with nothing shown in it, gets the placeholder line. Every
    // event then ends with an empty separator line.
    if (lines.size() == before) lines.push_back("暂无AI分析");
    lines.push_back(std::string());
}

}  // namespace

InfoList<std::string> ParseCompanyBoards(const ApiResponse& reply) {
    InfoList<std::string> result;
    // The shared envelope check runs first, and its message is returned unchanged.
    result.error = EnvelopeFailure(reply);
    if (!result.error.empty()) return result;
    const rapidjson::Value* profile = FindQuoteObject(reply);
    if (!profile || !profile->IsObject()) {
        result.error = kInvalidResponse;
        return result;
    }
    // The collector writes straight into result.records, so the returned list is filled as each
    // name is collected.
    CollectConceptBoards collect{result.records, {}};
    if (const rapidjson::Value* base = news_json::ObjectMember(*profile, "baseinfo"))
        collect(GetMemberText(*base, "board_name"));
    if (const rapidjson::Value* boards = news_json::ArrayMember(*profile, "concept_boards")) {
        for (const rapidjson::Value& board : boards->GetArray())
            if (board.IsObject()) collect(GetMemberText(board, "board_name"));
    }
    return result;
}

InfoText ParseStockExpress(const ApiResponse& reply) {
    InfoText result;
    if (!reply.json || !reply.json->IsObject()) {
        result.error = reply.message.empty() ? std::string(kInvalidResponse) : reply.message;
        return result;
    }
    const rapidjson::Value* body = news_json::ObjectMember(*reply.json, "result");
    if (!body) {
        result.error = kInvalidResponse;
        return result;
    }
    if (const rapidjson::Value* status = news_json::ObjectMember(*body, "status")) {
        const rapidjson::Value* code = news_json::Member(*status, "code");
        // Only a nonzero integer status code fails; a missing or non-integer code passes.
        if (code && code->IsInt() && code->GetInt() != 0) {
            result.error = "Status not ok";
            return result;
        }
    }
    const rapidjson::Value* events = news_json::ArrayMember(*body, "data");
    if (!events) {
        result.error = kInvalidResponse;
        return result;
    }
    // The events are the records: an error code beside an empty list of them is the service's failure.
    if (std::string failure = EnvelopeFailureWithoutRecords(reply, HoldsRecords(*events)); !failure.empty()) {
        result.error = failure;
        return result;
    }
    std::vector<std::string> lines;
    for (const rapidjson::Value& event : events->GetArray()) {
        if (!event.IsObject()) continue;
        // Events whose type reads as the text "5" are skipped and add no lines at all.
        if (const rapidjson::Value* type = news_json::Member(event, "type"); type && JsonToText(*type) == "5") continue;
        AppendEventLines(event, lines);
    }
    // An empty data list, or one whose events were all skipped, gives "暂无数据" with no error.
    if (lines.empty()) {
        result.text = "暂无数据";
        return result;
    }
    // Joining with '\n' keeps the trailing blank separator. Example: one event with Q "x" gives
    // lines ["Q: x", ""] and text "Q: x\n".
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) result.text += '\n';
        result.text += lines[i];
    }
    return result;
}

void ApiClient::FetchCompanyBoards(const std::string& code, BoardNamesCallback callback) {
    // A code that is blank after trimming is rejected with "missing code" and no request is made.
    std::string trimmed = TrimCopy(code);
    if (trimmed.empty()) {
        if (callback) callback({}, "missing code");
        return;
    }
    // The trimmed code is URL-encoded into the path, not sent as a query parameter.
    FetchJson(ServiceUrl(service::kApi, "/api/sina/eastmoney/profile/" + UrlEncode(trimmed)),
              [callback = std::move(callback)](const ApiResponse& reply) {
                  InfoList<std::string> result = ParseCompanyBoards(reply);
                  if (callback) callback(result.records, result.error);
              });
}

void ApiClient::FetchStockExpress(const std::string& symbol, const std::string& market, TextCallback callback) {
    // Symbol and market are URL-encoded but not trimmed, expressType is fixed at 1, and eventType
    // is sent with an empty value.
    std::string url = ServiceUrl(service::kSinaQuote, "/hq/api/openapi.php/StockExpressService.getList") +
                      "?symbol=" + UrlEncode(symbol) + "&market=" + UrlEncode(market) +
                      "&expressType=1&eventType=";
    FetchJson(url, [callback = std::move(callback)](const ApiResponse& reply) {
        InfoText result = ParseStockExpress(reply);
        if (callback) callback(result.text, result.error);
    });
}
