/*
 * Checks how raw API error strings become user-facing Chinese messages and how the predicates
 * classify them. Known phrases map to fixed texts, case-insensitively where the cases show it.
 * Text that matches nothing is prefixed with the generic failure text, and an empty string gives
 * the unknown-error text.
 */
#include "app/api_errors.h"

#include <gtest/gtest.h>

namespace {

TEST(ApiErrorsTest, FormatApiErrorMessage) {
    struct Case {
        std::string error;
        std::string expected;
    } cases[] = {
        {"", "未知错误"},
        {"HTTP 503", "网络请求失败(HTTP 503)"},
        {"http 404", "网络请求失败(http 404)"},
        {" HTTP 503", "请求失败:  HTTP 503"},
        {"Timeout", "请求超时"},
        {"连接超时", "连接超时"},
        {"timeout 连接", "timeout 连接"},
        {"code empty", "股票代码无效"},
        {"missing_code", "股票代码无效"},
        {"invalid_code", "股票代码无效"},
        {"unsupported market", "暂不支持该市场"},
        {"Rate limit exceeded", "请求过于频繁，请稍后再试"},
        {"async-limit", "请求过于频繁，请稍后再试"},
        {"Item already exists", "已存在，请勿重复添加"},
        {"something else", "请求失败: something else"},
        {"request failed: timeout", "请求失败"},
        {"invalid token", "登录状态已失效，请重新登录"},
        {"Invalid response", "响应数据格式无效"},
        {"unauthorized: token expired", "登录状态已失效，请重新登录"},
        {"Unauthorized", "未授权，请重新登录"},
        {"sesion kicked or expired", "登录状态已失效，请重新登录"},
        {"empty response", "服务器返回为空"},
        {"no data", "暂无数据"},
        {"empty quote", "暂无行情数据"},
        {"url empty", "链接不能为空"},
        {"path empty", "请求路径不能为空"},
        {"missing key", "参数缺失"},
        {"status not ok", "服务状态异常"},
        {"Forbidden", "无权限访问"},
        {"not found", "未找到相关数据"},
        {"macro fetch failed", "宏观数据获取失败"},
    };
    // The error is streamed in quotes so that empty and space-led cases can be told apart in a
    // failure.
    for (const Case& c : cases) EXPECT_EQ(FormatApiErrorMessage(c.error), c.expected) << '"' << c.error << '"';
}

TEST(ApiErrorsTest, Predicates) {
    // The predicates ignore surrounding whitespace and case, and they also match Chinese phrases.
    // Blank input is never an auth error.
    EXPECT_FALSE(IsAuthError("   "));
    EXPECT_FALSE(IsAuthError(""));
    EXPECT_TRUE(IsAuthError("Unauthorized"));
    EXPECT_TRUE(IsAuthError("  Token Expired\n"));
    EXPECT_TRUE(IsAuthError("sesion kicked or expired"));
    EXPECT_FALSE(IsAuthError("invalid response"));
    EXPECT_TRUE(IsRateLimitError("  Rate Limit  "));
    EXPECT_TRUE(IsRateLimitError("调用过于频繁"));
    EXPECT_TRUE(IsRateLimitError("您的请求过于频繁"));
    EXPECT_FALSE(IsRateLimitError("timeout"));
    EXPECT_TRUE(IsDuplicateError("已存在"));
    EXPECT_TRUE(IsDuplicateError("DUPLICATE key"));
    EXPECT_FALSE(IsDuplicateError("not found"));
    EXPECT_TRUE(IsNotFoundError("未找到自选股"));
    EXPECT_TRUE(IsNotFoundError("Not Found"));
    EXPECT_TRUE(IsNotFoundError("未找到相关数据"));
    // "找不到" is not one of the phrases recognised as not-found.
    EXPECT_FALSE(IsNotFoundError("找不到"));
}

}  // namespace
