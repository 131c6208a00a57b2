// The account dialogs' decisions without a window: login replies, form checks, failure texts, the
// account centre's summary and the SMS code's countdown.
#include "account/dialogs/account_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parses the text into a fresh document and records a non-fatal failure naming the text when it is
// malformed; the document is returned either way, so the calling test carries on.
rapidjson::Document Parse(const char* json) {
    rapidjson::Document doc;
    doc.Parse(json);
    EXPECT_FALSE(doc.HasParseError()) << json;
    return doc;
}

// Each case runs one reply through ReadLoginReply and compares all four fields. A top-level
// "user_id" beats "id" even when it is 0 (case two gives 0 though "id" is 7). A string id is read
// as its leading number ("  19abc" gives 19, "x" gives 0). The phone is taken from the reply only
// when phoneKnown is false. A top-level token beats the one inside "data". A non-string token, or
// an id past int32 range, yields nothing.
TEST(LoginReply, ReadsTokenIdsPhoneAndNicknameInTheirOrder) {
    struct Case {
        const char* json;
        bool phoneKnown;
        const char* token;
        int32_t userId;
        const char* phone;
        const char* nickname;
    };
    const std::vector<Case> cases = {
        {R"({"token":"t1","user":{"id":"42","nickname":"小明"}})", true, "t1", 42, "", "小明"},
        {R"({"token":"t1","id":7,"user_id":0})", true, "t1", 0, "", ""},
        {R"({"token":"t1","id":7})", true, "t1", 7, "", ""},
        {R"({"token":"t1","user":{"id":"  19abc"}})", true, "t1", 19, "", ""},
        {R"({"token":"t1","user":{"id":"x"}})", true, "t1", 0, "", ""},
        {R"({"token":"t1","user":{"id":5,"phone":"139"}})", true, "t1", 5, "", ""},
        {R"({"token":"t1","user":{"id":5,"phone":"139"}})", false, "t1", 5, "139", ""},
        {R"({"data":{"token":"t2","id":3}})", true, "t2", 3, "", ""},
        {R"({"token":"t1","data":{"token":"t2","user_id":9}})", true, "t1", 9, "", ""},
        {R"({"token":5,"id":2147483648})", true, "", 0, "", ""},
    };
    // The JSON text goes into every failure message so a broken case can be found among the
    // others.
    for (const Case& c : cases) {
        rapidjson::Document doc = Parse(c.json);
        LoginReplyFields f = ReadLoginReply(doc, c.phoneKnown);
        EXPECT_EQ(f.token.str(), c.token) << c.json;
        EXPECT_EQ(f.userId, c.userId) << c.json;
        EXPECT_EQ(f.phone, c.phone) << c.json;
        EXPECT_EQ(f.nickname, c.nickname) << c.json;
    }
    // With a third argument of false, no token is expected even though this reply carries one.
    rapidjson::Document lookup = Parse(R"({"token":"t1","id":4})");
    EXPECT_TRUE(ReadLoginReply(lookup, true, false).token.empty());
}

// LeadingInt32 is expected to behave like atoi: leading blanks are skipped, then a sign and digits
// are read up to the first other character, giving 0 when nothing is read. A number beyond int32
// range gives 0, not a wrapped value (99999999999 gives 0).
TEST(LoginReply, LeadingNumberAsAtoiReadsIt) {
    EXPECT_EQ(LeadingInt32("42"), 42);
    EXPECT_EQ(LeadingInt32(" -3x"), -3);
    EXPECT_EQ(LeadingInt32("abc"), 0);
    EXPECT_EQ(LeadingInt32(""), 0);
    EXPECT_EQ(LeadingInt32("99999999999"), 0);
}

// IsPasswordRefused matches the Chinese text and the lower-case English phrase but not the
// capitalised one. LoginFailureText maps any text containing the English phrase to the Chinese
// one, maps an empty text to the generic failure, and passes any other text through unchanged.
TEST(LoginReply, FailureTextsAndRefusedPassword) {
    EXPECT_TRUE(IsPasswordRefused("手机号或密码错误"));
    EXPECT_TRUE(IsPasswordRefused("error: invalid phone or password"));
    EXPECT_FALSE(IsPasswordRefused("Invalid phone or password"));
    EXPECT_EQ(LoginFailureText("x invalid phone or password"), "手机号或密码错误");
    EXPECT_EQ(LoginFailureText(""), "登录失败");
    EXPECT_EQ(LoginFailureText("服务器暂不可用"), "服务器暂不可用");
}

