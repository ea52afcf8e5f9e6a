// Strokes through the main loop: Shift+drag rectangles of terrain, runs and
// outlines of walls, Shift+right clearing, the eyedropper, replace-all, and
// each stroke one step of the history.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editor/history.h"
#include "editor/panelnote.h"
#include "loop_fixture.h"
#include "mission/missionfile.h"

namespace {

// PC set-1 keyboard scan codes, handed to keyPress and keyRelease as the events a script step
// carries.
constexpr uint8_t ScanShift = 0x2A, ScanCtrl = 0x1D, ScanP = 0x19;

// Serialises the global mission into bytes, so two missions can be compared as whole file images.
// The buffer and the copy are static, so each call overwrites them. The returned vector holds its
// own bytes, so an earlier result stays valid after the next call.
std::vector<uint8_t> image() {
    static uint8_t data[MissionFileCapacity];
    static Mission copy;
    copy = mission;
    // Only the n bytes the writer reports go into the vector; the rest of the buffer is ignored.
    const size_t n = missionFileImage(copy, data, sizeof data);
    return std::vector<uint8_t>(data, data + n);
}

// Row-major index into the planes, using mission.width as it is at the time of the call. A case
// that shrinks the map to 10 columns therefore indexes the smaller map.
int at(int column, int row) { return row * mission.width + column; }

using Edges = std::set<std::pair<int, int>>;  // (column, row) of the edges expected set

// Builds Scripts of pointer and key steps and plays them through the real main loop.
class StrokesTest : public LoopTest {
protected:
    // Appends a step that keeps the previous step's pointer position, with no buttons down and
    // ticks set to 0. The step carries only the given key events. The mouse state is unchanged, so
    // a key goes down or up between button steps.
    static Script& keys(Script& s, std::vector<ScriptKey> events) {
        // An empty script starts from (160, 100).
        ScriptStep step = s.steps.empty() ? stepAt(160, 100) : s.steps.back();
        step.buttons = 0;
        step.ticks = 0;
        step.keys = std::move(events);
        s.steps.push_back(step);
        return s;
    }
    // A drag from (x0, y0) to (x1, y1) with the modifiers pressed first and let go after.
    static Script& drag(Script& s, std::vector<uint8_t> mods, int x0, int y0, int x1, int y1,
                        uint16_t button = MouseLeft) {
        // The pointer arrives first with no button, so the modifiers go down before the press.
        s.move(x0, y0);
        for (uint8_t m : mods) keys(s, {keyPress(m)});
        // Press at the start, one held step at the midpoint, held at the end, then a step without
        // the button, which is the release. For example, (10, 10) to (31, 20) passes through (20,
        // 15), using integer division.
        s.move(x0, y0, button).move((x0 + x1) / 2, (y0 + y1) / 2, button).move(x1, y1, button).move(x1, y1);
        // The modifiers go up only after the button is released.
        for (uint8_t m : mods) keys(s, {keyRelease(m)});
        return s;
    }
    static void passes(Script s) {
        // Cleared before each run, so a later check of quitRequested sees only this run.
        quitRequested = false;
        // A closing step with no buttons or keys, so nothing is left held when the script runs
        // out.
        s.steps.push_back(s.steps.empty() ? stepAt(160, 100) : s.steps.back());
        s.steps.back().buttons = 0;
        s.steps.back().keys.clear();
        headlessScript(s.steps);
        while (headlessStepsLeft() > 0) mainLoopPass();
    }
    // Runs the script, checks it made one undo step that gives back the mission.
    static void strokeWithUndo(const Script& s, const char* what) {
        // With the history empty, the stroke must be the only step counted.
        historyReset();
        const std::vector<uint8_t> before = image();
        passes(s);
        EXPECT_EQ(historyUndoCount(), 1) << what;
        // Undo must restore the mission byte for byte. Redo then reapplies the stroke, so the
        // caller inspects the stroke's result afterwards.
        ASSERT_TRUE(historyUndo()) << what;
        EXPECT_EQ(image(), before) << what;
        ASSERT_TRUE(historyRedo()) << what;
    }
};

TEST_F(StrokesTest, ShiftDragFillsTheRectangleInEachDirectionClippedToTheMap) {
    // A 10 x 8 map is shown from origin (-3, -2): its right and bottom edges are in view.
    const struct {
        const char* what;
        int col0, row0, col1, row1;  // the cells pressed and released (past the map for the last)
        int c0, r0, c1, r1;          // the cells expected
    } cases[] = {
        {"down right", 2, 2, 5, 4, 2, 2, 5, 4}, {"down left", 5, 2, 2, 4, 2, 2, 5, 4},
        {"up right", 2, 4, 5, 2, 2, 2, 5, 4},   {"up left", 5, 4, 2, 2, 2, 2, 5, 4},
        {"one row", 1, 3, 8, 3, 1, 3, 8, 3},    {"past the map's edges", 6, 5, 10, 7, 6, 5, 9, 7},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh fixture, because the previous case's fill and history
        // would otherwise remain.
        SetUp();
        mission.width = 10;
        mission.height = 8;
        // One idle pass lets the view place the 10 x 8 map; the assertion confirms the origin the
        // view offsets rely on.
        passes(Script().move(160, 100));
        ASSERT_EQ(viewOriginColumn, -3);
        listSelection[ModeTerrain] = 4;
        Script s;
        // With origin (-3, -2), map cell (c, r) is view cell (c + 3, r + 2). In the last case, the
        // release at map (10, 7) lies one column past the map, so the fill is clipped to columns 6
        // to 9.
        drag(s, {ScanShift}, cellX(c.col0 + 3), cellY(c.row0 + 2), cellX(c.col1 + 3), cellY(c.row1 + 2));
        strokeWithUndo(s, c.what);
        // Every cell of the 10 x 8 map is checked, so nothing outside the rectangle may change.
        for (int r = 0; r < 8; r++)
            for (int col = 0; col < 10; col++) {
                const bool inside = col >= c.c0 && col <= c.c1 && r >= c.r0 && r <= c.r1;
                EXPECT_EQ(mission.terrainPlane[at(col, r)], inside ? 4 : 0) << c.what << " " << col << ", " << r;
            }
    }
}

TEST_F(StrokesTest, WallRunsAndOutlinesSetOrClearEveryEdgeTheyCover) {
    // Edge strips of a view cell: the right one at dx 16, the bottom one at dy 14, inside at (5, 5).
    const struct {
        const char* what;
        uint16_t button;
        int vc0, vr0, dx, dy;  // the press
        int vc1, vr1;          // the release
        // In the outline cases, a cell's left and top sides are the right edge of its left
        // neighbour and the bottom edge of the cell above. For example, outline 1 x 1 at (4, 4)
        // covers right edges (3, 4) and (4, 4) and bottom edges (4, 3) and (4, 4). At the map's
        // top and left sides, the edges of row or column -1 are left out. When a run spans as many
        // rows as columns, it goes along the column.
        Edges right, bottom;   // edges expected to hold the stroke's wall
    } cases[] = {
        {"right run along a column", MouseLeft, 3, 2, 16, 5, 4, 6, {{3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}}, {}},
        {"right run along a row", MouseLeft, 3, 2, 16, 5, 7, 3, {{3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}}, {}},
        {"bottom run along a row, leftwards", MouseLeft, 6, 4, 5, 14, 3, 4, {}, {{3, 4}, {4, 4}, {5, 4}, {6, 4}}},
        {"bottom run, as many rows as columns: the column", MouseLeft, 6, 4, 5, 14, 8, 6, {}, {{6, 4}, {6, 5}, {6, 6}}},
        {"one edge", MouseLeft, 3, 2, 16, 5, 3, 2, {{3, 2}}, {}},
        {"outline 1 x 1", MouseLeft, 4, 4, 5, 5, 4, 4, {{3, 4}, {4, 4}}, {{4, 3}, {4, 4}}},
        {"outline 1 x 3", MouseLeft, 4, 4, 5, 5, 4, 6, {{3, 4}, {3, 5}, {3, 6}, {4, 4}, {4, 5}, {4, 6}},
         {{4, 3}, {4, 6}}},
        {"outline 3 x 2, dragged up left", MouseLeft, 6, 5, 5, 5, 4, 4,
         {{3, 4}, {3, 5}, {6, 4}, {6, 5}}, {{4, 3}, {5, 3}, {6, 3}, {4, 5}, {5, 5}, {6, 5}}},
        {"outline against the top and left sides", MouseLeft, 0, 0, 5, 5, 1, 1, {{1, 0}, {1, 1}}, {{0, 1}, {1, 1}}},
    };
    // Each case runs once setting the wall with the left button and once clearing with the right
    // button.
    for (const bool clearing : {false, true}) {
        for (const auto& c : cases) {
            SetUp();
            currentMode = ModeWalls;
            listSelection[ModeWalls] = 11;  // kind 12
            // Edges holding the same kind, another kind and nothing; clearing starts from walls everywhere.
            for (int i = 0; i < 2500; i++) {
                // The stroke must write kind 12 onto edges that already hold 12, hold another kind
                // or hold nothing. This differs from a plain click, which toggles.
                mission.rightWallPlane[i] = clearing ? 3 : uint8_t(i % 3 == 0 ? 12 : i % 3 == 1 ? 5 : 0);
                mission.bottomWallPlane[i] = clearing ? 3 : uint8_t(i % 3 == 0 ? 0 : i % 3 == 1 ? 12 : 7);
            }
            // The expected planes start as copies of the fill, then take the stroke's value on
            // exactly the listed edges.
            std::vector<uint8_t> right(mission.rightWallPlane, mission.rightWallPlane + 2500);
            std::vector<uint8_t> bottom(mission.bottomWallPlane, mission.bottomWallPlane + 2500);
            const uint8_t wall = clearing ? 0 : 12;
            for (const auto& e : c.right) right[at(e.first, e.second)] = wall;
            for (const auto& e : c.bottom) bottom[at(e.first, e.second)] = wall;
            Script s;
            drag(s, {ScanShift}, cellX(c.vc0, c.dx), cellY(c.vr0, c.dy), cellX(c.vc1, c.dx), cellY(c.vr1, c.dy),
                 clearing ? MouseRight : MouseLeft);
            const std::string what = std::string(c.what) + (clearing ? " (clearing)" : "");
            strokeWithUndo(s, what.c_str());
            for (int i = 0; i < 2500; i++) {
                // An ASSERT ends the whole test at the first wrong edge, rather than reporting up
                // to 5000 failures. The message prints column and row for a 50-wide map.
                ASSERT_EQ(mission.rightWallPlane[i], right[i]) << what << ": right edge of " << i % 50 << ", " << i / 50;
                ASSERT_EQ(mission.bottomWallPlane[i], bottom[i]) << what << ": bottom edge of " << i % 50 << ", " << i / 50;
            }
        }
    }
}

TEST_F(StrokesTest, ShiftClickStaysTheFillAndModifiersChangedMidDragChangeNothing) {
    // A Shift press whose Shift goes up before the release is still a rectangle.
    listSelection[ModeTerrain] = 3;
    Script s;
    s.move(cellX(1), cellY(1));
    keys(s, {keyPress(ScanShift)});
    s.move(cellX(1), cellY(1), MouseLeft).move(cellX(2), cellY(2), MouseLeft);
    // Shift goes up while the button is still held; the rectangle from (1, 1) to (3, 2) must still
    // be filled.
    s.steps.back().keys = {keyRelease(ScanShift)};
    s.move(cellX(3), cellY(2), MouseLeft).move(cellX(3), cellY(2));
    passes(s);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 5; c++)
            EXPECT_EQ(mission.terrainPlane[at(c, r)], (c >= 1 && c <= 3 && r >= 1 && r <= 2) ? 3 : 0) << c << ", " << r;

