// Whole areas through the main loop, as a user drives them: Ctrl+drag
// selects, Ctrl+C, Ctrl+X, Delete and Ctrl+V with its floating stamp, the
// limits, undo, what ends a selection, and Escape's order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/gesture.h"
#include "editor/history.h"
#include "editor/overview.h"
#include "editor/panelnote.h"
#include "editor/selection.h"
#include "loop_fixture.h"
#include "mission/area.h"
#include "mission/missionfile.h"

namespace {

constexpr uint8_t ScanCtrl = 0x1D, ScanC = 0x2E, ScanX = 0x2D, ScanV = 0x2F, ScanA = 0x1E, ScanZ = 0x2C,
                  ScanDelete = 0x53;

std::vector<uint8_t> image() {
    static uint8_t data[MissionFileCapacity];
    static Mission copy;
    copy = mission;
    const size_t n = missionFileImage(copy, data, sizeof data);
    return std::vector<uint8_t>(data, data + n);
}

int at(int column, int row) { return row * mission.width + column; }

void addObject(int x, int y, uint8_t type, uint8_t route = 0) {
    const int n = mission.objectCount++;
    mission.objects[n] = ObjectEntry{uint8_t(x), uint8_t(y), type};
    mission.routeNumbers[n] = route;
}

class AreasTest : public LoopTest {
protected:
    // A step where the pointer is, with these key events.
    static Script& keys(Script& s, std::vector<ScriptKey> events) {
        ScriptStep step = s.steps.empty() ? stepAt(160, 100) : s.steps.back();
        step.buttons = 0;
        step.ticks = 0;
        step.keys = std::move(events);
        s.steps.push_back(step);
        return s;
    }
    static Script& ctrlKey(Script& s, uint8_t scan) {
        return keys(s, {keyPress(ScanCtrl), keyPress(scan), keyRelease(scan), keyRelease(ScanCtrl)});
    }
    static Script& plainKey(Script& s, uint8_t scan, bool extended = false) {
        return keys(s, {keyPress(scan, 0, extended), keyRelease(scan, extended)});
    }
    static Script& ctrlDrag(Script& s, int vc0, int vr0, int vc1, int vr1) {
        s.move(cellX(vc0), cellY(vr0));
        keys(s, {keyPress(ScanCtrl)});
        s.move(cellX(vc0), cellY(vr0), MouseLeft).move(cellX(vc1), cellY(vr1), MouseLeft).move(cellX(vc1), cellY(vr1));
        return keys(s, {keyRelease(ScanCtrl)});
    }
    // Runs the passes that act on every step of the script, and no more: the
    // loop goes on where it stands (no Escape from the end of the script).
    static void passes(Script s) {
        quitRequested = false;
        s.steps.push_back(s.steps.empty() ? stepAt(160, 100) : s.steps.back());
        s.steps.back().buttons = 0;
        s.steps.back().keys.clear();
        headlessScript(s.steps);
        while (headlessStepsLeft() > 0) mainLoopPass();
    }
    // A house of a 3 x 2 area at (2, 2): walls on all four sides, objects in
    // several slots, a unit on route 1; the commando far away.
    static void buildHouse() {
        addObject(20, 20, 0);
        mission.routeCount = 1;
        mission.routes[0].pointCount = 2;
        for (int r = 2; r < 4; r++)
            for (int c = 2; c < 5; c++) {
                mission.terrainPlane[at(c, r)] = uint8_t(c + r);
                mission.bottomWallPlane[at(c, r)] = r == 3 ? 2 : 0;
                mission.rightWallPlane[at(c, r)] = c == 4 ? 3 : 0;
            }
        for (int c = 2; c < 5; c++) mission.bottomWallPlane[at(c, 1)] = 4;
        for (int r = 2; r < 4; r++) mission.rightWallPlane[at(1, r)] = 5;
        addObject(3, 2, 21);
        addObject(3, 2, 1, 1);
        addObject(3, 2, 22);
        addObject(4, 3, 8);
        historyReset();
    }
    static void expectHouseAt(int column, int row) {
        for (int r = 0; r < 2; r++)
            for (int c = 0; c < 3; c++) {
                EXPECT_EQ(mission.terrainPlane[at(column + c, row + r)], 2 + c + 2 + r) << c << ", " << r;
                EXPECT_EQ(mission.bottomWallPlane[at(column + c, row + r)], r == 1 ? 2 : 0) << c << ", " << r;
                EXPECT_EQ(mission.rightWallPlane[at(column + c, row + r)], c == 2 ? 3 : 0) << c << ", " << r;
            }
        for (int c = 0; c < 3; c++) EXPECT_EQ(mission.bottomWallPlane[at(column + c, row - 1)], 4);
        for (int r = 0; r < 2; r++) EXPECT_EQ(mission.rightWallPlane[at(column - 1, row + r)], 5);
    }
    int objectsAt(int column, int row) {
        int n = 0;
        for (int i = 0; i < mission.objectCount; i++)
            n += mission.objects[i].x == column && mission.objects[i].y == row;
        return n;
    }
};

TEST_F(AreasTest, CopiedAreaIsStampedTwiceAndEachPlacingIsOneUndoStep) {
    buildHouse();
    const std::vector<uint8_t> before = image();
    Script s;
    ctrlDrag(s, 2, 2, 4, 3);
    ctrlKey(s, ScanC);
    s.move(cellX(8), cellY(6));
    ctrlKey(s, ScanV);
    s.click(cellX(8), cellY(6)).hold(cellX(9), cellY(6), 3, 0).click(cellX(2), cellY(6));
    passes(s);

    ASSERT_TRUE(selectionActive());
    EXPECT_EQ(selectionRect().width, 3);
    EXPECT_EQ(selectionRect().height, 2);
    EXPECT_TRUE(stampFloating());  // it stays to be placed again
    expectHouseAt(8, 6);
    expectHouseAt(2, 6);
    EXPECT_EQ(mission.objectCount, 5 + 4 + 4);
    EXPECT_EQ(objectsAt(9, 6), 3);
    EXPECT_EQ(objectsAt(10, 7), 1);
    // The same mission: the unit keeps its route.
    EXPECT_EQ(mission.objects[6].type, 1);
    EXPECT_EQ(mission.routeNumbers[6], 1);
    // The desktop clipboard holds the area as text, as mission-tool export --area writes it.
    static Area copied;
    ASSERT_TRUE(copyArea(mission, 2, 2, 3, 2, copied));
    EXPECT_EQ(headlessClipboard(), areaToJson(copied));
    EXPECT_EQ(copied.objectCount, 4);

    EXPECT_EQ(historyUndoCount(), 2);
    const std::vector<uint8_t> afterFirst = [&] {
        EXPECT_TRUE(historyUndo());
        return image();
    }();
    EXPECT_NE(afterFirst, before);
    EXPECT_TRUE(historyUndo());
    EXPECT_EQ(image(), before);
}

TEST_F(AreasTest, RefusedPastesPlaceNothingAndSayWhy) {
    const struct {
        const char* what;
        int extraObjects;
        bool commando;
        int vc, vr;  // where the stamp's top-left cell goes
        const char* note;
    } cases[] = {
        {"objects", 193, true, 8, 6, "PASTE: 3 OBJECTS TOO MANY"},
        {"one cell", 0, true, 3, 2, "PASTE: OVER 7 IN A CELL"},
        {"the map's edge", 0, true, 48, 6, "PASTE RUNS OFF THE MAP"},
        {"no commando", 0, false, 8, 6, "PLACE THE COMMANDO FIRST"},
    };
    for (const auto& c : cases) {
        SetUp();
        buildHouse();
        for (int i = 0; i < c.extraObjects; i++) addObject(30 + i % 7, 30 + i / 7 % 19, 21);
        Script s;
        ctrlDrag(s, 2, 2, 4, 3);
        ctrlKey(s, ScanC);
        passes(s);
        // With the house's three, 8 on (4, 2) if pasted at (3, 2).
        if (c.vc == 3)
            for (int i = 0; i < 5; i++) addObject(4, 2, 21);
        if (!c.commando) {
            mission.objectCount = 0;
            mission.targetCount = 0;
        }
        if (c.vc >= 14) {  // the map's right edge: bring it into view
            scrollColumn = 49;
            passes(Script().move(160, 100));
        }
        historyCommit();
        const std::vector<uint8_t> before = image();
        const int undo = historyUndoCount();
        Script p;
        const int vc = c.vc - viewOriginColumn;
        p.move(cellX(vc), cellY(c.vr));
        ctrlKey(p, ScanV);
        p.click(cellX(vc), cellY(c.vr));
        passes(p);
        EXPECT_EQ(image(), before) << c.what;
        EXPECT_EQ(historyUndoCount(), undo) << c.what;
        EXPECT_STREQ(panelNoteText(), c.note) << c.what;
    }
}

TEST_F(AreasTest, CutAndDeleteRemoveTargetsWithTheirObjectsAndKeepTheCommando) {
    for (const bool cut : {false, true}) {
        SetUp();
        listSelection[ModeTerrain] = 6;
        addObject(3, 3, 0);    // 0: the commando, inside
        addObject(2, 2, 21);   // 1: inside, an ELIMINATE target
        addObject(9, 9, 22);   // 2: outside, a TAKE target
        addObject(4, 3, 1);    // 3: inside, no target
        addObject(10, 9, 23);  // 4: outside, an ELIMINATE target
        mission.targets[0] = Target{TargetEliminate, 1, 0};
        mission.targets[1] = Target{TargetTake, 2, 0};
        mission.targets[2] = Target{TargetGo, int16_t(3 * 256 + 3), 1};  // a cell inside: stays
        mission.targets[3] = Target{TargetEliminate, 4, 0};
        mission.targets[4] = Target{TargetTake, 1, 1};
        mission.targetCount = 5;
        mission.rightWallPlane[at(1, 2)] = 7;   // the area's left side
        mission.bottomWallPlane[at(3, 1)] = 7;  // its top side
        mission.bottomWallPlane[at(2, 4)] = 7;  // below it: not its own
        historyReset();
        const std::vector<uint8_t> before = image();
        Script s;
        ctrlDrag(s, 2, 2, 4, 3);
        if (cut)
            ctrlKey(s, ScanX);
        else
            plainKey(s, ScanDelete, true);
        passes(s);

        ASSERT_EQ(mission.objectCount, 3) << cut;
        EXPECT_EQ(mission.objects[0].type, 0);
        EXPECT_EQ(mission.objects[0].x, 3);
        ASSERT_EQ(mission.targetCount, 3) << cut;
        // Every target left names the object it named before.
        for (int t = 0; t < 3; t++) {
            const Target& target = mission.targets[t];
            if (target.kind == TargetGo) {
                EXPECT_EQ(target.reference, 3 * 256 + 3);
                continue;
            }
            const ObjectEntry& o = mission.objects[target.reference];
            EXPECT_TRUE((o.x == 9 && o.type == 22) || (o.x == 10 && o.type == 23)) << t;
        }
        EXPECT_STREQ(panelNoteText(), "2 TARGETS REMOVED");
        for (int r = 2; r < 4; r++)
            for (int c = 2; c < 5; c++) EXPECT_EQ(mission.terrainPlane[at(c, r)], 6);
        EXPECT_EQ(mission.rightWallPlane[at(1, 2)], 0);
        EXPECT_EQ(mission.bottomWallPlane[at(3, 1)], 0);
        EXPECT_EQ(mission.bottomWallPlane[at(2, 4)], 7);
        EXPECT_EQ(!headlessClipboard().empty(), cut);

        EXPECT_EQ(historyUndoCount(), 1);
        EXPECT_TRUE(historyUndo());
        EXPECT_EQ(image(), before);
    }
    // Only the commando in the area: it stays, and the panel says so.
    SetUp();
    addObject(3, 3, 0);
    Script s;
    ctrlDrag(s, 2, 2, 4, 3);
    plainKey(s, ScanDelete, true);
    passes(s);
    EXPECT_EQ(mission.objectCount, 1);
    EXPECT_STREQ(panelNoteText(), "THE COMMANDO STAYS");
}

TEST_F(AreasTest, UnitsKeepTheirRouteOnlyInTheMissionTheyCameFrom) {
    buildHouse();
    mission.routeCount = 3;
    Area a;
    copyArea(mission, 2, 2, 3, 2, a);
    // Text from elsewhere (a second editor): units take the selected route, or none with "NEW..".
    for (const int selected : {1, 3}) {
        headlessSetClipboard(areaToJson(a));
        listSelection[ModeRoutes] = int8_t(selected);
        const int first = mission.objectCount;
        Script s;
        s.move(cellX(8), cellY(6));
        ctrlKey(s, ScanV);
        s.click(cellX(8), cellY(6));
        passes(s);
        ASSERT_EQ(mission.objectCount, first + 4);
        EXPECT_EQ(mission.objects[first + 1].type, 1);
        EXPECT_EQ(mission.routeNumbers[first + 1], selected == 3 ? 0 : 2) << selected;
        EXPECT_EQ(mission.routeNumbers[first], 0);  // an item
        stampDrop();
    }
    // Neither clipboard holds an area: nothing floats, and the panel says why.
    SetUp();
    headlessSetClipboard("hello");
    Script s;
    ctrlKey(s, ScanV);
    passes(s);
    EXPECT_FALSE(stampFloating());
    EXPECT_STREQ(panelNoteText(), "NO AREA TO PASTE");
}

TEST_F(AreasTest, WhatEndsASelection) {
    const struct {
        const char* what;
        bool ends;
        void (*act)(Script&);
    } cases[] = {
        {"a mode change", false, [](Script& s) { s.mode(ModeWalls).mode(ModeObjects); }},
        {"a Ctrl+click selects one cell", false, [](Script& s) { ctrlDrag(s, 6, 6, 6, 6); }},
        {"a plain click on the map", true, [](Script& s) { s.clickCell(6, 6); }},
        {"undo", true, [](Script& s) { ctrlKey(s, ScanZ); }},
        {"a size arrow", true, [](Script& s) { s.click(192, 186); }},
        {"New, keeping the map", true, [](Script& s) { s.click(224, 190).click(150, 96); }},
        {"New, cancelled", false, [](Script& s) { s.click(224, 190).click(210, 120); }},
    };
    for (const auto& c : cases) {
        SetUp();
        Script s;
        ctrlDrag(s, 1, 1, 3, 2);
        c.act(s);
        passes(s);
        EXPECT_EQ(selectionActive(), !c.ends) << c.what;
    }
    SetUp();
    Script s;
    ctrlKey(s, ScanA);
    passes(s);
    ASSERT_TRUE(selectionActive());
    EXPECT_EQ(selectionRect().width, 50);
    EXPECT_EQ(selectionRect().height, 50);
    historyReset();  // Open's new history
    passes(Script().move(160, 100));
    EXPECT_FALSE(selectionActive());
}

TEST_F(AreasTest, EscapeDoesTheFirstThingThatApplies) {
    addObject(20, 20, 0);
    Script s;
    ctrlDrag(s, 1, 1, 3, 2);
    ctrlKey(s, ScanC);
    s.move(cellX(7), cellY(5));
    ctrlKey(s, ScanV);
    passes(s);
    ASSERT_TRUE(stampFloating());

    // A press held down acts once, however long its auto-repeat goes on.
    Script held;
    keys(held, {keyPress(ScanEscape)});
    keys(held, {keyPress(ScanEscape)});
    keys(held, {keyPress(ScanEscape)});
    keys(held, {keyRelease(ScanEscape)});
    passes(held);
    EXPECT_FALSE(stampFloating());
    EXPECT_TRUE(selectionActive());
    EXPECT_FALSE(quitRequested);

    // A drag under way is cancelled: the selection stays as it was.
    Script drag;
    drag.move(cellX(6), cellY(6));
    keys(drag, {keyPress(ScanCtrl)});
    drag.move(cellX(6), cellY(6), MouseLeft).move(cellX(9), cellY(8), MouseLeft);
    ScriptStep escape = drag.steps.back();
    escape.keys = {keyPress(ScanEscape)};
    drag.steps.push_back(escape);
    escape.keys = {keyRelease(ScanEscape)};
    drag.steps.push_back(escape);
    drag.move(cellX(9), cellY(8), MouseLeft).move(cellX(9), cellY(8));
    keys(drag, {keyRelease(ScanCtrl)});
    passes(drag);
    EXPECT_TRUE(selectionActive());
    EXPECT_EQ(selectionRect().column, 1);
    EXPECT_EQ(selectionRect().width, 3);
    EXPECT_FALSE(quitRequested);

    Script end;
    keys(end, {keyPress(ScanEscape)});
    keys(end, {keyRelease(ScanEscape)});
    passes(end);
    EXPECT_FALSE(selectionActive());
    EXPECT_FALSE(quitRequested);
    Script quit;
    keys(quit, {keyPress(ScanEscape)});
    passes(quit);
    EXPECT_TRUE(quitRequested);
}

TEST_F(AreasTest, SelectionDragScrollsAtTheEdgeAndOverviewPressesOnlySelect) {
    Script s;
    s.move(cellX(3), cellY(3));
    keys(s, {keyPress(ScanCtrl)});
    s.move(cellX(3), cellY(3), MouseLeft);
    s.hold(319, cellY(3), 6, MouseLeft, 5);
    s.move(319, cellY(3));
    keys(s, {keyRelease(ScanCtrl)});
    passes(s);
    EXPECT_GE(scrollColumn, 12 + 5);
    ASSERT_TRUE(selectionActive());
    EXPECT_EQ(selectionRect().column, 3);
    // The pointer beyond the map view is over the column past its last one.
    EXPECT_EQ(selectionRect().column + selectionRect().width - 1, scrollColumn + 3);

    // In the overview a Ctrl press selects and the view stays where it was.
    SetUp();
    overviewActive = true;
    const int16_t column = scrollColumn, row = scrollRow;
    int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    for (int y = 0; y < 170 && x1 < 0; y++)
        for (int x = 0; x < 286; x++) {
            int c, r;
            if (!overviewCellAt(0, 0, x, y, c, r)) continue;
            if (x0 < 0 && c == 5 && r == 5) x0 = x, y0 = y;
            if (c == 8 && r == 7) {
                x1 = x;
                y1 = y;
                break;
            }
        }
    ASSERT_GE(x1, 0);
    Script o;
    o.move(x0, y0);
    keys(o, {keyPress(ScanCtrl)});
    o.move(x0, y0, MouseLeft).move(x1, y1, MouseLeft).move(x1, y1);
    keys(o, {keyRelease(ScanCtrl)});
    passes(o);
    EXPECT_TRUE(overviewActive);
    EXPECT_EQ(scrollColumn, column);
    EXPECT_EQ(scrollRow, row);
    ASSERT_TRUE(selectionActive());
    EXPECT_EQ(selectionRect().column, 5);
    EXPECT_EQ(selectionRect().width, 4);
    EXPECT_EQ(selectionRect().height, 3);
}

}  // namespace