// Each check reports only the first problem it finds. Its field is the index of the offending
// field in the form's order, or -1 with an empty text when every check passes. Phones and
// nicknames are trimmed before the emptiness test, but passwords are not, so a blank password
// passes. A confirmation must match byte for byte, so a trailing space differs. The
// change-password check reports an empty fourth argument, with field -1, only after its three
// fields pass.
TEST(AccountForms, FirstFailingCheckNamesFieldAndText) {
    struct Case {
        FormProblem got;
        int field;
        const char* text;
    };
    // In the register cases, the password's presence is checked before the phone's length. The
    // length check wants exactly eleven ASCII digits, so a leading space or a full-width digit
    // fails it. A filled SMS code with an empty last argument reports field 5. The reset form
    // never checks the phone's length, so "1 2" passes.
    const std::vector<Case> cases = {
        {CheckLoginForm("   ", "pw"), 0, "请输入手机号"},
        {CheckLoginForm(" 138", ""), 1, "请输入密码"},
        {CheckLoginForm(" 138", "  "), -1, ""},
        {CheckNicknameForm(""), 0, "请输入昵称"},
        {CheckNicknameForm("  "), -1, ""},
        {CheckChangePasswordForm("", "", "", ""), 0, "请输入旧密码"},
        {CheckChangePasswordForm("o", "", "", "p"), 1, "请输入新密码"},
        {CheckChangePasswordForm("o", "n", "", "p"), 2, "请输入确认新密码"},
        {CheckChangePasswordForm("o", "n", "n ", "p"), 2, "很遗憾两次密码不一致"},
        {CheckChangePasswordForm("o", "o", "o", ""), -1, "账号信息异常，请重新登录"},
        {CheckChangePasswordForm("o", "o", "o", "p"), -1, ""},
        {CheckRegisterForm("", "", "", "", "", "", ""), 0, "请输入手机号"},
        {CheckRegisterForm("1380013800", "", "", "", "", "", ""), 1, "请输入密码"},
        {CheckRegisterForm("1380013800", "p", "", "", "", "", ""), 0, "请输入11位手机号"},
        {CheckRegisterForm(" 13800138000", "p", "", "", "", "", ""), 0, "请输入11位手机号"},
        {CheckRegisterForm("１3800138000", "p", "", "", "", "", ""), 0, "请输入11位手机号"},
        {CheckRegisterForm("13800138000", "p", "", "", "", "", ""), 2, "请输入确认密码"},
        {CheckRegisterForm("13800138000", "p", "p ", "", "", "", ""), 2, "很遗憾两次密码不一致"},
        {CheckRegisterForm("13800138000", "p", "p", "", "", "", ""), 3, "请输入昵称"},
        {CheckRegisterForm("13800138000", "p", "p", "n", "", "", ""), 4, "请输入密保答案"},
        {CheckRegisterForm("13800138000", "p", "p", "n", "a", "", ""), 5, "请输入短信验证码"},
        {CheckRegisterForm("13800138000", "p", "p", "n", "a", "1", ""), 5, "请先获取有效验证码"},
        {CheckRegisterForm("13800138000", "p", "p", "n", "a", "1", "ch"), -1, ""},
        {CheckResetPasswordForm("", "", "", ""), 0, "请输入手机号"},
        {CheckResetPasswordForm("1 2", "", "n", "n"), 1, "请输入密保答案"},
        {CheckResetPasswordForm("1 2", "a", "", ""), 2, "请输入新密码"},
        {CheckResetPasswordForm("1 2", "a", "n", ""), 3, "请输入确认新密码"},
        {CheckResetPasswordForm("1 2", "a", "n", "n "), 3, "很遗憾两次密码不一致"},
        {CheckResetPasswordForm("1 2", "a", "n", "n"), -1, ""},
    };
    // Only the index is printed, because each check already ran when the vector was built.
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].got.text, cases[i].text) << "case " << i;
        EXPECT_EQ(cases[i].got.field, cases[i].field) << "case " << i;
    }
}

// An empty reason gives the fallback, and each SMS or challenge phrase gives the expired-code
// text. "Too Many Requests" gives the rate text, while a reason naming an invalid request gives
// the incomplete-form text even with "rate limit" beside it. An unrelated English word gives the
// generic check-input text, and a Chinese reason passes through. AccountFailureText falls back
// only on an empty reason, passes a mixed reason through, and maps "unauthorized" to its own text.
TEST(AccountReplies, RegisterErrorTextsFollowTheirRules) {
    EXPECT_EQ(FormatRegisterErrorText("", "注册失败"), "注册失败");
    EXPECT_EQ(FormatRegisterErrorText("Invalid SMS code", "x"), "验证码无效或已过期，请重新获取验证码");
    EXPECT_EQ(FormatRegisterErrorText("invalid challenge", "x"), "验证码无效或已过期，请重新获取验证码");
    EXPECT_EQ(FormatRegisterErrorText("无效的验证码挑战", "x"), "验证码无效或已过期，请重新获取验证码");
    EXPECT_EQ(FormatRegisterErrorText("Too Many Requests", "x"), "请求过于频繁，请稍后再试");
    EXPECT_EQ(FormatRegisterErrorText("rate limit; invalid request", "x"),
              "注册信息不完整，请填写昵称并检查验证码后重试");
    EXPECT_EQ(FormatRegisterErrorText("MainInstructionIcon", "x"), "注册失败，请检查输入信息后重试");
    EXPECT_EQ(FormatRegisterErrorText("手机号已注册", "x"), "手机号已注册");
    EXPECT_EQ(AccountFailureText("", "重置失败"), "重置失败");
    EXPECT_EQ(AccountFailureText("缺少 resetToken", "重置失败"), "缺少 resetToken");
    EXPECT_EQ(AccountFailureText("unauthorized", "x"), "未授权，请重新登录");
}

