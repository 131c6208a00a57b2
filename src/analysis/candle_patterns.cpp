/*
 * Reads candlestick patterns from the newest bar, and the bar before it, of four equally long
 * price series, and turns pattern codes into Chinese names. PatternAnalyzer only forwards to an
 * IndicatorEngine. Each rule is tested on its own, so a bar can yield several hits. The name table
 * is a fixed array of 66 code and name pairs, loaded into a map on the first lookup.
 */
#include "analysis/candle_patterns.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <unordered_map>

std::vector<PatternHit> IndicatorEngine::DetectCandlePatterns(const Series& open, const Series& high,
                                                              const Series& low, const Series& close) const {
    std::vector<PatternHit> hits;
    const size_t n = close.size();
    // Three bars are asked for although no rule looks further back than the previous bar.
    if (n < 3 || open.size() != n || high.size() != n || low.size() != n) return hits;

    const double o = open[n - 1];
    const double h = high[n - 1];
    const double l = low[n - 1];
    const double c = close[n - 1];
    const double body = std::fabs(c - o);
    const double upperShadow = h - std::max(o, c);
    const double lowerShadow = std::min(o, c) - l;
    // The floor keeps a bar with high equal to low from dividing by zero: body 0 over 1e-9 gives
    // ratio 0, a DOJI.
    const double range = std::max(h - l, 1e-9);
    const double ratio = body / range;

    // Each test stands alone; every comparison with a NaN operand is false.
    if (ratio <= 0.1) hits.push_back({"DOJI", 100});
    // Example: o 10, c 10.4, h 10.5, l 9 give body 0.4, upper 0.1, lower 1.0; 1.0 is above 0.8 and
    // 0.4 above 0.1, so HAMMER; the ratio of 0.27 is no DOJI.
    if (lowerShadow > 2.0 * body && body > upperShadow) hits.push_back({"HAMMER", 80});
    if (upperShadow > 2.0 * body && body > lowerShadow) hits.push_back({"SHOOTINGSTAR", -80});

    const double o1 = open[n - 2];
    const double c1 = close[n - 2];
    // The previous bar fell and the newest rose with a body covering it: o1 10.5, c1 10, o 9.9, c
    // 10.6 is bullish. The else keeps the two engulfing hits apart.
    if (o1 > c1 && c > o && c >= o1 && c1 >= o) {
        hits.push_back({"ENGULFING_BULL", 100});
    } else if (c1 > o1 && o > c && o >= c1 && o1 >= c) {
        hits.push_back({"ENGULFING_BEAR", -100});
    }
    return hits;
}

std::vector<PatternHit> PatternAnalyzer::DetectPatterns(const IndicatorEngine::Series& open,
                                                        const IndicatorEngine::Series& high,
                                                        const IndicatorEngine::Series& low,
                                                        const IndicatorEngine::Series& close) const {
    // Without an engine nothing is found.
    if (!engine_) return {};
    return engine_->DetectCandlePatterns(open, high, low, close);
}

