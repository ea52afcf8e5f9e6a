// mission-tool diff and dump: what changed between two missions in the
// mission's own terms, and the text git shows through its textconv.
#include <algorithm>
#include <sstream>

#include "../mission/mission_fixture.h"
#include "mission/missionfile.h"
#include "tool_fixture.h"
#include "tools/tool_io.h"

namespace {

// The sample mission that every case starts from and that diff compares against; the dump test
// shows it is 30 columns by 24 rows.
const std::string Desert = std::string(SOURCE_DIR) + "/missions/DESERT.MAP";

// The sample loaded as the mission in memory.
void loadDesert() {
    // readMissionFile fills the global mission; a failed assertion returns only from this helper,
    // so the caller goes on with whatever the failed read left.
    std::string error;
    ASSERT_TRUE(readMissionFile(Desert, mission, error)) << error;
}

// Index of the first object whose type belongs to a kind whose name starts with name, so "BMP"
// finds BMP-2 and "PISTOL" finds PISTOL MAN; with no match the test is failed but 0 is given back,
// so the case still runs on the first object.
int firstOfKind(const char* name) {
    for (int i = 0; i < mission.objectCount; i++)
        for (int k = 0; k < ObjectKinds; k++)
            if (objectTypeCodes[k] == mission.objects[i].type && std::string(objectNames[k]).rfind(name, 0) == 0) return i;
    ADD_FAILURE() << name;
    return 0;
}

// The objects in the opposite order, every reference to them following, as a save may reorder them.
void reverseObjects() {
    // Object i ends up at n - 1 - i, and the route numbers are reversed in step so each object
    // keeps its own route.
    const int n = mission.objectCount;
    std::reverse(mission.objects, mission.objects + n);
    std::reverse(mission.routeNumbers, mission.routeNumbers + n);
    // Targets other than GO name an object by index and are remapped the same way, e.g. with 40
    // objects index 3 becomes 36; GO targets name a cell, not an object, and are left alone.
    for (int t = 0; t < mission.targetCount; t++)
        if (mission.targets[t].kind != TargetGo) mission.targets[t].reference = int16_t(n - 1 - mission.targets[t].reference);
}

// Runs a shell command in dir; its standard output and status.
ToolRun shell(const std::string& dir, const std::string& command) {
    ToolRun run;
    const std::string out = dir + "/.shell-out";
    // Standard output and standard error both go to one file in dir, so run.out holds both and
    // run.err stays empty.
    const int raw = std::system(("cd " + dir + " && (" + command + ") >" + out + " 2>&1").c_str());
    // A command ended by a signal has no exit code and is reported as -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readText(out);
    std::filesystem::remove(out);
    return run;
}

}  // namespace