    // Shift pressed during a plain drag: it paints cell by cell as before.
    SetUp();
    listSelection[ModeTerrain] = 2;
    Script p;
    p.move(cellX(1), cellY(5), MouseLeft).move(cellX(2), cellY(5), MouseLeft);
    // Shift goes down only after the plain drag began. Cells (2, 6) and (3, 5) must stay empty,
    // which shows no rectangle was filled.
    p.steps.back().keys = {keyPress(ScanShift)};
    p.move(cellX(3), cellY(6), MouseLeft).move(cellX(3), cellY(6));
    keys(p, {keyRelease(ScanShift)});
    passes(p);
    EXPECT_EQ(mission.terrainPlane[at(1, 5)], 2);
    EXPECT_EQ(mission.terrainPlane[at(2, 5)], 2);
    EXPECT_EQ(mission.terrainPlane[at(3, 6)], 2);
    EXPECT_EQ(mission.terrainPlane[at(2, 6)], 0);
    EXPECT_EQ(mission.terrainPlane[at(3, 5)], 0);

    // Shift+click on a wall strip sets the edge where a plain click toggles it off.
    SetUp();
    currentMode = ModeWalls;
    listSelection[ModeWalls] = 11;
    // The edge at (2, 2) already holds kind 12, which a plain click would toggle off; the edge at
    // (3, 2) holds another kind.
    mission.rightWallPlane[at(2, 2)] = 12;
    mission.rightWallPlane[at(3, 2)] = 4;
    Script w;
    // A drag that starts and ends on the same point is a click held over several steps.
    drag(w, {ScanShift}, cellX(2, 16), cellY(2, 5), cellX(2, 16), cellY(2, 5));
    drag(w, {ScanShift}, cellX(3, 16), cellY(2, 5), cellX(3, 16), cellY(2, 5));
    passes(w);
    EXPECT_EQ(mission.rightWallPlane[at(2, 2)], 12);
    EXPECT_EQ(mission.rightWallPlane[at(3, 2)], 12);
}

