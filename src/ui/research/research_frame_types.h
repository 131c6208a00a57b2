#pragma once
// Types that the main window's market research views members need; included by main_frame.h before the class.
#include <string>
#include <vector>

// ---- Stock Connect tables
// What a Stock Connect request hands to the GUI thread, by value: its parameters as sent (empty where
// the call has none; dates yyyyMMdd), the result lines and the error text (empty on success).
struct ConnectResult {
    std::string code;
    std::string beginDate;
    std::string endDate;
    std::vector<std::string> lines;
    std::string error;
};
