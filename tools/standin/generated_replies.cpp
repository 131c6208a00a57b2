#include "standin/generated_replies.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/atomic_file.h"
#include "standin/standin_server.h"

namespace {

constexpr const char* kStockTemplate = "600000";
constexpr const char* kIndexTemplate = "000001";
constexpr const char* kIndexHistory = "/api/stock/hsindex/history/";

// How the figures of a reply follow the instrument.
enum class Scaling {
    Company,  // company data and statements: every number by a factor from 0.5 to 1 (percentages stay below 100)
    Prices,   // bars, indicators, trades and capital flow: prices and amounts by the price factor
    None,     // oscillators, news, announcements
};

struct Family {
    const char* prefix;
    Scaling scaling;
};

// The per-stock families, in the order they are tried (the first matching prefix wins).
const Family kFamilies[] = {
    {"/api/stock/hscp/", Scaling::Company},
    {"/api/stock/hsstock/financial/", Scaling::Company},
    {"/api/stock/hsstock/history/kdj/", Scaling::None},
    {"/api/stock/hsstock/history/", Scaling::Prices},
    {"/api/stock/hsstock/latest/", Scaling::Prices},
    {"/api/stock/hsindex/history/kdj/", Scaling::None},
    {kIndexHistory, Scaling::Prices},
    {"/api/stock/hsrl/zbjy/", Scaling::Prices},
    {"/api/sina/eastmoney/news/", Scaling::None},
    {"/api/sina/eastmoney/notices/", Scaling::None},
};

// Members that count, date or rate rather than price: they keep the fixture's figures.
const std::set<std::string> kUnscaledPriceKeys = {"t", "v", "pc", "sf", "ts", "dddx", "zddy", "ddcf"};

// A path segment naming an instrument: 5 or 6 digits, optionally "." and a two-letter exchange word.
bool ParseCodeSegment(const std::string& segment, std::string& digits, std::string& suffix) {
    const size_t dot = segment.find('.');
    digits = segment.substr(0, dot);
    suffix = dot == std::string::npos ? std::string() : segment.substr(dot + 1);
    if (digits.size() < 5 || digits.size() > 6) return false;
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    if (dot == std::string::npos) return true;
    return suffix.size() == 2 && std::isalpha(static_cast<unsigned char>(suffix[0])) &&
           std::isalpha(static_cast<unsigned char>(suffix[1]));
}

// FNV-1a of the code: the same code always draws the same factors.
uint32_t CodeHash(const std::string& code) {
    uint32_t h = 2166136261u;
    for (unsigned char c : code) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

struct Rewrite {
    Scaling scaling = Scaling::None;
    double factor = 1.0;
    std::vector<std::pair<std::string, std::string>> texts;  // fixture text -> the instrument's
    std::map<std::string, std::string> members;              // string members replaced whole, by key
};

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

double RoundTo(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

void RewriteValue(rapidjson::Value& value, const std::string& key, const Rewrite& rewrite,
                  rapidjson::Document::AllocatorType& allocator) {
    if (value.IsObject()) {
        for (auto& member : value.GetObject()) RewriteValue(member.value, member.name.GetString(), rewrite, allocator);
    } else if (value.IsArray()) {
        for (auto& element : value.GetArray()) RewriteValue(element, key, rewrite, allocator);
    } else if (value.IsString()) {
        auto whole = rewrite.members.find(key);
        std::string text = whole != rewrite.members.end() ? whole->second : value.GetString();
        for (const auto& [from, to] : rewrite.texts) ReplaceAll(text, from, to);
        value.SetString(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), allocator);
    } else if (value.IsNumber() && key != "t") {
        if (rewrite.scaling == Scaling::None) return;
        if (rewrite.scaling == Scaling::Prices && kUnscaledPriceKeys.count(key)) return;
        const double scaled = value.GetDouble() * rewrite.factor;
        if (value.IsInt64() || value.IsUint64()) {
            value.SetInt64(std::llround(scaled));
        } else {
            // Small figures (MACD lines, per-share data) keep more decimals than prices.
            value.SetDouble(RoundTo(scaled, std::fabs(scaled) < 1.0 ? 4 : 2));
        }
    }
}

std::string RewriteBody(const std::string& body, const Rewrite& rewrite) {
    rapidjson::Document doc;
    doc.Parse(body.c_str(), body.size());
    if (doc.HasParseError()) {
        std::string text = body;
        for (const auto& [from, to] : rewrite.texts) ReplaceAll(text, from, to);
        return text;
    }
    RewriteValue(doc, "", rewrite, doc.GetAllocator());
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    doc.Accept(writer);
    return std::string(out.GetString(), out.GetSize());
}

void ReadNames(const std::string& file, std::map<std::string, std::string>& names) {
    std::string text;
    if (!ReadWholeFile(file, text)) return;
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("data") || !doc["data"].IsArray()) return;
    for (const auto& row : doc["data"].GetArray()) {
        if (!row.IsObject() || !row.HasMember("dm") || !row["dm"].IsString() || !row.HasMember("mc") ||
            !row["mc"].IsString()) {
            continue;
        }
        std::string code = row["dm"].GetString();
        names.emplace(code.substr(0, code.find('.')), row["mc"].GetString());
    }
}

std::string ExchangeName(const std::string& digits) {
    if (digits.size() == 5) return "香港联合交易所";
    if (digits[0] == '6' || digits[0] == '5') return "上海证券交易所";
    if (digits[0] == '4' || digits[0] == '8' || digits[0] == '9') return "北京证券交易所";
    return "深圳证券交易所";
}

}  // namespace

