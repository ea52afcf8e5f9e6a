// Whole passes of the main loop, driven through the scripted platform as a
// user would drive them: press, hold, drag, release.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "loop_fixture.h"
#include "editor/history.h"
#include "graphics/frame.h"
#include "mission/mission.h"

namespace {

// One case of the parameterised test: setup runs on the freshly started editor, run plays the
// script, and check reads the result.
struct Scenario {
    const char* name;
    std::function<void()> setup;
    Script script;
    std::function<void()> check;
};

// Row-major index into the planes using the current width, so it must be taken after any width
// change.
int cellIndex(int column, int row) { return row * mission.width + column; }

// Appends an object at (x, y), of type 21 unless another type is given.
void addObjectAt(int x, int y, uint8_t type = 21) {
    const int n = mission.objectCount++;
    mission.objects[n] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y), type};
}

// Appends a route whose points all sit on (x, y).
void addRoute(int points, int x = 0, int y = 0) {
    Route& r = mission.routes[mission.routeCount++];
    r.pointCount = static_cast<int16_t>(points);
    for (int p = 0; p < points; p++) {
        r.x[p] = static_cast<int16_t>(x);
        r.y[p] = static_cast<int16_t>(y);
    }
}

// A function-local static built on first use. INSTANTIATE_TEST_SUITE_P takes its size and names
// from it, and each test takes its entry from the same table.
const std::vector<Scenario>& scenarios() {
    static const std::vector<Scenario> table = {
        {"PaintingFollowsTheDragAndStopsAtRelease", [] {},
         Script()
             .listRow(3)
             .move(cellX(0), cellY(0), MouseLeft)
             .move(cellX(1), cellY(0), MouseLeft)
             .move(cellX(2), cellY(0), MouseLeft)
             .move(cellX(3), cellY(0), MouseLeft)
             .move(cellX(3), cellY(0))
             .move(cellX(5), cellY(0)),
         [] {
             // Terrain 3 is painted from the press at column 0 through the drag to column 3. The
             // move to column 5 after the release paints nothing.
             for (int c = 0; c <= 3; c++) EXPECT_EQ(mission.terrainPlane[cellIndex(c, 0)], 3) << c;
             EXPECT_EQ(mission.terrainPlane[cellIndex(4, 0)], 0);
             EXPECT_EQ(mission.terrainPlane[cellIndex(5, 0)], 0);
             EXPECT_EQ(listSelection[ModeTerrain], 3);
         }},
        {"WallsByEdgeStrip", [] {},
         Script()
             .mode(ModeWalls)
             .listRow(1)
             .clickCell(2, 2, 15, 15)  // the corner: the right strip wins
             .clickCell(3, 2, 5, 14)
             .clickCell(4, 2, 5, 5)  // neither strip
             .clickCell(5, 2, 14, 3)
             .clickCell(5, 2, 14, 3),  // a second click clears the edge
         [] {
             // List row 1 writes wall value 2. The click at 15, 15 lies in both strips, and only
             // the right wall is set.
             EXPECT_EQ(mission.rightWallPlane[cellIndex(2, 2)], 2);
             EXPECT_EQ(mission.bottomWallPlane[cellIndex(2, 2)], 0);
             EXPECT_EQ(mission.bottomWallPlane[cellIndex(3, 2)], 2);
             EXPECT_EQ(mission.rightWallPlane[cellIndex(3, 2)], 0);
             // A click at 5, 5 inside the cell touches neither strip.
             EXPECT_EQ(mission.rightWallPlane[cellIndex(4, 2)] | mission.bottomWallPlane[cellIndex(4, 2)], 0);
             // The repeated click at 14, 3 first set the right wall and then cleared it.
             EXPECT_EQ(mission.rightWallPlane[cellIndex(5, 2)], 0);
         }},
        {"EighthObjectInACellRefused", [] {},
         [] {
             Script s;
             s.mode(ModeObjects);
             for (int i = 0; i < 8; i++) s.clickCell(5, 5);
             return s;
         }(),
         [] {
             // Seven objects fit in one cell, so the eighth click is refused.
             EXPECT_EQ(mission.objectCount, 7);
             // x * 100 + y packs both coordinates, so 505 is cell (5, 5).
             for (int n = 0; n < 7; n++) EXPECT_EQ(mission.objects[n].x * 100 + mission.objects[n].y, 505);
         }},
        {"TwoHundredthObjectRefused",
         [] {
             // The 198 objects are kept in columns 20..49 and rows 0..6, away from the clicked
             // cells. The click at (1, 1) makes the 199th object and the click at (2, 1) is the
             // refused 200th.
             for (int n = 0; n < 198; n++) addObjectAt(20 + n % 30, n / 30);
         },
         Script().mode(ModeObjects).clickCell(1, 1).clickCell(2, 1),
         [] {
             EXPECT_EQ(mission.objectCount, 199);
             EXPECT_EQ(mission.objects[198].x, 1);
             EXPECT_EQ(mission.objects[198].y, 1);
         }},
        {"FirstObjectBecomesTheCommando", [] {},
         Script().mode(ModeObjects).listRow(1).clickCell(3, 3).clickCell(4, 3),
         [] {
             ASSERT_EQ(mission.objectCount, 2);
             // The first object placed becomes type 0 even though list row 1 is selected. The
             // second object keeps row 1's type.
             EXPECT_EQ(mission.objects[0].type, 0);  // placed as a pistol man
             EXPECT_EQ(mission.objects[1].type, 1);
         }},
        {"RoutesStartFromNewAndGrowInClickOrder", [] {},
         Script()
             .mode(ModeRoutes)
             .clickCell(1, 1)
             .clickCell(5, 1)
             .clickCell(5, 4)
             .listRow(1)  // "NEW.." again, one row further down
             .clickCell(7, 7),
         [] {
             // The first three clicks grew route 0, started from NEW.., which is row 0 while the
             // list is empty. NEW.. then sits at row 1, and the last click starts route 1.
             ASSERT_EQ(mission.routeCount, 2);
             const Route& r = mission.routes[0];
             ASSERT_EQ(r.pointCount, 3);
             EXPECT_EQ(r.x[0] * 100 + r.y[0], 101);
             EXPECT_EQ(r.x[1] * 100 + r.y[1], 501);
             EXPECT_EQ(r.x[2] * 100 + r.y[2], 504);
             EXPECT_EQ(mission.routes[1].pointCount, 1);
             EXPECT_EQ(listSelection[ModeRoutes], 1);
         }},
        {"FiftiethRouteRefused",
         [] {
             for (int r = 0; r < 49; r++) addRoute(1, r % 14, 0);
             // The map click therefore asks for a 50th route, which is refused.
             listSelection[ModeRoutes] = 49;  // "NEW.."
         },
         Script().mode(ModeRoutes).clickCell(9, 9),
         [] {
             EXPECT_EQ(mission.routeCount, 49);
             for (int r = 0; r < 49; r++) EXPECT_EQ(mission.routes[r].pointCount, 1) << r;
         }},
        {"NinetyNinthPointRefused", [] { addRoute(97); },
         Script().mode(ModeRoutes).clickCell(6, 6).clickCell(7, 6),
         [] {
             // From 97 points, the first click makes the 98th point at (6, 6) and the second click
             // is refused.
             const Route& r = mission.routes[0];
             EXPECT_EQ(r.pointCount, 98);
             EXPECT_EQ(r.x[97] * 100 + r.y[97], 606);
             EXPECT_EQ(mission.routeCount, 1);
         }},
        {"TargetsOfEachKind",
         [] {
             addObjectAt(2, 2, 0);
             addObjectAt(4, 4, 21);
         },
         Script()
             .mode(ModeTargets)
             .clickCell(2, 2)  // ELIMINATE the commando
             .listRow(1)
             .kind(TargetTake)
             .clickCell(6, 6)  // no object there: nothing
             .clickCell(4, 4)
             .listRow(2)
             .kind(TargetGo)
             .clickCell(7, 3)
             .clickCell(8, 3),  // the new target is selected: it moves
         [] {
             ASSERT_EQ(mission.targetCount, 3);
             const Target* t = mission.targets;
             // The ELIMINATE target on the commando refers to object 0 with flag 0. The TAKE
             // target refers to object 1, the one at (4, 4).
             EXPECT_EQ(t[0].kind, TargetEliminate);
             EXPECT_EQ(t[0].reference, 0);
             EXPECT_EQ(t[0].flag, 0);
             EXPECT_EQ(t[1].kind, TargetTake);
             EXPECT_EQ(t[1].reference, 1);
             EXPECT_EQ(t[2].kind, TargetGo);
             // GO packs column * 256 + row. The click at (8, 3) moved the newly selected target
             // from (7, 3).
             EXPECT_EQ(t[2].reference, 8 * 256 + 3);
             EXPECT_EQ(t[2].flag, 1);
         }},
        {"TargetLimitRefusesEveryTargetClick",
         [] {
             addObjectAt(2, 2, 0);
             // 29 GO targets fill the list to its limit, so even an ELIMINATE click on an object
             // is refused.
             for (int t = 0; t < 29; t++) mission.targets[mission.targetCount++] = {TargetGo, 0, 1};
         },
         Script().mode(ModeTargets).kind(TargetEliminate).clickCell(2, 2),
         [] {
             EXPECT_EQ(mission.targetCount, 29);
             EXPECT_EQ(mission.targets[0].kind, TargetGo);  // the selected one is left alone too
         }},
        {"ListScrollsPacedAndStopsWhereTheLastRowIsEmpty", [] {},
         Script().hold(ListX, 188, 20, MouseLeft, 6).move(ListX, 188).listRow(0),
         [] {
             // Twenty held passes of 6 ticks on the list's bottom edge scroll it to 12, where it
             // stops. The click on row 0 then selects item 12, so the selection is the scroll plus
             // the row.
             EXPECT_EQ(listScroll[ModeTerrain], 12);
             EXPECT_EQ(listSelection[ModeTerrain], 12);
         }},
        {"ListScrollWaitsForTheTicks", [] {},
         Script().hold(ListX, 188, 5, MouseLeft, 1).move(ListX, 188),
         [] { EXPECT_EQ(listScroll[ModeTerrain], 0); }},
        {"RightClickDeletesOnlyTheSelectedRoute",
         [] {
             addRoute(1);
             addRoute(2);
             addRoute(3);
         },
         Script()
             .mode(ModeRoutes)
             .listRow(1)
             .listRow(0, MouseRight)  // not the selected row
             .listRow(1, MouseRight)
             .listRow(2)  // "NEW.."
             .listRow(2, MouseRight),
         [] {
             // The right click on row 0 does nothing because row 1 is selected. On row 1 it
             // deletes the two-point route, and on NEW.. it deletes nothing.
             ASSERT_EQ(mission.routeCount, 2);
             EXPECT_EQ(mission.routes[0].pointCount, 1);
             EXPECT_EQ(mission.routes[1].pointCount, 3);
         }},
        {"FullSizeMapCanNeitherWidenNorGrowTaller", [] {},
         Script().click(197, 187).click(180, 194),
         [] {
             // At 50 by 50 the map already holds 2500 cells, so neither a column nor a row is
             // added.
             EXPECT_EQ(mission.width, 50);
             EXPECT_EQ(mission.height, 50);
         }},
        {"NarrowedMapGrowsTallerButNotWider", [] {},
         Script().click(192, 187).click(180, 194).click(197, 187),
         [] {
             // Narrowed to 49 columns, 51 rows make 2499 cells. A 50th column would make 2550,
             // which is over 2500.
             EXPECT_EQ(mission.width, 49);
             EXPECT_EQ(mission.height, 51);
         }},
        {"SizeButtonActsOncePerPress", [] {}, Script().hold(192, 187, 6).move(192, 187),
         [] { EXPECT_EQ(mission.width, 49); }},
        {"SmallestMapStaysTwoByTwo",
         [] {
             mission.width = 2;
             mission.height = 2;
         },
         Script().click(192, 187).click(180, 188),
         [] {
             // Both the narrow arrow at 192, 187 and the up arrow at 180, 188 are refused at a
             // size of two.
             EXPECT_EQ(mission.width, 2);
             EXPECT_EQ(mission.height, 2);
         }},
        {"LoweredThenRaisedMapGivesBackItsBottomRow",
         [] {
             mission.width = 13;
             mission.height = 10;
         },
         Script()
             .listRow(4)
             .move(cellX(0), cellY(9), MouseLeft)
             .move(cellX(1), cellY(9), MouseLeft)
             .move(cellX(1), cellY(9))
             .click(180, 188)
             .click(180, 194),
         [] {
             // Row 9 was painted with terrain 4, then the map was lowered to 9 rows and raised
             // back. The cells come back as they were painted.
             EXPECT_EQ(mission.height, 10);
             EXPECT_EQ(mission.terrainPlane[cellIndex(0, 9)], 4);
             EXPECT_EQ(mission.terrainPlane[cellIndex(1, 9)], 4);
         }},
        {"EdgeScrollsOneCellPerFiveTicks", [] {}, Script().hold(319, 100, 16, 0, 1),
         [] { EXPECT_EQ(scrollColumn, 15); }},
        {"EdgeDoesNotScrollWithTheLeftButtonDown", [] {}, Script().hold(319, 100, 10, MouseLeft, 1),
         [] { EXPECT_EQ(scrollColumn, 12); }},
        {"EdgeScrollsWithOnlyTheRightButtonDown", [] {}, Script().hold(319, 100, 16, MouseRight, 1),
         [] { EXPECT_EQ(scrollColumn, 15); }},
        {"RightButtonHeldRemovesOneObjectPerPress",
         [] {
             // Three objects are stacked in one cell. Two presses of the right button remove two
             // of them, however many passes each press lasts.
             for (int n = 0; n < 3; n++) addObjectAt(4, 4);
         },
         Script()
             .mode(ModeObjects)
             .hold(cellX(4), cellY(4), 4, MouseRight)
             .move(cellX(4), cellY(4))
             .hold(cellX(4), cellY(4), 3, MouseRight)
             .move(cellX(4), cellY(4)),
         [] { EXPECT_EQ(mission.objectCount, 1); }},
        {"CornerScrollsBothWaysAndStopsAtTheStart",
         [] {
             scrollColumn = 13;
             scrollRow = 10;
         },
         Script().hold(0, 0, 20, 0, 5),
         [] {
             // Held at the top-left corner, the view scrolls one column and one row back. It stops
             // at 12 and 9, the same values start-up sets.
             EXPECT_EQ(scrollColumn, 12);
             EXPECT_EQ(scrollRow, 9);
         }},
        {"ClickThatOpenedSettingsEditsNothingAfterwards", [] { listSelection[ModeTerrain] = 5; },
         Script()
             .move(220, 180, MouseLeft)                  // Settings
             .move(200, 120, MouseLeft)                  // its OK, seen by the settings screen
             .move(cellX(3), cellY(3), MouseLeft)        // still held, over the map
             .move(cellX(4), cellY(3), MouseLeft)
             .move(cellX(4), cellY(3)),
         [] {
             // Settings opened on the press and closed on its OK with the button still held.
             // Dragging on over the map then painted nothing and left no press pending.
             for (int c = 0; c < 2500; c++) ASSERT_EQ(mission.terrainPlane[c], 0) << c;
             EXPECT_EQ(pressState, PressIdle);
         }},
        {"ClickThatOpenedNewMissionEditsNothingAfterwards",
         [] { addObjectAt(7, 7); },
         Script()
             .mode(ModeObjects)
             .move(220, 190, MouseLeft)                  // New
             .move(200, 120, MouseLeft)                  // its OK: nothing changes
             .move(cellX(2), cellY(2), MouseLeft)
             .move(cellX(2), cellY(2)),
         [] { EXPECT_EQ(mission.objectCount, 1); }},
    };
    return table;
}

