// The screener's pure parts: pools, the batch scan's steps and output, grouping for the results view
// and the single-stock input rules.
#include <gtest/gtest.h>

#include "analysis/screener_logic.h"

namespace {

using Lines = std::vector<std::string>;

// ParseStockPoolText trims each entry, drops blank and repeated ones and returns the codes sorted,
// so "600519" given twice comes back once and "000001" moves first. In the scope filter, "a" keeps
// the six-digit codes and "hk" keeps the five-digit one, while "us" keeps nothing from this pool.
TEST(ScreenerLogic, PoolsInNormalForm) {
    EXPECT_EQ(ParseStockPoolText({" 600519", "00700 ", "600519", "", "  ", "000001"}),
              (Lines{"000001", "00700", "600519"}));
    const Lines pool = {"000001", "00700", "600519", "AAPL"};
    EXPECT_EQ(FilterByMarketScope(pool, "all"), pool);
    EXPECT_EQ(FilterByMarketScope(pool, "a"), (Lines{"000001", "600519"}));
    EXPECT_EQ(FilterByMarketScope(pool, "hk"), (Lines{"00700"}));
    EXPECT_EQ(FilterByMarketScope(pool, "us"), Lines{});
    // IntersectPools keeps only the codes found in both pools, in sorted order; pools with nothing
    // in common give an empty list.
    EXPECT_EQ(IntersectPools({"000001", "00700", "600519"}, {"00700", "600519", "601318"}), (Lines{"00700", "600519"}));
    EXPECT_EQ(IntersectPools({"000001"}, {"600519"}), Lines{});
    // Only the counts and values the screen view depends on are pinned here: five primary
    // conditions, and a third secondary condition offering "8" and "25".
    EXPECT_EQ(PrimaryScreenConditions().size(), 5u);
    EXPECT_EQ(SecondaryScreenConditions()[2].values, (Lines{"8", "25"}));
}

// Builds n distinct six-digit codes counting up from 600000, so n = 3 gives 600000, 600001 and
// 600002; this is enough to fill pools of every size used below.
Lines Symbols(size_t n) {
    Lines out;
    for (size_t i = 0; i < n; ++i) out.push_back(std::to_string(600000 + i));
    return out;
}

// Each batch holds at most 100 symbols and the last batch holds the remainder, so a pool of 234 is
// split into 100, 100 and 34.
TEST(ScreenerLogic, BatchesAndProgressLines) {
    const struct {
        size_t pool;
        std::vector<size_t> sizes;
        std::string lastProgress;
    } cases[] = {
        {100, {100}, "批次1 完成 100/100"},
        {101, {100, 1}, "批次2 完成 101/101"},
        {234, {100, 100, 34}, "批次3 完成 234/234"},
    };
    for (const auto& c : cases) {
        // Constructing the scan already writes the pool-size line as the first result line, before
        // any batch exists.
        BatchScanProgress scan(Symbols(c.pool));
        EXPECT_EQ(scan.resultLines[0], "候选池数量:" + std::to_string(c.pool));
        std::vector<size_t> sizes;
        int32_t expectedNumber = 1;
        // The loop never advances the scan itself, so Done can only turn true through the end
        // position passed to AcceptBatch. Batch numbers are expected to count up from 1 with no
        // gaps.
        while (!scan.Done()) {
            const auto batch = scan.NextBatch(100);
            EXPECT_EQ(batch.number, expectedNumber++);
            sizes.push_back(batch.symbols.size());
            // An empty hit list means only the progress line of each batch is appended to
            // resultLines.
            scan.AcceptBatch(batch.end, batch.number, {});
        }
        EXPECT_EQ(sizes, c.sizes);
        // The last progress line names the final batch and shows done/total, so a pool of 234 ends
        // with batch 3 at 234/234.
        EXPECT_EQ(scan.resultLines.back(), c.lastProgress);
    }
}

// The strength is the number after "强度:", with spaces skipped and reading stopped at the first
// character that cannot continue a number, so "2.5.1" gives 2.5. No colon, or no digits after it
// ("", "." or "abc"), gives nullopt.
TEST(ScreenerLogic, SignalStrengths) {
    const struct {
        const char* line;
        std::optional<double> strength;
    } cases[] = {
        {"强度:3", 3.0}, {"信号 强度: 2.5.1 更新", 2.5}, {"强度:  80", 80.0}, {"强度:", std::nullopt},
        {"强度:.", std::nullopt}, {"强度:abc", std::nullopt}, {"强度", std::nullopt}, {"无", std::nullopt},
        {"强度:0.5", 0.5},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseSignalStrength(c.line), c.strength) << c.line;
}

// The result is cut into blocks at the dashed lines. Two dashes in a row make no block, and
// progress lines starting with "批次" are dropped, including "批次x 说明". The final block counts even
// without a closing dash. That leaves 4 blocks: 600519, 000001, 00700 and 600000.
TEST(ScreenerLogic, ScanOutputKeepsTheHitBlocks) {
    const Lines result = {"候选池数量:3", "批次1 完成 3/3", "600519 买入 强度:3", "入场:10", "----------------",
                          "----------------", "000001 持有 强度: 0.5", "----------------", "00700 无强度",
                          "----------------", "批次x 说明", "600000 卖出 强度:1"};
    // At minimum 1, the 0.5 block is dropped and the block with no strength is kept, giving 3 of
    // 4. The condition line goes second, and every kept block ends with a dash line, the final one
    // included.
    const BatchScanOutput at1 = BuildBatchScanOutput(result, 1);
    EXPECT_EQ(at1.blocks, 4);
    EXPECT_EQ(at1.hits, 3);
    EXPECT_EQ(at1.lines, (Lines{"候选池数量:3", "筛选条件: 信号强度>=1 命中:3/4", "600519 买入 强度:3", "入场:10",
                                "----------------", "00700 无强度", "----------------", "600000 卖出 强度:1",
                                "----------------"}));
    // At minimum 2, only the block with strength 3 counts.
    const BatchScanOutput at2 = BuildBatchScanOutput(result, 2);
    EXPECT_EQ(at2.hits, 1);
    // With no blocks the output is the header plus a 0/0 condition line.
    const BatchScanOutput none = BuildBatchScanOutput({"候选池数量:2", "批次1 完成 2/2"}, 1);
    EXPECT_EQ(none.lines, (Lines{"候选池数量:2", "筛选条件: 信号强度>=1 命中:0/0"}));
}

// Input lines are trimmed and joined with single spaces, and a new row starts before each "入场:",
// "原因:" and "更新时间:" marker. This splits the head from the prices and gives each reason its own
// row.
TEST(ScreenerLogic, SignalRowsAndGroups) {
    EXPECT_EQ(FormatSignalRows({"600519 贵州茅台 买入 强度:80 入场:42.1 止损:40", "原因:量价配合 原因:突破均线",
                                "更新时间:2024-01-15"}),
              (Lines{"600519 贵州茅台 买入 强度:80", "入场:42.1 止损:40", "原因:量价配合", "原因:突破均线",
                     "更新时间:2024-01-15"}));
    // With no markers, every line joins into one row.
    EXPECT_EQ(FormatSignalRows({"  plain line ", "second"}), (Lines{"plain line second"}));
    EXPECT_EQ(FormatSignalRows({"head 原因:a"}), (Lines{"head", "原因:a"}));
    EXPECT_EQ(FormatSignalRows({"head 更新时间:x"}), (Lines{"head", "更新时间:x"}));

    // Eight blocks follow the header and condition lines. Each strength is truncated to one
    // decimal and written through std::to_string, so 2.9 becomes "2.900000", which parses back as
    // 2.9.
    Lines output = {"候选池数量:9", "筛选条件: 信号强度>=1 命中:9/9"};
    const double strengths[] = {4, 3, 2.9, 1, 0, 2, 3, 4};
    for (size_t i = 0; i < std::size(strengths); ++i) {
        output.push_back("S" + std::to_string(i) + " 强度:" + std::to_string(static_cast<int>(strengths[i] * 10) / 10.0));
        output.push_back("----------------");
    }
    output.push_back("  无强度块  ");
    output.push_back("----------------");
    // Each block becomes one group, so 8 blocks plus the block without a strength make 9. The
    // header lines form no group, and titles are trimmed.
    const auto groups = GroupBatchResults(output);
    ASSERT_EQ(groups.size(), 9u);
    EXPECT_EQ(groups[8].title, "无强度块");
    EXPECT_FALSE(groups[8].hasStrength);
    EXPECT_DOUBLE_EQ(groups[2].strength, 2.9);
    // Each filter pairs a minimum strength with a count code. Groups below the minimum are hidden,
    // and groups without a strength are shown only at minimum 0. Count code 0 sets no limit, while
    // 1 keeps the first three passing groups and 2 the first five, in group order rather than
    // strength order. For example, {2,2} passes 0,1,2,5,6,7 and keeps the first five of them.
    const struct {
        int strength, count;
        std::vector<size_t> visible;
    } filters[] = {
        {0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {1, 0, {0, 1, 2, 3, 5, 6, 7}},
        {3, 0, {0, 1, 6, 7}},
        {0, 1, {0, 1, 2}},
        {2, 2, {0, 1, 2, 5, 6}},
        {4, 0, {0, 7}},
    };
    for (const auto& f : filters) {
        EXPECT_EQ(VisibleGroupIndices(groups, f.strength, f.count), f.visible) << f.strength << "/" << f.count;
    }
    // The values 1 and 4 come back as given, and 7 falls back to 1.
    EXPECT_EQ(InitialStrengthSelection(1), 1);
    EXPECT_EQ(InitialStrengthSelection(4), 4);
    EXPECT_EQ(InitialStrengthSelection(7), 1);
}

// An "sh" prefix or ".hk" suffix is removed. Six digits give market "a" and five digits give "hk",
// even when the hk flag is set. Blank text gives the prompt error, and any other length or a
// non-digit gives the format error. Market and code are checked only when the input is ok.
TEST(ScreenerLogic, SingleStockInput) {
    const struct {
        bool hk;
        const char* text;
        bool ok;
        const char* market;
        const char* code;
        const char* error;
    } cases[] = {
        {false, "sh600000", true, "a", "600000", ""},
        {false, "00700.hk", true, "hk", "00700", ""},
        {true, "600000", true, "a", "600000", ""},
        {false, "   ", false, "", "", "请输入股票代码"},
        {false, "6000", false, "", "", "股票代码格式无效，请输入5位港股或6位A股代码"},
        {false, "6000001", false, "", "", "股票代码格式无效，请输入5位港股或6位A股代码"},
        {false, "60a000", false, "", "", "股票代码格式无效，请输入5位港股或6位A股代码"},
    };
    for (const auto& c : cases) {
        const QuantSignalInput input = ValidateQuantSignalInput(c.hk, c.text);
        EXPECT_EQ(input.ok, c.ok) << c.text;
        EXPECT_EQ(input.error, c.error) << c.text;
        if (c.ok) {
            EXPECT_EQ(input.market, c.market) << c.text;
            EXPECT_EQ(input.code, c.code) << c.text;
        }
    }
    // An item counts as a Hong Kong stock when its market is "hk" or its code starts with "HK"; a
    // six-digit sz code does not.
    EXPECT_TRUE(LooksLikeHkStock(StockItem{"", "00700", "hk"}));
    EXPECT_TRUE(LooksLikeHkStock(StockItem{"", "HK00700", ""}));
    EXPECT_FALSE(LooksLikeHkStock(StockItem{"", "300628", "sz"}));
    EXPECT_EQ(QuantRiskCode(0), "low");
    EXPECT_EQ(QuantRiskCode(2), "high");
}

}  // namespace
