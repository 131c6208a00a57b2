/*
 * Answers quote requests of several service families for any instrument code, preferring a
 * fixture's own figures and filling the rest from the code's hash. Every reply goes through
 * Impl::FiguresOf, which builds one Figures record. It takes the name from InstrumentNames, then
 * tries the quote fixtures, then the day bars (from a fixture or the generated replies), then
 * draws a price, and FillMissing completes whatever is still open. TencentRecord, SinaRecord and
 * the JSON writers only format a Figures, so every road of one code shows the same numbers.
 * InstallQuoteReplies registers the text families as fallbacks behind their fixtures and takes
 * over the two batch roads, answering each code from its fixture row when one matches.
 */
#include "standin/quote_replies.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/atomic_file.h"
#include "core/text_util.h"
#include "standin/instrument_names.h"
#include "standin/standin_server.h"
#include "standin/tencent_records.h"

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Kind decides the price decimals (3 for Fund), which fixture roads are tried, and whether v
// counts lots or shares.
enum class Kind { Stock, Fund, Index, HongKong };

// FillMissing uses this when no source gave a date.
constexpr const char* kFallbackDate = "2024-05-06";  // the trading day of the quote fixtures

// Empty text is not all digits, so an empty result of CodeSegment or BareDigits is rejected here.
bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Funds are the 6-digit codes the client takes for funds (1xxxxx, 5xxxxx); 5 digits are Hong Kong.
Kind KindOfCode(const std::string& digits) {
    // Only the length and the first digit decide: "00700" is HongKong, "510300" and "159915" are
    // Fund, and any other 6 digits are Stock. Index is never returned here; the index road passes
    // it explicitly. digits must not be empty.
    if (digits.size() == 5) return Kind::HongKong;
    return digits[0] == '1' || digits[0] == '5' ? Kind::Fund : Kind::Stock;
}

// Each draw mixes its own salt into the code's hash: the same code always draws the same figures.
double Drawn(uint32_t hash, uint32_t salt, double low, double high) {
    // Each salt gives a different mix of the same hash, so each figure of one code gets its own
    // value while staying the same on every call.
    uint32_t x = hash ^ (salt * 0x9e3779b9u);
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    // x % 10001 runs from 0 to 10000, so the result spans low to high inclusive in 10000 steps.
    // Example: low 0.5, high 2.5 and x % 10001 = 2500 give 0.5 + 2.0 * 0.25 = 1.0.
    return low + (high - low) * static_cast<double>(x % 10001u) / 10000.0;
}

// The decimals come from the argument, so Fixed(3.1, 3) gives "3.100".
std::string Fixed(double value, int decimals) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// One instrument's quote; every road of the instrument is written from it.
struct Figures {
    // -1 marks a figure that no source has given yet. FillMissing replaces every value <= 0, so a
    // zero from a source also counts as missing.
    Kind kind = Kind::Stock;
    std::string digits;
    std::string name;
    // Price, Text, Change and Tick all follow decimals, which FiguresOf sets to 3 for funds and 2
    // otherwise.
    int decimals = 2;
    double p = -1, yc = -1, o = -1, h = -1, l = -1;
    double v = -1;    // lots of 100 shares; shares for Hong Kong
    double cje = -1;  // yuan (Hong Kong dollars)
    std::string date;  // YYYY-MM-DD
    uint32_t hash = 0;

    // Example: p 10.50 and yc 10.00 give Change 0.5, Percent 5.0 and, with h 10.60 and l 9.90,
    // Amplitude 7.0. Percent and Amplitude give 0 when yc is not positive, so they never divide by
    // zero.
    double Change() const { return RoundTo(p - yc, decimals); }
    double Percent() const { return yc > 0 ? RoundTo((p - yc) / yc * 100.0, 2) : 0.0; }
    double Amplitude() const { return yc > 0 ? RoundTo((h - l) / yc * 100.0, 2) : 0.0; }
    double Price(double value) const { return RoundTo(value, decimals); }
    std::string Text(double value) const { return Fixed(value, decimals); }
    // Hong Kong quotes get a later time stamp than the others; SignedBatch sends only the part
    // after the date.
    std::string Time() const { return date + (kind == Kind::HongKong ? " 16:08:00" : " 15:00:00"); }
    // Figures that no source gave, drawn from the code.
    double Turnover() const { return RoundTo(Drawn(hash, 7, 0.2, 5.0), 2); }
    double VolumeRatio() const { return RoundTo(Drawn(hash, 8, 0.5, 2.5), 2); }
    double Pe() const { return RoundTo(Drawn(hash, 9, 5.0, 60.0), 2); }
    double Pb() const { return RoundTo(Drawn(hash, 10, 0.5, 8.0), 2); }
    double Speed() const { return RoundTo(Drawn(hash, 11, -0.5, 0.5), 2); }
    double FiveMinutes() const { return RoundTo(Drawn(hash, 12, -1.0, 1.0), 2); }
    double Change60() const { return RoundTo(Drawn(hash, 13, -20.0, 20.0), 2); }
    double ChangeYear() const { return RoundTo(Drawn(hash, 14, -30.0, 30.0), 2); }
    // MarketValue draws a share count between 1e8 and 2e10, rounds it and multiplies it by the
    // price, so it follows p while the count stays fixed for the code. FloatValue takes 50% to
    // 100% of it.
    double MarketValue() const { return std::round(p * std::round(Drawn(hash, 15, 1e8, 2e10))); }
    double FloatValue() const { return std::round(MarketValue() * RoundTo(Drawn(hash, 16, 0.5, 1.0), 2)); }
    // The tick is one unit of the last decimal place: 0.001 for funds and 0.01 otherwise.
    double Tick() const { return decimals == 3 ? 0.001 : 0.01; }
    // The five bid and ask levels: the best bid at the price, the best ask one tick above.
    double Bid(int level) const { return Price(p - level * Tick()); }
    // Example: p 10.00 at 2 decimals gives bids of 10.00 down to 9.96 for levels 0 to 4, and asks
    // of 10.01 up to 10.05.
    double Ask(int level) const { return Price(p + (level + 1) * Tick()); }
    // Salts 20 to 24 and 30 to 34 give each level its own volume between 10 and 900.
    int64_t BidVolume(int level) const { return std::llround(Drawn(hash, 20 + level, 10, 900)); }
    int64_t AskVolume(int level) const { return std::llround(Drawn(hash, 30 + level, 10, 900)); }
};