// Each case edits the loaded sample, saves it as B.MAP and diffs the sample against it; the
// printed coordinates are one-based, so index 0 of a plane shows as (1, 1).
TEST_F(ToolTest, DiffSaysWhatChangedInTheMissionsTerms) {
    struct Case {
        const char* what;
        void (*change)();
        const char* printed;
    };
    // The first case expects no output at all: a reordering alone must not count as a change.
    const Case cases[] = {
        {"nothing but the objects' order", reverseObjects, ""},
        {"one cell", [] { mission.terrainPlane[0] = mission.terrainPlane[3 * 30 + 6]; },
         "terrain (1, 1): DESERT -> WATER\n"},
        {"a run of cells and a wall",
         [] {
             // Index 3 * 30 + 6 is row 3, column 6 of the 30-wide sample, a WATER cell; cells 3..5
             // of row 0 are expected as the single run (4, 1)..(6, 1).
             for (int c = 3; c < 6; c++) mission.terrainPlane[c] = mission.terrainPlane[3 * 30 + 6];
             mission.rightWallPlane[0] = mission.rightWallPlane[5 * 30 + 12];
         },
         "terrain (4, 1)..(6, 1): DESERT -> WATER\nright wall (1, 1): none -> CACTUS\n"},
        {"one object moved", [] { mission.objects[firstOfKind("PISTOL")].x++; },
         "object moved: PISTOL MAN (9, 11) -> (10, 11)\n"},
        {"a target's object moved, the objects reordered",
         [] {
             // The BMP is moved before the objects are reversed; only the move may be reported, so
             // diff must not pair the objects by index.
             mission.objects[firstOfKind("BMP")].y++;
             reverseObjects();
         },
         "object moved: BMP-2 (23, 18) -> (23, 19)\n"},
        {"a barrel turned into an ammunition box elsewhere",
         [] {
             const int barrel = firstOfKind("BARREL");
             // The barrel becomes an object of another type at (0, 0); because its type changed it
             // is expected as a removal plus an addition at (1, 1), not as a move.
             mission.objects[barrel] = {0, 0, mission.objects[firstOfKind("AMMO")].type};
         },
         "object removed: BARREL (21, 19)\nobject added: AMMOBOX (1, 1)\n"},
        {"a unit's route", [] { mission.routeNumbers[firstOfKind("PISTOL")] = 2; },
         "object route: PISTOL MAN (9, 11): route 1 -> 2\n"},
        {"a route point", [] { mission.routes[0].x[1] = 15; }, "route 1 point 2: (15, 11) -> (16, 11)\n"},
        {"a target names another object", [] { mission.targets[1].reference = int16_t(firstOfKind("AMMO")); },
         "target 2: TAKE (button TOUCH) TRANSMITTER at (20, 19) flag 0 -> TAKE (button TOUCH) AMMOBOX at (24, 17) "
         "flag 0\n"},
        {"a column dropped", [] { removeLastColumn(); }, "size: 30 x 24 -> 29 x 24\n"},
        {"the briefing and the time limit",
         [] {
             std::strcpy(mission.briefingLine2, "TAKE THE RADIO.");
             mission.timeLimit = 40;
         },
         "time limit: 36 -> 40\nbriefing line 2: \"TAKE THE RADIO. MEET US AT THE OASIS.\" -> \"TAKE THE RADIO.\"\n"},
    };
    for (const Case& c : cases) {
        loadDesert();
        c.change();
        ASSERT_EQ(saveMission(path("B.MAP").c_str()), MissionOk) << c.what;
        const ToolRun run = tool("diff " + Desert + " " + path("B.MAP"));
        EXPECT_EQ(run.out, c.printed) << c.what;
        // As with diff(1): status 1 when anything was printed, 0 when the missions are the same.
        EXPECT_EQ(run.status, *c.printed ? 1 : 0) << c.what;
        EXPECT_EQ(run.err, "") << c.what;
    }

    // A barrel too many: the extra one is added, not a barrel moved.
    loadDesert();
    // The barrel is placed at (1, 1) zero-based, printed as (2, 2); the sample's two barrels on
    // (21, 19) must stay paired with their twins.
    mission.objects[mission.objectCount] = {1, 1, mission.objects[firstOfKind("BARREL")].type};
    mission.objectCount++;
    ASSERT_EQ(saveMission(path("B.MAP").c_str()), MissionOk);
    EXPECT_EQ(tool("diff " + Desert + " " + path("B.MAP")).out, "object added: BARREL (2, 2)\n");
    // With the arguments swapped, the same difference reads as a removal.
    EXPECT_EQ(tool("diff " + path("B.MAP") + " " + Desert).out, "object removed: BARREL (2, 2)\n");

    // As diff(1): trouble is status 2.
    writeText(path("NOT.MAP"), "not a mission");
    // A file that is not a mission, a file that does not exist, and a missing second argument:
    // each must give status 2, nothing on standard output and a message on standard error.
    for (const std::string& args : {"diff " + Desert + " " + path("NOT.MAP"), "diff " + Desert + " " + path("GONE.MAP"),
                                    "diff " + Desert}) {
        const ToolRun run = tool(args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_EQ(run.out, "") << args;
        EXPECT_NE(run.err, "") << args;
    }
}

// dump must print the same text for the sample and for a save whose objects are reversed.
TEST_F(ToolTest, DumpIsTheSameForEveryOrderOfTheObjects) {
    loadDesert();
    reverseObjects();
    ASSERT_EQ(saveMission(path("B.MAP").c_str()), MissionOk);
    const ToolRun a = tool("dump " + Desert), b = tool("dump " + path("B.MAP"));
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.out, b.out);
    // Sample lines: equal terrain in a row merges into one run, the two barrels on one cell come
    // out as adjacent lines, and a unit with no route says so.
    for (const char* line : {"size 30 x 24\n", "terrain (5, 4)..(6, 4) SAND\n", "right wall (13, 6) CACTUS\n",
                             "object BARREL (21, 19)\nobject BARREL (21, 19)\n", "object COMMANDO (3, 22) no route\n",
                             "route 2 (19, 16) (25, 16) (25, 20) (19, 20)\n",
                             "target 3 GO (button CHECKPOINT) (7, 3) flag 1\n"})
        EXPECT_NE(a.out.find(line), std::string::npos) << line;
    // Unlike diff, dump reports a missing file with status 1.
    EXPECT_EQ(tool("dump " + path("GONE.MAP")).status, 1);
}

