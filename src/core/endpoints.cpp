/*
 * Resolves where each remote service family lives and reads configuration settings. A setting
 * comes first from run-time overrides, then from KELVANE_ environment variables, then from an
 * endpoints.ini key=value file that is read once, lazily, under a mutex. GetServiceEndpoint starts
 * from a family's built-in default, replaces it wholesale with a configured base text that parses,
 * and may borrow another family's host. Before that, it hands the CA file to the HTTP layer if the
 * settings changed since the last time it did so.
 */
#include "core/endpoints.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>

#include "core/data_folder.h"
#include "platform/http.h"

namespace {

struct FamilyDefault {
    const char* name;
    const char* scheme;
    const char* host;       // empty: not known, must be configured
    int port;
    // Lets a family share another family's host while keeping its own scheme and port, such as the
    // 443 variant of the API family.
    const char* sameHostAs; // take the host of this family when none is configured
};

// Schemes and ports are the services' own; hosts are only given where they are public knowledge.
constexpr FamilyDefault kFamilies[] = {
    {service::kApi, "https", "", 4403, nullptr},
    {service::kApi443, "https", "", 443, service::kApi},
    {service::kLegacy, "http", "", 80, nullptr},
    {service::kSinaQuote, "https", "hq.sinajs.cn", 443, nullptr},
    {service::kSinaHome, "https", "finance.sina.com.cn", 443, nullptr},
    {service::kSinaMarketSite, "https", "vip.stock.finance.sina.com.cn", 443, nullptr},
    {service::kSinaFinanceApi, "https", "", 443, nullptr},
    {service::kSinaMoneyFlow, "https", "money.finance.sina.com.cn", 443, nullptr},
    {service::kTencentQuote, "http", "qt.gtimg.cn", 80, nullptr},
    {service::kTencentSimple, "https", "", 443, nullptr},
    {service::kTencentKline, "https", "web.ifzq.gtimg.cn", 443, nullptr},
    {service::kThsOpen, "https", "", 443, nullptr},
    {service::kThsMarket, "https", "", 443, nullptr},
};

int DefaultPort(std::string_view scheme) { return scheme == "https" ? 443 : 80; }

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

std::string EnvName(std::string_view key) {
    std::string name = "KELVANE_";
    // Example: the key "ca_file" is read from the variable KELVANE_CA_FILE.
    for (char c : key) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

class Config {
public:
    std::optional<std::string> Lookup(std::string_view key) {
        std::lock_guard<std::mutex> lock(mutex);
        LoadLocked();
        std::string k(key);
        if (auto it = overrides.find(k); it != overrides.end()) return it->second;
        // An empty variable counts as unset and falls through to the file.
        if (const char* env = std::getenv(EnvName(key).c_str()); env && *env) return std::string(env);
        if (auto it = file.find(k); it != file.end()) return it->second;
        return std::nullopt;
    }
    void Override(std::string_view key, std::string_view value) {
        std::lock_guard<std::mutex> lock(mutex);
        overrides[std::string(key)] = std::string(value);
        // Any change may alter "ca_file", so the next endpoint lookup passes it to the HTTP layer
        // again.
        caApplied = false;
    }
    void ResetOverrides() {
        std::lock_guard<std::mutex> lock(mutex);
        overrides.clear();
        caApplied = false;
    }
    void Reload() {
        std::lock_guard<std::mutex> lock(mutex);
        loaded = false;
        caApplied = false;
        // The file is read again lazily on the next lookup, not here.
        file.clear();
    }
    // The CA file is a transport setting; hand it to the HTTP layer whenever it may have changed.
    bool NeedsCaApplied() {
        std::lock_guard<std::mutex> lock(mutex);
        if (caApplied) return false;
        // Returns true exactly once after each change, so the CA file is set again only when it
        // may differ.
        caApplied = true;
        return true;
    }

private:
    void LoadLocked() {
        if (loaded) return;
        loaded = true;
        std::string path;
        if (const char* env = std::getenv("KELVANE_ENDPOINTS_FILE"); env && *env) {
            path = env;
        } else {
            // Creates the data folder if needed; a missing or unreadable file leaves no file
            // settings.
            std::string dir = GetClientDataDir(true);
            if (!dir.empty()) path = dir + "/endpoints.ini";
        }
        if (path.empty()) return;
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            std::string t = Trim(line);
            if (t.empty() || t[0] == '#' || t[0] == ';') continue;
            size_t eq = t.find('=');
            if (eq == std::string::npos) continue;
            std::string key = Trim(std::string_view(t).substr(0, eq));
            // Lines are trimmed, blank lines and lines starting with '#' or ';' are skipped, and
            // lines without '=' are ignored; a key seen twice keeps its last value.
            if (!key.empty()) file[key] = Trim(std::string_view(t).substr(eq + 1));
        }
    }

    std::mutex mutex;
    bool loaded = false;
    bool caApplied = false;
    std::map<std::string, std::string> file;
    std::map<std::string, std::string> overrides;
};

Config& TheConfig() {
    // The object is allocated and never deleted, so it stays usable during program exit whatever
    // the order of static destruction.
    static Config* config = new Config();
    return *config;
}

const FamilyDefault* FindFamily(std::string_view name) {
    for (const auto& f : kFamilies)
        if (name == f.name) return &f;
    return nullptr;
}

void ApplyCaFile() {
    // An unset ca_file passes an empty path.
    if (TheConfig().NeedsCaApplied()) SetHttpTrustedCaFile(TheConfig().Lookup("ca_file").value_or(""));
}

}  // namespace