// Members of the service's short-key quote object (p, yc, o, ...) that are there; false without a price.
bool ReadShortQuote(const rapidjson::Value& object, Figures& f) {
    // Only members that are present and numeric are copied, so fields the object lacks keep their
    // earlier value in f.
    if (!object.IsObject()) return false;
    auto number = [&](const char* key, double& out) {
        auto it = object.FindMember(key);
        if (it != object.MemberEnd() && it->value.IsNumber()) out = it->value.GetDouble();
    };
    number("p", f.p);
    // Fields after p are not read when p is missing or not positive; FiguresOf resets f before it
    // tries a later source.
    if (f.p <= 0) return false;
    number("yc", f.yc);
    // The batch rows of the fixtures carry the change but no previous close.
    auto ud = object.FindMember("ud");
    // Example: p 10.50 with ud 0.30 gives yc 10.20. A positive yc from the object wins over ud.
    if (f.yc <= 0 && ud != object.MemberEnd() && ud->value.IsNumber()) f.yc = f.Price(f.p - ud->value.GetDouble());
    number("o", f.o);
    number("h", f.h);
    number("l", f.l);
    number("v", f.v);
    number("cje", f.cje);
    auto t = object.FindMember("t");
    // Only the date part of t is kept, e.g. "2024-05-06 15:00:00" gives "2024-05-06". A shorter
    // string leaves date empty for FillMissing.
    if (t != object.MemberEnd() && t->value.IsString() && t->value.GetStringLength() >= 10) {
        f.date.assign(t->value.GetString(), 10);
    }
    return true;
}

double FieldNumber(const std::vector<std::string>& fields, size_t index) {
    // A field past the end reads as -1, which callers treat as missing; atof turns text that is
    // not a number into 0.
    return index < fields.size() ? std::atof(fields[index].c_str()) : -1;
}

// The fields of a quote text's quoted value, read after GBK to UTF-8 (a GBK character may hold a '~').
std::vector<std::string> QuotedFields(const std::string& gbkBody, char delimiter) {
    const std::string text = GbkToUtf8(gbkBody);
    const size_t first = text.find('"');
    const size_t last = text.rfind('"');
    // With no quote marks, or only one, there are no fields, and the callers then reject the
    // record.
    if (first == std::string::npos || last <= first) return {};
    // Tilde records are split by SplitTencentRecord; any other delimiter gets a plain split.
    if (delimiter == '~') return SplitTencentRecord(text.substr(first + 1, last - first - 1));
    return SplitOn(text.substr(first + 1, last - first - 1), delimiter);
}

// UTF-8 to GBK, as the text services send their names; a character GBK lacks becomes '?'.
std::string Utf8ToGbk(const std::string& text) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    // If iconv cannot be opened, the UTF-8 text is returned unchanged.
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    // The buffer is sized once, at twice the input plus 8 bytes, and it never grows.
    std::string out(text.size() * 2 + 8, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* to = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        // A return other than -1 means all the remaining input was converted.
        if (iconv(cd, &in, &inLeft, &to, &outLeft) != static_cast<size_t>(-1)) break;
        // EILSEQ and EINVAL mean the next input bytes could not be converted. Any other error,
        // such as a full buffer, ends the loop and keeps what was written so far.
        if ((errno != EILSEQ && errno != EINVAL) || outLeft == 0) break;
        // The lead byte and its continuation bytes (10xxxxxx) are skipped together, so one
        // unconvertible UTF-8 character becomes exactly one '?'.
        do {
            ++in;
            --inLeft;
        } while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
        *to++ = '?';
        --outLeft;
    }
    iconv_close(cd);
    // The unused tail is cut off so the string holds only the converted bytes.
    out.resize(out.size() - outLeft);
    return out;
}

// Builds a GET used only to look up fixtures or generated replies; target is the bare path and any
// parameters go in params.
RecordedRequest Get(const std::string& path, std::vector<std::pair<std::string, std::string>> params = {}) {
    RecordedRequest request;
    request.method = "GET";
    request.path = path;
    request.target = path;
    request.params = std::move(params);
    return request;
}

