/*
 * Reads and writes the two JSON state files, one for price alerts and one for the auto-broadcast
 * queue. Each Load reads the whole file and hands its text to a Parse function. That function
 * builds a document through ParseObject and copies into the state only the members that have the
 * expected type. Each Save serializes the whole state with a streaming writer and passes the text
 * to WriteFileAtomically. Paths come from StatePath, which is empty when there is no data folder,
 * and every Load and Save returns false for an empty path.
 */
#include "app/state_files.h"

#include <cmath>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "account/login_prefs.h"
#include "api/quotes/snapshot_cache.h"
#include "app/ui_prefs.h"
#include "core/atomic_file.h"
#include "core/data_folder.h"

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Fills doc only when the text is a JSON object, and callers rely on a false return to leave their
// state unchanged. The iterative flag makes RapidJSON parse with an explicit stack instead of
// recursion, so deeply nested input does not grow the call stack.
bool ParseObject(std::string_view text, rapidjson::Document& doc) {
    if (text.empty()) return false;
    // A byte order mark is not JSON; the in-memory parser would skip it silently.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) return false;
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    return !doc.HasParseError() && doc.IsObject();
}

// Null when the member is absent, so callers can test presence and type in one condition.
const rapidjson::Value* Member(const rapidjson::Value& object, const char* name) {
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// Leaves out untouched when the member is missing or is not a string, so the field keeps its
// default. The stored length is used rather than the terminator, so a string holding a zero byte
// is kept whole.
void ReadString(const rapidjson::Value& object, const char* name, std::string& out) {
    const rapidjson::Value* v = Member(object, name);
    if (v && v->IsString()) out.assign(v->GetString(), v->GetStringLength());
}

void WriteString(JsonWriter& w, const char* key, const std::string& value) {
    w.Key(key);
    w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

// RapidJSON refuses to write NaN or infinity and would leave a broken document behind.
void WriteNumber(JsonWriter& w, const char* key, double value) {
    w.Key(key);
    w.Double(std::isfinite(value) ? value : 0.0);
}

// Empty when GetAppDataDir gives no folder, and every Load and Save treats that as failure. The
// create flag is passed straight through to GetAppDataDir.
std::string StatePath(const char* name, bool create) {
    std::string dir = GetAppDataDir(create);
    if (dir.empty()) return std::string();
    return dir + "/" + name;
}

}  // namespace

std::string AlertStatePath(bool create) { return StatePath("alert_state.json", create); }
std::string AutoBroadcastStatePath(bool create) { return StatePath("auto_broadcast_state.json", create); }

// Paths are gathered with create false, so collecting them never makes a folder. Entries that come
// back empty are passed along as they are.
void RemoveStaleStateTempFiles() {
    std::vector<std::string> paths = {AlertStatePath(false), AutoBroadcastStatePath(false), UiPrefsPath(false),
                                      LoginPrefsPath(false)};
    // The snapshot cache lives in the client's data folder, which is not always the same one.
    if (std::string dir = GetClientDataDir(false); !dir.empty()) paths.push_back(dir + "/" + kFullQuotesCacheFile);
    RemoveStaleTempFiles(paths);
}

// On success both lists are rebuilt and nextAlertId is recomputed so it ends above every kept id.
// For example, next_id 3 with a task of id 5 and then a task of id 0 gives: id 5 raises the
// counter to 6, the id-0 task takes 6, and the counter ends at 7.
bool ParseAlertState(std::string_view text, AlertState& state) {
    rapidjson::Document doc;
    if (!ParseObject(text, doc)) return false;

    const rapidjson::Value* nextId = Member(doc, "next_id");
    // A next_id that is missing, not an integer, or below 1 falls back to 1.
    state.nextAlertId = 1;
    if (nextId && nextId->IsInt()) state.nextAlertId = nextId->GetInt() < 1 ? 1 : nextId->GetInt();
    state.alerts.clear();
    state.alertHits.clear();

    const rapidjson::Value* tasks = Member(doc, "tasks");
    if (tasks && tasks->IsArray()) {
        for (const rapidjson::Value& item : tasks->GetArray()) {
            if (!item.IsObject()) continue;
            AlertTask task;
            if (const rapidjson::Value* v = Member(item, "id"); v && v->IsInt()) task.id = v->GetInt();
            if (const rapidjson::Value* v = Member(item, "target"); v && v->IsNumber()) task.target = v->GetDouble();
            if (const rapidjson::Value* v = Member(item, "is_up"); v && v->IsBool()) task.is_up = v->GetBool();
            if (const rapidjson::Value* v = Member(item, "triggered"); v && v->IsBool()) task.triggered = v->GetBool();
            ReadString(item, "trigger_time", task.trigger_time);
            ReadString(item, "code", task.stock.code);
            ReadString(item, "name", task.stock.name);
            ReadString(item, "market", task.stock.market);
            // A task with no positive id takes the next free one. Both branches stop at INT32_MAX
            // so the counter never overflows, and a stored id of INT32_MAX leaves the counter
            // where it is.
            if (task.id > 0) {
                if (task.id < INT32_MAX && task.id + 1 > state.nextAlertId) state.nextAlertId = task.id + 1;
            } else {
                task.id = state.nextAlertId;
                if (state.nextAlertId < INT32_MAX) ++state.nextAlertId;
            }
            // A task with an empty code or a target of 0 or less is dropped, even though an id may
            // already have been given to it above.
            if (!task.stock.code.empty() && task.target > 0) state.alerts.push_back(task);
        }
    }
    // Hits are kept as plain strings in file order, and entries that are not strings are skipped.
    const rapidjson::Value* hits = Member(doc, "hits");
    if (hits && hits->IsArray()) {
        for (const rapidjson::Value& hit : hits->GetArray()) {
            if (hit.IsString()) state.alertHits.emplace_back(hit.GetString(), hit.GetStringLength());
        }
    }
    return true;
}

// On success, mode and interval_seconds keep their current values when absent or mistyped. Tasks,
// order, position and rotation are reset, so a loaded state starts its rotation from the
// beginning.
bool ParseAutoBroadcastState(std::string_view text, BroadcastState& state) {
    rapidjson::Document doc;
    if (!ParseObject(text, doc)) return false;

    // Any string other than "change" selects the interval mode.
    if (const rapidjson::Value* v = Member(doc, "mode"); v && v->IsString()) {
        state.mode = std::string_view(v->GetString(), v->GetStringLength()) == "change" ? kBroadcastModeChange
                                                                                        : kBroadcastModeInterval;
    }
    if (const rapidjson::Value* v = Member(doc, "interval_seconds"); v && v->IsInt()) {
        // An interval below 1 second is raised to 1.
        state.intervalSeconds = v->GetInt() < 1 ? 1 : v->GetInt();
    }
    state.tasks.clear();
    state.order.clear();
    state.position = 0;
    state.rotation.clear();

    const rapidjson::Value* tasks = Member(doc, "tasks");
    if (tasks && tasks->IsArray()) {
        for (const rapidjson::Value& item : tasks->GetArray()) {
            if (!item.IsObject()) continue;
            BroadcastTask task;
            ReadString(item, "code", task.stock.code);
            ReadString(item, "name", task.stock.name);
            ReadString(item, "market", task.stock.market);
            if (const rapidjson::Value* v = Member(item, "last_price"); v && v->IsNumber()) {
                task.last_price = v->GetDouble();
            }
            if (const rapidjson::Value* v = Member(item, "last_announced"); v && v->IsInt64()) {
                task.last_announced = v->GetInt64();
            }
            // Tasks are keyed by code, so a later entry with the same code replaces the earlier
            // one, and an entry without a code is skipped.
            if (task.stock.code.empty()) continue;
            state.tasks[task.stock.code] = task;
        }
    }
    // Only codes that have a task are kept, in file order.
    const rapidjson::Value* order = Member(doc, "order");
    if (order && order->IsArray()) {
        for (const rapidjson::Value& code : order->GetArray()) {
            if (!code.IsString()) continue;
            std::string text(code.GetString(), code.GetStringLength());
            if (state.tasks.count(text)) state.order.push_back(text);
        }
    }
    // When no usable order is found, every task is queued in the map's ascending code order. For
    // example, tasks 600000 and 000001 give the order 000001, 600000.
    if (state.order.empty()) {
        for (const auto& entry : state.tasks) state.order.push_back(entry.first);
    }
    return true;
}

// Writes the members the parser reads. The target goes through WriteNumber, so a non-finite target
// is stored as 0, and the parser then drops that task as having a non-positive target.
std::string SerializeAlertState(const AlertState& state) {
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    w.Key("next_id");
    w.Int(state.nextAlertId);
    w.Key("tasks");
    w.StartArray();
    for (const AlertTask& task : state.alerts) {
        w.StartObject();
        w.Key("id");
        w.Int(task.id);
        WriteString(w, "code", task.stock.code);
        WriteString(w, "name", task.stock.name);
        WriteString(w, "market", task.stock.market);
        WriteNumber(w, "target", task.target);
        w.Key("is_up");
        w.Bool(task.is_up);
        w.Key("triggered");
        w.Bool(task.triggered);
        WriteString(w, "trigger_time", task.trigger_time);
        w.EndObject();
    }
    w.EndArray();
    w.Key("hits");
    w.StartArray();
    for (const std::string& hit : state.alertHits) w.String(hit.data(), static_cast<rapidjson::SizeType>(hit.size()));
    w.EndArray();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Tasks are written in the map's code order. Position and rotation are not written, which matches
// the parser resetting them on load.
std::string SerializeAutoBroadcastState(const BroadcastState& state) {
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    WriteString(w, "mode", state.mode == kBroadcastModeChange ? "change" : "interval");
    w.Key("interval_seconds");
    w.Int(state.intervalSeconds);
    w.Key("tasks");
    w.StartArray();
    for (const auto& [code, task] : state.tasks) {
        w.StartObject();
        WriteString(w, "code", task.stock.code);
        WriteString(w, "name", task.stock.name);
        WriteString(w, "market", task.stock.market);
        WriteNumber(w, "last_price", task.last_price);
        w.Key("last_announced");
        w.Int64(task.last_announced);
        w.EndObject();
    }
    w.EndArray();
    w.Key("order");
    w.StartArray();
    for (const std::string& code : state.order) w.String(code.data(), static_cast<rapidjson::SizeType>(code.size()));
    w.EndArray();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// An empty path or a failed read returns false before any parsing, leaving the state as it was.
bool LoadAlertStateFile(const std::string& path, AlertState& state) {
    std::string text;
    if (path.empty() || !ReadWholeFile(path, text)) return false;
    return ParseAlertState(text, state);
}

bool LoadAutoBroadcastStateFile(const std::string& path, BroadcastState& state) {
    std::string text;
    if (path.empty() || !ReadWholeFile(path, text)) return false;
    return ParseAutoBroadcastState(text, state);
}

// The text is built in full before WriteFileAtomically is called. An empty path returns false
// without serializing anything.
bool SaveAlertStateFile(const std::string& path, const AlertState& state) {
    return !path.empty() && WriteFileAtomically(path, SerializeAlertState(state));
}

bool SaveAutoBroadcastStateFile(const std::string& path, const BroadcastState& state) {
    return !path.empty() && WriteFileAtomically(path, SerializeAutoBroadcastState(state));
}