TEST_F(StrokesTest, TheEyedropperTakesWhatIsUnderThePointerIntoTheList) {
    // Each kind differs from its neighbours. The checks below show the wall list index is the kind
    // minus one (26 gives 25, 9 gives 8), while the terrain index equals the kind.
    mission.terrainPlane[at(2, 2)] = 17;
    mission.rightWallPlane[at(2, 2)] = 26;
    mission.bottomWallPlane[at(2, 2)] = 9;
    mission.objects[0] = ObjectEntry{4, 4, 0};
    mission.objects[1] = ObjectEntry{4, 4, 37};  // the last kind of the list
    mission.objectCount = 2;
    const struct {
        const char* what;
        int mode;
        int vc, vr, dx, dy;
        int selected;  // -1: the selection stays
    } cases[] = {
        {"terrain", ModeTerrain, 2, 2, 5, 5, 17},
        {"a right edge", ModeWalls, 2, 2, 16, 5, 25},
        {"a bottom edge", ModeWalls, 2, 2, 5, 14, 8},
        {"inside a cell", ModeWalls, 2, 2, 5, 5, -1},
        {"an edge without a wall", ModeWalls, 3, 3, 16, 5, -1},
        {"an object", ModeObjects, 4, 4, 4 + 3, 3 + 3, ObjectKinds - 1},
        {"a cell without objects", ModeObjects, 5, 4, 10, 8, -1},
        {"routes", ModeRoutes, 2, 2, 5, 5, -1},
    };
    // Each case runs once with the P key and once with the middle button.
    for (const bool key : {false, true}) {
        for (const auto& c : cases) {
            // Selection and scroll are reset for all five lists, so a pick left over from an
            // earlier case cannot pass for this one.
            for (int m = 0; m < 5; m++) listSelection[m] = listScroll[m] = 0;
            // The objects list starts at 1, so a selection that stays is distinguishable from one
            // reset to 0.
            listSelection[ModeObjects] = 1;
            currentMode = int16_t(c.mode);
            Script s;
            s.move(cellX(c.vc, c.dx), cellY(c.vr, c.dy));
            if (key)
                keys(s, {keyPress(ScanP), keyRelease(ScanP)});
            else
                s.click(cellX(c.vc, c.dx), cellY(c.vr, c.dy), MouseMiddle);
            passes(s);
            const std::string what = std::string(c.what) + (key ? " (key)" : " (button)");
            const int stays = c.mode == ModeObjects ? 1 : 0;
            EXPECT_EQ(listSelection[c.mode], c.selected < 0 ? stays : c.selected) << what;
            // The list scrolled to show it.
            if (c.selected >= 0) {
                // The picked row must be one of the eight rows from listScroll to listScroll + 7.
                EXPECT_LE(listScroll[c.mode], c.selected) << what;
                EXPECT_GE(listScroll[c.mode] + 7, c.selected) << what;
            }
        }
    }
}