namespace {

// A pattern code and its UTF-8 Chinese name; several codes share a name.
struct PatternName {
    const char* code;
    const char* name;
};

// The codes of the outside library's candlestick functions come first (they are named only should such a
// library supply them), then the codes of the built-in detector.
constexpr PatternName kPatternNames[] = {
    {"CDLENGULFING", "吞没形态"},
    {"CDLHAMMER", "锤头"},
    {"CDLDOJI", "十字星"},
    {"CDLMORNINGSTAR", "启明星"},
    {"CDLEVENINGSTAR", "黄昏星"},
    {"CDLSHOOTINGSTAR", "射击之星"},
    {"CDLHARAMI", "孕线"},
    {"CDLPIERCING", "刺透形态"},
    {"CDLDARKCLOUDCOVER", "乌云压顶"},
    {"CDL3WHITESOLDIERS", "三个白兵"},
    {"CDL3BLACKCROWS", "三只乌鸦"},
    {"CDL3INSIDE", "三内部上涨和下跌"},
    {"CDL3OUTSIDE", "三外部上涨和下跌"},
    {"CDL3STARSINSOUTH", "南方三星"},
    {"CDLMORNINGDOJISTAR", "十字晨星"},
    {"CDLEVENINGDOJISTAR", "十字暮星"},
    {"CDLHARAMICROSS", "十字孕线"},
    {"CDLINVERTEDHAMMER", "倒锤头"},
    {"CDLDRAGONFLYDOJI", "蜻蜓十字"},
    {"CDLGRAVESTONEDOJI", "墓碑十字"},
    {"CDLMARUBOZU", "光头光脚"},
    {"CDLTAKURI", "探水竿"},
    {"CDLSPINNINGTOP", "纺锤"},
    {"CDLBELTHOLD", "捉腰带线"},
    {"CDL3LINESTRIKE", "三线打击"},
    {"CDLBREAKAWAY", "脱离"},
    {"CDLCLOSINGMARUBOZU", "收盘缺影线"},
    {"CDLCOUNTERATTACK", "反击线"},
    {"CDLDOJISTAR", "十字星线"},
    {"CDLHANGINGMAN", "上吊线"},
    {"CDLHIGHWAVE", "风高浪大线"},
    {"CDLLONGLEGGEDDOJI", "长脚十字"},
    {"CDLONNECK", "颈上线"},
    {"CDLRISEFALL3METHODS", "上升/下降三法"},
    {"CDLSEPARATINGLINES", "分离线"},
    {"CDLSTICKSANDWICH", "条形三明治"},
    {"CDLTHRUSTING", "插入形态"},
    {"CDLTRISTAR", "三星"},
    {"CDLUNIQUE3RIVER", "奇特三河床"},
    {"CDLUPSIDEGAP2CROWS", "向上跳空的两只乌鸦"},
    {"CDLXSIDEGAP3METHODS", "上升/下降跳空三法"},
    {"CDL2CROWS", "两只乌鸦"},
    {"CDLABANDONEDBABY", "弃婴"},
    {"CDLADVANCEBLOCK", "大敌当前"},
    {"CDLCONCEALBABYSWALL", "藏婴吞没"},
    {"CDLGAPSIDESIDEWHITE", "向上/下跳空并列阳线"},
    {"CDLHIKKAKE", "Hikkake 形态"},
    {"CDLHIKKAKEMOD", "修正Hikkake"},
    {"CDLHOMINGPIGEON", "家鸽"},
    {"CDLIDENTICAL3CROWS", "三胞胎乌鸦"},
    {"CDLINNECK", "颈内线"},
    {"CDLKICKING", "反冲形态"},
    {"CDLKICKINGBYLENGTH", "反冲(长短)"},
    {"CDLLADDERBOTTOM", "梯底"},
    {"CDLLONGLINE", "长蜡烛"},
    {"CDLMATCHINGLOW", "相同低价"},
    {"CDLMATHOLD", "铺垫"},
    {"CDLRICKSHAWMAN", "黄包车夫"},
    {"CDLSHORTLINE", "短蜡烛"},
    {"CDLSTALLEDPATTERN", "停顿形态"},
    {"CDLTASUKIGAP", "Tasuki跳空"},
    {"DOJI", "十字星"},
    {"HAMMER", "锤头"},
    {"SHOOTINGSTAR", "射击之星"},
    {"ENGULFING_BULL", "看涨吞没"},
    {"ENGULFING_BEAR", "看跌吞没"},
};

// Adding or removing a table entry without changing this count stops the build.
static_assert(std::size(kPatternNames) == 66);

const std::unordered_map<std::string, std::string>& PatternNameTable() {
    // Built once, on first use; the initialisation of a function-local static is thread-safe.
    static const std::unordered_map<std::string, std::string> table = [] {
        std::unordered_map<std::string, std::string> map;
        // All 66 codes differ, so no emplace is skipped and the map holds one entry for each.
        for (const PatternName& entry : kPatternNames) map.emplace(entry.code, entry.name);
        return map;
    }();
    return table;
}

}  // namespace

std::string LookupPatternName(const std::string& code) {
    const auto& table = PatternNameTable();
    const auto it = table.find(code);
    // An unknown code comes back as it was passed, so the caller always has text to show.
    return it == table.end() ? code : it->second;
}
