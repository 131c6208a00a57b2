// A save of the alert state killed at any moment leaves the last whole file: no alert is lost.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/state_files.h"
#include "support/scratch_dir.h"

namespace {

TEST(AlertStateFile, KilledWhileSavingLosesNoAlert) {
    ScratchDir dir;
    const std::string path = dir.path() + "/alert_state.json";
    AlertState state;
    for (int i = 1; i <= 200; ++i) {
        AlertTask task;
        task.id = i;
        task.stock = StockItem{"平安银行", "000001", "sz"};
        task.target = 10 + i / 100.0;
        state.alerts.push_back(task);
        state.alertHits.push_back("浦发银行 600000 触发 7.12");
    }
    state.nextAlertId = 201;
    ASSERT_TRUE(SaveAlertStateFile(path, state));

    for (int round = 0; round < 20; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves the same alerts over and over until killed.
            for (;;) SaveAlertStateFile(path, state);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500 + round * 700));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        AlertState loaded;
        ASSERT_TRUE(LoadAlertStateFile(path, loaded)) << "round " << round;
        ASSERT_EQ(loaded.alerts.size(), 200u) << "round " << round;
        EXPECT_EQ(loaded.alertHits.size(), 200u);
        EXPECT_EQ(loaded.nextAlertId, 201);
    }
}

}  // namespace