// The bare digits of an asked code: "sh600036", "600036.SH", "hk03690", "03690.HK" -> the digits; empty
// when no 5- or 6-digit code is left.
std::string BareDigits(std::string code) {
    // Example: " sh600036 " is trimmed to "sh600036", has no dot, loses its two letters and gives
    // "600036"; "03690.HK" is cut at the dot and gives "03690"; "SH6000361" leaves seven digits
    // and gives "".
    code = TrimCopy(code);
    if (const size_t dot = code.find('.'); dot != std::string::npos) code.resize(dot);
    // Two leading letters are stripped only when something follows them; a single letter leaves a
    // non-digit and so yields "".
    if (code.size() > 2 && std::isalpha(static_cast<unsigned char>(code[0])) &&
        std::isalpha(static_cast<unsigned char>(code[1]))) {
        code.erase(0, 2);
    }
    return AllDigits(code) && (code.size() == 5 || code.size() == 6) ? code : std::string();
}

void Number(JsonWriter& w, const char* key, double value) {
    w.Key(key);
    w.Double(value);
}

// The value is rounded to the nearest integer, so volumes kept as doubles come out as JSON
// integers.
void Integer(JsonWriter& w, const char* key, double value) {
    w.Key(key);
    w.Int64(std::llround(value));
}

void Text(JsonWriter& w, const char* key, const std::string& value) {
    w.Key(key);
    w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

// The members every short-key quote object of the service has.
void WriteQuoteMembers(JsonWriter& w, const Figures& f) {
    // ud, pc and zf are derived from p, yc, h and l at write time, so they always agree with the
    // price members next to them.
    Number(w, "p", f.p);
    Number(w, "ud", f.Change());
    Number(w, "pc", f.Percent());
    Number(w, "o", f.o);
    Number(w, "h", f.h);
    Number(w, "l", f.l);
    Number(w, "yc", f.yc);
    Integer(w, "v", f.v);
    Number(w, "cje", f.cje);
    Number(w, "zf", f.Amplitude());
    Text(w, "t", f.Time());
}

// Every JSON road answers 200 with the buffer's whole content.
ScriptedReply JsonReply(const rapidjson::StringBuffer& out) {
    return ScriptedReply(200, std::string(out.GetString(), out.GetSize()), "application/json; charset=utf-8");
}

// "<prefix><code>" of the path when the rest is one code segment, else "".
std::string CodeSegment(const std::string& path, const std::string& prefix) {
    // Example: prefix "/api/stock/hsrl/ssjy/" with path "/api/stock/hsrl/ssjy/600000" gives
    // "600000"; a further "/x" or another prefix gives "". The code itself is not checked here.
    if (path.rfind(prefix, 0) != 0) return {};
    const std::string rest = path.substr(prefix.size());
    return rest.find('/') == std::string::npos ? rest : std::string();
}

}  // namespace

// Holds the fixture directory, the generator used for day bars of codes without their own fixture,
// and the names read at construction. generated may be null, and FromDayBars then uses fixtures
// only.
struct QuoteReplies::Impl {
    std::string fixtures;
    std::shared_ptr<const GeneratedStockReplies> generated;
    InstrumentNames names;

    ScriptedReply Fixture(const std::string& family, const RecordedRequest& request) const {
        return StandinServer::FixtureReply(fixtures, family, request);
    }

    // The quote a fixture of the code gives, in the order the client's roads are kept.
    bool FromFixtures(Figures& f) const {
        // doc is shared by the lambdas: each json() call parses into it again, so dataObject()
        // always sees the reply that was read last.
        rapidjson::Document doc;
        auto json = [&](const RecordedRequest& request) {
            ScriptedReply reply = Fixture("api", request);
            if (reply.status != 200) return false;
            doc.Parse(reply.body.c_str(), reply.body.size());
            return !doc.HasParseError();
        };
        auto dataObject = [&]() -> const rapidjson::Value* {
            if (!doc.IsObject() || !doc.HasMember("data")) return nullptr;
            const rapidjson::Value& data = doc["data"];
            // An array in data gives its first element, and an empty array counts as no quote.
            if (data.IsArray()) return data.Empty() ? nullptr : &data[0];
            return &data;
        };
        const std::string& d = f.digits;
        if (f.kind == Kind::Index) {
            // Indexes have only this one fixture road.
            return json(Get("/api/stock/hsindex/real/time/" + d)) && dataObject() && ReadShortQuote(*dataObject(), f);
        }
        if (f.kind == Kind::HongKong) {
            // The Hong Kong record is read by position: 6 price, 3 previous close, 2 open, 4 high,
            // 5 low, 11 amount, 12 volume and 17 the date with slashes. These are the positions
            // SinaRecord writes.
            ScriptedReply reply = Fixture("sina_quote", Get("/", {{"list", "rt_hk" + d}}));
            if (reply.status != 200) return false;
            const std::vector<std::string> fields = QuotedFields(reply.body, ',');
            // A record with fewer than 18 fields or without a positive price is not used.
            if (fields.size() < 18 || FieldNumber(fields, 6) <= 0) return false;
            f.p = FieldNumber(fields, 6);
            f.yc = FieldNumber(fields, 3);
            f.o = FieldNumber(fields, 2);
            f.h = FieldNumber(fields, 4);
            f.l = FieldNumber(fields, 5);
            f.cje = FieldNumber(fields, 11);
            f.v = FieldNumber(fields, 12);
            std::string date = fields[17];
            std::replace(date.begin(), date.end(), '/', '-');
            f.date = date;
            return true;
        }
        // Stocks and funds try their roads in order: the key-metrics road, the batch road's row,
        // the three real-time roads, then the Tencent text under sh and sz. The first road that
        // gives a positive price wins.
        if (json(Get("/api/stock/hsrl/ssjy/" + d)) && dataObject() && ReadShortQuote(*dataObject(), f)) return true;
        // The batch fixture is an array of rows, and only a row whose dm equals the bare digits
        // counts.
        if (json(Get("/hsrl/ssjy_more", {{"stock_codes", d}})) && doc.IsArray()) {
            for (const auto& row : doc.GetArray()) {
                if (row.IsObject() && row.HasMember("dm") && row["dm"].IsString() && row["dm"].GetString() == d &&
                    ReadShortQuote(row, f)) {
                    return true;
                }
            }
        }
        for (const char* road : {"fd/real/time/", "bj/stock/real/time/", "kc/real/time/"}) {
            if (json(Get(std::string("/api/stock/") + road + d)) && dataObject() && ReadShortQuote(*dataObject(), f))
                return true;
        }
        for (const char* exchange : {"sh", "sz"}) {
            ScriptedReply reply = Fixture("tencent_quote", Get(std::string("/q=") + exchange + d));
            if (reply.status != 200) continue;
            const std::vector<std::string> fields = QuotedFields(reply.body, '~');
            // Positions match what TencentRecord writes: 3 price, 4 previous close, 5 open, 6
            // volume, 33 high, 34 low, 37 amount and 30 the time stamp.
            if (!IsTencentQuoteRecord(fields) || FieldNumber(fields, 3) <= 0) continue;
            f.p = FieldNumber(fields, 3);
            f.yc = FieldNumber(fields, 4);
            f.o = FieldNumber(fields, 5);
            f.v = FieldNumber(fields, 6);
            f.h = FieldNumber(fields, 33);
            f.l = FieldNumber(fields, 34);
            // Field 37 holds the amount in units of 10000, so it is scaled back; e.g. 1234.56
            // gives 12345600.
            if (fields.size() > 37) f.cje = FieldNumber(fields, 37) * 10000.0;
            // Example: "20240506150003" becomes "2024-05-06".
            if (fields[30].size() >= 8) {
                f.date = fields[30].substr(0, 4) + "-" + fields[30].substr(4, 2) + "-" + fields[30].substr(6, 2);
            }
            return true;
        }
        return false;
    }

