/*
 * Tests the undo history kept over the global mission. SetUp resets the mission and then the
 * history, so each test starts with no steps and the reset mission as its base state. A commit
 * records a step only when the mission differs from the newest state. Undo and redo restore whole
 * states, and a change made since the last commit becomes a step before any redo. missionModified
 * compares the current state with the one marked saved.
 */
#include <gtest/gtest.h>

#include "editor/history.h"
#include "mission/mission.h"

namespace {

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetMission(mission);
        historyReset();
    }
};

TEST_F(HistoryTest, UndoAndRedoWalkTheStepsAndANewChangeDropsRedo) {
    mission.terrainPlane[0] = 1;
    historyCommit();
    historyCommit();  // nothing changed: no step
    mission.terrainPlane[0] = 2;
    mission.height = 30;
    historyCommit();
    EXPECT_EQ(historyUndoCount(), 2);

    EXPECT_TRUE(historyUndo());
    EXPECT_EQ(mission.terrainPlane[0], 1);
    // Height 50 is the reset value: undo restores the whole state of the first step, not only the
    // cell that changed.
    EXPECT_EQ(mission.height, 50);
    EXPECT_TRUE(historyRedo());
    EXPECT_EQ(mission.terrainPlane[0], 2);
    EXPECT_EQ(mission.height, 30);
    EXPECT_FALSE(historyRedo());

    EXPECT_TRUE(historyUndo());
    EXPECT_TRUE(historyUndo());
    // The third undo fails because the reset state is the base, not a step.
    EXPECT_FALSE(historyUndo());
    EXPECT_EQ(mission.terrainPlane[0], 0);
    mission.terrainPlane[5] = 3;  // a pending change ends as a step before anything is redone
    EXPECT_FALSE(historyRedo());
    EXPECT_EQ(historyRedoCount(), 0);
    EXPECT_EQ(mission.terrainPlane[5], 3);
}

TEST_F(HistoryTest, KeepsTheNewestStepsOnly) {
    for (int i = 1; i <= HistorySteps + 5; i++) {
        mission.timeLimit = static_cast<int16_t>(i);
        historyCommit();
    }
    EXPECT_EQ(historyUndoCount(), HistorySteps);
    while (historyUndo()) {
    }
    // Of HistorySteps + 5 states the oldest five are dropped, so undoing everything stops at
    // timeLimit 5.
    EXPECT_EQ(mission.timeLimit, 5);
}

TEST_F(HistoryTest, ModifiedUntilBackAtTheSavedState) {
    EXPECT_FALSE(missionModified());
    mission.objectCount = 1;
    EXPECT_TRUE(missionModified());  // a pending change counts too
    historyCommit();
    mission.width = 20;  // what a save's normalisation changes belongs to the saved state
    historyMarkSaved();
    EXPECT_FALSE(missionModified());
    EXPECT_EQ(historyUndoCount(), 1);
    historyUndo();
    EXPECT_TRUE(missionModified());
    historyRedo();
    EXPECT_FALSE(missionModified());
    EXPECT_EQ(mission.width, 20);
    historyReset();
    EXPECT_EQ(historyUndoCount(), 0);
    EXPECT_FALSE(missionModified());
}

}  // namespace
