// Undo and redo through the main loop, as a user drives them: every kind of
// step, the keys by their labels, held keys, the lists fitted afterwards,
// Open's new history and the window title's unsaved mark.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "editor/history.h"
#include "loop_fixture.h"
#include "mission/missionfile.h"
#include "scratch_directory.h"

namespace {

// A chord of a key with modifiers, pressed and released within one step.
ScriptStep chord(uint8_t scan, uint8_t mods, uint16_t label = 0, int ticks = 0) {
    ScriptStep s = stepAt(160, 100, 0, ticks);
    if (mods & KeyModCtrl) s.keys.push_back(keyPress(0x1D));
    if (mods & KeyModShift) s.keys.push_back(keyPress(0x2A));
    if (mods & KeyModAlt) s.keys.push_back(keyPress(0x38));
    ScriptKey k = keyPress(scan);
    k.label = label;
    s.keys.push_back(k);
    s.keys.push_back(keyRelease(scan));
    if (mods & KeyModAlt) s.keys.push_back(keyRelease(0x38));
    if (mods & KeyModShift) s.keys.push_back(keyRelease(0x2A));
    if (mods & KeyModCtrl) s.keys.push_back(keyRelease(0x1D));
    return s;
}
constexpr uint8_t ScanZ = 0x2C, ScanY = 0x15, ScanW = 0x11;
ScriptStep ctrlZ() { return chord(ScanZ, KeyModCtrl); }
ScriptStep ctrlY() { return chord(ScanY, KeyModCtrl); }

Script keys(std::initializer_list<ScriptStep> steps) {
    Script s;
    for (const ScriptStep& step : steps) s.steps.push_back(step);
    s.move(160, 100);
    return s;
}

bool sameMission(const Mission& a, const Mission& b) { return std::memcmp(&a, &b, sizeof(Mission)) == 0; }

int cellIndex(int column, int row) { return row * mission.width + column; }

// Three objects (the commando, a pistol man, a barrel), two routes and two
// targets: one ELIMINATE of the pistol man, one GO.
void baseMission() {
    resetMission(mission);
    mission.objects[0] = {2, 2, 0};
    mission.objects[1] = {4, 4, 1};
    mission.objects[2] = {6, 6, 21};
    mission.routeNumbers[0] = mission.routeNumbers[1] = 1;
    mission.objectCount = 3;
    mission.routes[0].pointCount = 2;
    mission.routes[0].x[0] = 1, mission.routes[0].y[0] = 1;
    mission.routes[0].x[1] = 5, mission.routes[0].y[1] = 1;
    mission.routes[1].pointCount = 1;
    mission.routes[1].x[0] = 3, mission.routes[1].y[0] = 8;
    mission.routeCount = 2;
    mission.targets[0] = {TargetEliminate, 1, 0};
    mission.targets[1] = {TargetGo, 7 * 256 + 3, 1};
    mission.targetCount = 2;
    std::strcpy(mission.briefingLine1, "CROSS THE RIVER");
}

// A settings screen: opened, the script's inner steps, then OK.
Script settings(const std::function<void(Script&)>& inside) {
    Script s;
    s.move(220, 180, MouseLeft);
    inside(s);
    s.move(200, 120, MouseLeft).move(200, 120).move(160, 100);
    return s;
}

class UndoTest : public LoopTest {
protected:
    ScratchDirectory scratch;  // for Open and Save

