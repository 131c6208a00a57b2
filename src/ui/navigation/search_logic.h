#pragma once
// The pure side of the search: the local instrument catalogue with its lookup keys, the keyword match,
// the local candidate pass, the resolution of delivered instruments against the catalogue, and the
// parsers that find a stock code in free text. No window, no state beyond the catalogue object.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/records.h"

// At most this many candidates are listed, and at most this many named in an announcement.
inline constexpr size_t kMaxSearchCandidates = 12;
inline constexpr size_t kAnnouncedCandidates = 3;

// The local catalogue of every instrument the code lists delivered. An instrument is found under
// several keys (bare code, instrument key, the code as delivered in lower case) and listed once.
class InstrumentCatalogue {
public:
    // Adds every usable record; a key that exists is replaced, the list keeps the first entry.
    void IndexInstrumentList(const std::vector<StockItem>& records);
    // The entry stored under the key, or null.
    const StockItem* Find(const std::string& key) const;
    bool HasKeys() const { return !instrumentIndex.empty(); }
    const std::vector<StockItem>& List() const { return instrumentList; }

    // The catalogue's own record for an instrument as a service or a text delivered it; without a hit,
    // the item with its code split and its market normalised.
    StockItem RankLocalCandidates(const StockItem& item) const;
    // The local candidate pass: the entries matching the lower-case keyword, in catalogue order, at
    // most `limit`.
    std::vector<StockItem> CollectCandidates(const std::string& lowerKeyword, size_t limit) const;

private:
    std::unordered_map<std::string, StockItem> instrumentIndex;
    std::vector<StockItem> instrumentList;
    // Code, name and market of every list entry in lower case, each followed by a NUL, in one buffer so
    // that a keystroke is one substring scan; loweredStarts[i] is where entry i begins.
    std::string loweredText;
    std::vector<size_t> loweredStarts;
    std::unordered_set<std::string> instrumentKeys;
};

// True when the lower-case keyword occurs in the item's code, name or market (compared in lower case);
// an empty keyword matches nothing.
bool MatchesSearchKeyword(const StockItem& item, const std::string& lowerKeyword);

// Whether the typed keyword also goes to the service's search: few local candidates, or a keyword of
// ASCII letters and digits only.
bool WantsRemoteSearch(const std::string& trimmedKeyword, size_t localCandidates);

// The first candidates by name (the code when the name is empty), joined by "，".
std::string CandidateNames(const std::vector<StockItem>& candidates, size_t count = kAnnouncedCandidates);

// The first stock code in a free text: 600000, 600000.SH, 00700, HK00700, AAPL.US, usAAPL and the
// like; the text before it becomes the name. False (out cleared) when none is found or out is null.
bool ParseStockQuery(const std::string& text, StockItem* out);
// The stock a free text names (a list row, a news title): the first code ParseStockQuery finds, reduced
// to its bare code, an empty name or market taken from the catalogue's entry, and a name still empty set
// to the code. False (out cleared) when the text names no stock or out is null.
bool StockNamedInText(const std::string& text, const InstrumentCatalogue& catalogue, StockItem* out);
// "name(code)": the text before the last '(' and the text inside it; otherwise the whole text as name.
void SplitNameAndCode(const std::string& text, std::string* name, std::string* code);
