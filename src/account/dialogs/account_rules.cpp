/*
 * Implements the account rules that need no window: wiping of secret texts, lenient reading of
 * login and verification replies from a rapidjson tree, and form checks that stop at the first
 * failing field. It also maps failure messages to display texts and keeps the SMS countdown state.
 * The reply readers look in the root first and fall back to the "user" and "data" objects only for
 * fields still missing, so a root value wins. The dialog drives the countdown through CanSend,
 * BeginSend and OnReply, then one Tick per timer event until Tick answers false.
 */
#include "account/dialogs/account_rules.h"

#include <cstdio>

#include <sodium.h>

#include "app/api_errors.h"

void SecretText::Wipe() {
    // sodium_memzero overwrites the bytes in place before clear, since clear alone leaves them in
    // the buffer the string keeps.
    if (!value.empty()) sodium_memzero(value.data(), value.size());
    value.clear();
}

int32_t LeadingInt32(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        any = true;
        value = value * 10 + (text[i] - '0');
        // Stops once the magnitude passes 2147483648, the largest a negative int32 can hold, so
        // the int64 never overflows; e.g. "99999999999" returns 0 at its tenth digit.
        if (value > 2147483648LL) return 0;
    }
    if (!any) return 0;
    if (negative) value = -value;
    // The bound of 2147483648 admits "-2147483648", while "+2147483648" lands here and yields 0.
    if (value > INT32_MAX || value < INT32_MIN) return 0;
    return static_cast<int32_t>(value);
}

namespace {

bool IntMember(const rapidjson::Value& object, const char* name, int32_t& out) {
    auto it = object.FindMember(name);
    // A missing member or one that is not an int leaves `out` untouched, so later calls overwrite
    // only when they find a number.
    if (it == object.MemberEnd() || !it->value.IsInt()) return false;
    out = it->value.GetInt();
    return true;
}

const rapidjson::Value* StringMember(const rapidjson::Value& object, const char* name) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString()) return nullptr;
    return &it->value;
}

std::string Text(const rapidjson::Value& v) { return std::string(v.GetString(), v.GetStringLength()); }

}  // namespace

LoginReplyFields ReadLoginReply(const rapidjson::Value& root, bool phoneKnown, bool readToken) {
    LoginReplyFields out;
    if (!root.IsObject()) return out;
    if (readToken) {
        if (const rapidjson::Value* token = StringMember(root, "token")) out.token = Text(*token);
    }
    // When both are present "user_id" overwrites "id"; any non-zero id here keeps the user and
    // data ids from being read.
    IntMember(root, "id", out.userId);
    IntMember(root, "user_id", out.userId);
    auto user = root.FindMember("user");
    if (user != root.MemberEnd() && user->value.IsObject()) {
        const rapidjson::Value& u = user->value;
        // Zero counts as missing, so a reply with "id": 0 still falls through to the nested ids.
        if (out.userId == 0) {
            auto id = u.FindMember("id");
            if (id != u.MemberEnd()) {
                if (id->value.IsInt()) {
                    out.userId = id->value.GetInt();
                } else if (id->value.IsString()) {
                    // A textual id such as "42abc" gives 42; a text with no leading number gives
                    // 0, which leaves the id missing for the data object below.
                    out.userId = LeadingInt32(Text(id->value));
                }
            }
        }
        // The reply's phone is taken only when the caller has none, so a phone the caller already
        // knows is not replaced from here.
        if (!phoneKnown) {
            if (const rapidjson::Value* phone = StringMember(u, "phone")) out.phone = Text(*phone);
        }
        if (const rapidjson::Value* nickname = StringMember(u, "nickname")) {
            out.hasNickname = true;
            out.nickname = Text(*nickname);
        }
    }
    auto data = root.FindMember("data");
    if (data != root.MemberEnd() && data->value.IsObject()) {
        const rapidjson::Value& d = data->value;
        // The data token is read only when the root gave none or an empty one.
        if (readToken && out.token.empty()) {
            if (const rapidjson::Value* token = StringMember(d, "token")) out.token = Text(*token);
        }
        if (out.userId == 0) {
            IntMember(d, "id", out.userId);
            // Here the order reverses: data.id wins, and data.user_id is read only when id is
            // absent, not an int, or zero.
            if (out.userId == 0) IntMember(d, "user_id", out.userId);
        }
    }
    return out;
}

