/*
 * Turns the lines and records that the data services deliver into the rows, texts and choices of
 * the sector views, and decides whether a sector page may be requested again. In the stocks table,
 * MakeSectorStockRows builds the rows from the delivered lines, and SectorStocksHeaderLine and
 * SectorStocksRowLine turn them into list text. The sector list, the region tree, the constituent
 * quotes and the concept lookup each have their own helpers. No function keeps state between
 * calls; results come back as return values or through the caller's out-pointers.
 */
#include "ui/research/sector_rows.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "app/text_helpers.h"
#include "ui/navigation/code_rules.h"
#include "ui/navigation/search_logic.h"

namespace {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

void MakeSectorStockRows(const std::vector<std::string>& lines, std::vector<SectorStockRow>* rows, int32_t* page,
                         int32_t* pageCount) {
    // The outputs are reset first, so lines with no page marker and no rows leave no rows and page
    // 1 of 1 rather than whatever the caller held.
    rows->clear();
    *page = 1;
    *pageCount = 1;
    static const std::string marker = "页码:";
    for (const std::string& line : lines) {
        if (const size_t at = line.find(marker); at != std::string::npos) {
            int current = 0, count = 0;
            // Both numbers must parse (sscanf returns 2) and be positive: "页码:3/12" gives page 3
            // of 12, while "页码:0/5" or "页码:x" keeps 1/1. The page line itself never becomes a row.
            if (std::sscanf(line.c_str() + at + marker.size(), "%d/%d", &current, &count) == 2 && current > 0 &&
                count > 0) {
                *page = current;
                *pageCount = count;
            }
            continue;
        }
        if (line.empty()) continue;
        const std::vector<std::string> words = SplitIntoWords(line);
        if (words.empty()) continue;
        std::string name, code;
        SplitNameAndCode(words.front(), &name, &code);
        // A first word that carries no code, such as a heading or a note, yields no row.
        if (code.empty()) continue;
        rows->push_back({code, name, ValueAfterPrefix(words, "流通市值:"), ValueAfterPrefix(words, "总市值:"),
                         ValueAfterPrefix(words, "市场:")});
    }
}

SectorStockRow SectorStocksPlaceholderRow(const std::string& text) { return {"-", text, "", "", ""}; }

std::string SectorStocksHeaderLine() { return "代码 | 名称 | 流通市值(万元) | 总市值(万元) | 市场"; }

std::string SectorStocksRowLine(const SectorStockRow& row) {
    std::string line;
    // Cells "a", "b" and "c" become "a | b | c", with no separator before the first cell.
    for (size_t i = 0; i < row.size(); ++i) {
        if (i) line += " | ";
        line += row[i];
    }
    return line;
}

int64_t SectorStocksThrottleWait(const std::string& lastCode, int32_t lastPage, int64_t lastRequestTime,
                                 const std::string& code, int32_t page, int64_t now) {
    // An empty lastCode means nothing has been sent yet, so the request may go.
    if (lastCode.empty() || lastCode != code || lastPage != page) return 0;
    const int64_t elapsedMs = (now - lastRequestTime) / 1000000;
    if (elapsedMs < 0 || elapsedMs >= 2000) return 0;
    // This rounds the remaining time up to whole seconds: 500 ms elapsed gives (1500+999)/1000 =
    // 2, and 1999 ms elapsed gives 1. A negative elapsed time lets the request go.
    return (2000 - elapsedMs + 999) / 1000;
}

std::vector<SectorChoice> ParseSectorChoices(const std::vector<std::string>& lines) {
    std::vector<SectorChoice> choices;
    for (const std::string& raw : lines) {
        if (raw.empty()) continue;
        const std::string line = TrimSpaces(raw);
        const size_t open = line.find('['), close = line.find(']');
        // Only the first '[' and the first ']' count, so a name that itself contains brackets
        // makes its line unusable.
        if (open == std::string::npos || close == std::string::npos || open > close) continue;
        SectorChoice choice{TrimSpaces(line.substr(0, open)), TrimSpaces(line.substr(open + 1, close - open - 1))};
        if (!choice.code.empty()) choices.push_back(std::move(choice));
    }
    return choices;
}

std::string SectorChoiceText(const SectorChoice& choice) { return choice.name + " [" + choice.code + "]"; }

size_t PreselectedSectorChoice(const std::vector<SectorChoice>& choices) {
    size_t chosen = 0;
    for (size_t i = 0; i < choices.size(); ++i) {
        // There is no break, so the last match wins; with no match, or with no choices at all, the
        // result is 0.
        if (choices[i].code == kDefaultSectorCode) chosen = i;
    }
    return chosen;
}

std::string RegionSectorRootCode(const std::vector<HszgNode>& nodes) {
    for (const HszgNode& node : nodes) {
        if (node.pcode == "hsgs" && Contains(node.name, "地域") && Contains(node.name, "板块") && !node.code.empty()) {
            return node.code;
        }
    }
    return "hsgs";
}

void BuildConstituentQuoteMaps(const std::vector<StockItem>& members, const std::vector<FullQuote>& quotes,
                               QuotePriceMap* prices, QuoteCodeMap* codes) {
    // The map holds pointers into `quotes`, valid only during this call; for a repeated code, the
    // later quote replaces the earlier one.
    std::unordered_map<std::string, const FullQuote*> byCode;
    for (const FullQuote& quote : quotes) {
        const std::string code = SplitStockCode(quote.dm);
        if (!code.empty()) byCode[code] = &quote;
    }
    for (const StockItem& member : members) {
        const std::string code = SplitStockCode(member.code);
        auto found = byCode.find(code);
        if (code.empty() || found == byCode.end()) continue;
        const FullQuote& quote = *found->second;
        double change = quote.pc;
        // For example, p 11 and yc 10 give 10.0. A snapshot change of exactly 0 is also
        // recomputed, which still gives 0 when price equals previous close.
        if (change == 0 && quote.p > 0 && quote.yc > 0) change = (quote.p - quote.yc) / quote.yc * 100.0;
        (*prices)[code] = {quote.p, change};
        (*codes)[code] = JoinCodeAndMarket(code, member.market);
    }
}

std::string ConceptSectorCode(const StockItem& stock) {
    std::string code = TrimSpaces(stock.code);
    if (!IsHkStock(stock)) return code;
    code = KeepDigits(SplitStockCode(stock.code));
    // For example, "700" becomes "00700"; codes of five or more digits stay as they are.
    if (!code.empty() && code.size() < 5) code.insert(0, 5 - code.size(), '0');
    return code;
}

std::string JoinNamesWithEtc(const std::vector<std::string>& names, size_t n) {
    const size_t kept = std::min(n, names.size());
    std::string text;
    for (size_t i = 0; i < kept; ++i) {
        // The separator goes only between existing text and a non-empty name: {"A","","B"} with n
        // 3 gives "A、B", and {"A","B","C"} with n 1 gives "A等".
        if (!text.empty() && !names[i].empty()) text += "、";
        text += names[i];
    }
    if (names.size() > kept) text += "等";
    return text;
}