    // The last day bar of a stock or an index as the stand-in answers it, the close before it as the
    // previous close.
    bool FromDayBars(Figures& f, const std::string& indexExchange) const {
        std::string path;
        if (f.kind == Kind::Index) {
            // Index bars are asked for with the exchange suffix. Stock bars use sh for a leading
            // 6, sz for a leading 0 or 3, and bj for any other first digit.
            path = "/api/stock/hsindex/history/" + f.digits + "." + indexExchange + "/d";
        } else {
            const char first = f.digits[0];
            const char* exchange = first == '6' ? "sh" : (first == '0' || first == '3') ? "sz" : "bj";
            path = "/api/stock/hsstock/history/" + f.digits + "." + exchange + "/d/n";
        }
        const RecordedRequest request = Get(path);
        ScriptedReply reply = Fixture("api", request);
        // Only a missing fixture (404) falls through to the generated replies, so a code without
        // its own bars still gets the price its generated charts end at.
        if (reply.status == 404 && generated) {
            if (std::optional<ScriptedReply> made = generated->Answer(request)) reply = *made;
        }
        if (reply.status != 200) return false;
        rapidjson::Document doc;
        doc.Parse(reply.body.c_str(), reply.body.size());
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("data") || !doc["data"].IsArray()) return false;
        const auto& bars = doc["data"];
        // The quote comes from the last element; an empty array or a last element that is not an
        // object gives no quote.
        if (bars.Empty() || !bars[bars.Size() - 1].IsObject()) return false;
        const auto& last = bars[bars.Size() - 1];
        auto number = [](const rapidjson::Value& bar, const char* key) {
            auto it = bar.FindMember(key);
            return it != bar.MemberEnd() && it->value.IsNumber() ? it->value.GetDouble() : -1.0;
        };
        f.p = number(last, "c");
        if (f.p <= 0) return false;
        f.o = number(last, "o");
        f.h = number(last, "h");
        f.l = number(last, "l");
        f.v = number(last, "v");
        f.cje = number(last, "a");
        // The close of the bar before the last serves as the previous close. With a single bar, or
        // no usable close, the open stands in.
        if (bars.Size() > 1 && bars[bars.Size() - 2].IsObject()) f.yc = number(bars[bars.Size() - 2], "c");
        if (f.yc <= 0) f.yc = f.o;
        auto t = last.FindMember("t");
        if (t != last.MemberEnd() && t->value.IsString() && t->value.GetStringLength() >= 10) {
            f.date.assign(t->value.GetString(), 10);
        }
        return true;
    }

    // A fund's or a Hong Kong stock's quote, drawn from its code.
    static void Drawing(Figures& f) {
        // Funds draw a price from 0.6 to 4.8 at 3 decimals. Any other kind that reaches here draws
        // from 2.0 to 480 at 2 decimals.
        f.p = f.kind == Kind::Fund ? RoundTo(Drawn(f.hash, 1, 0.6, 4.8), 3) : RoundTo(Drawn(f.hash, 1, 2.0, 480.0), 2);
        // yc = p / (1 + c / 100) with c drawn from -4 to +4, so the day's change is c percent.
        // Example: p 10.00 with c 2.0 gives yc 9.80.
        f.yc = f.Price(f.p / (1.0 + Drawn(f.hash, 2, -4.0, 4.0) / 100.0));
    }

    // Whatever the sources left open, drawn from the code around the price.
    static void FillMissing(Figures& f) {
        // The order matters: yc comes first, o is drawn around yc, and then h and l are drawn
        // around both p and o. Drawn highs start at the larger of price and open, and drawn lows
        // at the smaller.
        if (f.yc <= 0) f.yc = f.p;
        if (f.o <= 0) f.o = f.Price(f.yc * (1.0 + Drawn(f.hash, 3, -0.01, 0.01)));
        if (f.h <= 0) f.h = f.Price(std::max(f.p, f.o) * (1.0 + Drawn(f.hash, 4, 0.0, 0.015)));
        if (f.l <= 0) f.l = f.Price(std::min(f.p, f.o) * (1.0 - Drawn(f.hash, 5, 0.0, 0.015)));
        if (f.v <= 0) {
            f.v = f.kind == Kind::HongKong ? std::round(Drawn(f.hash, 6, 1e6, 5e7))
                                           : std::round(Drawn(f.hash, 6, 5e4, 1e6));
        }
        if (f.cje <= 0) {
            // The amount is the volume in shares times the mean of o, h, l and p, and v counts
            // lots of 100 except for Hong Kong. Example: 1000 lots with prices averaging 10.00
            // give 1000000.00.
            const double shares = f.kind == Kind::HongKong ? f.v : f.v * 100.0;
            f.cje = RoundTo(shares * (f.o + f.h + f.l + f.p) / 4.0, 2);
        }
        if (f.date.empty()) f.date = kFallbackDate;
    }

    // indexExchange is used only for index day bars. An empty value lets the code pick the
    // exchange.
    Figures FiguresOf(Kind kind, const std::string& digits, const std::string& indexExchange = "") const {
        Figures f;
        f.kind = kind;
        f.digits = digits;
        f.hash = CodeHash(digits);
        f.decimals = kind == Kind::Fund ? 3 : 2;
        const auto& known = kind == Kind::Index ? names.indexes : names.stocks;
        auto named = known.find(digits);
        // A code without a listed name uses its digits as its name.
        f.name = named != known.end() ? named->second : digits;
        // A failed fixture read may have written part of f, so the quote fields are reset. Only
        // kind, digits, name, decimals and hash are kept before the next source is tried.
        if (!FromFixtures(f)) {
            Figures fresh;
            fresh.kind = kind;
            fresh.digits = digits;
            fresh.name = f.name;
            fresh.decimals = f.decimals;
            fresh.hash = f.hash;
            f = fresh;
            // An exchange given by the request wins. Otherwise codes starting with 399 are SZ and
            // the rest are SH.
            const std::string exchange = !indexExchange.empty()           ? indexExchange
                                         : digits.rfind("399", 0) == 0 ? "SZ"
                                                                       : "SH";
            // Funds and Hong Kong stocks never read day bars; their quote is drawn outright.
            if (kind == Kind::Fund || kind == Kind::HongKong || !FromDayBars(f, exchange)) Drawing(f);
        }
        FillMissing(f);
        return f;
    }

    // The Tencent record: the fields the client reads, in the order of the service's text.
    static std::string TencentRecord(const Figures& f, const std::string& exchange) {
        // 51 slots are made and the ones not set stay empty; slots 40 and 50 are never written.
        std::vector<std::string> fields(51);
        const int64_t volume = std::llround(f.v);
        // The volume is split into two parts that add up to it: a drawn 40% to 60% goes in field 7
        // and the rest in field 8.
        const int64_t outer = std::llround(static_cast<double>(volume) * Drawn(f.hash, 17, 0.4, 0.6));
        fields[0] = exchange == "sh" ? "1" : "51";
        fields[1] = f.name;
        fields[2] = f.digits;
        fields[3] = f.Text(f.p);
        fields[4] = f.Text(f.yc);
        fields[5] = f.Text(f.o);
        fields[6] = std::to_string(volume);
        fields[7] = std::to_string(outer);
        fields[8] = std::to_string(volume - outer);
        for (int level = 0; level < 5; ++level) {
            fields[9 + 2 * level] = f.Text(f.Bid(level));
            fields[10 + 2 * level] = std::to_string(f.BidVolume(level));
            fields[19 + 2 * level] = f.Text(f.Ask(level));
            fields[20 + 2 * level] = std::to_string(f.AskVolume(level));
        }
        std::string day = f.date;
        day.erase(std::remove(day.begin(), day.end(), '-'), day.end());
        fields[29] = "14:59:59/" + f.Text(f.p) + "/30/B/" + std::to_string(std::llround(f.p * 3000)) + "/10003";
        // Field 30 is the date without dashes followed by a fixed time, e.g. 2024-05-06 gives
        // "20240506150003", which FromFixtures reads back as the date.
        fields[30] = day + "150003";
        fields[31] = Fixed(f.Change(), f.decimals);
        fields[32] = Fixed(f.Percent(), 2);
        fields[33] = f.Text(f.h);
        fields[34] = f.Text(f.l);
        fields[35] = f.Text(f.p) + "/" + std::to_string(volume) + "/" + std::to_string(std::llround(f.cje));
        fields[36] = std::to_string(volume);
        // The amount is written in units of 10000, and the float and market values below in units
        // of 1e8, each at 2 decimals.
        fields[37] = Fixed(f.cje / 10000.0, 2);
        fields[38] = Fixed(f.Turnover(), 2);
        fields[39] = Fixed(f.Pe(), 2);
        fields[41] = f.Text(f.h);
        fields[42] = f.Text(f.l);
        fields[43] = Fixed(f.Amplitude(), 2);
        fields[44] = Fixed(f.FloatValue() / 1e8, 2);
        fields[45] = Fixed(f.MarketValue() / 1e8, 2);
        fields[46] = Fixed(f.Pb(), 2);
        // Fields 47 and 48 are 10% above and below the previous close, at the code's decimals.
        fields[47] = f.Text(f.Price(f.yc * 1.1));
        fields[48] = f.Text(f.Price(f.yc * 0.9));
        fields[49] = Fixed(f.VolumeRatio(), 2);
        return JoinTencentRecord(fields);
    }

    // Every price is written at 3 decimals whatever the code's decimals. The fields are joined
    // with commas, in the positions FromFixtures reads for Hong Kong.
    static std::string SinaRecord(const Figures& f) {
        const std::vector<std::string> fields = {
            f.digits,
            f.name,
            Fixed(f.o, 3),
            Fixed(f.yc, 3),
            Fixed(f.h, 3),
            Fixed(f.l, 3),
            Fixed(f.p, 3),
            Fixed(f.Change(), 3),
            Fixed(f.Percent(), 3),
            Fixed(f.Bid(1), 3),
            Fixed(f.p, 3),
            std::to_string(std::llround(f.cje)),
            std::to_string(std::llround(f.v)),
            Fixed(f.Pe(), 3),
            Fixed(RoundTo(Drawn(f.hash, 18, 0.0, 6.0), 3), 3),
            Fixed(f.Price(std::max(f.h, f.p * Drawn(f.hash, 19, 1.1, 1.6))), 3),
            Fixed(f.Price(std::min(f.l, f.p * Drawn(f.hash, 40, 0.5, 0.9))), 3),
            f.date.substr(0, 4) + "/" + f.date.substr(5, 2) + "/" + f.date.substr(8, 2),
            "16:08:00",
            "100",
            "0",
            "0"};
        std::string record;
        for (size_t i = 0; i < fields.size(); ++i) record += (i ? "," : "") + fields[i];
        return record;
    }

    // Unlike the Tencent record, lt and sz are written as whole amounts, not in units of 1e8.
    static void WriteKeyMetrics(JsonWriter& w, const Figures& f) {
        w.StartObject();
        WriteQuoteMembers(w, f);
        Number(w, "zs", f.Speed());
        Number(w, "fm", f.FiveMinutes());
        Number(w, "hs", f.Turnover());
        Number(w, "lb", f.VolumeRatio());
        Number(w, "lt", f.FloatValue());
        Number(w, "sz", f.MarketValue());
        Number(w, "pe", f.Pe());
        Number(w, "sjl", f.Pb());
        Number(w, "zdf60", f.Change60());
        Number(w, "zdfnc", f.ChangeYear());
        w.EndObject();
    }

    static void WriteOrderBook(JsonWriter& w, const Figures& f) {
        // levels writes one five-element array under key, calling value for levels 0 to 4.
        auto levels = [&](const char* key, auto value) {
            w.Key(key);
            w.StartArray();
            for (int level = 0; level < 5; ++level) value(level);
            w.EndArray();
        };
        w.StartObject();
        levels("pb", [&](int k) { w.Double(f.Bid(k)); });
        levels("vb", [&](int k) { w.Int64(f.BidVolume(k)); });
        levels("ps", [&](int k) { w.Double(f.Ask(k)); });
        levels("vs", [&](int k) { w.Int64(f.AskVolume(k)); });
        w.EndObject();
    }

    // The real-time quote object of the fund, Beijing, STAR and index roads.
    static void WriteRealTime(JsonWriter& w, const Figures& f, bool star) {
        w.StartObject();
        WriteQuoteMembers(w, f);
        // Index objects add pv, the volume times 100, and STAR objects add pe and tr.
        if (f.kind == Kind::Index) Integer(w, "pv", f.v * 100.0);
        if (star) {
            Number(w, "pe", f.Pe());
            Number(w, "tr", f.Turnover());
        }
        w.EndObject();
    }
};

