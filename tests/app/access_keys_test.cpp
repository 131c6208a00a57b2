/*
 * Checks AddAccessKey, which appends a "(&X)" keyboard letter to a label, using an AccessKeySet to
 * keep letters unique within one scope. Labels that already contain an ampersand, and empty
 * labels, come back unchanged. A tab-separated shortcut text stays after the added letter. Once
 * every letter of the set is taken, labels pass through unchanged.
 */
#include "app/access_keys.h"
#include "speech/utf8_text.h"

#include <gtest/gtest.h>

namespace {

// Each row: labels given in one scope, in order, and what they become.
struct ScopeCase {
    std::vector<const char*> labels;
    std::vector<const char*> expected;
};

TEST(AccessKeysTest, LettersWithinOneScope) {
    const ScopeCase cases[] = {
        {{"确认", "取消"}, {"确认(&O)", "取消(&C)"}},
        {{"确认", "确定"}, {"确认(&O)", "确定(&A)"}},
        {{"退出软件", "退出"}, {"退出软件(&X)", "退出(&Q)"}},
        {{"导出CSV"}, {"导出CSV(&E)"}},
        {{"删除分类"}, {"删除分类(&C)"}},
        {{"开始播报", "停止播报"}, {"开始播报(&G)", "停止播报(&T)"}},
        {{"K线形态"}, {"K线形态(&K)"}},
        {{"全球指数(F1)", "沪深主要指数(F3)", "F10个股资料(F10)"},
         {"全球指数(F1)(&F)", "沪深主要指数(F3)(&A)", "F10个股资料(F10)(&B)"}},
        {{"分时均线\tCtrl+Alt+1"}, {"分时均线(&A)\tCtrl+Alt+1"}},
        {{"搜索(&S)", "a & b", ""}, {"搜索(&S)", "a & b", ""}},
        {{"会员中心", "设置", "关闭软件"}, {"会员中心(&A)", "设置(&T)", "关闭软件(&B)"}},
        {{"帮助"}, {"帮助(&H)"}},
        {{"菜单", "市场", "工具", "关于"}, {"菜单(&A)", "市场(&B)", "工具(&C)", "关于(&D)"}},
        {{"保存(&S)...", "abc"}, {"保存(&S)...", "abc(&A)"}},
    };
    for (const ScopeCase& c : cases) {
        // Each row starts with a fresh set, so letters may repeat across rows but not within one
        // row.
        AccessKeySet used{};
        for (size_t i = 0; i < c.labels.size(); ++i) {
            EXPECT_EQ(AddAccessKey(U(c.labels[i]), used).utf8_string(), c.expected[i]) << c.labels[i];
        }
    }
}

TEST(AccessKeysTest, FullScopeLeavesLabelsUnchanged) {
    AccessKeySet used{};
    // Twenty-six labels of the same text each take a letter. That leaves no free entry, so the
    // twenty-seventh label is returned as given.
    for (int i = 0; i < 26; ++i) AddAccessKey(U("项"), used);
    EXPECT_EQ(AddAccessKey(U("确认"), used), U("确认"));
    // Every letter is taken exactly once.
    for (bool taken : used) EXPECT_TRUE(taken);
}

TEST(AccessKeysTest, RunningTwiceChangesNothing) {
    AccessKeySet first{};
    // Feeding a labelled result back in, even with an empty set, finds its ampersand and adds
    // nothing.
    wxString once = AddAccessKey(U("刷新"), first);
    AccessKeySet second{};
    EXPECT_EQ(AddAccessKey(once, second), once);
    EXPECT_EQ(once, U("刷新(&R)"));
}

}  // namespace