bool ParseServiceBase(std::string_view text, ServiceEndpoint& out) {
    std::string t = Trim(text);
    size_t sep = t.find("://");
    if (sep == std::string::npos) return false;
    ServiceEndpoint ep;
    ep.scheme = t.substr(0, sep);
    for (char& c : ep.scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ep.scheme != "http" && ep.scheme != "https") return false;
    std::string rest = t.substr(sep + 3);
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (rest.find('/') != std::string::npos) return false;
    ep.port = DefaultPort(ep.scheme);
    size_t colon = rest.rfind(':');
    if (colon != std::string::npos && rest.find(']') == std::string::npos) {
        std::string port = rest.substr(colon + 1);
        // The port must be one to five digits within 1 to 65535; a colon with nothing after it
        // rejects the text.
        if (port.empty() || port.size() > 5) return false;
        for (char c : port)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        ep.port = std::stoi(port);
        if (ep.port < 1 || ep.port > 65535) return false;
        rest.resize(colon);
    }
    ep.host = rest;
    out = ep;
    return true;
}

ServiceEndpoint GetServiceEndpoint(std::string_view family) {
    ApplyCaFile();
    ServiceEndpoint ep;
    const FamilyDefault* def = FindFamily(family);
    if (def) {
        ep.scheme = def->scheme;
        ep.host = def->host;
        ep.port = def->port;
    }
    if (auto configured = TheConfig().Lookup(family)) {
        ServiceEndpoint parsed;
        // A configured text that does not parse is ignored, and the defaults stand.
        if (ParseServiceBase(*configured, parsed)) return parsed;
    }
    // Borrowing happens only when neither this family's default nor its configuration gave a host,
    // and it goes through the other family's own configuration.
    if (def && ep.host.empty() && def->sameHostAs) ep.host = GetServiceEndpoint(def->sameHostAs).host;
    return ep;
}

std::string ServiceBase(std::string_view family) {
    ServiceEndpoint ep = GetServiceEndpoint(family);
    // An unknown family has no scheme, host or port, so it becomes https with kUnconfiguredHost
    // and no port.
    if (ep.scheme.empty()) ep.scheme = "https";
    std::string base = ep.scheme + "://" + (ep.host.empty() ? std::string(kUnconfiguredHost) : ep.host);
    // The port is written only when it differs from the scheme's default, so https on 443 gets no
    // ":443".
    if (ep.port != 0 && ep.port != DefaultPort(ep.scheme)) base += ":" + std::to_string(ep.port);
    return base;
}

std::string ServiceUrl(std::string_view family, std::string_view path) {
    return ServiceBase(family) + std::string(path);
}

std::vector<std::string> ServiceFamilies() {
    std::vector<std::string> names;
    for (const auto& f : kFamilies) names.emplace_back(f.name);
    return names;
}

std::string ConfigSetting(std::string_view key, std::string_view defaultValue) {
    return TheConfig().Lookup(key).value_or(std::string(defaultValue));
}

void OverrideConfig(std::string_view key, std::string_view value) { TheConfig().Override(key, value); }
void ResetConfigOverrides() { TheConfig().ResetOverrides(); }
void ReloadConfig() { TheConfig().Reload(); }