TEST_F(StrokesTest, ReplaceAllChangesEveryCellOfTheClickedTerrainAndSaysHowMany) {
    // Kinds 0 to 3 repeat, so each covers 2500 / 4 = 625 cells, and kind 9 is absent before the
    // stroke.
    for (int i = 0; i < 2500; i++) mission.terrainPlane[i] = uint8_t(i % 4);
    listSelection[ModeTerrain] = 9;
    Script s;
    // Ctrl and Shift are both held over a click on cell (2, 0), whose kind is 2 % 4 = 2.
    drag(s, {ScanCtrl, ScanShift}, cellX(2, 5), cellY(0, 5), cellX(2, 5), cellY(0, 5));  // cell (2, 0): kind 2
    strokeWithUndo(s, "replace all");
    int nines = 0, twos = 0;
    for (int i = 0; i < 2500; i++) {
        nines += mission.terrainPlane[i] == 9;
        twos += mission.terrainPlane[i] == 2;
    }
    // Since kind 9 was absent before, 625 nines means every former 2 became 9 and nothing else
    // changed.
    EXPECT_EQ(nines, 625);
    EXPECT_EQ(twos, 0);
    EXPECT_STREQ(panelNoteText(), "625 CELLS CHANGED");

    // In other modes Ctrl+Shift does nothing.
    SetUp();
    currentMode = ModeObjects;
    mission.objects[0] = ObjectEntry{0, 0, 0};
    mission.objectCount = 1;
    Script o;
    drag(o, {ScanCtrl, ScanShift}, cellX(2), cellY(2), cellX(2), cellY(2));
    passes(o);
    // A Ctrl+Shift click in objects mode must not place an object.
    EXPECT_EQ(mission.objectCount, 1);
}