QuoteReplies::QuoteReplies(std::string fixturesDir, std::shared_ptr<const GeneratedStockReplies> generated) {
    auto made = std::make_shared<Impl>();
    made->fixtures = std::move(fixturesDir);
    made->generated = std::move(generated);
    // The names are read once here and kept for the life of the object.
    made->names = InstrumentNames::Read(made->fixtures);
    impl = std::move(made);
}

// Only 6-digit stock codes are looked up, and only in fixtures. A temporary Impl with no names and
// no generator runs FromFixtures, so no day bars and no drawn prices are involved.
std::optional<double> QuoteReplies::FixturePrice(const std::string& fixturesDir, const std::string& digits) {
    if (digits.size() != 6 || !AllDigits(digits) || KindOfCode(digits) != Kind::Stock) return std::nullopt;
    Impl fixturesOnly;
    fixturesOnly.fixtures = fixturesDir;
    Figures f;
    f.digits = digits;
    f.hash = CodeHash(digits);
    if (!fixturesOnly.FromFixtures(f)) return std::nullopt;
    return f.p;
}

std::optional<ScriptedReply> QuoteReplies::Answer(const RecordedRequest& request) const {
    if (request.method != "GET") return std::nullopt;
    const std::string& path = request.path;
    rapidjson::StringBuffer out;
    JsonWriter w(out);
    // Wraps what write produces as data in an object with code 0 and msg "ok"; the order-book road
    // below writes its object bare.
    auto envelope = [&](auto write) {
        w.StartObject();
        Integer(w, "code", 0);
        Text(w, "msg", "ok");
        w.Key("data");
        write();
        w.EndObject();
        return JsonReply(out);
    };

    // Order-book codes must have 6 digits, while the key-metrics road below also accepts 5 digits
    // for Hong Kong.
    if (std::string code = CodeSegment(path, "/api/stock/hsstock/real/five/"); code.size() == 6 && AllDigits(code)) {
        const Figures f = impl->FiguresOf(KindOfCode(code), code);
        Impl::WriteOrderBook(w, f);
        return JsonReply(out);
    }
    if (std::string code = CodeSegment(path, "/api/stock/hsrl/ssjy/");
        AllDigits(code) && (code.size() == 5 || code.size() == 6)) {
        const Figures f = impl->FiguresOf(KindOfCode(code), code);
        return envelope([&] {
            w.StartArray();
            Impl::WriteKeyMetrics(w, f);
            w.EndArray();
        });
    }
    for (const char* road :
         {"/api/stock/fd/real/time/", "/api/stock/bj/stock/real/time/", "/api/stock/kc/real/time/"}) {
        const std::string code = CodeSegment(path, road);
        if (code.size() != 6 || !AllDigits(code)) continue;
        const Figures f = impl->FiguresOf(KindOfCode(code), code);
        // Only the STAR road adds pe and tr to its object.
        const bool star = std::string(road) == "/api/stock/kc/real/time/";
        return envelope([&] { Impl::WriteRealTime(w, f, star); });
    }
    if (std::string segment = CodeSegment(path, "/api/stock/hsindex/real/time/"); !segment.empty()) {
        std::string digits = segment.substr(0, segment.find('.'));
        std::string exchange;
        // The segment is 6 digits, or 6 digits plus ".SH" or ".SZ" in any case. Any other suffix
        // or length gets no reply.
        if (segment.size() == 9 && segment[6] == '.') {
            exchange = AsciiLower(segment.substr(7)) == "sz" ? "SZ" : AsciiLower(segment.substr(7)) == "sh" ? "SH" : "";
            if (exchange.empty()) return std::nullopt;
        } else if (segment.size() != 6) {
            return std::nullopt;
        }
        if (!AllDigits(digits)) return std::nullopt;
        const Figures f = impl->FiguresOf(Kind::Index, digits, exchange);
        return envelope([&] { Impl::WriteRealTime(w, f, false); });
    }
    return std::nullopt;
}