bool IsPasswordRefused(std::string_view message) {
    // Matches either refusal text anywhere in the message.
    return message.find("手机号或密码错误") != std::string_view::npos ||
           message.find("invalid phone or password") != std::string_view::npos;
}

std::string LoginFailureText(std::string_view message) {
    if (IsPasswordRefused(message)) return "手机号或密码错误";
    // Checked after the refusal test; an empty message gets the generic failure text, and any
    // other message is shown as received.
    if (message.empty()) return "登录失败";
    return std::string(message);
}

// ---------------------------------------------------------------------------------------------
// Form checks

namespace {

bool IsBlank(std::string_view text) {
    for (char c : text) {
        // Any character outside space and tab through carriage return makes the text non-blank; an
        // empty text counts as blank.
        if (c != ' ' && (c < '\t' || c > '\r')) return false;
    }
    return true;
}

FormProblem Problem(int field, const char* text) { return FormProblem{field, text}; }

}  // namespace

bool IsElevenDigitPhone(std::string_view phone) {
    if (phone.size() != 11) return false;
    for (char c : phone) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

FormProblem CheckLoginForm(std::string_view phone, std::string_view password) {
    // Only the phone is tested for blanks; a password made of spaces passes, since only emptiness
    // is checked.
    if (IsBlank(phone)) return Problem(0, "请输入手机号");
    if (password.empty()) return Problem(1, "请输入密码");
    return {};
}

FormProblem CheckNicknameForm(std::string_view nickname) {
    if (nickname.empty()) return Problem(0, "请输入昵称");
    return {};
}

FormProblem CheckChangePasswordForm(std::string_view oldPassword, std::string_view newPassword,
                                    std::string_view repeated, std::string_view accountPhone) {
    if (oldPassword.empty()) return Problem(0, "请输入旧密码");
    if (newPassword.empty()) return Problem(1, "请输入新密码");
    if (repeated.empty()) return Problem(2, "请输入确认新密码");
    // The mismatch points at the repeated field (2), the same index as its empty check.
    if (newPassword != repeated) return Problem(2, "很遗憾两次密码不一致");
    // Index -1 leaves the focus alone: the missing phone is the account's, not a field of this
    // form.
    if (accountPhone.empty()) return Problem(-1, "账号信息异常，请重新登录");
    return {};
}

FormProblem CheckRegisterForm(std::string_view phone, std::string_view password, std::string_view confirmation,
                              std::string_view nickname, std::string_view securityAnswer, std::string_view smsCode,
                              std::string_view challengeId) {
    if (phone.empty()) return Problem(0, "请输入手机号");
    if (password.empty()) return Problem(1, "请输入密码");
    // Emptiness of phone and password is reported before the phone's format, so a short phone with
    // an empty password points at field 1 first.
    if (!IsElevenDigitPhone(phone)) return Problem(0, "请输入11位手机号");
    if (confirmation.empty()) return Problem(2, "请输入确认密码");
    if (password != confirmation) return Problem(2, "很遗憾两次密码不一致");
    if (nickname.empty()) return Problem(3, "请输入昵称");
    if (securityAnswer.empty()) return Problem(4, "请输入密保答案");
    if (smsCode.empty()) return Problem(5, "请输入短信验证码");
    // Both SMS problems focus field 5; a typed code still fails without a challenge id from
    // OnReply.
    if (challengeId.empty()) return Problem(5, "请先获取有效验证码");
    return {};
}

FormProblem CheckResetPasswordForm(std::string_view phone, std::string_view securityAnswer,
                                   std::string_view newPassword, std::string_view confirmation) {
    if (phone.empty()) return Problem(0, "请输入手机号");
    if (securityAnswer.empty()) return Problem(1, "请输入密保答案");
    if (newPassword.empty()) return Problem(2, "请输入新密码");
    if (confirmation.empty()) return Problem(3, "请输入确认新密码");
    if (newPassword != confirmation) return Problem(3, "很遗憾两次密码不一致");
    return {};
}

// ---------------------------------------------------------------------------------------------
// Replies

std::string FormatRegisterErrorText(std::string_view message, std::string_view fallback) {
    if (message.empty()) return std::string(fallback);
    // Only ASCII capitals are folded, leaving UTF-8 bytes intact; the Chinese match below searches
    // the original message.
    std::string lower(message);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    // The checks run in order and the first key found picks the text; a message matching none is
    // returned as given.
    auto has = [&lower](const char* key) { return lower.find(key) != std::string::npos; };
    if (has("maininstructionicon")) return "注册失败，请检查输入信息后重试";
    if (has("invalid request")) return "注册信息不完整，请填写昵称并检查验证码后重试";
    if (has("invalid challenge") || has("invalid sms") ||
        message.find("无效的验证码挑战") != std::string_view::npos) {
        return "验证码无效或已过期，请重新获取验证码";
    }
    if (has("too many requests") || has("rate limit")) return "请求过于频繁，请稍后再试";
    return std::string(message);
}

std::string ReadChallengeId(const rapidjson::Value& root) {
    if (!root.IsObject()) return {};
    auto data = root.FindMember("data");
    if (data == root.MemberEnd() || !data->value.IsObject()) return {};
    const rapidjson::Value* id = StringMember(data->value, "challengeId");
    // A data object without a text challengeId, or a root that is not an object, yields an empty
    // id, which OnReply treats as no code.
    return id ? Text(*id) : std::string();
}

std::string ReadVerifiedToken(const rapidjson::Value& root) {
    if (!root.IsObject()) return {};
    if (const rapidjson::Value* token = StringMember(root, "token")) {
        // An empty root token does not count: the search moves on to data.token, which is returned
        // even when it is empty.
        if (token->GetStringLength() > 0) return Text(*token);
    }
    auto data = root.FindMember("data");
    if (data == root.MemberEnd() || !data->value.IsObject()) return {};
    const rapidjson::Value* token = StringMember(data->value, "token");
    return token ? Text(*token) : std::string();
}

std::string FormatAccountSummaryText(bool loggedIn, std::string_view phone, std::string_view nickname) {
    if (!loggedIn) return "未登录";
    const std::string phoneText = phone.empty() ? "暂无" : std::string(phone);
    const std::string nicknameText = nickname.empty() ? "暂无" : std::string(nickname);
    // The greeting uses the nickname, or the phone when the nickname is empty; either one is
    // replaced by the placeholder text when it is empty.
    const std::string greeting = nicknameText == "暂无" ? phoneText : nicknameText;
    return "尊贵的" + greeting + "用户\r\n昵称：" + nicknameText + "\r\n手机号：" + phoneText + "\r\n";
}

// ---------------------------------------------------------------------------------------------
// The SMS code's countdown

namespace {
std::string MinutesSeconds(int seconds) {
    char text[16];
    // A 16-byte buffer fits "MM:SS" for the countdown's range; e.g. 60 gives "01:00" and 9 gives
    // "00:09".
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}
}  // namespace

void SmsCountdown::OnReply(const std::string& challengeId) {
    sending = false;
    expired = false;
    challenge = challengeId;
    // An empty challenge leaves secondsLeft at 0, so the button is enabled at once, and because
    // expired was reset the status reads as no code sent.
    secondsLeft = challenge.empty() ? 0 : kCodeLifetimeSeconds;
}

bool SmsCountdown::Tick() {
    // Decrements before testing: starting from 60, the 60th tick reaches 0 and answers false.
    if (secondsLeft > 0) --secondsLeft;
    if (secondsLeft > 0) return true;
    secondsLeft = 0;
    expired = true;
    // Dropping the challenge at zero makes CheckRegisterForm ask for a fresh code, and expired
    // switches the status label.
    challenge.clear();
    return false;
}

std::string SmsCountdown::ButtonLabel() const {
    // A running countdown takes precedence over sending in both labels.
    if (secondsLeft > 0) return MinutesSeconds(secondsLeft) + "后重发";
    if (sending) return "发送中...";
    return "获取验证码";
}

std::string SmsCountdown::StatusLabel() const {
    if (secondsLeft > 0) return "倒计时 " + MinutesSeconds(secondsLeft);
    if (expired) return "验证码已失效，请重新获取";
    return "未发送验证码";
}

std::string AccountFailureText(std::string_view message, std::string_view fallback) {
    if (message.empty()) return std::string(fallback);
    // Non-empty messages go through FormatApiErrorMessage for their readable form.
    return FormatApiErrorMessage(message);
}