// Each parameter is an index into scenarios().
class LoopScenario : public LoopTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(LoopScenario, Runs) {
    const Scenario& s = scenarios()[GetParam()];
    s.setup();
    // The loop ends through the Escape the platform presses once the script is used up, which the
    // next line checks.
    run(s.script);
    EXPECT_TRUE(quitRequested);
    s.check();
}

INSTANTIATE_TEST_SUITE_P(MainLoop, LoopScenario, ::testing::Range<size_t>(0, scenarios().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // The test names are the scenario names, so they must stay unique and
                             // be made only of letters.
                             return std::string(scenarios()[info.param].name);
                         });

using MainLoopTest = LoopTest;

// Every edge of the mode, target-kind, size and list hit ranges, one pixel
// inside and one outside. Each click starts from a state the control would change.
TEST_F(MainLoopTest, ControlHitRangesAreInclusiveToThePixel) {
    // Each case gives the click position, the mode and target kind before the click, and then the
    // mode, kind, width, height and terrain selection expected after it.
    const struct {
        int x, y;
        int16_t startMode, startKind;
        int16_t mode, kind, width, height, selection;
    } cases[] = {
        // Mode buttons.
        {2, 175, 4, 1, 0, 1, 40, 50, 0},   {40, 182, 4, 1, 0, 1, 40, 50, 0},  {1, 178, 4, 1, 4, 1, 40, 50, 0},
        {41, 178, 4, 1, 4, 1, 40, 50, 0},  {20, 174, 4, 1, 4, 1, 40, 50, 0},  {2, 183, 0, 1, 1, 1, 40, 50, 0},
        {40, 190, 0, 1, 1, 1, 40, 50, 0},  {2, 191, 0, 1, 2, 1, 40, 50, 0},   {40, 198, 0, 1, 2, 1, 40, 50, 0},
        {20, 199, 0, 1, 0, 1, 40, 50, 0},  {44, 175, 0, 1, 3, 1, 40, 50, 0},  {82, 182, 0, 1, 3, 1, 40, 50, 0},
        {43, 178, 0, 1, 0, 1, 40, 50, 0},  {83, 178, 0, 1, 0, 1, 40, 50, 0},  {60, 183, 0, 1, 0, 1, 40, 50, 0},
        {94, 175, 0, 1, 4, 1, 40, 50, 0},  {132, 182, 0, 1, 4, 1, 40, 50, 0}, {93, 178, 0, 1, 0, 1, 40, 50, 0},
        {133, 178, 0, 1, 0, 1, 40, 50, 0}, {110, 174, 0, 1, 0, 1, 40, 50, 0},
        // Target-kind buttons, in terrain mode too.
        {105, 185, 0, 1, 0, 0, 40, 50, 0}, {143, 189, 0, 1, 0, 0, 40, 50, 0}, {104, 187, 0, 1, 0, 1, 40, 50, 0},
        {144, 187, 0, 1, 0, 1, 40, 50, 0}, {110, 184, 0, 1, 0, 1, 40, 50, 0}, {105, 190, 0, 0, 0, 1, 40, 50, 0},
        {143, 194, 0, 0, 0, 1, 40, 50, 0}, {105, 195, 0, 0, 0, 2, 40, 50, 0}, {143, 199, 0, 0, 0, 2, 40, 50, 0},
        // Column arrows: narrow x 190..194, widen x 195..200, y 183..191.
        {190, 183, 0, 1, 0, 1, 39, 50, 0}, {194, 191, 0, 1, 0, 1, 39, 50, 0}, {195, 183, 0, 1, 0, 1, 41, 50, 0},
        {200, 191, 0, 1, 0, 1, 41, 50, 0}, {189, 187, 0, 1, 0, 1, 40, 50, 0}, {201, 187, 0, 1, 0, 1, 40, 50, 0},
        {192, 182, 0, 1, 0, 1, 40, 50, 0}, {192, 192, 0, 1, 0, 1, 40, 50, 0},
        // Row arrows: up y 186..190, down y 191..197, x 177..185.
        {177, 186, 0, 1, 0, 1, 40, 49, 0}, {185, 190, 0, 1, 0, 1, 40, 49, 0}, {177, 191, 0, 1, 0, 1, 40, 51, 0},
        {185, 197, 0, 1, 0, 1, 40, 51, 0}, {176, 188, 0, 1, 0, 1, 40, 50, 0}, {186, 188, 0, 1, 0, 1, 40, 50, 0},
        {180, 185, 0, 1, 0, 1, 40, 50, 0}, {180, 198, 0, 1, 0, 1, 40, 50, 0},
        // The list strip, x 295..318, on the row of item 2.
        {294, 66, 0, 1, 0, 1, 40, 50, 0},  {295, 66, 0, 1, 0, 1, 40, 50, 2},  {318, 66, 0, 1, 0, 1, 40, 50, 2},
        {319, 66, 0, 1, 0, 1, 40, 50, 0},
    };
    for (const auto& c : cases) {
        // 40 by 50 is 2000 cells, so both a narrow click and a widen click can take effect. Every
        // case starts from the same size.
        mission.width = 40;
        mission.height = 50;
        currentMode = c.startMode;
        targetKind = c.startKind;
        // The selection starts at 0, so a click on the row of item 2 shows up as 2.
        listSelection[ModeTerrain] = 0;
        run(Script().click(c.x, c.y));
        const std::string at = std::to_string(c.x) + ", " + std::to_string(c.y);
        // For example, (1, 178) from mode 4 is one pixel left of the first mode button and leaves
        // mode 4, while (2, 175) gives mode 0.
        EXPECT_EQ(currentMode, c.mode) << at;
        EXPECT_EQ(targetKind, c.kind) << at;
        EXPECT_EQ(mission.width, c.width) << at;
        EXPECT_EQ(mission.height, c.height) << at;
        EXPECT_EQ(listSelection[ModeTerrain], c.selection) << at;
    }
}

