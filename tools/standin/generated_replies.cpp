#include "standin/generated_replies.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/atomic_file.h"
#include "standin/instrument_names.h"
#include "standin/standin_server.h"

namespace {

constexpr const char* kStockTemplate = "600000";
constexpr const char* kIndexTemplate = "000001";
constexpr const char* kIndexHistory = "/api/stock/hsindex/history/";
constexpr const char* kSectorsPrefix = "/api/stock/hszg/zg/";

// How the figures of a reply follow the instrument.
enum class Scaling {
    Company,  // company data and statements: every number by a factor from 0.5 to 1 (percentages stay below 100)
    Prices,   // bars, indicators, trades and capital flow: prices and amounts by the price factor
    None,     // oscillators, news, announcements, research, the forum
    Instrument,  // static data: the previous close by the price factor, the price limits from it
    Sectors,     // the boards the instrument belongs to: built from its code, not the template's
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
    {"/api/sina/eastmoney/notice/", Scaling::None},
    {"/api/sina/eastmoney/research/", Scaling::None},
    {"/api/sina/eastmoney/guba/stock/", Scaling::None},
    {"/api/sina/eastmoney/guba/post/", Scaling::None},
    {"/api/sina/eastmoney/guba/replies/", Scaling::None},
    {"/api/stock/hsstock/instrument/", Scaling::Instrument},
    {kSectorsPrefix, Scaling::Sectors},
    {"/api/sina/eastmoney/profile/", Scaling::Sectors},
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

struct Rewrite {
    Scaling scaling = Scaling::None;
    double factor = 1.0;
    std::vector<std::pair<std::string, std::string>> texts;  // fixture text -> the instrument's
    std::map<std::string, std::string> members;              // string members replaced whole, by key
    std::string idSuffix;                                    // appended to the item ids (kIdKeys)
};

// The ids of news, research reports and announcements. A generated list gives its items the ids of the
// template's with "_<code>" appended, so that opening one asks for the instrument's detail, not the
// template's: "/api/sina/eastmoney/notice/AN202401021234_002594".
const std::set<std::string> kIdKeys = {"article_code", "info_code", "art_code"};
constexpr char kIdMark = '_';

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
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
        if (!text.empty() && kIdKeys.count(key)) text += rewrite.idSuffix;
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

// The close of the last bar of a bar-history fixture; 0 when it has none.
double LastDayClose(const std::string& file) {
    std::string text;
    if (!ReadWholeFile(file, text)) return 0;
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("data") || !doc["data"].IsArray()) return 0;
    const auto& bars = doc["data"];
    if (bars.Empty() || !bars[bars.Size() - 1].IsObject()) return 0;
    const auto& last = bars[bars.Size() - 1];
    auto close = last.FindMember("c");
    return close != last.MemberEnd() && close->value.IsNumber() ? close->value.GetDouble() : 0;
}

enum class Exchange { Shanghai, Shenzhen, Beijing, HongKong };

Exchange ExchangeOf(const std::string& digits) {
    if (digits.size() == 5) return Exchange::HongKong;
    if (digits[0] == '6' || digits[0] == '5') return Exchange::Shanghai;
    if (digits[0] == '4' || digits[0] == '8' || digits[0] == '9') return Exchange::Beijing;
    return Exchange::Shenzhen;
}

std::string ExchangeName(const std::string& digits) {
    switch (ExchangeOf(digits)) {
        case Exchange::HongKong: return "香港联合交易所";
        case Exchange::Shanghai: return "上海证券交易所";
        case Exchange::Beijing: return "北京证券交易所";
        case Exchange::Shenzhen: break;
    }
    return "深圳证券交易所";
}

// The market word of the announcement service.
std::string MarketWord(const std::string& digits) {
    switch (ExchangeOf(digits)) {
        case Exchange::HongKong: return "hk";
        case Exchange::Shanghai: return "sh";
        case Exchange::Beijing: return "bj";
        case Exchange::Shenzhen: break;
    }
    return "sz";
}

// The one board every instrument of an exchange belongs to, as the board lists name it ({code, name});
// the template's own boards (its industry, its concepts) would be wrong for another company.
std::pair<std::string, std::string> ExchangeBoard(const std::string& digits) {
    switch (ExchangeOf(digits)) {
        case Exchange::HongKong: return {"", "港股"};
        case Exchange::Shanghai: return {"dq001", "上海板块"};
        case Exchange::Beijing: return {"diyu_bj", "北京板块"};
        case Exchange::Shenzhen: break;
    }
    return {"dq002", "深圳板块"};
}

// The daily price limit: 20 % on the growth boards, 30 % in Beijing, 10 % elsewhere.
double PriceLimit(const std::string& digits) {
    if (ExchangeOf(digits) == Exchange::Beijing) return 0.3;
    if (digits.rfind("300", 0) == 0 || digits.rfind("301", 0) == 0 || digits.rfind("688", 0) == 0 ||
        digits.rfind("689", 0) == 0) {
        return 0.2;
    }
    return 0.1;
}

std::string ToJson(const rapidjson::Value& value) {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    value.Accept(writer);
    return std::string(out.GetString(), out.GetSize());
}

void SetText(rapidjson::Value& object, const char* key, const std::string& text,
             rapidjson::Document::AllocatorType& allocator) {
    rapidjson::Value value(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), allocator);
    auto member = object.FindMember(key);
    if (member != object.MemberEnd()) {
        member->value = value;
    } else {
        object.AddMember(rapidjson::Value(key, allocator), value, allocator);
    }
}

