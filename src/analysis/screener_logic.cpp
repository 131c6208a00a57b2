/*
 * Holds the stock screener's logic without any window: fixed screen conditions, stock-pool cleanup
 * and intersection, batch-by-batch scan progress, and parsing of the scan's text output.
 * BatchScanProgress hands out batches with NextBatch and records their result lines with
 * AcceptBatch. BuildBatchScanOutput filters those lines into signal blocks by strength, and
 * GroupBatchResults, FormatSignalRows and VisibleGroupIndices split output into display groups.
 * Blocks are delimited by kSignalSeparator lines, and a block's strength comes from its first line
 * carrying the strength marker. Quant signal input is checked into a market and a five- or
 * six-digit code.
 */
#include "analysis/screener_logic.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <locale.h>

#include "core/code_rules.h"

// Emitted after each hit block by BuildBatchScanOutput and recognised as a block boundary when
// reading, so writing and reading share this one string.
const char* const kSignalSeparator = "----------------";

namespace {

std::string Trim(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return text.substr(b, e - b);
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Each condition is a field name, an operator and its bounds as text.
std::vector<ScreenCondition> PrimaryScreenConditions() {
    return {{"change_percent", "between", {"0", "5"}},
            {"price", "between", {"5", "120"}},
            {"turnover", "between", {"3", "37"}},
            {"amount", ">=", {"100000000"}},
            {"amplitude", "between", {"0", "15"}}};
}

// Every range here lies within the primary set's range, and the amount floor is three times
// higher.
std::vector<ScreenCondition> SecondaryScreenConditions() {
    return {{"change_percent", "between", {"0.5", "3"}},
            {"price", "between", {"5", "120"}},
            {"turnover", "between", {"8", "25"}},
            {"amount", ">=", {"300000000"}},
            {"amplitude", "between", {"0", "12"}}};
}

// Trims each entry, drops empty ones, then sorts and removes duplicates; the sorted order is what
// the binary search in IntersectPools needs.
std::vector<std::string> ParseStockPoolText(const std::vector<std::string>& texts) {
    std::vector<std::string> pool;
    for (const std::string& text : texts) {
        std::string symbol = Trim(text);
        if (!symbol.empty()) pool.push_back(std::move(symbol));
    }
    std::sort(pool.begin(), pool.end());
    pool.erase(std::unique(pool.begin(), pool.end()), pool.end());
    return pool;
}

std::vector<std::string> FilterByMarketScope(const std::vector<std::string>& pool, const std::string& scope) {
    if (scope == "all") return pool;
    std::vector<std::string> kept;
    for (const std::string& text : pool) {
        std::string symbol = Trim(text);
        if (symbol.empty()) continue;
        // The market is judged by length only: five characters for Hong Kong, six for A shares; a
        // scope other than all, hk or a keeps nothing.
        if ((scope == "hk" && symbol.size() == 5) || (scope == "a" && symbol.size() == 6)) kept.push_back(symbol);
    }
    return kept;
}

std::vector<std::string> IntersectPools(const std::vector<std::string>& first, const std::vector<std::string>& second) {
    std::vector<std::string> both;
    // second must be sorted, as ParseStockPoolText leaves it; the result is trimmed, sorted and
    // deduplicated again.
    for (const std::string& symbol : first) {
        if (std::binary_search(second.begin(), second.end(), symbol)) both.push_back(symbol);
    }
    return ParseStockPoolText(both);
}

BatchScanProgress::BatchScanProgress(std::vector<std::string> symbols)
    : pool(std::move(symbols)), count(pool.size()) {
    // This count line is the first entry of resultLines; BuildBatchScanOutput skips it when
    // splitting and copies it to the top of its output.
    resultLines.push_back("候选池数量:" + std::to_string(count));
}

BatchScanProgress::Batch BatchScanProgress::NextBatch(int32_t batchSize) const {
    Batch batch;
    // A batch size below 1 counts as 1. The number counts batches of the current size: nextIndex
    // 40 with size 20 gives batch 3 covering symbols 40 to 59. Once nextIndex reaches count the
    // batch is empty.
    const size_t size = static_cast<size_t>(std::max(batchSize, 1));
    batch.end = std::min(nextIndex + size, count);
    batch.symbols.assign(pool.begin() + static_cast<std::ptrdiff_t>(nextIndex),
                         pool.begin() + static_cast<std::ptrdiff_t>(batch.end));
    batch.number = static_cast<int32_t>(nextIndex / size + 1);
    return batch;
}

void BatchScanProgress::AcceptBatch(size_t end, int32_t number, const std::vector<std::string>& lines) {
    resultLines.push_back("批次" + std::to_string(number) + " 完成 " + std::to_string(end) + "/" +
                          std::to_string(count));
    resultLines.insert(resultLines.end(), lines.begin(), lines.end());
    // Progress advances only here, so calling NextBatch again before accepting returns the same
    // batch.
    nextIndex = end;
}

std::optional<double> ParseSignalStrength(const std::string& line) {
    static const std::string marker = "强度:";
    // Reads the first run of digits and dots after the marker, skipping spaces. strtod_l with the
    // C locale keeps '.' as the decimal point whatever the process locale, and stops at a second
    // dot, so "3.5.1" gives 3.5.
    if (line.size() < marker.size()) return std::nullopt;
    size_t pos = line.find(marker);
    if (pos == std::string::npos) return std::nullopt;
    pos += marker.size();
    while (pos < line.size() && std::isspace(static_cast<unsigned char>(line[pos]))) ++pos;
    size_t end = pos;
    while (end < line.size() && ((line[end] >= '0' && line[end] <= '9') || line[end] == '.')) ++end;
    if (end == pos) return std::nullopt;
    const std::string run = line.substr(pos, end - pos);
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char* stop = nullptr;
    const double value = strtod_l(run.c_str(), &stop, cLocale);
    if (stop == run.c_str()) return std::nullopt;
    return value;
}

BatchScanOutput BuildBatchScanOutput(const std::vector<std::string>& resultLines, int32_t minStrength) {
    std::vector<std::vector<std::string>> blocks;
    std::vector<std::string> current;
    // Starts at 1 to skip the pool-count line; batch progress lines are dropped and each separator
    // closes a block, so empty blocks never form.
    for (size_t i = 1; i < resultLines.size(); ++i) {
        const std::string& line = resultLines[i];
        if (line == kSignalSeparator) {
            if (!current.empty()) blocks.push_back(std::move(current));
            current.clear();
        } else if (!StartsWith(line, "批次")) {
            current.push_back(line);
        }
    }
    if (!current.empty()) blocks.push_back(std::move(current));

    BatchScanOutput output;
    output.blocks = static_cast<int32_t>(blocks.size());
    std::vector<const std::vector<std::string>*> hits;
    for (const auto& block : blocks) {
        std::optional<double> strength;
        for (const std::string& line : block) {
            strength = ParseSignalStrength(line);
            if (strength) break;
        }
        // A block without a readable strength passes only when the threshold is below 2. Example:
        // minStrength 3 keeps a block with 3.5 and drops one with 2.0 or none.
        const bool hit = strength ? *strength >= minStrength : minStrength < 2;
        if (hit) hits.push_back(&block);
    }
    output.hits = static_cast<int32_t>(hits.size());
    // The output is the count line, a summary of hits over blocks, then each hit block followed by
    // a separator.
    output.lines.push_back(resultLines.empty() ? std::string("候选池数量:0") : resultLines[0]);
    output.lines.push_back("筛选条件: 信号强度>=" + std::to_string(minStrength) + " 命中:" +
                           std::to_string(output.hits) + "/" + std::to_string(output.blocks));
    for (const auto* block : hits) {
        output.lines.insert(output.lines.end(), block->begin(), block->end());
        output.lines.push_back(kSignalSeparator);
    }
    return output;
}

// Joins the trimmed non-empty lines with spaces, then splits at the entry, reason and update
// markers. Example: "A 入场:x 原因:y 原因:z 更新时间:t" gives the rows "A", "入场:x", "原因:y", "原因:z" and
// "更新时间:t".
std::vector<std::string> FormatSignalRows(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& raw : lines) {
        const std::string line = Trim(raw);
        if (line.empty()) continue;
        if (!text.empty()) text += ' ';
        text += line;
    }
    static const std::string entry = "入场:", reason = "原因:", updated = "更新时间:";
    const size_t e = text.find(entry), r = text.find(reason), u = text.find(updated);
    std::vector<std::string> rows;
    const auto npos = std::string::npos;
    if (e != npos) {
        rows.push_back(text.substr(0, e));
        size_t stop = npos;
        // The entry section ends at the reason marker if that comes later, else at a later update
        // marker, else at the end of the text.
        if (r != npos && r > e) {
            stop = r;
        } else if (u != npos && u > e) {
            stop = u;
        }
        rows.push_back(stop == npos ? text.substr(e) : text.substr(e, stop - e));
    } else if (r != npos) {
        rows.push_back(text.substr(0, r));
    } else if (u != npos) {
        rows.push_back(text.substr(0, u));
    } else {
        // Without any marker the joined text is the single row.
        return {text};
    }
    if (r != npos) {
        size_t at = r;
        while (at != npos) {
            const size_t nextReason = text.find(reason, at + reason.size());
            const size_t nextUpdate = text.find(updated, at + reason.size());
            const size_t stop = std::min(nextReason, nextUpdate);
            rows.push_back(stop == npos ? text.substr(at) : text.substr(at, stop - at));
            // Stops after the last reason section or when the update marker comes before the next
            // reason.
            if (nextReason == npos || (nextUpdate != npos && nextUpdate < nextReason)) break;
            at = nextReason;
        }
    }
    if (u != npos) rows.push_back(text.substr(u));
    std::vector<std::string> kept;
    for (const std::string& row : rows) {
        std::string trimmed = Trim(row);
        if (!trimmed.empty()) kept.push_back(std::move(trimmed));
    }
    // If every piece trims to nothing, the original lines are returned.
    if (kept.empty()) return lines;
    return kept;
}

std::vector<BatchResultGroup> GroupBatchResults(const std::vector<std::string>& outputLines) {
    std::vector<BatchResultGroup> groups;
    std::vector<std::string> current;
    // Turns the collected lines into one group; the title is the first formatted row, and the
    // strength is the first one any line carries.
    auto close = [&] {
        if (current.empty()) return;
        BatchResultGroup group;
        group.lines = std::move(current);
        current.clear();
        group.rows = FormatSignalRows(group.lines);
        group.title = group.rows.empty() ? group.lines.front() : group.rows.front();
        for (const std::string& line : group.lines) {
            if (auto strength = ParseSignalStrength(line)) {
                group.strength = *strength;
                group.hasStrength = true;
                break;
            }
        }
        groups.push_back(std::move(group));
    };
    for (const std::string& raw : outputLines) {
        const std::string line = Trim(raw);
        if (line.empty()) continue;
        if (line == kSignalSeparator) {
            close();
        } else if (!StartsWith(line, "候选池数量:") && !StartsWith(line, "筛选条件:") && !StartsWith(line, "批次")) {
            current.push_back(line);
        }
    }
    close();
    return groups;
}

std::vector<size_t> VisibleGroupIndices(const std::vector<BatchResultGroup>& groups, int strengthSelection,
                                        int countSelection) {
    static const size_t limits[] = {0, 3, 5, 10, 20};
    // strengthSelection 1 to 4 is a minimum strength and hides groups without one; other values
    // show all. countSelection indexes limits, where 0 or an out-of-range index means no limit.
    // Example: selections 3 and 2 keep groups of strength 3 or more, then the first five.
    const int minimum = strengthSelection >= 1 && strengthSelection <= 4 ? strengthSelection : 0;
    const size_t limit = countSelection >= 0 && countSelection < 5 ? limits[countSelection] : 0;
    std::vector<size_t> visible;
    for (size_t i = 0; i < groups.size(); ++i) {
        if (minimum == 0 || (groups[i].hasStrength && groups[i].strength >= minimum)) visible.push_back(i);
    }
    if (limit > 0 && visible.size() > limit) visible.resize(limit);
    return visible;
}

int InitialStrengthSelection(int32_t minStrength) {
    // Falls back to 1 for a minimum outside 1 to 4.
    return minStrength >= 1 && minStrength <= 4 ? minStrength : 1;
}

bool LooksLikeHkStock(const StockItem& stock) {
    // Hong Kong when the code starts with hk in any letter case, when SplitStockCode reports the
    // hk market, or when the bare code has five characters.
    if (StartsWith(Lower(stock.code), "hk")) return true;
    std::string market;
    const std::string bare = SplitStockCode(stock.code, &market);
    return market == "hk" || bare.size() == 5;
}

QuantSignalInput ValidateQuantSignalInput(bool hongKongChosen, const std::string& codeText) {
    QuantSignalInput input;
    // The toggle's market stands only on error; a valid code takes its market from its length, so
    // a six-digit code is an A share even with Hong Kong chosen.
    input.market = hongKongChosen ? "hk" : "a";
    std::string code = Trim(codeText);
    // When SplitStockCode yields a non-empty bare part, only that part is validated.
    const std::string bare = SplitStockCode(code);
    if (!bare.empty()) code = bare;
    if (code.empty()) {
        input.error = "请输入股票代码";
        return input;
    }
    if (!AllDigits(code) || (code.size() != 5 && code.size() != 6)) {
        input.error = "股票代码格式无效，请输入5位港股或6位A股代码";
        return input;
    }
    input.market = code.size() == 6 ? "a" : "hk";
    input.code = code;
    input.ok = true;
    return input;
}

// Selections 1 and 2 map to medium and high; any other value, including out-of-range ones, maps to
// low.
std::string QuantRiskCode(int selection) {
    if (selection == 1) return "medium";
    if (selection == 2) return "high";
    return "low";
}
