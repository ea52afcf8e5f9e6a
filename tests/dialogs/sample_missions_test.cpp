/*
 * Copies every .MAP sample from the source tree's missions folder into the working directory. It
 * opens each one through the Open dialog by its row, checks that it holds what a save needs, saves
 * it under another name and compares the bytes with the sample.
 */
#include "dialog_fixture.h"
#include "dialogs/dialogs.h"
#include "editor/history.h"
#include "mission/missionfile.h"

using namespace dialogtest;

// The missions shipped in missions/ open through the Open button, are ones
// the editor would save (a target, an object, a route), and are written back
// byte for byte.
TEST_F(DialogTest, SampleMissionsOpenAndSaveBackUnchanged) {
    const std::filesystem::path samples = std::filesystem::path(SOURCE_DIR) / "missions";
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(samples))
        if (e.path().extension() == ".MAP") names.push_back(e.path().filename().string());
    // Sorted, so that each name's index is the row it is picked by below.
    std::sort(names.begin(), names.end());
    ASSERT_GE(names.size(), 2u);
    for (const std::string& name : names) std::filesystem::copy_file(samples / name, name);

    for (size_t row = 0; row < names.size(); row++) {
        // An empty mission with no history means nothing is unsaved, so Open goes straight to its
        // list.
        resetMission(mission);
        historyReset();
        headlessClearFrames();
        std::vector<ScriptStep> s;
        click(s, ListX, rowY(static_cast<int>(row)));
        click(s, OkX, OkY);
        // A key for a message box, should the open raise one.
        s.push_back(escapeStep());
        headlessScript(s);
        EXPECT_TRUE(openMissionDialog());
        const std::string& name = names[row];
        EXPECT_EQ(missionFileName, name);
        EXPECT_FALSE(anyFrameShowsMessage(MessageNotMission)) << name;
        EXPECT_GT(mission.targetCount, 0) << name;
        EXPECT_GT(mission.objectCount, 0) << name;
        EXPECT_GT(mission.routeCount, 0) << name;
        EXPECT_LE(mission.width * mission.height, MaxMapCells) << name;
        EXPECT_EQ(mission.objects[0].type, 0) << name << ": the first object is the commando";
        ASSERT_EQ(saveMission("AGAIN.MAP"), MissionOk);
        EXPECT_EQ(readFile("AGAIN.MAP"), readFile(samples / name)) << name;
        // Removed so that the next pass's list holds only the samples.
        std::filesystem::remove("AGAIN.MAP");
    }
}