// git diff and git log -p show missions as text through the dump.
TEST_F(ToolTest, GitShowsMissionsThroughTheTextconv) {
    const std::string git = "git -c user.name=designer -c user.email=designer@example.com ";
    // A fresh repository in which every .MAP file is diffed through mission-tool dump as git's
    // textconv, so git compares the dumped text instead of the bytes.
    ASSERT_EQ(shell(dir, "git init -q . && printf '*.MAP diff=mission\\n' >.gitattributes && git config diff.mission.textconv '" +
                             std::string(BUILD_DIR) + "/mission-tool dump'")
                  .status,
              0);
    std::filesystem::copy_file(Desert, path("RAID.MAP"));
    // The unchanged sample is committed first as RAID.MAP and is the baseline for git diff.
    ASSERT_EQ(shell(dir, git + "add . && " + git + "commit -qm first").status, 0);
    loadDesert();
    // Working-copy changes: cell (1, 1) turned to water, the pistol man moved one column, and the
    // objects reversed.
    mission.terrainPlane[0] = mission.terrainPlane[3 * 30 + 6];
    mission.objects[firstOfKind("PISTOL")].x++;
    reverseObjects();
    ASSERT_EQ(saveMission(path("RAID.MAP").c_str()), MissionOk);

    // The first row was one DESERT run of 30 cells; the water cell splits it into a one-cell run
    // and a run from column 2.
    const std::string expected = "-terrain (1, 1)..(30, 1) DESERT\n"
                                 "+terrain (1, 1) WATER\n"
                                 "+terrain (2, 1)..(30, 1) DESERT\n";
    const ToolRun diff = shell(dir, "git diff RAID.MAP");
    EXPECT_NE(diff.out.find(expected), std::string::npos) << diff.out;
    EXPECT_NE(diff.out.find("-object PISTOL MAN (9, 11) route 1\n+object PISTOL MAN (10, 11) route 1\n"),
              std::string::npos)
        << diff.out;
    // Only what changed: the reordered objects add no lines of their own.
    int changed = 0;
    std::istringstream lines(diff.out);
    // Counts the added and removed lines, skipping the --- and +++ file headers.
    for (std::string line; std::getline(lines, line);)
        changed += (line[0] == '-' || line[0] == '+') && line.rfind("---", 0) != 0 && line.rfind("+++", 0) != 0;
    // Three terrain lines plus two object lines make five; any dump line that followed the file's
    // object order would raise the count.
    EXPECT_EQ(changed, 5) << diff.out;
    ASSERT_EQ(shell(dir, git + "commit -qam second").status, 0);
    const ToolRun log = shell(dir, "git log -p RAID.MAP");
    // git log -p runs the same textconv on the committed change.
    EXPECT_NE(log.out.find(expected), std::string::npos) << log.out;
}
