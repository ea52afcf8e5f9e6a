// mission-tool check --strict and fix, run as programs on mission files.
#include <nlohmann/json.hpp>

#include "../mission/mission_fixture.h"
#include "tool_fixture.h"

using nlohmann::json;

namespace {

// A 6 x 5 mission the editor could save: the commando and a pistol man on
// route 1, a barrel, an ELIMINATE target on the pistol man and a CHECKPOINT.
void soundMission() {
    resetMission(mission);
    mission.width = 6;
    mission.height = 5;
    mission.routeCount = 1;
    mission.routes[0].pointCount = 2;
    mission.routes[0].x[0] = 1, mission.routes[0].y[0] = 1;
    mission.routes[0].x[1] = 4, mission.routes[0].y[1] = 3;
    mission.objectCount = 3;
    mission.objects[0] = {0, 0, 0};
    mission.objects[1] = {2, 2, 1};
    mission.objects[2] = {3, 1, 21};
    mission.routeNumbers[0] = mission.routeNumbers[1] = 1;
    mission.targetCount = 2;
    mission.targets[0] = {TargetEliminate, 1, 0};
    mission.targets[1] = {TargetGo, 5 * 256 + 4, 1};
}

// The same after two rows were dropped with the size arrows, and a unit
// placed while "NEW.." was selected in the routes list.
void droppedRows() {
    soundMission();
    mission.height = 2;
    mission.objects[3] = {1, 0, 6};
    mission.routeNumbers[3] = 2;
    mission.objectCount = 4;
}

}  // namespace

class DoctorCliTest : public ToolTest {
protected:
    std::string save(const char* name) {
        EXPECT_EQ(saveMission(path(name).c_str()), MissionOk);
        return path(name);
    }
};

TEST_F(DoctorCliTest, StrictCheckPrintsEachProblemWithItsCell) {
    soundMission();
    const std::string sound = save("SOUND.MAP");
    soundMission();
    mission.routeNumbers[0] = 0;  // the commando off route 1: one unit still follows it
    mission.objects[1].type = 20;  // and the pistol man a table: no unit left besides the commando
    mission.targets[0].kind = TargetTake;
    const std::string warned = save("WARNED.MAP");
    droppedRows();
    const std::string broken = save("BROKEN.MAP");

    const ToolRun ok = tool("check --strict " + sound + " " + warned);
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.out, sound + ": ok\n" + warned + ": warning: NO UNIT FOLLOWS ROUTE 1\n" + warned +
                          ": warning: NO UNIT BESIDES THE COMMANDO\n");

    const ToolRun bad = tool("check --strict " + broken + " " + sound);
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, broken + ": error: PISTOL MAN OUTSIDE THE MAP AT (3, 3)\n" + broken +
                           ": error: ROUTE 1 POINT 2 OUTSIDE THE MAP AT (5, 4)\n" + broken +
                           ": error: CHECKPOINT TARGET 2 OUTSIDE THE MAP AT (6, 5)\n" + broken +
                           ": error: CIVILIAN AT (2, 1) FOLLOWS MISSING ROUTE 2\n" + sound + ": ok\n");

    // Without --strict only the reading is checked, as before.
    const ToolRun plain = tool("check " + broken);
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.out, broken + ": ok\n");

    // For tools: the same problems, cells zero-based as in all JSON. A file
    // name that is not UTF-8 is written with replacement characters.
    const ToolRun asJson = tool("check --strict --json " + broken + " " + path("NO\xffNE.MAP"));
    EXPECT_EQ(asJson.status, 1);
    const json report = json::parse(asJson.out);
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0]["file"], broken);
    EXPECT_EQ(report[0]["errors"], 4);
    EXPECT_EQ(report[0]["warnings"], 0);
    const json& first = report[0]["problems"][0];
    EXPECT_EQ(first["severity"], "error");
    EXPECT_EQ(first["rule"], "object-outside-map");
    EXPECT_EQ(first["text"], "PISTOL MAN OUTSIDE THE MAP AT (3, 3)");
    EXPECT_EQ(first["cell"], json({{"column", 2}, {"row", 2}}));
    EXPECT_EQ(report[0]["problems"][1]["route"], 0);
    EXPECT_EQ(report[0]["problems"][2]["target"], 1);
    EXPECT_TRUE(report[1].contains("unreadable"));
    EXPECT_EQ(report[1]["file"], path("NO\xef\xbf\xbdNE.MAP"));

    EXPECT_EQ(tool("check --json " + broken).status, 2);
}

TEST_F(DoctorCliTest, FixMendsWritesAMissionThatChecksCleanAndLeavesTheInput) {
    droppedRows();
    mission.targets[2] = {TargetGo, 1 * 256 + 1, 1};  // a checkpoint that stays on the map
    mission.targetCount = 3;
    const std::string in = save("BROKEN.MAP");
    const Bytes before = readFileBytes(in);
    const std::string out = path("FIXED.MAP");

    const ToolRun run = tool("fix " + in + " " + out);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, in + ": fixed: REMOVED PISTOL MAN AT (3, 3): OUTSIDE THE MAP\n" + in +
                           ": fixed: REMOVED ELIMINATE TARGET 1: ITS OBJECT WENT\n" + in +
                           ": fixed: CIVILIAN AT (2, 1) NOW FOLLOWS NO ROUTE, NOT MISSING ROUTE 2\n" + in +
                           ": fixed: DROPPED ROUTE 1 POINT 2 OUTSIDE THE MAP AT (5, 4)\n" + in +
                           ": fixed: DROPPED CHECKPOINT TARGET 1 OUTSIDE THE MAP AT (6, 5)\n" + in +
                           ": 5 changes, written to " + out + "\n");
    EXPECT_EQ(readFileBytes(in), before);

    const ToolRun check = tool("check --strict " + out);
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(check.out, out + ": warning: ROUTE 1 HAS ONLY ONE POINT\n");
    // The editor opens it.
    resetMission(mission);
    ASSERT_EQ(loadMission(out.c_str()), MissionOk);
    EXPECT_EQ(mission.height, 2);
    EXPECT_EQ(mission.objectCount, 3);
    ASSERT_EQ(mission.targetCount, 1);
    EXPECT_EQ(mission.targets[0].reference, 1 * 256 + 1);
}

// What Save would refuse is not written; the output is never the input.
TEST_F(DoctorCliTest, FixWritesNothingSaveWouldRefuse) {
    droppedRows();  // its only targets go with what lies outside
    const std::string in = save("BROKEN.MAP");
    const Bytes before = readFileBytes(in);
    const ToolRun run = tool("fix " + in + " " + path("FIXED.MAP"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no target is left, which the editor would refuse to save"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(path("FIXED.MAP")));

    const ToolRun same = tool("fix " + in + " " + dir + "/./BROKEN.MAP");
    EXPECT_EQ(same.status, 2);
    EXPECT_EQ(readFileBytes(in), before);
}
