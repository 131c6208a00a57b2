#pragma once
// Pure parts of the screener: the screening conditions, the candidate pool in normal form, the batch
// scan's steps and output, the grouping of the signal lines for the results view, and the input rules
// of the single-stock signal.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/records.h"

struct ScreenerScanSettings {
    std::string marketScope = "all";
    std::string riskLevel = "medium";
    std::string stopLossPct;  // empty: not sent
    int32_t batchSize = 100;
    int32_t minStrength = 1;
};

std::vector<ScreenCondition> PrimaryScreenConditions();
std::vector<ScreenCondition> SecondaryScreenConditions();

// Trimmed, non-empty, ascending byte order, no duplicates.
std::vector<std::string> ParseStockPoolText(const std::vector<std::string>& texts);
// "all" keeps the pool; "a" keeps six-byte symbols, "hk" five-byte ones; any other scope keeps nothing.
std::vector<std::string> FilterByMarketScope(const std::vector<std::string>& pool, const std::string& scope);
// The symbols of the first pool that the (sorted) second pool holds, in normal form.
std::vector<std::string> IntersectPools(const std::vector<std::string>& first, const std::vector<std::string>& second);

// The part of a batch scan that decides what is sent and what is kept; the GUI drives it step by step.
struct BatchScanProgress {
    std::vector<std::string> pool;
    size_t count = 0;
    size_t nextIndex = 0;
    std::vector<std::string> resultLines;

    explicit BatchScanProgress(std::vector<std::string> symbols);
    bool Done() const { return nextIndex >= count; }
    struct Batch {
        std::vector<std::string> symbols;
        size_t end = 0;
        int32_t number = 0;
    };
    Batch NextBatch(int32_t batchSize) const;
    // A batch's reply: the progress line, then the reply's lines; the scan moves on to `end`.
    void AcceptBatch(size_t end, int32_t number, const std::vector<std::string>& lines);
};

extern const char* const kSignalSeparator;  // sixteen hyphens

// A block's strength: the number after the first "强度:" (blanks skipped; digits and full stops).
std::optional<double> ParseSignalStrength(const std::string& line);

struct BatchScanOutput {
    std::vector<std::string> lines;  // count line, summary line, hit blocks each closed by the separator
    int32_t hits = 0;
    int32_t blocks = 0;
};
BatchScanOutput BuildBatchScanOutput(const std::vector<std::string>& resultLines, int32_t minStrength);

struct BatchResultGroup {
    std::vector<std::string> lines;
    std::vector<std::string> rows;
    std::string title;
    double strength = 0.0;
    bool hasStrength = false;
};
std::vector<std::string> FormatSignalRows(const std::vector<std::string>& lines);
std::vector<BatchResultGroup> GroupBatchResults(const std::vector<std::string>& outputLines);
// Indices of the groups shown for the strength choice (0 全部, 1..4) and the count choice
// (0 全部, then 3, 5, 10, 20).
std::vector<size_t> VisibleGroupIndices(const std::vector<BatchResultGroup>& groups, int strengthSelection,
                                        int countSelection);
// The strength choice's initial item for the run's minimum strength: 1 to 4 as they are, else 1.
int InitialStrengthSelection(int32_t minStrength);

// ---- single-stock signal
// A Hong Kong code as the signal input sees it: an "hk" prefix in any case, the market word hk or a
// code part of five characters.
bool LooksLikeHkStock(const StockItem& stock);
struct QuantSignalInput {
    bool ok = false;
    std::string error;  // the user's message when not ok
    std::string market;
    std::string code;
};
QuantSignalInput ValidateQuantSignalInput(bool hongKongChosen, const std::string& codeText);
std::string QuantRiskCode(int selection);  // "low", "medium", "high"
