#include "standin/instrument_names.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include <rapidjson/document.h>

#include "core/atomic_file.h"

namespace {

// The code and name of each row of a list fixture: rows under "data" or under "data.items".
void ReadNames(const std::string& file, const char* codeKey, const char* nameKey,
               std::map<std::string, std::string>& names) {
    std::string text;
    if (!ReadWholeFile(file, text)) return;
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("data")) return;
    const rapidjson::Value* rows = &doc["data"];
    if (rows->IsObject() && rows->HasMember("items")) rows = &(*rows)["items"];
    if (!rows->IsArray()) return;
    for (const auto& row : rows->GetArray()) {
        if (!row.IsObject() || !row.HasMember(codeKey) || !row[codeKey].IsString() || !row.HasMember(nameKey) ||
            !row[nameKey].IsString()) {
            continue;
        }
        const std::string code = row[codeKey].GetString();
        // The key is the code up to its first dot, so "600000.SH" and "600000" share one entry;
        // emplace leaves an existing name in place.
        names.emplace(code.substr(0, code.find('.')), row[nameKey].GetString());
    }
}

}  // namespace

InstrumentNames InstrumentNames::Read(const std::string& fixturesDir) {
    InstrumentNames names;
    const std::string api = fixturesDir + "/api/";
    const std::string lists = api + "api/stock/";
    for (const char* list : {"hslt/list", "bj/list/all", "fd/list/all", "hk/list/all"}) {
        ReadNames(lists + list + "/GET.json", "dm", "mc", names.stocks);
    }
    for (const char* ranking : {"a_share", "bj", "fund", "hk"}) {
        ReadNames(api + "api/sina/eastmoney/rankings/" + ranking + "/GET.json", "symbol", "name", names.stocks);
    }
    std::vector<std::string> boards;
    std::error_code error;
    // With the error-code overload a missing board directory does not throw; the loop just sees no
    // entries.
    for (const auto& entry : std::filesystem::directory_iterator(lists + "hszg/gg", error)) {
        boards.push_back(entry.path().string() + "/GET.json");
    }
    // Directory order is unspecified, so the board files are sorted to make the board that names a
    // code first the same on every run.
    std::sort(boards.begin(), boards.end());
    for (const std::string& board : boards) ReadNames(board, "dm", "mc", names.stocks);
    ReadNames(api + "cw/GET.json", "dm", "mc", names.stocks);
    ReadNames(lists + "hsindex/list/GET.json", "dm", "mc", names.indexes);
    return names;
}

uint32_t CodeHash(const std::string& code) {
    uint32_t h = 2166136261u;
    for (unsigned char c : code) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Example: RoundTo(12.3456, 2) scales by 100, rounds 1234.56 to 1235 and gives 12.35.
double RoundTo(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}
