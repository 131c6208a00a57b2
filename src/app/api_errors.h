#pragma once
// User messages for the failure texts of the API client, and predicates over the same texts.
#include <string>
#include <string_view>

// Known English failure texts become Chinese messages; non-ASCII texts are returned as they are.
std::string FormatApiErrorMessage(std::string_view error);
bool IsAuthError(std::string_view error);
bool IsRateLimitError(std::string_view error);
bool IsDuplicateError(std::string_view error);
bool IsNotFoundError(std::string_view error);