// A dialog button opens its dialog from its first pixel to its last. The step
// after the press closes the dialog when one opened; when none did, the same
// step is a held press over the map and paints it.
TEST_F(MainLoopTest, DialogButtonHitRangesAreInclusiveToThePixel) {
    // These are where each dialog's OK or Cancel sits. New and Settings close with OK, and Open
    // and Save close with Cancel.
    constexpr int Ok[2] = {200, 120}, Cancel[2] = {110, 140};
    const struct {
        const char* button;
        int x, y;
        bool opens;
        const int* close;
    } cases[] = {
        {"New", 206, 186, true, Ok},        {"New", 242, 195, true, Ok},         {"New", 205, 190, false, Ok},
        {"New", 243, 190, false, Ok},       {"New", 220, 196, false, Ok},        {"Settings", 206, 175, true, Ok},
        {"Settings", 242, 184, true, Ok},   {"Settings", 220, 174, false, Ok},   {"Settings", 220, 185, false, Ok},
        {"Open", 245, 175, true, Cancel},   {"Open", 281, 184, true, Cancel},    {"Open", 244, 180, false, Cancel},
        {"Open", 282, 180, false, Cancel},  {"Save", 245, 186, true, Cancel},    {"Save", 281, 195, true, Cancel},
        {"Save", 260, 196, false, Cancel},  {"Save", 282, 190, false, Cancel},
    };
    for (const auto& c : cases) {
        resetMission(mission);
        // Enough of a mission for Save to reach its file selector.
        mission.objectCount = mission.routeCount = mission.targetCount = 1;
        historyReset();  // nothing unsaved: Open goes straight to its file selector
        currentMode = ModeTerrain;
        // A terrain row is selected so that a press reaching the map leaves painted cells.
        listSelection[ModeTerrain] = 5;
        // Press on the button, carry the held press to the close control and then over cell (3,
        // 3), and release.
        run(Script()
                .move(c.x, c.y, MouseLeft)
                .move(c.close[0], c.close[1], MouseLeft)
                .move(cellX(3), cellY(3), MouseLeft)
                .move(cellX(3), cellY(3)));
        int painted = 0;
        for (int i = 0; i < 2500; i++) painted += mission.terrainPlane[i] != 0;
        // No painted cell means the press opened a dialog, which took the press.
        EXPECT_EQ(painted == 0, c.opens) << c.button << " at " << c.x << ", " << c.y;
    }
}