std::optional<ScriptedReply> QuoteReplies::TencentText(const RecordedRequest& request) const {
    // The path must be exactly "/q=" with a two-letter exchange and six digits, e.g.
    // "/q=sh600000". Anything else, such as several codes, is declined.
    if (request.method != "GET" || request.path.rfind("/q=", 0) != 0 || request.path.size() != 3 + 2 + 6) {
        return std::nullopt;
    }
    const std::string exchange = AsciiLower(request.path.substr(3, 2));
    const std::string digits = request.path.substr(5);
    if ((exchange != "sh" && exchange != "sz") || !AllDigits(digits)) return std::nullopt;
    const Figures f = impl->FiguresOf(KindOfCode(digits), digits);
    const std::string text = "v_" + exchange + digits + "=\"" + Impl::TencentRecord(f, exchange) + "\";\n";
    // The text goes out in GBK like the service's own, and characters GBK lacks become '?'.
    return ScriptedReply(200, Utf8ToGbk(text), "text/plain");
}

std::optional<ScriptedReply> QuoteReplies::SinaHongKongText(const RecordedRequest& request) const {
    const std::string list = request.Param("list");
    // Only a single list entry of rt_hk and five digits is answered, e.g. list=rt_hk00700.
    if (request.method != "GET" || request.path != "/" || list.rfind("rt_hk", 0) != 0) return std::nullopt;
    const std::string digits = list.substr(5);
    if (digits.size() != 5 || !AllDigits(digits)) return std::nullopt;
    const Figures f = impl->FiguresOf(Kind::HongKong, digits);
    const std::string text = "var hq_str_rt_hk" + digits + "=\"" + Impl::SinaRecord(f) + "\";\n";
    return ScriptedReply(200, Utf8ToGbk(text), "text/plain");
}

