/*
 * Finds a stock's entry in a watch-list JSON array by its code, trying exact text first, then
 * case-insensitive text for removals, then equal digits limited by market letters. It also picks
 * the default category's id out of a category list and recognises a reply saying the item already
 * exists. Numeric members are read as text and parsed by AtoiLike, which gives 0 for anything
 * unusable, and ids of 0 or less count as missing throughout.
 */
#include "account/watch_items.h"

#include <cctype>
#include <climits>
#include <vector>

#include "core/json_readers.h"
#include "core/text_util.h"

namespace {

// atoi over a member's text: leading blanks and a sign, then the leading digits; 0 when there are
// none or the number does not fit in 32 signed bits.
int32_t AtoiLike(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The magnitude may reach 2147483648, so "-2147483648" parses; "2147483648" passes this
        // test but fails the range test below and gives 0.
        if (value > static_cast<int64_t>(INT32_MAX) + 1) return 0;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return 0;
    return static_cast<int32_t>(value);
}

int32_t MemberId(const rapidjson::Value& obj, const char* key) { return AtoiLike(GetMemberText(obj, key)); }

// The letters of a code, lower-cased: "sz" for both sz000001 and 000001.SZ, "" for 600000.
std::string MarketLetters(std::string_view code) {
    std::string letters;
    for (unsigned char c : code)
        if (std::isalpha(c)) letters += static_cast<char>(std::tolower(c));
    return letters;
}

struct Candidate {
    const rapidjson::Value* item;
    std::string code;
    int32_t id;
};

WatchItemRef MakeRef(const Candidate& c) {
    WatchItemRef ref;
    ref.found = true;
    ref.id = c.id;
    ref.stockCode = c.code;
    ref.stockName = GetMemberText(*c.item, "stockName");
    ref.categoryId = MemberId(*c.item, "categoryId");
    // The snake-case member is read only when the camel-case one is missing or not positive.
    if (ref.categoryId <= 0) ref.categoryId = MemberId(*c.item, "category_id");
    return ref;
}

}  // namespace

std::string ToLowerCopy(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsDefaultCategoryFlag(const rapidjson::Value& flag) {
    // A string counts only as "1", "true" or "TRUE", so "True" or "yes" are false, as is any other
    // JSON type.
    if (flag.IsBool()) return flag.GetBool();
    if (flag.IsInt()) return flag.GetInt() != 0;
    if (flag.IsString()) {
        std::string_view text(flag.GetString(), flag.GetStringLength());
        return text == "1" || text == "true" || text == "TRUE";
    }
    return false;
}

int32_t FindDefaultCategoryId(const rapidjson::Value& root) {
    if (!root.IsObject()) return 0;
    const rapidjson::Value* list = nullptr;
    // The first of the three keys that holds an array wins, even when a later one also does.
    for (const char* key : {"data", "categories", "list"}) {
        auto m = root.FindMember(key);
        if (m != root.MemberEnd() && m->value.IsArray()) {
            list = &m->value;
            break;
        }
    }
    if (!list) return 0;
    for (const auto& category : list->GetArray()) {
        if (!category.IsObject()) continue;
        auto flag = category.FindMember("is_default");
        // "isDefault" is read only when "is_default" is absent.
        if (flag == category.MemberEnd()) flag = category.FindMember("isDefault");
        if (flag == category.MemberEnd() || !IsDefaultCategoryFlag(flag->value)) continue;
        std::string idText = GetMemberText(category, "id");
        if (idText.empty()) continue;
        int32_t id = AtoiLike(idText);
        // The first default category with a positive id wins; a flagged category whose id does not
        // parse is skipped.
        if (id > 0) return id;
    }
    return 0;
}

WatchItemRef FindWatchItem(const rapidjson::Value& items, std::string_view code, WatchMatchRule rule, bool needId) {
    if (!items.IsArray()) return {};
    std::vector<Candidate> candidates;
    for (const auto& item : items.GetArray()) {
        if (!item.IsObject()) continue;
        int32_t id = MemberId(item, "id");
        // With `needId`, entries without a positive id are left out of every matching pass.
        if (needId && id <= 0) continue;
        candidates.push_back({&item, GetMemberText(item, "stockCode"), id});
    }

    // An exact text match wins before any looser rule.
    for (const Candidate& c : candidates)
        if (c.code == code) return MakeRef(c);

    const std::string lowered = ToLowerCopy(code);
    // For removal, a case-insensitive match is tried next; a code with a dot must match that way
    // and never falls through to digit matching.
    if (rule == WatchMatchRule::Remove) {
        for (const Candidate& c : candidates)
            if (ToLowerCopy(c.code) == lowered) return MakeRef(c);
        if (lowered.find('.') != std::string::npos) return {};
    }

    const std::string digits = ExtractDigits(code);
    // A code without digits cannot match by digits.
    if (digits.empty()) return {};
    std::vector<const Candidate*> sameDigits;
    for (const Candidate& c : candidates)
        if (ExtractDigits(c.code) == digits) sameDigits.push_back(&c);
    if (sameDigits.empty()) return {};

    // Codes of different markets never stand in for each other (sz000001 is not sh000001); a code
    // without market letters may stand for either, but only where that leaves a single stock.
    const std::string wanted = MarketLetters(code);
    // For example, "sz000001" against sh000001 and 000001 skips sh000001 and returns 000001;
    // against only sh000001 it finds nothing.
    if (!wanted.empty()) {
        for (const Candidate* c : sameDigits)
            if (MarketLetters(c->code) == wanted) return MakeRef(*c);
        for (const Candidate* c : sameDigits)
            if (MarketLetters(c->code).empty()) return MakeRef(*c);
        return {};
    }
    // Without market letters, every same-digit entry must carry the same letters. For example,
    // "000001" against sz000001 and sh000001 finds nothing, and so does sz000001 with a bare
    // 000001.
    const std::string first = MarketLetters(sameDigits.front()->code);
    for (const Candidate* c : sameDigits)
        if (MarketLetters(c->code) != first) return {};
    return MakeRef(*sameDigits.front());
}

// Any one sign is enough: HTTP status 409, body code 409, or either phrase in the message.
bool IsWatchItemConflict(int32_t httpStatus, const ApiResponse& reply) {
    return httpStatus == 409 || reply.code == 409 || reply.message.find("exists") != std::string::npos ||
           reply.message.find("已存在") != std::string::npos;
}
