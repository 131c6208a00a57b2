// The daily indicator texts of the detail view.
#include <gtest/gtest.h>

#include "ui/detail/indicator_summaries.h"

namespace {

TEST(IndicatorSummaries, Dates) {
    // Full timestamps, unpadded month and day, and compact eight digits all give the same date. An
    // empty or slash-separated string gives 未知日期.
    for (const char* t : {"2024-05-10 15:00:00", "2024-5-10", "20240510"}) {
        EXPECT_EQ(FormatIndicatorDate(t), "2024年05月10日") << t;
    }
    EXPECT_EQ(FormatIndicatorDate(""), "未知日期");
    EXPECT_EQ(FormatIndicatorDate("2024/05/10"), "未知日期");
}

TEST(IndicatorSummaries, DefaultsWhenNothingUsable) {
    EXPECT_EQ(SummarizeDailyMacd({}, ""), "数据不足，暂不能计算");
    HistoryMacdEntry empty;
    empty.t = "2024-05-10";
    // Entries whose has_ flags are all false count as no data, even when they carry a date.
    EXPECT_EQ(SummarizeDailyMacd({empty, empty}, ""), "数据不足，暂不能计算");
    // An error text in the second argument leaves the fallback wording unchanged.
    EXPECT_EQ(SummarizeDailyKdj({}, "timeout"), "数据不足，暂不能计算");
    EXPECT_EQ(SummarizeDailyBoll({}, "x"), "数据不足，暂不能计算");
    const DailyMaTexts ma = SummarizeDailyMa({}, "x");
    EXPECT_EQ(ma.ma5, "暂无");
    EXPECT_EQ(ma.ma60, "暂无");
    EXPECT_EQ(SummarizeMinuteMa({}, ""), "暂无");
}

TEST(IndicatorSummaries, TextsOfTheLatestUsableRow) {
    HistoryMacdEntry macd;
    macd.t = "2024-05-10";
    macd.diff = 0.123;
    macd.dea = 0.101;
    macd.macd = 0.044;
    macd.has_diff = macd.has_dea = macd.has_macd = true;
    HistoryMacdEntry later;
    later.t = "2024-05-11";
    // The later entry has no values, so 10 May is used, and the values print with three decimals.
    EXPECT_EQ(SummarizeDailyMacd({macd, later}, ""), "短线动能(DIF/DEA/MACD)：0.123 / 0.101 / 0.044；更新：2024年05月10日");

    HistoryKdjEntry kdj;
    kdj.t = "20240510";
    kdj.k = 50;
    kdj.has_k = true;
    // Values without their has_ flag read 暂无.
    EXPECT_EQ(SummarizeDailyKdj({kdj}, ""), "K值：50.000，D值：暂无，J值：暂无；更新：2024年05月10日");

    HistoryBollEntry boll;
    boll.t = "2024-05-10";
    boll.u = 12;
    boll.m = 11;
    boll.d = 10;
    boll.has_u = boll.has_m = boll.has_d = true;
    EXPECT_EQ(SummarizeDailyBoll({boll}, ""), "2024年05月10日, 上轨 12.000, 中轨 11.000, 下轨 10.000");

    // The last rows carry only MA60: the chosen row is the last one with MA5, MA10 or MA20.
    HistoryMaEntry full;
    full.ma5 = 1;
    full.ma10 = 2;
    full.ma20 = 3;
    full.has_ma5 = full.has_ma10 = full.has_ma20 = true;
    HistoryMaEntry only60;
    only60.ma60 = 9;
    only60.has_ma60 = true;
    // ma60 reads 暂无 because the chosen row, full, has no MA60; only60 alone is used once nothing
    // else qualifies.
    const DailyMaTexts ma = SummarizeDailyMa({full, only60}, "");
    EXPECT_EQ(ma.ma5, "1.000");
    EXPECT_EQ(ma.ma60, "暂无");
    EXPECT_EQ(SummarizeDailyMa({only60}, "").ma60, "9.000");
    EXPECT_EQ(SummarizeMinuteMa({full}, ""), "MA5 1.000，MA10 2.000，MA20 3.000");
}

}  // namespace
