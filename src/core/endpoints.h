#pragma once
// Where each service family lives, and the fixed identifiers the requests carry, as configuration.
//
// Read once from "endpoints.ini" in the client data folder (or the file named by KELVANE_ENDPOINTS_FILE):
// lines "key = value", "#" comments. A service family's value is its base address
// "scheme://host[:port]"; other keys are settings (ca_file, snapshot_access_key, ...).
// Every key can be overridden by the environment variable KELVANE_<KEY in upper case>.
// A family whose host is not configured points at a name that never resolves, so its requests fail
// like an unreachable host.
#include <string>
#include <string_view>
#include <vector>

namespace service {
inline constexpr const char* kApi = "api";                    // the service's API server, https :4403
inline constexpr const char* kApi443 = "api443";              // the same host on the default https port
inline constexpr const char* kLegacy = "legacy";              // the service's legacy plain-HTTP host
inline constexpr const char* kSinaQuote = "sina_quote";       // Sina quote text, K-line and chip services
inline constexpr const char* kSinaHome = "sina_home";         // Sina finance home page (a Referer)
inline constexpr const char* kSinaMarketSite = "sina_market_site";  // Sina stock-finance market-data site (a Referer)
inline constexpr const char* kSinaFinanceApi = "sina_finance_api";  // Sina finance API (hot-list widgets)
inline constexpr const char* kSinaMoneyFlow = "sina_moneyflow";     // Sina money-flow service
inline constexpr const char* kTencentQuote = "tencent_quote";       // Tencent "~" quote text, plain HTTP
inline constexpr const char* kTencentSimple = "tencent_simple";     // Tencent simple-quote (index strip)
inline constexpr const char* kTencentKline = "tencent_kline";       // Tencent adjusted K-lines
inline constexpr const char* kThsOpen = "ths_open";                 // Tonghuashun open-data server
inline constexpr const char* kThsMarket = "ths_market";             // Tonghuashun market-analysis server
}  // namespace service

// Host used for a family whose host is not configured (".invalid" never resolves).
inline constexpr const char* kUnconfiguredHost = "unconfigured.invalid";

struct ServiceEndpoint {
    std::string scheme;  // "http" or "https"
    std::string host;    // empty when not configured
    int port = 0;
};

// The family's base URL: scheme "://" host, plus ":port" unless it is the scheme's default port.
std::string ServiceBase(std::string_view family);
// ServiceBase(family) + path (path starts with "/").
std::string ServiceUrl(std::string_view family, std::string_view path);
ServiceEndpoint GetServiceEndpoint(std::string_view family);
std::vector<std::string> ServiceFamilies();

// A setting's value, or the default when neither the file nor the environment gives one.
std::string ConfigSetting(std::string_view key, std::string_view defaultValue = {});

// Parses "scheme://host[:port]" (a trailing "/" allowed); false when it is not such a text.
bool ParseServiceBase(std::string_view text, ServiceEndpoint& out);

// In-process overrides, for tests and for the stand-in runner; they win over file and environment.
void OverrideConfig(std::string_view key, std::string_view value);
void ResetConfigOverrides();
// Drops what was read so that the next lookup reads file and environment again.
void ReloadConfig();