TEST_F(MainLoopTest, StartUpLeavesTheEditorReady) {
    // The fixture ran the start-up: one frame before the help picture.
    EXPECT_EQ(headlessTimerDivisor(), 32768u);  // twice the standard rate
    EXPECT_TRUE(keyboardHandlerInstalled());
    // The pointer is where the fixture's first step put it.
    EXPECT_EQ(mouseX, 160);
    EXPECT_EQ(mouseY, 100);
    EXPECT_EQ(currentMode, ModeTerrain);
    // The start-up scroll position on the 50 by 50 map.
    EXPECT_EQ(scrollColumn, 12);
    EXPECT_EQ(scrollRow, 9);
    EXPECT_EQ(mission.width, 50);
    EXPECT_EQ(mission.height, 50);
    EXPECT_TRUE(platform->videoIsOpen());
}

// Save's refusals are message boxes, not dialogs: they leave the press as it
// was, so a button still held shows the message again and, dragged onto the
// map in terrain mode, goes on painting.
TEST_F(MainLoopTest, SaveMessageRepeatsWhileHeldAndLeavesThePressAsItWas) {
    listSelection[ModeTerrain] = 5;
    // Builds a step with the left button held and the space key pressed or released.
    auto held = [](int x, int y, bool keyPressed) {
        ScriptStep s = stepAt(static_cast<int16_t>(x), static_cast<int16_t>(y), MouseLeft);
        s.keys = {keyPressed ? keyPress(0x39) : keyRelease(0x39)};
        return s;
    };
    Script s;
    // Save on the reset mission, whose object, route and target counts are 0, is refused with a
    // message box.
    s.move(260, 190, MouseLeft);
    s.steps.push_back(held(260, 190, true));   // dismisses the first message
    s.steps.push_back(held(260, 190, false));  // (which waits for the key to go up)
    s.move(260, 190, MouseLeft);               // the pass's own frame: still held
    s.steps.push_back(held(260, 190, true));   // dismisses the second
    s.steps.push_back(held(cellX(3), cellY(3), false));
    s.move(cellX(3), cellY(3), MouseLeft).move(cellX(3), cellY(3));
    run(s);
    int messages = 0;
    bool shown = false;
    for (const CapturedFrame& f : headlessFrames()) {
        const auto px = [&](int x, int y) { return f.pixels[y * 320 + x]; };
        // A message box counts as shown when three sample pixels are colour 12. Counting only the
        // frames where it first appears counts each message once.
        const bool now = px(55, 60) == 12 && px(265, 85) == 12 && px(53, 88) == 12;
        messages += now && !shown;
        shown = now;
    }
    EXPECT_EQ(messages, 2);
    // The press, kept through both messages, paints cell (3, 3) with terrain 5 once it is dragged
    // onto the map.
    EXPECT_EQ(mission.terrainPlane[cellIndex(3, 3)], 5);
}