std::optional<ScriptedReply> QuoteReplies::PublicBatch(const RecordedRequest& request) const {
    std::vector<std::string> codes;
    // Blank entries are dropped; when none is left the request is declined and the fixture answers
    // it.
    for (const std::string& code : SplitOn(request.Param("stock_codes"), ',')) {
        if (!TrimCopy(code).empty()) codes.push_back(TrimCopy(code));
    }
    if (codes.empty()) return std::nullopt;
    rapidjson::StringBuffer out;
    JsonWriter w(out);
    w.StartArray();
    for (const std::string& code : codes) {
        const std::string digits = BareDigits(code);
        // Codes that give no bare digits are left out of the array rather than answered with an
        // empty row.
        if (digits.empty()) continue;
        // The fixture's row of the code: its own file's, else the row in the file for any codes.
        rapidjson::Document doc;
        // The fixture is looked up with just this code, so a file kept for that code is found
        // before the file for any codes.
        const ScriptedReply fixture = impl->Fixture("api", Get("/hsrl/ssjy_more", {{"stock_codes", digits}}));
        if (fixture.status == 200) doc.Parse(fixture.body.c_str(), fixture.body.size());
        const rapidjson::Value* kept = nullptr;
        if (fixture.status == 200 && !doc.HasParseError() && doc.IsArray()) {
            for (const auto& row : doc.GetArray()) {
                if (row.IsObject() && row.HasMember("dm") && row["dm"].IsString() && row["dm"].GetString() == digits) {
                    kept = &row;
                    break;
                }
            }
        }
        // A matching fixture row is copied as it stands, so codes that have recorded figures keep
        // them exactly.
        if (kept) {
            kept->Accept(w);
            continue;
        }
        const Figures f = impl->FiguresOf(KindOfCode(digits), digits);
        w.StartObject();
        // dm echoes the code as it was asked, e.g. "sh600036", while the fixture match uses the
        // bare digits.
        Text(w, "dm", code);
        Text(w, "mc", f.name);
        WriteQuoteMembers(w, f);
        w.EndObject();
    }
    w.EndArray();
    return JsonReply(out);
}

