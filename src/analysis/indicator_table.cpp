/*
 * Turns one bar request's answer into the rows of the indicator analysis view.
 * BuildIndicatorAnalysisRows handles an error or an empty answer first, then copies the bars into
 * BarColumns and adds three header rows about the newest bar. It then hands the same columns to
 * exactly one category function, which appends a row per indicator. Values come from the stateless
 * IndicatorEngine, and the dash helpers turn its "no value" answers (NaN, an invalid record, an
 * index below zero) into "-". Indicators routed to the Unavailable* members therefore always show
 * "-".
 */
#include "analysis/indicator_table.h"

#include <cmath>

namespace {

using Series = IndicatorEngine::Series;

// The bars as the engine's five parallel series, oldest first.
struct BarColumns {
    Series open, high, low, close, volume;

    // Each column gets the same length as bars, and index i of every column is bar i. Reserving up
    // front lets the five push_back loops run without regrowing.
    explicit BarColumns(const std::vector<TickEntry>& bars) {
        open.reserve(bars.size());
        high.reserve(bars.size());
        low.reserve(bars.size());
        close.reserve(bars.size());
        volume.reserve(bars.size());
        for (const TickEntry& bar : bars) {
            open.push_back(bar.o);
            high.push_back(bar.h);
            low.push_back(bar.l);
            close.push_back(bar.c);
            volume.push_back(bar.v);
        }
    }
};

// The single text used for "no value" in every row, so all missing values look the same.
const char* const kDash = "-";

// A number, or "-" for no value.
std::string NumberOrDash(double value, const char* format) {
    return std::isnan(value) ? std::string(kDash) : FormatC(format, value);
}

// Any negative index counts as no value, so the engine's -1 gives "-" while 0 is a real bar
// position.
std::string IndexOrDash(int32_t index) {
    return index < 0 ? std::string(kDash) : FormatC("%d", index);
}

std::string MacdText(const MacdValue& macd) {
    // An invalid record shows the dash whatever its fields hold, since they stay at their 0.0
    // defaults.
    if (!macd.valid) return kDash;
    return FormatC("DIF=%.4f DEA=%.4f HIST=%.4f", macd.dif, macd.dea, macd.hist);
}

// The format must take exactly two doubles, first then second, such as "K=%.2f D=%.2f".
std::string PairText(const IndicatorPair& pair, const char* format) {
    if (!pair.valid) return kDash;
    return FormatC(format, pair.first, pair.second);
}

void AddTrendRows(const IndicatorEngine& e, const BarColumns& s, ResultRows& rows) {
    // MA5 and MA20 are kept in locals because the structure row at the end compares them.
    const double ma5 = e.ComputeSma(s.close, 5);
    const double ma20 = e.ComputeSma(s.close, 20);
    AddNumberRow(rows, "MA5", ma5, "%.2f");
    AddNumberRow(rows, "MA10", e.ComputeSma(s.close, 10), "%.2f");
    AddNumberRow(rows, "MA20", ma20, "%.2f");
    AddNumberRow(rows, "MA60", e.ComputeSma(s.close, 60), "%.2f");
    AddNumberRow(rows, "EMA20", e.ComputeEma(s.close, 20), "%.2f");
    AddNumberRow(rows, "WMA20", e.ComputeWma(s.close, 20), "%.2f");
    // IsTaLibAvailable always returns false, so this note row is always added.
    if (!IndicatorEngine::IsTaLibAvailable()) {
        AddResultRow(rows, "高级指标说明", "当前为内置回退算法，已隐藏仅TA-Lib支持的高级趋势指标");
    }
    // The row is skipped unless both averages exist. A tie counts as the first label: ma5 10.0
    // with ma20 10.0 picks it, the same as ma5 10.2 with ma20 10.0.
    if (!std::isnan(ma5) && !std::isnan(ma20)) {
        AddResultRow(rows, "短中期结构", ma5 >= ma20 ? "偏多" : "偏空");
    }
}

void AddMomentumRows(const IndicatorEngine& e, const BarColumns& s, ResultRows& rows) {
    AddResultRow(rows, "RSI14", NumberOrDash(e.ComputeRsi(s.close, 14), "%.2f"));
    AddResultRow(rows, "CCI14", NumberOrDash(e.ComputeCci(s.high, s.low, s.close, 14), "%.2f"));
    AddResultRow(rows, "WILLR14", NumberOrDash(e.ComputeWillR(s.high, s.low, s.close, 14), "%.2f"));
    // MFI, TRIX, PPO, APO, CMO and ULTOSC go to Unavailable* members, so their rows always read
    // "-" while keeping their place and key.
    AddResultRow(rows, "MFI14", NumberOrDash(e.UnavailableIndicator5(s.high, s.low, s.close, s.volume, 14), "%.2f"));
    AddResultRow(rows, "TRIX12", NumberOrDash(e.UnavailableIndicator2(s.close, 12), "%.4f"));
    AddResultRow(rows, "PPO(12,26)", NumberOrDash(e.UnavailableIndicator3(s.close, 12, 26), "%.4f"));
    AddResultRow(rows, "MOM10", NumberOrDash(e.ComputeMomentum(s.close, 10), "%.4f"));
    // ROC is printed with a literal percent sign; the "%%" in the format produces it.
    AddResultRow(rows, "ROC10", NumberOrDash(e.ComputeRoc(s.close, 10), "%.4f%%"));
    AddResultRow(rows, "ROCP10", NumberOrDash(e.ComputeRocp(s.close, 10), "%.4f"));
    AddResultRow(rows, "ROCR10", NumberOrDash(e.ComputeRocr(s.close, 10), "%.4f"));
    AddResultRow(rows, "ROCR100_10", NumberOrDash(e.ComputeRocr100(s.close, 10), "%.4f"));
    AddResultRow(rows, "APO(12,26)", NumberOrDash(e.UnavailableIndicator3(s.close, 12, 26), "%.4f"));
    AddResultRow(rows, "BOP", NumberOrDash(e.ComputeBop(s.open, s.high, s.low, s.close), "%.4f"));
    AddResultRow(rows, "CMO14", NumberOrDash(e.UnavailableIndicator2(s.close, 14), "%.2f"));
    AddResultRow(rows, "ULTOSC", NumberOrDash(e.UnavailableIndicator6(s.high, s.low, s.close, 7, 14, 28), "%.2f"));
    AddResultRow(rows, "MACD(12,26,9)", MacdText(e.ComputeMacd(s.close, 12, 26, 9)));
    AddResultRow(rows, "MACDEXT(12,26,9)", MacdText(e.ComputeMacdExt(s.close, 12, 26, 9)));
    AddResultRow(rows, "MACDFIX(9)", MacdText(e.ComputeMacdFix(s.close, 9)));
    AddResultRow(rows, "KDJ(9,3)", PairText(e.ComputeKdj(s.high, s.low, s.close, 9, 3), "K=%.2f D=%.2f"));
    // The pair placeholders return an invalid IndicatorPair, so STOCHF and STOCHRSI always show
    // the dash.
    AddResultRow(rows, "STOCHF(9,3)", PairText(e.UnavailablePair5(s.high, s.low, s.close, 9, 3), "K=%.2f D=%.2f"));
    AddResultRow(rows, "STOCHRSI(14,14,3)", PairText(e.UnavailablePair4(s.close, 14, 14, 3), "K=%.2f D=%.2f"));
}

void AddVolatilityRows(const IndicatorEngine& e, const BarColumns& s, ResultRows& rows) {
    // ATR is kept because it is also the numerator of the NATR row derived at the end.
    const double atr = e.ComputeAtr(s.high, s.low, s.close, 14);
    AddResultRow(rows, "ATR14", NumberOrDash(atr, "%.4f"));
    AddResultRow(rows, "NATR14", NumberOrDash(e.UnavailableIndicator4(s.high, s.low, s.close, 14), "%.2f%%"));
    AddResultRow(rows, "TRANGE", NumberOrDash(e.ComputeTrueRange(s.high, s.low, s.close), "%.4f"));
    AddResultRow(rows, "STDDEV20", NumberOrDash(e.UnavailableIndicator4(s.close, 20, 1.0), "%.4f"));
    AddResultRow(rows, "VAR20", NumberOrDash(e.UnavailableIndicator4(s.close, 20, 1.0), "%.4f"));
    const BollingerValue bands = e.ComputeBollinger(s.close, 20, 2.0, 2.0);
    AddResultRow(rows, "BBANDS",
                 bands.valid ? FormatC("UP=%.4f MID=%.4f LOW=%.4f", bands.upper, bands.middle, bands.lower)
                             : std::string(kDash));
    // back() is safe here because the caller adds rows only for a non-empty bar list. The close is
    // read before the band check because the NATR step uses it even when the bands are invalid.
    const double close = s.close.back();
    if (bands.valid) {
        const char* position = "轨道内";
        // Touching a band counts as being at it: a close equal to upper takes the upper label, and
        // the lower band is tested only otherwise.
        if (close >= bands.upper) {
            position = "上轨附近";
        } else if (close <= bands.lower) {
            position = "下轨附近";
        }
        AddResultRow(rows, "布林位置", position);
    }
    // The same key again, this time derived from the built-in ATR.
    if (!std::isnan(atr) && std::fabs(close) > kIndicatorZeroEpsilon) {
        // ATR 0.5 with a close of 20 gives 0.5 / 20 * 100 = "2.50%".
        AddResultRow(rows, "NATR14", FormatC("%.2f%%", atr / close * 100.0));
    }
}

void AddVolumeRows(const IndicatorEngine& e, const BarColumns& s, const TickEntry& latest, ResultRows& rows) {
    // OBV is printed with no decimals since it is a running volume total.
    AddResultRow(rows, "OBV", NumberOrDash(e.ComputeObv(s.close, s.volume), "%.0f"));
    AddResultRow(rows, "AD", NumberOrDash(e.UnavailableIndicator4(s.high, s.low, s.close, s.volume), "%.0f"));
    AddResultRow(rows, "ADOSC(3,10)",
                 NumberOrDash(e.UnavailableIndicator6(s.high, s.low, s.close, s.volume, 3, 10), "%.2f"));
    AddResultRow(rows, "VOL_MA5", NumberOrDash(e.ComputeSma(s.volume, 5), "%.0f"));
    AddResultRow(rows, "VOL_MA20", NumberOrDash(e.ComputeSma(s.volume, 20), "%.0f"));
    // Volume and turnover come straight from the newest bar, not through the engine; a NaN field
    // still shows "-".
    AddResultRow(rows, "最新成交量", NumberOrDash(latest.v, "%.0f"));
    AddResultRow(rows, "最新成交额", NumberOrDash(latest.a, "%.0f"));
}

void AddStatisticsRows(const IndicatorEngine& e, const BarColumns& s, size_t barCount, ResultRows& rows) {
    AddResultRow(rows, "AVGPRICE", NumberOrDash(e.ComputeAvgPrice(s.open, s.high, s.low, s.close), "%.4f"));
    AddResultRow(rows, "MEDPRICE", NumberOrDash(e.ComputeMedPrice(s.high, s.low), "%.4f"));
    AddResultRow(rows, "TYPPRICE", NumberOrDash(e.ComputeTypPrice(s.high, s.low, s.close), "%.4f"));
    AddResultRow(rows, "WCLPRICE", NumberOrDash(e.ComputeWclPrice(s.high, s.low, s.close), "%.4f"));
    AddResultRow(rows, "SAREXT", NumberOrDash(e.UnavailableIndicator2(s.high, s.low), "%.4f"));
    AddResultRow(rows, "MIN20", NumberOrDash(e.ComputeMin(s.close, 20), "%.4f"));
    AddResultRow(rows, "MAX20", NumberOrDash(e.ComputeMax(s.close, 20), "%.4f"));
    AddResultRow(rows, "MINMAX20", PairText(e.ComputeMinMax(s.close, 20), "MIN=%.4f MAX=%.4f"));
    // These indexes count from the start of the whole series. With 100 bars, a 20-bar window gives
    // positions 80 through 99, not 0 through 19.
    AddResultRow(rows, "MININDEX20", IndexOrDash(e.ComputeMinIndex(s.close, 20)));
    AddResultRow(rows, "MAXINDEX20", IndexOrDash(e.ComputeMaxIndex(s.close, 20)));
    // Called on its own rather than built from the two single-index calls above, so all three rows
    // come from the engine's own answers.
    const IndexPair indexes = e.ComputeMinMaxIndex(s.close, 20);
    AddResultRow(rows, "MINMAXINDEX20",
                 indexes.valid ? FormatC("MIN=%d MAX=%d", indexes.minIndex, indexes.maxIndex) : std::string(kDash));
    AddResultRow(rows, "MIDPOINT20", NumberOrDash(e.ComputeMidpoint(s.close, 20), "%.4f"));
    AddResultRow(rows, "MIDPRICE20", NumberOrDash(e.ComputeMidprice(s.high, s.low, 20), "%.4f"));
    AddResultRow(rows, "SUM20", NumberOrDash(e.ComputeSum(s.close, 20), "%.4f"));
    AddResultRow(rows, "LINEARREG20", NumberOrDash(e.UnavailableIndicator2(s.close, 20), "%.4f"));
    AddResultRow(rows, "LINEARREG_SLOPE20", NumberOrDash(e.UnavailableIndicator2(s.close, 20), "%.6f"));
    AddResultRow(rows, "LINEARREG_ANGLE20", NumberOrDash(e.UnavailableIndicator2(s.close, 20), "%.4f"));
    AddResultRow(rows, "LINEARREG_INTERCEPT20", NumberOrDash(e.UnavailableIndicator2(s.close, 20), "%.4f"));
    AddResultRow(rows, "TSF20", NumberOrDash(e.UnavailableIndicator2(s.close, 20), "%.4f"));
    AddResultRow(rows, "CORREL20", NumberOrDash(e.UnavailableIndicator3(s.close, s.open, 20), "%.4f"));
    AddResultRow(rows, "BETA20", NumberOrDash(e.UnavailableIndicator3(s.close, s.open, 20), "%.4f"));
    AddResultRow(rows, "HT_DCPERIOD", NumberOrDash(e.UnavailableIndicator1(s.close), "%.4f"));
    AddResultRow(rows, "HT_DCPHASE", NumberOrDash(e.UnavailableIndicator1(s.close), "%.4f"));
    // Both Hilbert pair rows use the same placeholder and differ only in their labels.
    AddResultRow(rows, "HT_PHASOR", PairText(e.UnavailablePair1(s.close), "IN=%.4f Q=%.4f"));
    AddResultRow(rows, "HT_SINE", PairText(e.UnavailablePair1(s.close), "S=%.4f LEAD=%.4f"));
    AddResultRow(rows, "HT_TRENDMODE", NumberOrDash(e.UnavailableIndicator1(s.close), "%.0f"));
    // barCount is every bar of the answer, not the 20-bar window used above.
    AddResultRow(rows, "样本条数", FormatC("%zu", barCount));
}

}  // namespace