// The boards of an instrument ({code, name}): those of its own sector list when a fixture has one,
// otherwise its exchange's board.
std::vector<std::pair<std::string, std::string>> Boards(const std::string& fixtures, const std::string& digits) {
    RecordedRequest request;
    request.method = "GET";
    request.path = kSectorsPrefix + digits;
    request.target = request.path;
    const ScriptedReply fixture = StandinServer::FixtureReply(fixtures, "api", request);
    std::vector<std::pair<std::string, std::string>> boards;
    rapidjson::Document doc;
    if (fixture.status == 200 && !doc.Parse(fixture.body.c_str(), fixture.body.size()).HasParseError() &&
        doc.IsObject() && doc.HasMember("data") && doc["data"].IsArray()) {
        for (const auto& row : doc["data"].GetArray()) {
            if (row.IsObject() && row.HasMember("code") && row["code"].IsString() && row.HasMember("name") &&
                row["name"].IsString()) {
                boards.emplace_back(row["code"].GetString(), row["name"].GetString());
            }
        }
        return boards;
    }
    boards.push_back(ExchangeBoard(digits));
    return boards;
}

// The sector list (hszg/zg) and the company boards (profile) of an instrument, the same boards in both.
std::string SectorsBody(const std::string& fixtures, const std::string& path, const std::string& digits,
                        const std::string& name) {
    const auto boards = Boards(fixtures, digits);
    rapidjson::Document doc(rapidjson::kObjectType);
    auto& a = doc.GetAllocator();
    doc.AddMember("code", 0, a);
    if (path.rfind(kSectorsPrefix, 0) == 0) {
        rapidjson::Value list(rapidjson::kArrayType);
        for (const auto& [code, board] : boards) {
            if (code.empty()) continue;  // a board the sector lists do not carry
            rapidjson::Value row(rapidjson::kObjectType);
            SetText(row, "code", code, a);
            SetText(row, "name", board, a);
            list.PushBack(row, a);
        }
        doc.AddMember("data", list, a);
    } else {
        // The first board stands as the company's industry, the others as its concept boards.
        rapidjson::Value base(rapidjson::kObjectType);
        SetText(base, "board_name", boards.empty() ? std::string() : boards.front().second, a);
        SetText(base, "company_name", name, a);
        rapidjson::Value concepts(rapidjson::kArrayType);
        for (size_t i = 1; i < boards.size(); ++i) {
            rapidjson::Value row(rapidjson::kObjectType);
            SetText(row, "board_name", boards[i].second, a);
            concepts.PushBack(row, a);
        }
        rapidjson::Value data(rapidjson::kObjectType);
        data.AddMember("baseinfo", base, a);
        data.AddMember("concept_boards", concepts, a);
        doc.AddMember("data", data, a);
    }
    return ToJson(doc);
}

