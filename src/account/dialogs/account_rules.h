#pragma once
// The account feature's decisions that need no window: what a login reply names, how a failed login
// reads, and the wiping text holder for passwords, tokens and SMS codes. Windows call these.
#include <cstdint>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

// A text that holds a secret (password, token, SMS code); its bytes are wiped when it is destroyed or
// replaced, so copies made for a hand-over do not leave the secret in freed memory.
class SecretText {
public:
    SecretText() = default;
    SecretText(std::string text) : value(std::move(text)) {}  // NOLINT: implicit from a plain text
    SecretText(const SecretText& other) : value(other.value) {}
    SecretText& operator=(const SecretText& other) {
        if (this != &other) {
            Wipe();
            value = other.value;
        }
        return *this;
    }
    ~SecretText() { Wipe(); }
    const std::string& str() const { return value; }
    bool empty() const { return value.empty(); }
    void Wipe();

private:
    std::string value;
};

// What a login (or user lookup) reply names. `phone` is filled only when the caller's phone was empty.
struct LoginReplyFields {
    SecretText token;
    int32_t userId = 0;
    std::string phone;
    bool hasNickname = false;
    std::string nickname;
};

// Reads the reply document the way the login handler does: the root's "token", "id" then "user_id";
// the "user" object's id (a number, or a text's leading decimal number), phone and nickname; then the
// "data" object's token and ids where still missing. `readToken` false skips every token.
LoginReplyFields ReadLoginReply(const rapidjson::Value& root, bool phoneKnown, bool readToken = true);

// The leading decimal number of a text as atoi reads it; 0 when there is none or it does not fit 32 bits.
int32_t LeadingInt32(std::string_view text);

// A refused password: the reply's message names a wrong phone or password.
bool IsPasswordRefused(std::string_view message);
// The text of the "登录结果" box after a failed login.
std::string LoginFailureText(std::string_view message);

// ---- form checks
// The first failing check of a form: the index of the field to correct (-1: none, focus unchanged)
// and the text of the "提示" box. An empty text means every check passed.
struct FormProblem {
    int field = -1;
    std::string text;
    bool ok() const { return text.empty(); }
};

// Exactly 11 ASCII digits.
bool IsElevenDigitPhone(std::string_view phone);

// Login: 0 phone (checked after trimming blanks), 1 password (as typed).
FormProblem CheckLoginForm(std::string_view phone, std::string_view password);
// Nickname: 0 nickname.
FormProblem CheckNicknameForm(std::string_view nickname);
// Change password: 0 old, 1 new, 2 repeated new; the account's phone must be known.
FormProblem CheckChangePasswordForm(std::string_view oldPassword, std::string_view newPassword,
                                    std::string_view repeated, std::string_view accountPhone);
// Registration: 0 phone, 1 password, 2 confirmation, 3 nickname, 4 security answer, 5 SMS code.
FormProblem CheckRegisterForm(std::string_view phone, std::string_view password, std::string_view confirmation,
                              std::string_view nickname, std::string_view securityAnswer, std::string_view smsCode,
                              std::string_view challengeId);
// Password reset: 0 phone, 1 security answer, 2 new password, 3 confirmation.
FormProblem CheckResetPasswordForm(std::string_view phone, std::string_view securityAnswer,
                                   std::string_view newPassword, std::string_view confirmation);

// ---- replies
// The message of a failed SMS verification or registration; `fallback` when the message is empty.
std::string FormatRegisterErrorText(std::string_view message, std::string_view fallback);
// A failure text: `fallback` for an empty message, else the readable form of the message.
std::string AccountFailureText(std::string_view message, std::string_view fallback);
// data.challengeId of an SMS code reply when it is a text; empty otherwise.
std::string ReadChallengeId(const rapidjson::Value& root);
// The token of a verification login: the root's "token" when a non-empty text, else data.token.
std::string ReadVerifiedToken(const rapidjson::Value& root);

// The account centre's summary: "未登录", or three CR LF ended lines greeting the user.
std::string FormatAccountSummaryText(bool loggedIn, std::string_view phone, std::string_view nickname);

// ---- the SMS code's countdown
// The state behind "获取验证码" and the code status label of the registration dialog.
class SmsCountdown {
public:
    static constexpr int kCodeLifetimeSeconds = 60;

    // A click of "获取验证码": whether a request may be sent now (nothing sending, nothing counting down).
    bool CanSend() const { return !sending && secondsLeft <= 0; }
    void BeginSend() { sending = true; }
    // The reply: a non-empty challenge id starts the countdown; an empty one (or a failure) ends in no code.
    void OnReply(const std::string& challenge);
    // One timer tick; true while the countdown still runs (the timer stops when it answers false).
    bool Tick();

    std::string ButtonLabel() const;
    bool ButtonEnabled() const { return !sending && secondsLeft <= 0; }
    std::string StatusLabel() const;
    const std::string& challengeId() const { return challenge; }
    int seconds() const { return secondsLeft; }
    bool isSending() const { return sending; }

private:
    int secondsLeft = 0;
    bool sending = false;
    bool expired = false;
    std::string challenge;
};