GeneratedStockReplies::GeneratedStockReplies(std::string fixturesDir) : fixtures(std::move(fixturesDir)) {
    const std::string lists = fixtures + "/api/api/stock/";
    for (const char* list : {"hslt/list", "bj/list/all", "fd/list/all", "hk/list/all"}) {
        ReadNames(lists + list + "/GET.json", stockNames);
    }
    ReadNames(lists + "hsindex/list/GET.json", indexNames);
}

std::optional<ScriptedReply> GeneratedStockReplies::Answer(const RecordedRequest& request) const {
    if (request.method != "GET") return std::nullopt;
    const Family* family = nullptr;
    for (const Family& f : kFamilies) {
        if (request.path.rfind(f.prefix, 0) == 0) {
            family = &f;
            break;
        }
    }
    if (!family) return std::nullopt;
    const bool index = request.path.rfind(kIndexHistory, 0) == 0;
    const std::string templateCode = index ? kIndexTemplate : kStockTemplate;

    std::vector<std::string> segments = SplitOn(request.path.substr(std::string(family->prefix).size()), '/');
    std::string digits, suffix;
    bool found = false;
    for (std::string& segment : segments) {
        if (!ParseCodeSegment(segment, digits, suffix)) continue;
        if (digits == templateCode) return std::nullopt;  // the template itself: a missing fixture stays missing
        const bool upper = !suffix.empty() && std::isupper(static_cast<unsigned char>(suffix[0]));
        segment = templateCode + (suffix.empty() ? "" : upper ? ".SH" : ".sh");
        found = true;
        break;
    }
    if (!found) return std::nullopt;

    RecordedRequest templateRequest = request;
    templateRequest.path = family->prefix;
    for (size_t i = 0; i < segments.size(); ++i) templateRequest.path += (i ? "/" : "") + segments[i];
    ScriptedReply reply = StandinServer::FixtureReply(fixtures, "api", templateRequest);
    if (reply.status != 200) return std::nullopt;

    const auto& names = index ? indexNames : stockNames;
    auto named = names.find(digits);
    const std::string name = named != names.end() ? named->second : digits;
    const uint32_t hash = CodeHash(digits);
    Rewrite rewrite;
    rewrite.scaling = family->scaling;
    rewrite.factor = family->scaling == Scaling::Company ? 0.5 + static_cast<double>(hash % 51) / 100.0
                                                         : 0.4 + static_cast<double>(hash % 361) / 100.0;
    if (!index) {
        rewrite.texts = {{"上海浦东发展银行股份有限公司", name}, {"浦发银行", name}, {kStockTemplate, digits}};
    }
    if (request.path.rfind("/api/stock/hscp/gsjj/", 0) == 0) {
        // The template's own company facts would mislead about another company.
        const std::string demo = "演示数据";
        rewrite.members = {{"ename", ""},          {"market", ExchangeName(digits)}, {"idea", demo},
                           {"principal", demo},    {"secre", demo},                  {"phone", demo},
                           {"site", demo},         {"post", demo},                   {"addr", demo},
                           {"oaddr", demo},        {"desc", name + "的公司简介（演示数据）"},
                           {"bscope", demo}};
    }
    reply.body = RewriteBody(reply.body, rewrite);
    return reply;
}
