/*
 * Reads and writes ui_prefs.ini as key=value lines. ParseUiPrefs starts from the UiPrefs defaults
 * and overwrites only the fields whose keys it recognises. FormatUiPrefs writes all nine keys in a
 * fixed order, in the forms ParseUiPrefs reads. The load and save functions add the empty-path and
 * file checks, and WriteFileAtomically replaces the file whole.
 */
#include "app/ui_prefs.h"

#include <climits>

#include "app/text_helpers.h"
#include "core/atomic_file.h"
#include "core/data_folder.h"

namespace {

// Only "1" and "true" are true. Anything else, such as "True" or " 1", reads as false.
bool ReadBool(std::string_view value) { return value == "1" || value == "true"; }

// The C atoi reading (leading white space, optional sign, digits up to the first other character),
// saturated instead of overflowing; 0 and below are stored as 0.
int32_t ReadIndex(std::string_view value) {
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || (value[i] >= '\t' && value[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    long long number = 0;
    while (i < value.size() && value[i] >= '0' && value[i] <= '9') {
        number = number * 10 + (value[i] - '0');
        // Holding number at INT_MAX + 1 keeps it from overflowing on a long run of digits while
        // still marking it as too large.
        if (number > INT_MAX) number = INT_MAX + 1LL;
        ++i;
    }
    if (negative || number <= 0) return 0;
    return number > INT_MAX ? INT_MAX : static_cast<int32_t>(number);
}

const char* BoolText(bool value) { return value ? "1" : "0"; }

}  // namespace

// Empty when there is no data folder. The create flag is passed straight through to GetAppDataDir.
std::string UiPrefsPath(bool create) {
    std::string dir = GetAppDataDir(create);
    if (dir.empty()) return std::string();
    return dir + "/ui_prefs.ini";
}

UiPrefs ParseUiPrefs(std::string_view text) {
    UiPrefs prefs;
    bool channelSeen = false;
    // The key is everything before the first "=" with no trimming, so " watch_auto_refresh=1" is
    // ignored. A later line for the same key overwrites an earlier one.
    for (const std::string& line : SplitLines(text)) {
        if (line.empty()) continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string_view key(line.data(), eq);
        std::string_view value(line.data() + eq + 1, line.size() - eq - 1);
        if (key == "watch_auto_refresh") {
            prefs.watchAutoRefresh = ReadBool(value);
        } else if (key == "watch_quote_details_visible") {
            prefs.watchQuoteDetailsVisible = ReadBool(value);
        } else if (key == "speech_engine") {
            // Any value other than "zhdu" selects kSpeechEngineBoyCtrl.
            prefs.speechEngine = value == "zhdu" ? kSpeechEngineZdsr : kSpeechEngineBoyCtrl;
        } else if (key == "speech_use_independent_channel") {
            prefs.speechUseIndependentChannel = ReadBool(value);
            channelSeen = true;
        } else if (key == "detail_chart_period_selection") {
            prefs.detailChartPeriodSelection = ReadIndex(value);
        } else if (key == "detail_chart_show_ma") {
            prefs.detailChartShowMa = ReadBool(value);
        } else if (key == "detail_chart_main_indicator_selection") {
            prefs.detailChartMainIndicatorSelection = ReadIndex(value);
        } else if (key == "detail_chart_sub_indicator_selection") {
            prefs.detailChartSubIndicatorSelection = ReadIndex(value);
        } else if (key == "detail_chart_adjust_selection") {
            prefs.detailChartAdjustSelection = ReadIndex(value);
        }
    }
    // A file naming the Zhengdu engine without a channel line starts with the channel off.
    if (prefs.speechEngine == kSpeechEngineZdsr && !channelSeen) prefs.speechUseIndependentChannel = false;
    return prefs;
}

std::string FormatUiPrefs(const UiPrefs& prefs) {
    std::string out;
    auto line = [&out](const char* key, const std::string& value) {
        out += key;
        out += '=';
        out += value;
        out += '\n';
    };
    // Negative indices are written as 0, which is also how ReadIndex reads a negative value back.
    auto index = [](int32_t v) { return std::to_string(v < 0 ? 0 : v); };
    line("watch_auto_refresh", BoolText(prefs.watchAutoRefresh));
    line("watch_quote_details_visible", BoolText(prefs.watchQuoteDetailsVisible));
    // Any engine value other than kSpeechEngineZdsr is written as "boyi".
    line("speech_engine", prefs.speechEngine == kSpeechEngineZdsr ? "zhdu" : "boyi");
    line("speech_use_independent_channel", BoolText(prefs.speechUseIndependentChannel));
    line("detail_chart_period_selection", index(prefs.detailChartPeriodSelection));
    line("detail_chart_show_ma", BoolText(prefs.detailChartShowMa));
    line("detail_chart_main_indicator_selection", index(prefs.detailChartMainIndicatorSelection));
    line("detail_chart_sub_indicator_selection", index(prefs.detailChartSubIndicatorSelection));
    line("detail_chart_adjust_selection", index(prefs.detailChartAdjustSelection));
    return out;
}

// A missing path or a failed read gives the defaults instead of an error.
UiPrefs LoadUiPrefsFile(const std::string& path) {
    if (path.empty()) return UiPrefs();
    std::string text;
    if (!ReadWholeFile(path, text)) return UiPrefs();
    return ParseUiPrefs(text);
}

bool SaveUiPrefsFile(const std::string& path, const UiPrefs& prefs) {
    if (path.empty()) return false;
    return WriteFileAtomically(path, FormatUiPrefs(prefs));
}
