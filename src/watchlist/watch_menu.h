#pragma once
// The content list's context menu: its command ids and the menu itself.
class wxMenu;

namespace watch_menu {
inline constexpr int kRemove = 2001;
inline constexpr int kMoveUp = 2002;
inline constexpr int kMoveDown = 2003;
inline constexpr int kMoveTop = 2004;
inline constexpr int kMoveBottom = 2005;
inline constexpr int kAdd = 2006;
inline constexpr int kAddAlert = 2007;
inline constexpr int kAddAndMove = 2008;
inline constexpr int kRealtimeTrades = 2010;
inline constexpr int kBigTrades = 2013;
inline constexpr int kFinancialStatements = 2015;
inline constexpr int kCapitalFlow = 2016;
inline constexpr int kChipDistribution = 2017;
inline constexpr int kIntradayMaSub = 2018;
inline constexpr int kMovingAverage = 2019;
inline constexpr int kBroadcastToggle = 2020;
inline constexpr int kAlertManager = 2022;
inline constexpr int kClearAlerts = 2023;
inline constexpr int kGuba = 2024;
inline constexpr int kAnnouncements = 2025;
inline constexpr int kAiAnalysis = 2026;
inline constexpr int kHistoryMa = 2027;
inline constexpr int kAddToBroadcast = 2030;
inline constexpr int kBroadcastSettings = 2031;
inline constexpr int kIntradayData = 2032;
inline constexpr int kQuantSignal = 2033;
inline constexpr int kHistoryIndicators = 2034;
inline constexpr int kMoveToDefault = 2100;
inline constexpr int kMoveToCategory = 2101;
}  // namespace watch_menu

// The menu of the selected stock: the watch variant (reordering, categories, removal) or the list
// variant (adding); for an index the commands it does not support are disabled. Labels carry access keys.
wxMenu* BuildWatchContextMenu(bool watchVariant, bool isIndex, bool broadcasting);
