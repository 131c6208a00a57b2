/*
 * Tests the built-in candlestick checks and the pattern name lookup. Detect feeds PatternAnalyzer
 * three-bar open, high, low and close series and returns the names it reports, optionally with
 * their scores. A table of cases probes each single-bar pattern and engulfing at its exact
 * thresholds, and a second test pins the scores and the order of the hits. Further tests cover
 * series that are too short or of unequal length, an analyzer without an engine, and the mapping
 * from pattern codes to shown names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/candle_patterns.h"

namespace {

using Series = IndicatorEngine::Series;

// Fields are open, high, low and close, in the order the brace initialisers below use.
struct Bar {
    double o, h, l, c;
};

// Three bars: a neutral first bar, then the previous and the newest bar of the case.
std::vector<std::string> Detect(const Bar& previous, const Bar& newest, std::vector<int32_t>* scores = nullptr) {
    const IndicatorEngine engine;
    // The analyzer holds a pointer to the engine, so the engine must outlive it; here both are
    // locals of this call.
    const PatternAnalyzer analyzer(&engine);
    // The first bar has a zero body, yet no case expects an extra hit from it, so only the newest
    // bar and, for engulfing, the previous bar decide the result.
    const Bar first{50, 60, 40, 50};
    Series o, h, l, c;
    for (const Bar& b : {first, previous, newest}) {
        o.push_back(b.o);
        h.push_back(b.h);
        l.push_back(b.l);
        c.push_back(b.c);
    }
    std::vector<std::string> names;
    // Scores are pushed alongside names, so scores[i] belongs to names[i].
    for (const PatternHit& hit : analyzer.DetectPatterns(o, h, l, c)) {
        names.push_back(hit.name);
        if (scores) scores->push_back(hit.score);
    }
    return names;
}

using Names = std::vector<std::string>;

TEST(CandlePatterns, Table) {
    // Used as the previous bar where a case tests a single-bar pattern alone.
    const Bar plain{10, 11, 9, 10};  // open equal to close: engulfs nothing and is engulfed by nothing
    struct Case {
        const char* what;
        Bar previous;
        Bar newest;
        Names expected;
    };
    // Worked thresholds: body 5.5-4.5=1 over range 10-0=10 gives ratio 0.1, still a doji. For the
    // first hammer, body 0.5 has a lower shadow of 3 and an upper of 0.1. With lower shadow
    // 10-9=1, exactly twice body 0.5, there is no hammer. In the last doji-and-engulfing case,
    // body 0.03 over range 2 is a doji, and its rising body 10.0 to 10.03 covers the falling 10.02
    // to 10.01.
    const std::vector<Case> cases = {
        {"a bar with all four prices equal is only a doji", plain, {7, 7, 7, 7}, {"DOJI"}},
        {"body ratio exactly 0.1 is a doji", plain, {4.5, 10, 0, 5.5}, {"DOJI"}},
        {"body ratio 0.1000001 is not", plain, {4.5, 10, 0, 5.500001}, {}},
        {"hammer: long lower shadow, body above the upper shadow", plain, {10, 10.6, 7, 10.5}, {"HAMMER"}},
        {"lower shadow exactly twice the body is no hammer", plain, {10, 10.5, 9, 10.5}, {}},
        {"shooting star", plain, {10.5, 14, 9.9, 10}, {"SHOOTINGSTAR"}},
        {"open equal to close: doji only, never hammer or star", plain, {10, 10.2, 6, 10}, {"DOJI"}},
        {"bullish engulfing with equal edges", {10, 10.5, 8.5, 9}, {9, 10.2, 8.8, 10}, {"ENGULFING_BULL"}},
        {"bearish engulfing", {9, 10.4, 8.8, 10}, {10.2, 10.3, 8.5, 8.7}, {"ENGULFING_BEAR"}},
        {"close equal to open engulfs nothing", {10, 10.5, 8.5, 9}, {9.5, 9.6, 9.4, 9.5}, {"DOJI"}},
        {"tiny body and long shadows with a smaller previous body: doji and engulfing",
         {10.02, 10.05, 9.95, 10.01}, {10.0, 11, 9, 10.03}, {"DOJI", "ENGULFING_BULL"}},
        {"a NaN in the newest bar: no single-bar pattern", plain, {10, kNoValue, 9, 10.05}, {}},
    };
    for (const Case& tc : cases) {
        // Labels any failure inside the loop with the case's description.
        SCOPED_TRACE(tc.what);
        EXPECT_EQ(Detect(tc.previous, tc.newest), tc.expected);
    }
}

TEST(CandlePatterns, ScoresAndOrder) {
    std::vector<int32_t> scores;
    EXPECT_EQ(Detect({10, 10.5, 8.5, 9}, {9, 10.2, 8.8, 10}, &scores), Names{"ENGULFING_BULL"});
    // Engulfing scores ±100, with the sign following direction; hammer and shooting star score
    // ±80.
    EXPECT_EQ(scores, (std::vector<int32_t>{100}));
    scores.clear();
    EXPECT_EQ(Detect({9, 10.4, 8.8, 10}, {10.2, 10.3, 8.5, 8.7}, &scores), Names{"ENGULFING_BEAR"});
    EXPECT_EQ(scores, (std::vector<int32_t>{-100}));
    scores.clear();
    Detect({10, 11, 9, 10.5}, {10, 10.6, 7, 10.5}, &scores);
    EXPECT_EQ(scores, (std::vector<int32_t>{80}));
    scores.clear();
    Detect({10, 11, 9, 10}, {10.5, 14, 9.9, 10}, &scores);
    EXPECT_EQ(scores, (std::vector<int32_t>{-80}));
    scores.clear();
    // A bullish hammer that also engulfs a small falling bar.
    EXPECT_EQ(Detect({10.2, 10.3, 10.0, 10.1}, {10.1, 10.5, 8, 10.4}, &scores), (Names{"HAMMER", "ENGULFING_BULL"}));
    EXPECT_EQ(scores, (std::vector<int32_t>{80, 100}));
}

TEST(CandlePatterns, NeedThreeBarsOfEqualLength) {
    const IndicatorEngine engine;
    // A perfect engulfing in two bars is not enough.
    EXPECT_TRUE(engine.DetectCandlePatterns({10, 9}, {10.5, 10.2}, {8.5, 8.8}, {9, 10}).empty());
    EXPECT_EQ(engine.DetectCandlePatterns({1, 10, 9}, {1, 10.5, 10.2}, {1, 8.5, 8.8}, {1, 9, 10}).size(), 1u);
    // The open series is one bar short, so nothing is reported even though the other three are
    // valid.
    EXPECT_TRUE(engine.DetectCandlePatterns({1, 10}, {1, 10.5, 10.2}, {1, 8.5, 8.8}, {1, 9, 10}).empty());
    EXPECT_TRUE(engine.DetectCandlePatterns({1, 10, 9}, {1, 10.5, 10.2}, {1, 8.5, 8.8, 1}, {1, 9, 10}).empty());
    // An analyzer without an engine reports nothing, even for bars that would be a doji.
    const PatternAnalyzer none(nullptr);
    EXPECT_TRUE(none.DetectPatterns({7, 7, 7}, {7, 7, 7}, {7, 7, 7}, {7, 7, 7}).empty());
}

TEST(PatternNames, ShownNamesAndUnknownCodes) {
    const std::vector<std::pair<std::string, std::string>> shown = {
        {"DOJI", "十字星"},           {"HAMMER", "锤头"},
        {"SHOOTINGSTAR", "射击之星"}, {"ENGULFING_BULL", "看涨吞没"},
        {"ENGULFING_BEAR", "看跌吞没"}, {"CDLDOJI", "十字星"},
        {"CDLHAMMER", "锤头"},        {"CDLSHOOTINGSTAR", "射击之星"},
        {"CDLENGULFING", "吞没形态"}, {"CDLHIKKAKE", "Hikkake 形态"},
        {"CDLHIKKAKEMOD", "修正Hikkake"}, {"CDLTASUKIGAP", "Tasuki跳空"},
        {"CDLKICKINGBYLENGTH", "反冲(长短)"},
    };
    for (const auto& [code, name] : shown) EXPECT_EQ(LookupPatternName(code), name) << code;
    // Lookup is case-sensitive; unknown codes, including the empty string, come back unchanged.
    EXPECT_EQ(LookupPatternName("doji"), "doji");
    EXPECT_EQ(LookupPatternName("CDLNOSUCH"), "CDLNOSUCH");
    EXPECT_EQ(LookupPatternName(""), "");
}

TEST(PatternNames, EveryCodeOfTheTableHasAName) {
    const char* const codes[] = {
        "CDLENGULFING", "CDLHAMMER", "CDLDOJI", "CDLMORNINGSTAR", "CDLEVENINGSTAR", "CDLSHOOTINGSTAR",
        "CDLHARAMI", "CDLPIERCING", "CDLDARKCLOUDCOVER", "CDL3WHITESOLDIERS", "CDL3BLACKCROWS", "CDL3INSIDE",
        "CDL3OUTSIDE", "CDL3STARSINSOUTH", "CDLMORNINGDOJISTAR", "CDLEVENINGDOJISTAR", "CDLHARAMICROSS",
        "CDLINVERTEDHAMMER", "CDLDRAGONFLYDOJI", "CDLGRAVESTONEDOJI", "CDLMARUBOZU", "CDLTAKURI",
        "CDLSPINNINGTOP", "CDLBELTHOLD", "CDL3LINESTRIKE", "CDLBREAKAWAY", "CDLCLOSINGMARUBOZU",
        "CDLCOUNTERATTACK", "CDLDOJISTAR", "CDLHANGINGMAN", "CDLHIGHWAVE", "CDLLONGLEGGEDDOJI", "CDLONNECK",
        "CDLRISEFALL3METHODS", "CDLSEPARATINGLINES", "CDLSTICKSANDWICH", "CDLTHRUSTING", "CDLTRISTAR",
        "CDLUNIQUE3RIVER", "CDLUPSIDEGAP2CROWS", "CDLXSIDEGAP3METHODS", "CDL2CROWS", "CDLABANDONEDBABY",
        "CDLADVANCEBLOCK", "CDLCONCEALBABYSWALL", "CDLGAPSIDESIDEWHITE", "CDLHIKKAKE", "CDLHIKKAKEMOD",
        "CDLHOMINGPIGEON", "CDLIDENTICAL3CROWS", "CDLINNECK", "CDLKICKING", "CDLKICKINGBYLENGTH",
        "CDLLADDERBOTTOM", "CDLLONGLINE", "CDLMATCHINGLOW", "CDLMATHOLD", "CDLRICKSHAWMAN", "CDLSHORTLINE",
        "CDLSTALLEDPATTERN", "CDLTASUKIGAP", "DOJI", "HAMMER", "SHOOTINGSTAR", "ENGULFING_BULL",
        "ENGULFING_BEAR",
    };
    // Pins the list at 66 codes, so adding or removing one without updating the count fails to
    // compile.
    static_assert(std::size(codes) == 66);
    for (const char* code : codes) {
        const std::string name = LookupPatternName(code);
        EXPECT_FALSE(name.empty()) << code;
        // A name equal to the code would mean the lookup fell through to its unknown-code case.
        EXPECT_NE(name, code) << code;
    }
}

}  // namespace