std::optional<ScriptedReply> QuoteReplies::SignedBatch(const RecordedRequest& request) const {
    rapidjson::Document body;
    body.Parse(request.body.c_str(), request.body.size());
    if (body.HasParseError() || !body.IsObject() || !body.HasMember("codes") || !body["codes"].IsArray() ||
        body["codes"].Empty()) {
        return std::nullopt;
    }
    rapidjson::Document fixture;
    // The fixture is looked up as a POST to the same path without the asked body, so the same
    // recorded rows serve any set of codes.
    const ScriptedReply kept = impl->Fixture("api", [&] {
        RecordedRequest post = Get(request.path);
        post.method = "POST";
        return post;
    }());
    if (kept.status == 200) fixture.Parse(kept.body.c_str(), kept.body.size());
    const bool haveRows = kept.status == 200 && !fixture.HasParseError() && fixture.IsObject() &&
                          fixture.HasMember("data") && fixture["data"].IsArray();

    rapidjson::StringBuffer out;
    JsonWriter w(out);
    w.StartObject();
    Integer(w, "code", 0);
    Text(w, "msg", "ok");
    w.Key("data");
    w.StartArray();
    for (const auto& asked : body["codes"].GetArray()) {
        if (!asked.IsString()) continue;
        const std::string code = asked.GetString();
        const std::string digits = BareDigits(code);
        if (digits.empty()) continue;
        // A code counts as Hong Kong when it contains "hk" in any case or has 5 digits. Hong Kong
        // rows are matched on api_code with market hk, and the others on code.
        const bool hongKong = AsciiLower(code).find("hk") != std::string::npos || digits.size() == 5;
        const rapidjson::Value* row = nullptr;
        if (haveRows) {
            for (const auto& item : fixture["data"].GetArray()) {
                if (!item.IsObject()) continue;
                const char* key = hongKong ? "api_code" : "code";
                if (item.HasMember(key) && item[key].IsString() && item[key].GetString() == digits &&
                    (!hongKong || (item.HasMember("market") && item["market"].IsString() &&
                                   AsciiLower(item["market"].GetString()) == "hk"))) {
                    row = &item;
                    break;
                }
            }
        }
        if (row) {
            row->Accept(w);
            continue;
        }
        const Figures f = impl->FiguresOf(hongKong ? Kind::HongKong : KindOfCode(digits), digits);
        w.StartObject();
        if (hongKong) {
            Text(w, "api_code", digits);
            Text(w, "market", "hk");
        } else {
            Text(w, "code", digits);
        }
        w.Key("quote");
        w.StartObject();
        Number(w, "price", f.p);
        Number(w, "change", f.Change());
        Number(w, "percent", f.Percent());
        // Time() has the form "YYYY-MM-DD HH:MM:SS", so from index 11 on only the clock part is
        // sent.
        Text(w, "time", f.Time().substr(11));
        w.EndObject();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return JsonReply(out);
}

std::shared_ptr<const QuoteReplies> InstallQuoteReplies(StandinServer& server,
                                                        std::shared_ptr<const GeneratedStockReplies> generated) {
    const std::string dir = server.fixturesDir();
    auto quotes = std::make_shared<const QuoteReplies>(dir, std::move(generated));
    // The text families: their fixtures first, a generated text for any other code.
    for (const char* family : {"tencent_quote", "sina_quote"}) {
        const bool tencent = std::string(family) == "tencent_quote";
        server.Server(family).HandleOthers([dir, family, tencent, quotes](const RecordedRequest& r) {
            ScriptedReply reply = StandinServer::FixtureReply(dir, family, r);
            // The fixture's reply wins unless it is 404, and a request the generator declines
            // keeps that 404.
            if (reply.status != 404) return reply;
            std::optional<ScriptedReply> made = tencent ? quotes->TencentText(r) : quotes->SinaHongKongText(r);
            return made ? *made : reply;
        });
    }
    // The batch roads: their fixtures answer any codes with the same rows, so they are answered here.
    server.Handle("api", "GET", "/hsrl/ssjy_more", [dir, quotes](const RecordedRequest& r) {
        // PublicBatch declines only when no non-blank code was asked, and then the fixture
        // answers.
        std::optional<ScriptedReply> made = quotes->PublicBatch(r);
        return made ? *made : StandinServer::FixtureReply(dir, "api", r);
    });
    server.Handle("api", "POST", "/api/quote", [dir, quotes](const RecordedRequest& r) {
        // SignedBatch declines when the body is not an object with a non-empty codes array, and
        // then the fixture answers.
        std::optional<ScriptedReply> made = quotes->SignedBatch(r);
        return made ? *made : StandinServer::FixtureReply(dir, "api", r);
    });
    return quotes;
}