TEST_F(MainLoopTest, F1ShowsHelpAndEscapeThatClosesItDoesNotQuit) {
    Script s;
    s.move(100, 100).key(ScanF1, true).key(ScanF1, false).key(ScanEscape, true).key(ScanEscape, false);
    headlessScript(s.steps);
    // Passes until the help has come and gone.
    int passes = 0;
    // Runs passes one at a time, at most 10, until every step is read. No pass may set
    // quitRequested, so the Escape that closed the help did not quit.
    while (headlessStepsLeft() > 0 && passes < 10) {
        mainLoopPass();
        passes++;
        ASSERT_FALSE(quitRequested) << "pass " << passes;
    }
    // The pass that saw F1 flipped its own frame and then the help picture's.
    EXPECT_EQ(headlessFrames().size(), static_cast<size_t>(passes) + 1);
    // The Escape's release was taken, so the key is not left down.
    EXPECT_EQ(isKeyDown(KeyBits, ScanEscape), 0);
}

// F1 closes the help it opened, as any other key does, and the help does not
// come back while the key goes up.
TEST_F(MainLoopTest, F1ClosesTheHelpItOpened) {
    Script s;
    // F1 down opens the help and F1 down again closes it. The moves give passes while the key is
    // held and after it goes up.
    s.move(100, 100).key(ScanF1, true).key(ScanF1, false).key(ScanF1, true).move(100, 100).move(100, 100);
    s.key(ScanF1, false).move(100, 100).move(100, 100);
    headlessScript(s.steps);
    int passes = 0;
    while (headlessStepsLeft() > 0 && passes < 20) {
        mainLoopPass();
        passes++;
    }
    EXPECT_EQ(headlessStepsLeft(), 0u);
    EXPECT_EQ(headlessFrames().size(), static_cast<size_t>(passes) + 1) << "the help picture once";
    EXPECT_FALSE(quitRequested);
    EXPECT_EQ(isKeyDown(KeyBits, ScanF1), 0);
}