// Static data of the instrument: its exchange word, the previous close moved by the price factor as its bars
// are, and the price limits taken from that close. Share counts stay the template's, as the capital
// statement's do.
std::string InstrumentBody(const std::string& body, const std::string& digits, const std::string& suffix,
                           double priceFactor) {
    rapidjson::Document doc;
    doc.Parse(body.c_str(), body.size());
    if (doc.HasParseError() || !doc.IsObject()) return body;
    rapidjson::Value* data = &doc;
    if (auto it = doc.FindMember("data"); it != doc.MemberEnd() && it->value.IsObject()) data = &it->value;
    auto& a = doc.GetAllocator();
    std::string exchange = suffix;
    for (char& c : exchange) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!exchange.empty()) SetText(*data, "ei", exchange, a);
    auto close = data->FindMember("pc");
    if (close != data->MemberEnd() && close->value.IsNumber()) {
        const double pc = RoundTo(close->value.GetDouble() * priceFactor, 2);
        const double limit = PriceLimit(digits);
        close->value.SetDouble(pc);
        // A hair above the half cent so that 7.865 rounds up as the exchange does.
        for (const auto& [key, sign] : {std::pair{"up", 1.0}, std::pair{"dp", -1.0}}) {
            auto member = data->FindMember(key);
            if (member != data->MemberEnd()) member->value.SetDouble(RoundTo(pc * (1.0 + sign * limit) + 1e-9, 2));
        }
    }
    return ToJson(doc);
}

}  // namespace

GeneratedStockReplies::GeneratedStockReplies(std::string fixturesDir, QuotedPrice quotedPrice)
    : fixtures(std::move(fixturesDir)), quotedPrice(std::move(quotedPrice)) {
    templateClose = LastDayClose(fixtures + "/api/api/stock/hsstock/history/" + kStockTemplate + ".sh/d/n/GET.json");
    names = InstrumentNames::Read(fixtures);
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
        // The detail of an item of a generated list: "<template's id>_<code>".
        const size_t mark = segment.rfind(kIdMark);
        if (mark != std::string::npos && mark > 0 && ParseCodeSegment(segment.substr(mark + 1), digits, suffix)) {
            if (digits == templateCode) return std::nullopt;
            segment.resize(mark);
            found = true;
            break;
        }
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

    // A code that names no stock may name an index (its forum, say).
    std::string name = digits;
    for (const auto* names : index ? std::vector{&names.indexes} : std::vector{&names.stocks, &names.indexes}) {
        if (auto named = names->find(digits); named != names->end()) {
            name = named->second;
            break;
        }
    }
    if (family->scaling == Scaling::Sectors) {
        reply.body = SectorsBody(fixtures, request.path, digits, name);
        return reply;
    }
    const uint32_t hash = CodeHash(digits);
    double priceFactor = 0.4 + static_cast<double>(hash % 361) / 100.0;
    if (!index && quotedPrice && templateClose > 0) {
        if (std::optional<double> quoted = quotedPrice(digits); quoted && *quoted > 0) priceFactor = *quoted / templateClose;
    }
    Rewrite rewrite;
    rewrite.scaling = family->scaling == Scaling::Instrument ? Scaling::None : family->scaling;
    rewrite.factor = family->scaling == Scaling::Company ? 0.5 + static_cast<double>(hash % 51) / 100.0 : priceFactor;
    if (!index) {
        // The forum's titles call the template by its short name.
        rewrite.texts = {{"上海浦东发展银行股份有限公司", name}, {"浦发银行", name}, {"浦发", name},
                         {kStockTemplate, digits}};
    }
    if (request.path.rfind("/api/sina/eastmoney/notice", 0) == 0) rewrite.members = {{"market", MarketWord(digits)}};
    if (!index) rewrite.idSuffix = std::string(1, kIdMark) + digits;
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
    if (family->scaling == Scaling::Instrument) reply.body = InstrumentBody(reply.body, digits, suffix, priceFactor);
    return reply;
}