    // A fresh history over the mission as it stands.
    static void start() {
        historyReset();
        currentMode = ModeTerrain;
        std::memset(listSelection, 0, sizeof listSelection);
        std::memset(listScroll, 0, sizeof listScroll);
    }
};

TEST_F(UndoTest, EveryKindOfStepIsTakenBackAndRedoneWhole) {
    const struct Case {
        const char* name;
        Script action;
        bool changes;
    } cases[] = {
        {"a drag of terrain painting",
         Script()
             .listRow(3)
             .move(cellX(0), cellY(0), MouseLeft)
             .move(cellX(1), cellY(0), MouseLeft)
             .move(cellX(2), cellY(1), MouseLeft)
             .move(cellX(2), cellY(1)),
         true},
        {"a wall toggled", Script().mode(ModeWalls).clickCell(2, 2, 15, 15), true},
        {"an object placed", Script().mode(ModeObjects).listRow(2).clickCell(9, 8), true},
        {"an object removed with its target", Script().mode(ModeObjects).clickCell(4, 4, 10, 8, MouseRight), true},
        {"a route point added", Script().mode(ModeRoutes).clickCell(9, 9), true},
        {"a route point removed", Script().mode(ModeRoutes).clickCell(5, 1, 10, 8, MouseRight), true},
        {"a new route", Script().mode(ModeRoutes).listRow(2).clickCell(9, 9), true},
        {"a target set", Script().mode(ModeTargets).kind(TargetGo).listRow(2).clickCell(7, 7), true},
        {"a target moved", Script().mode(ModeTargets).kind(TargetGo).listRow(1).clickCell(8, 2), true},
        {"a route row deleted", Script().mode(ModeRoutes).listRow(1).listRow(1, MouseRight), true},
        {"a target row deleted", Script().mode(ModeTargets).listRow(0).listRow(0, MouseRight), true},
        {"a column removed", Script().click(192, 187), true},
        {"a row removed", Script().click(180, 188), true},
        {"Settings, the time limit",
         settings([](Script& s) { s.move(97, 111, MouseLeft, 6).move(97, 111, MouseLeft, 6); }), true},
        {"Settings, the briefing",
         settings([](Script& s) {
             s.move(100, 94, MouseLeft).move(100, 94);
             ScriptStep typed = s.steps.back();
             typed.keys = typeText("AT DAWN\r");
             s.steps.push_back(typed);
         }),
         true},
        // Actions that change nothing record nothing.
        {"Settings closed unchanged", settings([](Script&) {}), false},
        {"New cancelled", Script().move(220, 190, MouseLeft).move(200, 120, MouseLeft).move(200, 120), false},
        {"a target click on no object", Script().mode(ModeTargets).kind(TargetTake).clickCell(10, 5), false},
        {"a list row chosen", Script().mode(ModeObjects).listRow(4), false},
        {"a wider map refused", Script().click(197, 187), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        baseMission();
        start();
        const Mission before = mission;
        run(c.action);
        const Mission after = mission;
        EXPECT_EQ(historyUndoCount(), c.changes ? 1 : 0);
        EXPECT_EQ(!sameMission(before, after), c.changes);
        run(keys({ctrlZ()}));
        EXPECT_TRUE(sameMission(mission, before));
        EXPECT_EQ(historyRedoCount(), c.changes ? 1 : 0);
        run(keys({ctrlY()}));
        EXPECT_TRUE(sameMission(mission, after));
    }
}

TEST_F(UndoTest, KeysGoByTheLabelsAndStepOncePerPress) {
    const struct Case {
        const char* name;
        ScriptStep press;
        int undone;  // steps taken back (negative: redone)
    } cases[] = {
        {"Ctrl+Z", ctrlZ(), 1},
        {"Ctrl+Y", ctrlY(), -1},
        {"Ctrl+Shift+Z", chord(ScanZ, KeyModCtrl | KeyModShift), -1},
        {"Z alone", chord(ScanZ, 0), 0},
        {"Ctrl+Alt+Z", chord(ScanZ, KeyModCtrl | KeyModAlt), 0},
        {"Ctrl+Shift+Y", chord(ScanY, KeyModCtrl | KeyModShift), 0},
        // A French layout: Z sits where a US keyboard has W, and W where it has Z.
        {"Ctrl+Z, French", chord(ScanW, KeyModCtrl, 'z'), 1},
        {"Ctrl+W, French", chord(ScanZ, KeyModCtrl, 'w'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetMission(mission);
        start();
        for (int i = 1; i <= 4; i++) {
            mission.timeLimit = static_cast<int16_t>(i);
            historyCommit();
        }
        historyUndo();
        historyUndo();  // two to take back, two to redo
        run(keys({c.press}));
        EXPECT_EQ(historyUndoCount(), 2 - c.undone);
        EXPECT_EQ(mission.timeLimit, 2 - c.undone);
    }
}

TEST_F(UndoTest, AHeldKeyStepsNoFasterThanTheListArrows) {
    const struct Case {
        int ticksBetweenRepeats;
        int undone;
    } cases[] = {
        {1, 3},  // 12 repeats over 12 ticks: the press, then at 6 and 12 ticks
        {6, 13},  // every repeat once 6 ticks have passed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticksBetweenRepeats);
        resetMission(mission);
        start();
        for (int i = 1; i <= 20; i++) {
            mission.timeLimit = static_cast<int16_t>(i);
            historyCommit();
        }
        Script s;
        ScriptStep held = stepAt(160, 100, 0, 6);
        held.keys = {keyPress(0x1D), keyPress(ScanZ)};
        s.steps.push_back(held);
        for (int i = 0; i < 12; i++) {
            ScriptStep repeat = stepAt(160, 100, 0, c.ticksBetweenRepeats);
            repeat.keys = {keyPress(ScanZ)};  // pressed while held: an auto-repeat
            s.steps.push_back(repeat);
        }
        ScriptStep up = stepAt(160, 100);
        up.keys = {keyRelease(ScanZ), keyRelease(0x1D)};
        s.steps.push_back(up);
        run(s);
        EXPECT_EQ(historyUndoCount(), 20 - c.undone);
    }
}

TEST_F(UndoTest, ANewChangeDropsTheRedoSteps) {
    resetMission(mission);
    start();
    run(Script().listRow(2).clickCell(1, 1).clickCell(2, 2).move(160, 100));
    run(keys({ctrlZ()}));
    EXPECT_EQ(historyRedoCount(), 1);
    run(Script().clickCell(3, 3).move(160, 100));
    const Mission afterNewChange = mission;
    EXPECT_EQ(historyRedoCount(), 0);
    run(keys({ctrlY()}));
    EXPECT_TRUE(sameMission(mission, afterNewChange));
    EXPECT_EQ(mission.terrainPlane[cellIndex(2, 2)], 0);
    EXPECT_EQ(mission.terrainPlane[cellIndex(3, 3)], 2);
    run(keys({ctrlZ(), ctrlZ(), ctrlZ()}));
    for (int c = 0; c < 2500; c++) ASSERT_EQ(mission.terrainPlane[c], 0) << c;
}

TEST_F(UndoTest, TheOldestStepsGoPastTwoHundred) {
    resetMission(mission);
    start();
    Script s;
    s.mode(ModeWalls);
    for (int i = 0; i < HistorySteps + 5; i++) s.clickCell(i % 13, i / 13 % 9, 15, 15);
    run(s);
    EXPECT_EQ(historyUndoCount(), HistorySteps);
    Script back;
    for (int i = 0; i < HistorySteps + 5; i++) back.steps.push_back(ctrlZ());
    run(back.move(160, 100));
    // The first five walls stay: their steps were dropped.
    int walls = 0;
    for (int c = 0; c < 2500; c++) walls += mission.rightWallPlane[c] != 0;
    EXPECT_EQ(walls, 5);
    EXPECT_EQ(historyRedoCount(), HistorySteps);
}

// The view, the mode and the selections stay; a selection past its list
// comes back to it, and a list scrolled past where its arrows stop comes back.
TEST_F(UndoTest, SelectionsAndScrollsFitTheMissionBroughtBack) {
    // A route made from "NEW..", then the next "NEW.." chosen: taking the
    // route back leaves "NEW.." chosen, one row up.
    baseMission();
    start();
    run(Script().mode(ModeRoutes).listRow(2).clickCell(9, 9).listRow(3).move(160, 100));
    ASSERT_EQ(mission.routeCount, 3);
    ASSERT_EQ(listSelection[ModeRoutes], 3);
    run(keys({ctrlZ()}));
    EXPECT_EQ(mission.routeCount, 2);
    EXPECT_EQ(listSelection[ModeRoutes], 2);

    resetMission(mission);
    for (int r = 0; r < 20; r++) {
        mission.routes[r].pointCount = 1;
        mission.targets[r] = {TargetGo, static_cast<int16_t>(r), 1};
    }
    mission.routeCount = 20;
    mission.targetCount = 20;
    start();
    // Routes and targets gone as one step (rows deleted in one press, say).
    mission.routeCount = 0;
    mission.targetCount = 0;
    historyCommit();
    ASSERT_EQ(historyUndoCount(), 1);
    run(keys({ctrlZ()}));
    ASSERT_EQ(mission.targetCount, 20);
    // Scrolled to the end of both lists, "NEW.." chosen, the view moved.
    listScroll[ModeRoutes] = listScroll[ModeTargets] = 14;
    listSelection[ModeRoutes] = listSelection[ModeTargets] = 20;
    listSelection[ModeObjects] = 7;
    currentMode = ModeTargets;
    scrollColumn = 40;
    scrollRow = 30;
    run(keys({ctrlY()}));
    EXPECT_EQ(mission.targetCount, 0);
    for (int mode : {ModeRoutes, ModeTargets}) {
        EXPECT_EQ(listSelection[mode], 0) << mode;  // "NEW.." of the empty list
        EXPECT_EQ(listScroll[mode], 0) << mode;
        EXPECT_EQ(listLength[mode], 1) << mode;
    }
    EXPECT_EQ(listSelection[ModeObjects], 7);
    EXPECT_EQ(currentMode, ModeTargets);
    EXPECT_EQ(scrollColumn, 40);
    EXPECT_EQ(scrollRow, 30);
}

// ERASE ALL and SAVE MAP start a new mission with a history of its own, as
// Open does: nothing of the old mission is left to take back or redo (which
// is why NEW asks first when changes would be lost).
TEST_F(UndoTest, NewStartsAHistoryOfItsOwn) {
    for (const int row : {82, 96}) {
        SCOPED_TRACE(row);
        baseMission();
        start();
        run(Script().mode(ModeRoutes).clickCell(9, 9).move(160, 100));
        run(Script().mode(ModeWalls).clickCell(2, 2, 15, 15).move(160, 100));
        run(keys({ctrlZ()}));
        ASSERT_EQ(historyUndoCount(), 1);
        ASSERT_EQ(historyRedoCount(), 1);
        run(Script()
                .move(220, 190, MouseLeft)
                .move(220, 190)
                .key(0x15, true)  // Y: start a new mission
                .key(0x15, false)
                .move(150, row, MouseLeft)
                .move(150, row)
                .move(160, 100));
        EXPECT_EQ(mission.routeCount, 0);
        EXPECT_EQ(historyUndoCount(), 0);
        EXPECT_EQ(historyRedoCount(), 0);
        EXPECT_FALSE(missionModified());
        const Mission fresh = mission;
        run(keys({ctrlZ()}));
        EXPECT_TRUE(sameMission(mission, fresh));
    }
}

TEST_F(UndoTest, TheViewFollowsTheMainLoopsClampingAfterUndo) {
    resetMission(mission);
    mission.width = 40;
    start();
    run(Script().click(197, 187).move(160, 100));  // a column added
    ASSERT_EQ(mission.width, 41);
    scrollColumn = 40;  // scrolled to it
    run(keys({ctrlZ()}));
    EXPECT_EQ(mission.width, 40);
    EXPECT_EQ(scrollColumn, 39);
    EXPECT_EQ(viewOriginColumn, 27);
}

// Open and Save through their file selectors in the main loop.
// With unsaved changes Open asks first; Y (pressed and let go) answers yes.
Script openFile(int row, bool unsaved = false) {
    Script s;
    s.move(263, 178, MouseLeft).move(263, 178);
    if (unsaved) s.key(0x15, true).key(0x15, false);
    return s.click(80, 58 + 7 * row).click(70, 140);
}
Script saveAs(const std::string& name) {
    Script s;
    s.move(263, 190, MouseLeft).move(263, 190).move(80, 130, MouseLeft);
    ScriptStep typed = stepAt(80, 130);
    typed.keys = typeText(name + "\r");
    s.steps.push_back(typed);
    s.click(70, 140).move(160, 100);
    return s;
}
ScriptStep anyKey() {
    ScriptStep s = stepAt(160, 100);
    s.keys = {keyPress(0x39, ' '), keyRelease(0x39)};
    return s;
}

// The bytes a save of the mission in memory would give.
std::string fileImage() {
    static Mission copy;
    static uint8_t bytes[MissionFileCapacity + 1];
    copy = mission;
    return std::string(reinterpret_cast<const char*>(bytes), missionFileImage(copy, bytes, sizeof bytes));
}

TEST_F(UndoTest, OpenStartsANewHistoryAndAFailedOneKeepsIt) {
    baseMission();
    ASSERT_EQ(saveMission("A.MAP"), MissionOk);
    const std::string fileA = fileContents("A.MAP");
    std::ofstream("B.MAP", std::ios::binary) << "not a mission";
    resetMission(mission);
    start();
    run(Script().listRow(2).clickCell(1, 1).clickCell(2, 2).move(160, 100));
    ASSERT_EQ(historyUndoCount(), 2);
    const Mission edited = mission;

    Script failing = openFile(1, true);  // B.MAP: refused, with a message
    failing.steps.push_back(anyKey());
    run(failing.move(160, 100));
    EXPECT_TRUE(sameMission(mission, edited));
    EXPECT_EQ(historyUndoCount(), 2);
    EXPECT_TRUE(missionModified());

    run(openFile(0, true).move(160, 100));  // A.MAP
    EXPECT_STREQ(missionFileName, "A.MAP");
    EXPECT_EQ(fileImage(), fileA);
    EXPECT_EQ(historyUndoCount(), 0);
    EXPECT_EQ(historyRedoCount(), 0);
    EXPECT_FALSE(missionModified());
    const Mission opened = mission;
    run(keys({ctrlZ()}));
    EXPECT_TRUE(sameMission(mission, opened));
}

TEST_F(UndoTest, TheTitleNamesTheFileAndMarksUnsavedChanges) {
    EXPECT_EQ(headlessTitle(), "Untitled - Mission editor");  // from the start
    baseMission();
    start();
    run(Script().move(160, 100));
    EXPECT_EQ(headlessTitle(), "Untitled - Mission editor");
    run(Script().listRow(2).clickCell(1, 1).move(160, 100));
    EXPECT_EQ(headlessTitle(), "*Untitled - Mission editor");
    run(keys({ctrlZ()}));
    EXPECT_EQ(headlessTitle(), "Untitled - Mission editor");
    run(keys({ctrlY()}));
    EXPECT_EQ(headlessTitle(), "*Untitled - Mission editor");
    run(saveAs("first"));
    EXPECT_EQ(headlessTitle(), "FIRST.MAP - Mission editor");
    EXPECT_EQ(historyUndoCount(), 1);  // saving keeps the history
    run(Script().clickCell(2, 1).move(160, 100));
    EXPECT_EQ(headlessTitle(), "*FIRST.MAP - Mission editor");
    run(keys({ctrlZ()}));
    EXPECT_EQ(headlessTitle(), "FIRST.MAP - Mission editor");  // back at the saved state
    run(keys({ctrlZ()}));
    EXPECT_EQ(headlessTitle(), "*FIRST.MAP - Mission editor");  // before it
}

}  // namespace