TEST_F(MainLoopTest, EscapeEndsTheLoopAfterThePass) {
    Script s;
    s.move(100, 100).key(ScanEscape, true).move(cellX(1), cellY(1), MouseLeft).move(cellX(1), cellY(1));
    headlessScript(s.steps);
    runMainLoop();
    EXPECT_TRUE(quitRequested);
    // The held press and release over cell (1, 1) are never read, so that cell stays unpainted.
    EXPECT_EQ(headlessStepsLeft(), 2u);  // nothing after the Escape was read
    EXPECT_EQ(mission.terrainPlane[cellIndex(1, 1)], 0);
}

TEST_F(MainLoopTest, ObjectsZeroTypeOnlyWhenThereIsAnObject) {
    // Type 21 sits in slot 0 while objectCount is 0, and a pass must leave it alone. Once there is
    // an object, slot 0 becomes type 0.
    mission.objects[0].type = 21;  // a stale slot of an empty mission
    run(Script().move(100, 100));
    EXPECT_EQ(mission.objects[0].type, 21);
    mission.objectCount = 1;
    run(Script().move(100, 100));
    EXPECT_EQ(mission.objects[0].type, 0);
}

TEST_F(MainLoopTest, SmallMapSitsInTheViewAndItsEmptyCellsTakeNoClicks) {
    mission.width = 5;
    mission.height = 5;
    Script s;
    s.mode(ModeObjects).clickCell(2, 2).clickCell(13, 9).clickCell(8, 5);
    run(s);
    EXPECT_EQ(scrollColumn, 4);
    EXPECT_EQ(scrollRow, 4);
    // An origin of (-8, -5) puts map cell (0, 0) at view cell (8, 5), so the small map sits inside
    // the view, with the scroll position at 4, 4.
    EXPECT_EQ(viewOriginColumn, -8);
    EXPECT_EQ(viewOriginRow, -5);
    ASSERT_EQ(mission.objectCount, 1);  // only view cell (8, 5) is on the map
    EXPECT_EQ(mission.objects[0].x, 0);
    EXPECT_EQ(mission.objects[0].y, 0);
}