TEST_F(StrokesTest, EscapeCancelsAStrokeAndTheViewScrollsDuringOne) {
    listSelection[ModeTerrain] = 5;
    Script s;
    s.move(cellX(2), cellY(2));
    keys(s, {keyPress(ScanShift)});
    s.move(cellX(2), cellY(2), MouseLeft).move(cellX(5), cellY(5), MouseLeft);
    // Escape goes down while the rectangle is still held; the release afterwards must paint
    // nothing.
    s.steps.back().keys = {keyPress(ScanEscape)};
    s.move(cellX(5), cellY(5), MouseLeft);
    s.steps.back().keys = {keyRelease(ScanEscape)};
    s.move(cellX(5), cellY(5));
    keys(s, {keyRelease(ScanShift)});
    passes(s);
    for (int i = 0; i < 2500; i++) ASSERT_EQ(mission.terrainPlane[i], 0) << i;
    // The Escape used to cancel the stroke must not also request quitting.
    EXPECT_FALSE(quitRequested);

    // This script runs on the same mission, which the cancelled stroke left all zero.
    Script e;
    e.move(cellX(2), cellY(2));
    keys(e, {keyPress(ScanShift)});
    // The pointer is held at screen row 199, the bottom edge, with the button down, so the view
    // scrolls while the rectangle is open.
    e.move(cellX(2), cellY(2), MouseLeft).hold(cellX(2), 199, 6, MouseLeft, 5).move(cellX(2), 199);
    keys(e, {keyRelease(ScanShift)});
    passes(e);
    EXPECT_GE(scrollRow, 9 + 5);
    // The pressed corner stays on map cell (2, 2) even though the view has moved, and the fill
    // reaches the row under the pointer after scrolling.
    EXPECT_EQ(mission.terrainPlane[at(2, 2)], 5);
    EXPECT_EQ(mission.terrainPlane[at(2, scrollRow - 9 + 9)], 5);  // the row under the bottom edge
}

}  // namespace
