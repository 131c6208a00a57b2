#pragma once
// Types that the main window's login and account members need; included by main_frame.h before the class.
#include <cstdint>
#include <memory>
#include <string>

#include "account/dialogs/account_rules.h"

// One login attempt, copied by value into every hand-over of its replies.
struct LoginAttempt {
    std::string phone;
    SecretText password;
    bool remember = false;
    bool autoLogin = false;
};

class wxDialog;
class wxTextCtrl;

// The account centre's summary, as the edit-profile flow refreshes it: valid only while `alive` lives
// (the account centre is open).
struct AccountSummaryView {
    std::weak_ptr<int32_t> alive;
    wxDialog* dialog = nullptr;
    wxTextCtrl* summary = nullptr;
};
