/*
 * Turns the API client's raw failure texts into user messages and sorts them into kinds.
 * FormatApiErrorMessage passes non-ASCII texts through and wraps texts that start with "http " as
 * network failures. Otherwise it returns the message of the first kRules row whose key occurs in
 * the lowercased text, and falls back to a generic prefix plus the text. The Is*Error predicates
 * trim and lowercase the text, then test it against their own key lists.
 */
#include "app/api_errors.h"

#include <initializer_list>

#include "app/text_helpers.h"

namespace {

// One table row: its message applies when the lowercased text contains any of its keys as a
// substring.
struct MessageRule {
    std::initializer_list<const char*> keys;
    const char* message;
};

// Order matters where keys overlap: "request failed: timeout" is a failed request, "invalid token"
// is an expired login rather than an invalid response.
const MessageRule kRules[] = {
    {{"invalid response"}, "响应数据格式无效"},
    {{"empty response"}, "服务器返回为空"},
    {{"empty data", "no data"}, "暂无数据"},
    {{"request failed"}, "请求失败"},
    {{"unsupported market"}, "暂不支持该市场"},
    {{"empty quote"}, "暂无行情数据"},
    {{"missing_code", "code empty", "invalid_code"}, "股票代码无效"},
    {{"url empty"}, "链接不能为空"},
    {{"path empty"}, "请求路径不能为空"},
    {{"missing key"}, "参数缺失"},
    {{"status not ok"}, "服务状态异常"},
    {{"timeout"}, "请求超时"},
    {{"rate limit", "too many requests", "async-limit"}, "请求过于频繁，请稍后再试"},
    {{"forbidden"}, "无权限访问"},
    {{"missing token", "invalid token", "session kicked or expired", "sesion kicked or expired", "token expired"},
     "登录状态已失效，请重新登录"},
    {{"unauthorized"}, "未授权，请重新登录"},
    {{"already", "exists", "duplicate"}, "已存在，请勿重复添加"},
    {{"not found"}, "未找到相关数据"},
    {{"macro fetch failed"}, "宏观数据获取失败"},
};

// Plain case-sensitive substring search; every caller lowercases the text first, so every key must
// be lowercase to match.
bool ContainsAny(const std::string& text, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (text.find(key) != std::string::npos) return true;
    }
    return false;
}

bool MatchesPredicate(std::string_view error, std::initializer_list<const char*> keys) {
    std::string normalized = ToLowerAscii(TrimSpaces(error));
    if (normalized.empty()) return false;
    return ContainsAny(normalized, keys);
}

}  // namespace

std::string FormatApiErrorMessage(std::string_view error) {
    if (error.empty()) return "未知错误";
    for (char c : error) {
        // Any byte of 128 or above means the text is not plain ASCII, such as a message already in
        // Chinese, and it is shown unchanged.
        if (static_cast<unsigned char>(c) >= 128) return std::string(error);
    }
    std::string lower = ToLowerAscii(std::string(error));
    // Only a prefix match counts: "HTTP 503" becomes the network message with the original text in
    // brackets, while "bad http 503" goes on to the rules.
    if (lower.rfind("http ", 0) == 0) return "网络请求失败(" + std::string(error) + ")";
    for (const MessageRule& rule : kRules) {
        if (ContainsAny(lower, rule.keys)) return rule.message;
    }
    return "请求失败: " + std::string(error);
}

bool IsAuthError(std::string_view error) {
    return MatchesPredicate(error, {"missing token", "invalid token", "unauthorized", "session kicked or expired",
                                    "sesion kicked or expired", "token expired"});
}

bool IsRateLimitError(std::string_view error) {
    return MatchesPredicate(error, {"rate limit", "too many requests", "async-limit", "调用过于频繁", "请求过于频繁"});
}

bool IsDuplicateError(std::string_view error) {
    return MatchesPredicate(error, {"already", "exists", "duplicate", "已存在"});
}

bool IsNotFoundError(std::string_view error) {
    return MatchesPredicate(error, {"not found", "未找到自选", "未找到相关数据"});
}
