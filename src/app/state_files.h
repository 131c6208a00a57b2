#pragma once
// alert_state.json (the price alerts and their hits) and auto_broadcast_state.json (the broadcast
// mode, interval and queue): compact JSON, read leniently, replaced whole on every save.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"

struct AlertState {
    int32_t nextAlertId = 1;
    std::vector<AlertTask> alerts;
    std::vector<std::string> alertHits;
};

inline constexpr int32_t kBroadcastModeInterval = 0;
inline constexpr int32_t kBroadcastModeChange = 1;

struct BroadcastState {
    int32_t mode = kBroadcastModeInterval;
    int32_t intervalSeconds = 10;
    std::map<std::string, BroadcastTask> tasks;  // by code, byte-wise ascending
    std::vector<std::string> order;
    int32_t position = 0;
    std::deque<std::string> rotation;
};

std::string AlertStatePath(bool create);
std::string AutoBroadcastStatePath(bool create);

// At start, before anything saves: removes the temporary files that saves of the program's own state
// and settings files left in the data folder when the program was killed during a save.
void RemoveStaleStateTempFiles();

// Apply a file's text to the state; false (state untouched) for an empty text, malformed JSON or a
// root that is not an object.
bool ParseAlertState(std::string_view text, AlertState& state);
bool ParseAutoBroadcastState(std::string_view text, BroadcastState& state);
std::string SerializeAlertState(const AlertState& state);
std::string SerializeAutoBroadcastState(const BroadcastState& state);

// Reading leaves the state as it was when the file is missing or unreadable; writing replaces the
// file atomically and reports whether it could.
bool LoadAlertStateFile(const std::string& path, AlertState& state);
bool LoadAutoBroadcastStateFile(const std::string& path, BroadcastState& state);
bool SaveAlertStateFile(const std::string& path, const AlertState& state);
bool SaveAutoBroadcastStateFile(const std::string& path, const BroadcastState& state);