// The steps run in a fixed order: error text, then empty bars, then the header rows, then one
// category.
IndicatorTableResult BuildIndicatorAnalysisRows(const IndicatorEngine& engine, const BarSeries& series,
                                                const std::string& errorText, const std::string& category,
                                                const ErrorMessageFormatter& formatError) {
    IndicatorTableResult result;
    if (!errorText.empty()) {
        // When formatError tests false, the raw error text is shown.
        AddResultRow(result.rows, "错误", formatError ? formatError(errorText) : errorText);
        result.statusText = "指标分析加载失败";
        return result;
    }
    // An empty answer gets a single hint row and no category rows.
    if (series.bars.empty()) {
        // The status line keeps the fetch's own text.
        AddResultRow(result.rows, "提示", "无数据");
        return result;
    }

    // Built only after the empty check, so every category function can assume non-empty columns.
    const BarColumns columns(series.bars);
    // A reference into series.bars, valid only while the series passed in lives.
    const TickEntry& latest = series.bars.back();
    AddResultRow(result.rows, "最新时间", latest.t);
    AddResultRow(result.rows, "最新收盘价", NumberOrDash(latest.c, "%.4f"));
    AddResultRow(result.rows, "指标分类", category);

    // std::string compared with a const char* compares the text, not the pointers.
    if (category == kCategoryTrend) {
        AddTrendRows(engine, columns, result.rows);
    } else if (category == kCategoryMomentum) {
        AddMomentumRows(engine, columns, result.rows);
    } else if (category == kCategoryVolatility) {
        AddVolatilityRows(engine, columns, result.rows);
    } else if (category == kCategoryVolume) {
        AddVolumeRows(engine, columns, latest, result.rows);
    } else {
        // The only branch that needs the bar count; kCategoryStatistics and any unknown text both
        // end up here.
        AddStatisticsRows(engine, columns, series.bars.size(), result.rows);
    }
    // Both this success status and the failure status are set only on their own paths.
    result.statusText = "指标分析更新完成";
    return result;
}