TEST(EditorMainTest, QuitsWithStatusOneOnEscape) {
    headlessInstall();
    setResourceFile(TEST_RES_PATH);
    resetMission(mission);
    installKeyboardHandler();
    Script s;
    // The space closes the help picture, and Escape then ends the loop so that editorMain returns
    // 1.
    s.move(160, 100).key(0x39, true).move(200, 50).key(ScanEscape, true);
    headlessScript(s.steps);
    EXPECT_EQ(editorMain(0, nullptr), 1);
    EXPECT_EQ(headlessStepsLeft(), 0u);

    // The first frame comes before the help picture, which is drawn over it:
    // outside the picture's 260 x 148 area the two frames agree.
    const auto& frames = headlessFrames();
    ASSERT_GE(frames.size(), 2u);
    const auto& first = frames[0].pixels;
    const auto& help = frames[1].pixels;
    int changedInside = 0, changedOutside = 0;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            // The help picture covers x 3..262 and y 30..177, an area of 260 by 148 pixels.
            const bool inside = x >= 3 && x < 263 && y >= 30 && y < 178;
            if (first[y * 320 + x] != help[y * 320 + x]) (inside ? changedInside : changedOutside)++;
        }
    // More than a quarter of that area must differ from the first frame.
    EXPECT_GT(changedInside, 260 * 148 / 4);
    EXPECT_EQ(changedOutside, 0);
    // Both frames are saved as PNG files under the build directory's frames folder. mkdir's result
    // is not checked, so a folder that already exists does no harm.
    const std::string dir = std::string(BUILD_DIR) + "/frames";
    mkdir(dir.c_str(), 0755);
    EXPECT_TRUE(writeFramePng((dir + "/first-frame.png").c_str(), first.data(), frames[0].palette.data(), 2));
    EXPECT_TRUE(writeFramePng((dir + "/help.png").c_str(), help.data(), frames[1].palette.data(), 2));
}