// Only a string at data.challengeId counts; a number there, or a top-level challengeId, gives an
// empty id. The verified token prefers a non-empty top-level token, then data.token, and is empty
// when neither is a non-empty string.
TEST(AccountReplies, ChallengeIdAndVerifiedToken) {
    EXPECT_EQ(ReadChallengeId(Parse(R"({"data":{"challengeId":"c1"}})")), "c1");
    EXPECT_EQ(ReadChallengeId(Parse(R"({"data":{"challengeId":12}})")), "");
    EXPECT_EQ(ReadChallengeId(Parse(R"({"challengeId":"c1"})")), "");
    EXPECT_EQ(ReadVerifiedToken(Parse(R"({"token":"top","data":{"token":"inner"}})")), "top");
    EXPECT_EQ(ReadVerifiedToken(Parse(R"({"token":"","data":{"token":"inner"}})")), "inner");
    EXPECT_EQ(ReadVerifiedToken(Parse(R"({"data":{"token":3}})")), "");
}

// The greeting uses the nickname only when it is real: an empty nickname or the placeholder 暂无
// counts as none, and the phone is used instead. An empty phone is also shown as 暂无, and lines end
// in CR LF. When logged out, both other arguments are ignored.
TEST(AccountSummary, GreetsByNicknameElsePhone) {
    EXPECT_EQ(FormatAccountSummaryText(false, "138", "n"), "未登录");
    EXPECT_EQ(FormatAccountSummaryText(true, "138", "小明"), "尊贵的小明用户\r\n昵称：小明\r\n手机号：138\r\n");
    EXPECT_EQ(FormatAccountSummaryText(true, "138", ""), "尊贵的138用户\r\n昵称：暂无\r\n手机号：138\r\n");
    EXPECT_EQ(FormatAccountSummaryText(true, "138", "暂无"), "尊贵的138用户\r\n昵称：暂无\r\n手机号：138\r\n");
    EXPECT_EQ(FormatAccountSummaryText(true, "", ""), "尊贵的暂无用户\r\n昵称：暂无\r\n手机号：暂无\r\n");
}

// Walks the countdown through idle, sending, counting and expired. A reply with an id starts the
// count at 01:00, and each Tick takes one second, returning true while time remains. One tick plus
// 58 more reach 00:01, and the 60th returns false, clears the challenge id and re-enables sending.
TEST(SmsCountdownState, SendCountDownExpireAndFail) {
    SmsCountdown c;
    EXPECT_TRUE(c.CanSend());
    EXPECT_EQ(c.ButtonLabel(), "获取验证码");
    EXPECT_EQ(c.StatusLabel(), "未发送验证码");
    // While sending, the button is disabled, but the status keeps whatever it showed before the
    // send.
    c.BeginSend();
    EXPECT_FALSE(c.CanSend());
    EXPECT_FALSE(c.ButtonEnabled());
    EXPECT_EQ(c.ButtonLabel(), "发送中...");
    EXPECT_EQ(c.StatusLabel(), "未发送验证码");
    c.OnReply("ch-1");
    EXPECT_EQ(c.ButtonLabel(), "01:00后重发");
    EXPECT_EQ(c.StatusLabel(), "倒计时 01:00");
    EXPECT_FALSE(c.ButtonEnabled());
    EXPECT_EQ(c.challengeId(), "ch-1");
    EXPECT_TRUE(c.Tick());
    EXPECT_EQ(c.ButtonLabel(), "00:59后重发");
    EXPECT_EQ(c.StatusLabel(), "倒计时 00:59");
    for (int i = 0; i < 58; ++i) EXPECT_TRUE(c.Tick());
    EXPECT_EQ(c.StatusLabel(), "倒计时 00:01");
    EXPECT_FALSE(c.Tick());  // the 60th tick expires the code
    EXPECT_EQ(c.ButtonLabel(), "获取验证码");
    EXPECT_TRUE(c.ButtonEnabled());
    EXPECT_EQ(c.StatusLabel(), "验证码已失效，请重新获取");
    EXPECT_EQ(c.challengeId(), "");
    EXPECT_TRUE(c.CanSend());
    // After an expiry, a new send keeps the expired status until its reply arrives.
    c.BeginSend();
    EXPECT_EQ(c.StatusLabel(), "验证码已失效，请重新获取");
    // A reply with an empty id returns to the unsent status, not the expired one, and lets the
    // user send again.
    c.OnReply("");  // a failure, or a reply without an id
    EXPECT_EQ(c.StatusLabel(), "未发送验证码");
    EXPECT_TRUE(c.ButtonEnabled());
    EXPECT_EQ(c.challengeId(), "");
}

// A copy owns its own text: wiping the original empties it and leaves the copy's "pw" intact.
TEST(SecretTextHolder, CopiesAreIndependentAndWipeEmpties) {
    SecretText a(std::string("pw"));
    SecretText b = a;
    a.Wipe();
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(b.str(), "pw");
}

}  // namespace
