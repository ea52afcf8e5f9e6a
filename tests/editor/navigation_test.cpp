// Moving about the map from the keyboard and the wheel, Shift+click filling
// and resizing, through whole passes of the main loop.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "editor/history.h"
#include "editor/overview.h"
#include "loop_fixture.h"

namespace {

constexpr uint8_t ScanShift = 0x2A, ScanRightShift = 0x36;
constexpr uint8_t ScanUp = 0x48, ScanDown = 0x50, ScanLeft = 0x4B, ScanRight = 0x4D, ScanHome = 0x47;

// One step of the script: the pointer at rest over the map, with key events.
ScriptStep keysAt(std::vector<ScriptKey> keys, int x = 150, int y = 80, int ticks = 0) {
    ScriptStep s = stepAt(static_cast<int16_t>(x), static_cast<int16_t>(y), 0, ticks);
    s.keys = std::move(keys);
    return s;
}

// A grey (extended) key pressed and let go, with Shift around it or not.
ScriptStep tap(uint8_t scan, bool shift = false) {
    std::vector<ScriptKey> keys;
    if (shift) keys.push_back(keyPress(ScanShift));
    keys.push_back(keyPress(scan, 0, true));
    keys.push_back(keyRelease(scan, true));
    if (shift) keys.push_back(keyRelease(ScanShift));
    return keysAt(keys);
}

ScriptStep wheel(int notches, int x = 150, int y = 80) {
    ScriptStep s = stepAt(static_cast<int16_t>(x), static_cast<int16_t>(y));
    s.wheel = notches;
    return s;
}

class NavigationTest : public LoopTest {
protected:
    static void runSteps(const std::vector<ScriptStep>& steps) {
        Script s;
        s.steps = steps;
        run(s);
    }
    // Sets the map size and a view origin, as a pass clamps it.
    static void viewAt(int width, int height, int column, int row) {
        mission.width = static_cast<int16_t>(width);
        mission.height = static_cast<int16_t>(height);
        scrollColumn = static_cast<int16_t>(column + 12);
        scrollRow = static_cast<int16_t>(row + 9);
    }
};

TEST_F(NavigationTest, KeysMoveTheViewWithinTheMainLoopsClamping) {
    struct Case {
        const char* name;
        int width, height, column, row;  // map size and the view origin before
        std::vector<ScriptStep> steps;
        int toColumn, toRow;
    } cases[] = {
        {"right", 50, 50, 0, 0, {tap(ScanRight)}, 1, 0},
        {"down twice", 50, 50, 0, 0, {tap(ScanDown), tap(ScanDown)}, 0, 2},
        {"left and up", 50, 50, 5, 5, {tap(ScanLeft), tap(ScanUp)}, 4, 4},
        {"left at the left edge", 50, 50, 0, 3, {tap(ScanLeft)}, 0, 3},
        {"up at the top edge", 50, 50, 3, 0, {tap(ScanUp)}, 3, 0},
        {"right at the right edge", 50, 50, 37, 0, {tap(ScanRight)}, 37, 0},
        {"down at the bottom edge", 50, 50, 0, 40, {tap(ScanDown)}, 0, 40},
        {"shift+right: a whole view", 50, 50, 0, 0, {tap(ScanRight, true)}, 14, 0},
        {"shift+down: a whole view", 50, 50, 0, 0, {tap(ScanDown, true)}, 0, 10},
        {"shift+right stops at the edge", 50, 50, 30, 0, {tap(ScanRight, true)}, 37, 0},
        {"shift+up stops at the edge", 50, 50, 0, 4, {tap(ScanUp, true)}, 0, 0},
        {"home", 50, 50, 20, 33, {tap(ScanHome)}, 0, 0},
        {"shift+home", 100, 25, 60, 10, {tap(ScanHome, true)}, 0, 0},
        {"a map smaller than the view stays put", 5, 5, -8, -5,
         {tap(ScanRight), tap(ScanDown, true), tap(ScanHome)}, -8, -5},
        {"a map as wide as the view", 14, 30, 0, 0, {tap(ScanRight), tap(ScanRight, true)}, 1, 0},
        {"a 100-wide map, all the way", 100, 25, 0, 0,
         {tap(ScanRight, true), tap(ScanRight, true), tap(ScanRight, true), tap(ScanRight, true),
          tap(ScanRight, true), tap(ScanRight, true), tap(ScanRight, true), tap(ScanDown, true),
          tap(ScanDown, true)},
         87, 15},
    };
    for (const Case& c : cases) {
        viewAt(c.width, c.height, c.column, c.row);
        runSteps(c.steps);
        EXPECT_EQ(viewOriginColumn, c.toColumn) << c.name;
        EXPECT_EQ(viewOriginRow, c.toRow) << c.name;
    }
}

TEST_F(NavigationTest, AHeldArrowRepeatsAtTheEdgeScrollingPaceAfterAPause) {
    viewAt(100, 25, 0, 0);
    std::vector<ScriptStep> steps = {keysAt({keyPress(ScanRight, 0, true)})};
    // The keyboard's own repeats change nothing: the held key is paced by the timer.
    for (int i = 0; i < 3; i++) steps.push_back(keysAt({keyPress(ScanRight, 0, true)}));
    for (int tick = 0; tick < 25; tick++) steps.push_back(keysAt({}, 150, 80, 1));
    steps.push_back(keysAt({keyRelease(ScanRight, true)}));
    for (int tick = 0; tick < 20; tick++) steps.push_back(keysAt({}, 150, 80, 1));
    runSteps(steps);
    // The press, then a step after 10 ticks and every 5 after it: at 10, 15, 20 and 25.
    EXPECT_EQ(viewOriginColumn, 5);
    EXPECT_EQ(viewOriginRow, 0);
}

TEST_F(NavigationTest, AHeldShiftArrowGoesOnAViewAtATime) {
    viewAt(100, 25, 0, 0);
    std::vector<ScriptStep> steps = {keysAt({keyPress(ScanRightShift), keyPress(ScanRight, 0, true)})};
    for (int tick = 0; tick < 15; tick++) steps.push_back(keysAt({}, 150, 80, 1));
    steps.push_back(keysAt({keyRelease(ScanRight, true), keyRelease(ScanRightShift)}));
    runSteps(steps);
    EXPECT_EQ(viewOriginColumn, 42);  // the press, then at 10 and 15 ticks
}

TEST_F(NavigationTest, TheWheelScrollsTheMapOrTheListUnderThePointer) {
    struct Case {
        const char* name;
        int mode;
        std::vector<ScriptStep> steps;
        int column, row;  // the view origin after, from (10, 10) on a 50 x 50 map
        int listScrollAfter;
    } cases[] = {
        {"down over the map: rows", 0, {wheel(-3)}, 10, 13, 0},
        {"up over the map", 0, {wheel(2)}, 10, 8, 0},
        {"up past the top", 0, {wheel(30)}, 10, 0, 0},
        {"down past the bottom", 0, {wheel(-60)}, 10, 40, 0},
        {"with shift: columns", 0,
         {keysAt({keyPress(ScanShift)}), wheel(-4), keysAt({keyRelease(ScanShift)})}, 14, 10, 0},
        {"with shift, up past the left edge", 0,
         {keysAt({keyPress(ScanRightShift)}), wheel(25), keysAt({keyRelease(ScanRightShift)})}, 0, 10, 0},
        {"over the list: one row a notch", 0, {wheel(-3, 305, 60)}, 10, 10, 3},
        {"over the list, down to where its arrow stops", 0, {wheel(-5, 305, 60), wheel(-9, 305, 60)}, 10, 10, 12},
        {"over the list, back up to the top", 0, {wheel(-5, 305, 60), wheel(7, 305, 60)}, 10, 10, 0},
        {"over the panel's arrows too", 1, {wheel(-30, 300, 10)}, 10, 10, 22},
        {"a short list does not move", 3, {wheel(-3, 305, 100)}, 10, 10, 0},
        {"over the bottom panel: nothing", 0, {wheel(-3, 150, 185), wheel(-3, 300, 190)}, 10, 10, 0},
    };
    for (const Case& c : cases) {
        viewAt(50, 50, 10, 10);
        currentMode = static_cast<int16_t>(c.mode);
        std::memset(listScroll, 0, sizeof listScroll);
        runSteps(c.steps);
        EXPECT_EQ(viewOriginColumn, c.column) << c.name;
        EXPECT_EQ(viewOriginRow, c.row) << c.name;
        EXPECT_EQ(listScroll[c.mode], c.listScrollAfter) << c.name;
    }
}

TEST_F(NavigationTest, WheelTurnsAndKeysInsideADialogDoNotActAfterIt) {
    viewAt(50, 50, 10, 10);
    // Settings; the wheel and an arrow while it is open; then OK.
    Script s;
    s.click(220, 180);
    ScriptStep inDialog = stepAt(100, 60);
    inDialog.wheel = -5;
    inDialog.keys = {keyPress(ScanRight, 0, true), keyRelease(ScanRight, true)};
    s.steps.push_back(inDialog);
    s.click(200, 120).move(150, 80).move(150, 80);
    run(s);
    EXPECT_EQ(viewOriginColumn, 10);
    EXPECT_EQ(viewOriginRow, 10);
}

// Shift+click on a size arrow: ten single clicks at once.
TEST_F(NavigationTest, ShiftClickOnASizeArrowActsAsTenClicks) {
    enum Arrow { Narrow, Widen, Lower, Taller };
    const int arrowX[4] = {192, 197, 181, 181}, arrowY[4] = {187, 187, 188, 194};
    struct Case {
        int width, height;
        Arrow arrow;
        int toWidth, toHeight;
    } cases[] = {
        {50, 50, Narrow, 40, 50},  {5, 50, Narrow, 2, 50},     {2, 9, Narrow, 2, 9},
        {50, 50, Widen, 50, 50},   {24, 100, Widen, 25, 100},  {95, 20, Widen, 100, 20},
        {100, 2, Widen, 100, 2},   {30, 5, Lower, 30, 2},      {50, 50, Lower, 50, 40},
        {40, 60, Taller, 40, 62},  {20, 95, Taller, 20, 100},  {50, 50, Taller, 50, 50},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> planes[2];
        for (int shift = 0; shift < 2; shift++) {
            resetMission(mission);
            mission.width = static_cast<int16_t>(c.width);
            mission.height = static_cast<int16_t>(c.height);
            for (int i = 0; i < MapCapacity; i++) mission.terrainPlane[i] = static_cast<uint8_t>(i % 19);
            Script s;
            s.move(150, 80);
            if (shift) s.key(ScanShift, true);
            for (int k = 0; k < (shift ? 1 : 10); k++) s.click(arrowX[c.arrow], arrowY[c.arrow]);
            if (shift) s.key(ScanShift, false);
            run(s);
            EXPECT_EQ(mission.width, c.toWidth) << c.width << " x " << c.height << " arrow " << c.arrow << " shift " << shift;
            EXPECT_EQ(mission.height, c.toHeight) << c.width << " x " << c.height << " arrow " << c.arrow << " shift " << shift;
            planes[shift].assign(mission.terrainPlane, mission.terrainPlane + MapCapacity);
        }
        // The columns come out repacked just as ten clicks leave them.
        EXPECT_EQ(planes[0], planes[1]) << c.width << " x " << c.height << " arrow " << c.arrow;
    }
}

TEST_F(NavigationTest, ShiftClickInGroundModeFillsTheAreaInOneStep) {
    // A barrier of kind 2 closes off the top-left 3 x 3 corner; the rest is kind 0.
    for (int i = 0; i < 3; i++) {
        mission.terrainPlane[i * 50 + 3] = 2;
        mission.terrainPlane[3 * 50 + i] = 2;
    }
    historyReset();
    Script s;
    s.listRow(5).key(ScanShift, true);
    // Held and moved within the cell: the fill happens once, nothing is painted.
    // (Released in another cell, a Shift drag fills the rectangle instead.)
    s.move(cellX(1), cellY(1), MouseLeft).move(cellX(1, 3), cellY(1, 2), MouseLeft).move(cellX(1, 3), cellY(1, 2));
    s.key(ScanShift, false);
    run(s);
    for (int r = 0; r < 5; r++)
        for (int c = 0; c < 5; c++) {
            const int expected = (r < 3 && c < 3) ? 5 : (r == 3 && c < 3) || (c == 3 && r < 3) ? 2 : 0;
            EXPECT_EQ(mission.terrainPlane[r * 50 + c], expected) << c << ", " << r;
        }
    EXPECT_EQ(mission.terrainPlane[6 * 50 + 6], 0);
    EXPECT_EQ(historyUndoCount(), 1);
    EXPECT_TRUE(historyUndo());
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) EXPECT_EQ(mission.terrainPlane[r * 50 + c], 0) << c << ", " << r;
    EXPECT_EQ(mission.terrainPlane[3], 2);
}

TEST_F(NavigationTest, ShiftClickFillsOnlyInGroundMode) {
    Script s;
    s.mode(ModeWalls).key(ScanShift, true).clickCell(2, 2, 16, 5).key(ScanShift, false);
    run(s);
    EXPECT_EQ(mission.rightWallPlane[2 * 50 + 2], 1);  // a wall toggled as by a plain click
    for (int i = 0; i < 2500; i++) ASSERT_EQ(mission.terrainPlane[i], 0) << i;
}

}  // namespace