// Start-up failures end the program through fatalError: one line on standard
// output (sent to standard error here, where the death test reads) and status 1.
void startWithStdoutOnStderr() {
    // Flushed first so that nothing buffered for the old standard output reaches the stream the
    // death test reads.
    std::fflush(stdout);
    dup2(2, 1);
    installKeyboardHandler();
    // The same start script as the fixture: one mouse read, then space to close the help.
    headlessScript({stepAt(160, 100), Script().key(0x39, true).steps.back()});
    editorMain(0, nullptr);
}

// An allocator that always fails.
void* noMemory(size_t) { return nullptr; }

TEST(EditorStartUpDeathTest, FailuresEndWithTheirMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    headlessInstall();
    setResourceFile(TEST_RES_PATH);
    resetMission(mission);

    // Each EXPECT_EXIT runs its block in a child process, so the changes one block makes do not
    // reach the next.
    EXPECT_EXIT(
        {
            headlessSetDisplayAvailable(false);
            startWithStdoutOnStderr();
        },
        ::testing::ExitedWithCode(1), "^ERROR: No display available\n$");
    // The message names the path that was not found.
    EXPECT_EXIT(
        {
            setResourceFile("/nonexistent/mission-editor.res");
            startWithStdoutOnStderr();
        },
        ::testing::ExitedWithCode(1), "^ERROR: Resource file not found: /nonexistent/mission-editor.res\n$");
    EXPECT_EXIT(
        {
            std::free(BackBuffer);
            BackBuffer = nullptr;
            backBufferAllocator = noMemory;
            startWithStdoutOnStderr();
        },
        ::testing::ExitedWithCode(1), "^ERROR: Not enough conventional memory\n$");
    EXPECT_EXIT(
        {
            headlessSetMouseAvailable(false);
            startWithStdoutOnStderr();
        },
        ::testing::ExitedWithCode(1), "^ERROR: Mouse driver not found\n$");
}

}  // namespace
