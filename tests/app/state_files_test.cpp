/*
 * Tests the alert and auto-broadcast state files: each state is serialized to exact JSON bytes,
 * parsed back leniently, and saved and loaded through whole-file writes. Parsing has two tiers. A
 * malformed document makes the parse fail and leaves the target state as it was. A well-formed
 * document with mistyped fields drops only the bad entries or falls back to defaults. The last
 * tests cover the file layer: save writes exactly the serialized text, load rejects garbage, and
 * start-up cleanup removes only the temporary files left beside known state file names.
 */
#include "app/state_files.h"

#include <gtest/gtest.h>

#include "core/atomic_file.h"
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/data_folder.h"
#include "support/scoped_env.h"
#include "support/scratch_dir.h"

namespace {

// Collects the alert ids in stored order, so a case can compare which tasks survived parsing and
// which id each one received.
std::vector<int32_t> Ids(const AlertState& s) {
    std::vector<int32_t> ids;
    for (const AlertTask& t : s.alerts) ids.push_back(t.id);
    return ids;
}

TEST(AlertStateTest, EmptyStateBytes) {
    // An empty state still writes every key. The broadcast default is interval mode with a
    // ten-second interval.
    EXPECT_EQ(SerializeAlertState(AlertState()), R"({"next_id":1,"tasks":[],"hits":[]})");
    EXPECT_EQ(SerializeAutoBroadcastState(BroadcastState()),
              R"({"mode":"interval","interval_seconds":10,"tasks":[],"order":[]})");
}

TEST(AlertStateTest, FullStateBytesAndRoundTrip) {
    AlertState state;
    state.nextAlertId = 4;
    AlertTask task;
    task.id = 3;
    task.stock = StockItem{"平安银行", "000001", "sz"};
    task.target = 12.0;
    task.is_up = false;
    task.triggered = true;
    task.trigger_time = "2024-01-05 10:00:00";
    state.alerts.push_back(task);
    // The second hit holds a quote, a backslash and a newline, so the expected text proves that
    // each one is escaped.
    state.alertHits = {"平安银行 触发 12.00", "a\"b\\c\n"};
    const std::string text = SerializeAlertState(state);
    // Key order is fixed and the target double is written with a decimal part (12.0), so the
    // comparison is byte for byte.
    EXPECT_EQ(text,
              "{\"next_id\":4,\"tasks\":[{\"id\":3,\"code\":\"000001\",\"name\":\"平安银行\",\"market\":\"sz\","
              "\"target\":12.0,\"is_up\":false,\"triggered\":true,\"trigger_time\":\"2024-01-05 10:00:00\"}],"
              "\"hits\":[\"平安银行 触发 12.00\",\"a\\\"b\\\\c\\n\"]}");
    AlertState back;
    ASSERT_TRUE(ParseAlertState(text, back));
    EXPECT_EQ(back.nextAlertId, 4);
    ASSERT_EQ(back.alerts.size(), 1u);
    EXPECT_EQ(back.alerts[0].stock.name, "平安银行");
    EXPECT_EQ(back.alerts[0].target, 12.0);
    EXPECT_FALSE(back.alerts[0].is_up);
    EXPECT_TRUE(back.alerts[0].triggered);
    EXPECT_EQ(back.alertHits, state.alertHits);
}

// A task with a positive id keeps it, and next_id ends one past the largest id however low the
// stored value is: ids 3 and 7 give 8. A task without a usable id takes the current next_id (5,
// leaving 6). A next_id of 0 is raised to 1 before the task with -2 takes it. A next_id that is
// not an integer ("9" or 3.5) falls back to 1.
TEST(AlertStateTest, IdsAreFixedAndNextIdFollowsThem) {
    struct Case {
        const char* json;
        std::vector<int32_t> ids;
        int32_t nextId;
    } cases[] = {
        {R"({"next_id":2,"tasks":[{"id":3,"code":"a","target":1},{"id":7,"code":"b","target":1}]})", {3, 7}, 8},
        {R"({"next_id":5,"tasks":[{"code":"a","target":1}]})", {5}, 6},
        {R"({"next_id":0,"tasks":[{"id":-2,"code":"a","target":1}]})", {1}, 2},
        {R"({"next_id":"9","tasks":[]})", {}, 1},
        {R"({"next_id":3.5,"tasks":[]})", {}, 1},
        // A dropped alert still takes its id.
        {R"({"next_id":5,"tasks":[{"code":"","target":1},{"code":"b","target":1}]})", {6}, 7},
    };
    for (const Case& c : cases) {
        AlertState state;
        // The streamed JSON text names the failing case in the test output.
        ASSERT_TRUE(ParseAlertState(c.json, state)) << c.json;
        EXPECT_EQ(Ids(state), c.ids) << c.json;
        EXPECT_EQ(state.nextAlertId, c.nextId) << c.json;
    }
}

// Each task is judged on its own. A string target and a target of 0 drop tasks 1 and 2, and the
// bare 3 and "x" entries are skipped. Task 3 survives with its mistyped fields replaced by
// defaults. Non-string hits are dropped and the string ones keep their order.
TEST(AlertStateTest, WrongTypesAreSkippedOneByOne) {
    AlertState state;
    ASSERT_TRUE(ParseAlertState(
        R"({"tasks":[{"id":1,"code":"a","target":"12.5"},{"id":2,"code":"b","target":0},)"
        R"({"id":3,"code":"c","target":5,"is_up":"no","triggered":1,"name":7},3,"x",)"
        R"({"id":4,"code":"d","target":5}],"hits":["a",3,"b",null]})",
        state));
    EXPECT_EQ(Ids(state), (std::vector<int32_t>{3, 4}));
    EXPECT_TRUE(state.alerts[0].is_up);  // missing or mistyped is_up means upward
    // A numeric triggered value (1) reads as false; it is not coerced to true.
    EXPECT_FALSE(state.alerts[0].triggered);
    // A numeric name becomes an empty name rather than failing the task.
    EXPECT_EQ(state.alerts[0].stock.name, "");
    EXPECT_EQ(state.alertHits, (std::vector<std::string>{"a", "b"}));
}

// Each text fails the whole parse: empty, not JSON, a non-object root, data after the object, a
// leading byte order mark, and a trailing comma. The values set before the loop must survive every
// failure, so a failed parse may not leave partial results in the target.
TEST(AlertStateTest, MalformedFilesLeaveTheStateAlone) {
    AlertState state;
    state.nextAlertId = 9;
    state.alertHits = {"kept"};
    for (const char* text : {"", "not json", "[1,2]", R"({"next_id":1} trailing)", "\xEF\xBB\xBF{}", "{\"a\":1,}"}) {
        EXPECT_FALSE(ParseAlertState(text, state)) << text;
        EXPECT_EQ(state.nextAlertId, 9);
        EXPECT_EQ(state.alertHits.size(), 1u);
    }
}

// Only the exact lower-case "change" selects change mode; other strings and non-strings leave
// interval mode. An interval of 0 is raised to 1, while a non-integer (2.5 or "3") keeps the
// default 10. An order naming known codes is kept as given. An empty order is rebuilt from the
// task codes in sorted order. Unknown codes and non-strings are dropped, yet the duplicate 000001
// stays twice.
TEST(BroadcastStateTest, ModeIntervalAndOrder) {
    struct Case {
        const char* json;
        int32_t mode;
        int32_t interval;
        std::vector<std::string> order;
    } cases[] = {
        {R"({"mode":"change","interval_seconds":0})", kBroadcastModeChange, 1, {}},
        {R"({"mode":"CHANGE","interval_seconds":2.5})", kBroadcastModeInterval, 10, {}},
        {R"({"mode":5,"interval_seconds":"3"})", kBroadcastModeInterval, 10, {}},
        {R"({"tasks":[{"code":"600000"},{"code":"000001"}],"order":["600000","000001"]})", 0, 10,
         {"600000", "000001"}},
        {R"({"tasks":[{"code":"600000"},{"code":"000001"}],"order":[]})", 0, 10, {"000001", "600000"}},
        {R"({"tasks":[{"code":"600000"},{"code":"000001"}],"order":["x",1,"000001","000001"]})", 0, 10,
         {"000001", "000001"}},
    };
    for (const Case& c : cases) {
        BroadcastState state;
        ASSERT_TRUE(ParseAutoBroadcastState(c.json, state)) << c.json;
        EXPECT_EQ(state.mode, c.mode) << c.json;
        EXPECT_EQ(state.intervalSeconds, c.interval) << c.json;
        EXPECT_EQ(state.order, c.order) << c.json;
    }
}

// Loading replaces the task map and clears the playback position and rotation, but a missing mode
// key keeps the mode already in the state. Both tasks use code 600000, so the later one replaces
// the earlier, and the task with no code is dropped.
TEST(BroadcastStateTest, LoadingResetsPositionAndRotationAndLaterTaskWins) {
    BroadcastState state;
    state.mode = kBroadcastModeChange;
    state.position = 3;
    state.rotation = {"a", "b"};
    ASSERT_TRUE(ParseAutoBroadcastState(
        R"({"tasks":[{"code":"600000","name":"旧","last_price":1.5,"last_announced":1700000000},)"
        R"({"code":"600000","name":"新","last_price":2,"last_announced":1.5},{"name":"no code"}]})",
        state));
    EXPECT_EQ(state.mode, kBroadcastModeChange);  // missing mode keeps the current one
    EXPECT_EQ(state.position, 0);
    EXPECT_TRUE(state.rotation.empty());
    ASSERT_EQ(state.tasks.size(), 1u);
    const BroadcastTask& task = state.tasks.at("600000");
    EXPECT_EQ(task.stock.name, "新");
    EXPECT_EQ(task.last_price, 2.0);
    // A last_announced of 1.5 is not an integer and reads as 0, while the integer last_price 2 is
    // accepted as a double.
    EXPECT_EQ(task.last_announced, 0);
}

TEST(BroadcastStateTest, SerializesTasksInCodeOrder) {
    BroadcastState state;
    state.mode = kBroadcastModeChange;
    state.intervalSeconds = 30;
    BroadcastTask a;
    a.stock = StockItem{"浦发银行", "600000", "sh"};
    a.last_price = 7.25;
    a.last_announced = 1700000000;
    BroadcastTask b;
    b.stock = StockItem{"平安银行", "000001", "sz"};
    state.tasks[a.stock.code] = a;
    state.tasks[b.stock.code] = b;
    state.order = {"600000", "000001"};
    EXPECT_EQ(SerializeAutoBroadcastState(state),
              "{\"mode\":\"change\",\"interval_seconds\":30,\"tasks\":["
              "{\"code\":\"000001\",\"name\":\"平安银行\",\"market\":\"sz\",\"last_price\":0.0,\"last_announced\":0},"
              "{\"code\":\"600000\",\"name\":\"浦发银行\",\"market\":\"sh\",\"last_price\":7.25,"
              "\"last_announced\":1700000000}],\"order\":[\"600000\",\"000001\"]}");
}

TEST(StateFilesTest, SaveReplacesFileWholeAndLoadReadsItBack) {
    ScratchDir dir;
    const std::string path = dir.File("alert_state.json");
    AlertState state;
    // Loading fails both when the file is missing and when it holds leading whitespace followed by
    // garbage.
    EXPECT_FALSE(LoadAlertStateFile(path, state));  // no file
    ASSERT_TRUE(WriteFileAtomically(path, std::string(10000, ' ') + "garbage"));
    EXPECT_FALSE(LoadAlertStateFile(path, state));
    state.nextAlertId = 2;
    AlertTask task;
    task.id = 1;
    task.stock.code = "600000";
    task.target = 10.5;
    state.alerts.push_back(task);
    ASSERT_TRUE(SaveAlertStateFile(path, state));
    std::string text;
    ASSERT_TRUE(ReadWholeFile(path, text));
    // The saved file holds exactly the serialized text with nothing added, so load and save agree
    // on the format.
    EXPECT_EQ(text, SerializeAlertState(state));
    AlertState back;
    ASSERT_TRUE(LoadAlertStateFile(path, back));
    EXPECT_EQ(Ids(back), (std::vector<int32_t>{1}));

    const std::string broadcastPath = dir.File("auto_broadcast_state.json");
    BroadcastState broadcast;
    broadcast.intervalSeconds = 15;
    ASSERT_TRUE(SaveAutoBroadcastStateFile(broadcastPath, broadcast));
    BroadcastState broadcastBack;
    ASSERT_TRUE(LoadAutoBroadcastStateFile(broadcastPath, broadcastBack));
    EXPECT_EQ(broadcastBack.intervalSeconds, 15);
    // Save reports failure when the parent directory does not exist, rather than creating it.
    EXPECT_FALSE(SaveAlertStateFile(dir.File("no/such/dir.json"), state));
}

// The data folder is resolved through the environment variable set here, so the test works inside
// a scratch directory. A ".tmp." file next to each of the five known names is removed, whether or
// not the finished file exists. A ".tmp." file beside an unknown name (my_notes.txt) and every
// finished file are kept.
TEST(StateFilesTest, StartUpRemovesTheTemporaryFilesOfInterruptedSavesOnly) {
    ScratchDir docs;
    ScopedEnv env("XDG_DOCUMENTS_DIR", docs.path());
    const std::string folder = GetAppDataDir(true);
    ASSERT_FALSE(folder.empty());
    const std::vector<std::string> kept = {
        "alert_state.json", "auto_broadcast_state.json", "endpoints.ini", "my_notes.txt.tmp.abc123", "ui_prefs.ini",
    };
    for (const std::string& name : kept) std::ofstream(folder + "/" + name) << "whole";
    for (const char* name : {"alert_state.json", "auto_broadcast_state.json", "ui_prefs.ini", "login_prefs.ini",
                             "full_quotes_cache.json"}) {
        std::ofstream(folder + "/" + name + ".tmp.Xy3kQ9") << "{\"half";
    }

    RemoveStaleStateTempFiles();

    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(folder)) left.push_back(e.path().filename().string());
    // Directory iteration order is unspecified, so the names are sorted; kept is already listed in
    // sorted order.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, kept);
}

}  // namespace
