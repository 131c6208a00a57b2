#pragma once
// ui_prefs.ini: the watch list switches, the speech engine and its channel, and the last chart
// choices of the quote detail view, as nine key=value lines.
#include <cstdint>
#include <string>
#include <string_view>

struct UiPrefs {
    bool watchAutoRefresh = true;
    bool watchQuoteDetailsVisible = true;
    int32_t speechEngine = 0;  // 0 RadAzIruzor ("boyi"), 1 Zhengdu ("zhdu")
    bool speechUseIndependentChannel = true;
    int32_t detailChartPeriodSelection = 0;
    bool detailChartShowMa = true;
    int32_t detailChartMainIndicatorSelection = 0;
    int32_t detailChartSubIndicatorSelection = 0;
    int32_t detailChartAdjustSelection = 0;

    bool operator==(const UiPrefs&) const = default;
};

inline constexpr int32_t kSpeechEngineBoyCtrl = 0;
inline constexpr int32_t kSpeechEngineZdsr = 1;

// Full path of ui_prefs.ini in the data folder; empty when there is no data folder.
std::string UiPrefsPath(bool create);
// Reads the file text over the defaults, leniently (unknown keys and malformed lines are skipped).
UiPrefs ParseUiPrefs(std::string_view text);
// The nine lines, each ending in a line feed.
std::string FormatUiPrefs(const UiPrefs& prefs);
// Defaults when the file is missing or unreadable.
UiPrefs LoadUiPrefsFile(const std::string& path);
// Replaces the file whole; false when it could not be written.
bool SaveUiPrefsFile(const std::string& path, const UiPrefs& prefs);
