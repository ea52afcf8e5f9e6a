// What the map and list tools do to the mission.
#include <cstring>

#include "editing_fixture.h"

namespace {

class ToolsTest : public EditingTest {
protected:
    static void leftClick(int vc, int vr, int dx = 10, int dy = 8) {
        pointAt(vc, vr, dx, dy);
        leftClickMapTool();
    }
    static void rightClick(int vc, int vr, int dx = 10, int dy = 8) {
        pointAt(vc, vr, dx, dy);
        rightClickMapTool();
    }
    // The list strip, at pointer height y.
    static void listLeft(int y) {
        mouseX = 300;
        mouseY = static_cast<int16_t>(y);
        leftClickList();
    }
    static void listRight(int y) {
        mouseX = 300;
        mouseY = static_cast<int16_t>(y);
        rightClickList();
    }
    // What the screen drawing does before each pass.
    static void syncListLengths() {
        listLength[ModeRoutes] = static_cast<int8_t>(mission.routeCount + 1);
        listLength[ModeTargets] = static_cast<int8_t>(mission.targetCount + 1);
    }
    static int index(int column, int row) { return row * mission.width + column; }
};

TEST_F(ToolsTest, TerrainPaintsTheHoverCellOnlyOnTheMap) {
    currentMode = ModeTerrain;
    listSelection[ModeTerrain] = 7;
    leftClick(3, 2);
    EXPECT_EQ(mission.terrainPlane[index(3, 2)], 7);

    // A 5 x 5 map is shown from origin (-8, -5): the empty view cells take no paint.
    mission.width = mission.height = 5;
    viewOriginColumn = -8;
    viewOriginRow = -5;
    uint8_t before[MapCapacity];
    std::memcpy(before, mission.terrainPlane, sizeof before);
    leftClick(2, 2);
    leftClick(13, 9);
    EXPECT_EQ(std::memcmp(before, mission.terrainPlane, sizeof before), 0);
    leftClick(8, 5);
    EXPECT_EQ(mission.terrainPlane[index(0, 0)], 7);

    // Over the side panel nothing is painted, whatever the hover cell says.
    viewOriginColumn = viewOriginRow = 0;
    mission.width = mission.height = 50;
    mouseX = 290;
    mouseY = 20;
    hoverColumn = 1;
    hoverRow = 1;
    leftClickMapTool();
    EXPECT_EQ(mission.terrainPlane[index(1, 1)], 0);
}

TEST_F(ToolsTest, WallsToggleTheEdgeOfTheStripClicked) {
    const struct {
        int dx, dy;
        int right, bottom;  // expected wall kinds after one click
    } cases[] = {
        {15, 15, 12, 0}, {13, 0, 12, 0}, {20, 16, 12, 0},  // the right strip wins in the corner
        {5, 14, 0, 12},  {12, 11, 0, 12}, {0, 16, 0, 12},
        {5, 5, 0, 0},    {12, 10, 0, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        currentMode = ModeWalls;
        listSelection[ModeWalls] = 11;  // "HEDGE", kind 12
        leftClick(4, 3, c.dx, c.dy);
        EXPECT_EQ(mission.rightWallPlane[index(4, 3)], c.right) << c.dx << ", " << c.dy;
        EXPECT_EQ(mission.bottomWallPlane[index(4, 3)], c.bottom) << c.dx << ", " << c.dy;
    }
}

TEST_F(ToolsTest, AWallClickClearsAnyKindAndTheNextSetsTheSelectedOne) {
    currentMode = ModeWalls;
    listSelection[ModeWalls] = 11;
    mission.rightWallPlane[index(4, 3)] = 2;  // "STONE WALL"
    leftClick(4, 3, 15, 5);
    EXPECT_EQ(mission.rightWallPlane[index(4, 3)], 0);
    leftClick(4, 3, 15, 5);
    EXPECT_EQ(mission.rightWallPlane[index(4, 3)], 12);
}

TEST_F(ToolsTest, ObjectsArePlacedWithTheSelectedKindAndRoute) {
    currentMode = ModeObjects;
    listSelection[ModeObjects] = 9;  // "BARREL"
    mission.routeCount = 2;
    listSelection[ModeRoutes] = 2;  // "NEW..": the route that will be created next
    leftClick(6, 4);
    ASSERT_EQ(mission.objectCount, 1);
    EXPECT_EQ(mission.objects[0].x, 6);
    EXPECT_EQ(mission.objects[0].y, 4);
    EXPECT_EQ(mission.objects[0].type, 21);
    EXPECT_EQ(mission.routeNumbers[0], 3);
}

TEST_F(ToolsTest, ObjectLimitsRefuseSilently) {
    currentMode = ModeObjects;
    const struct {
        const char* what;
        int inCell, elsewhere;  // objects already on cell (2, 2) and on other cells
        bool placed;
    } cases[] = {
        {"seventh in a cell", 6, 0, true},
        {"eighth in a cell", 7, 0, false},
        {"a loaded cell of nine", 9, 0, false},
        {"199th in the mission", 0, 198, true},
        {"200th in the mission", 0, 199, false},
        {"loaded beyond the limit", 0, 250, false},
    };
    for (const auto& c : cases) {
        SetUp();
        currentMode = ModeObjects;
        for (int n = 0; n < c.inCell; n++) addObject(2, 2);
        for (int n = 0; n < c.elsewhere; n++) addObject(20 + n % 7, 20 + n / 7);
        const int16_t before = mission.objectCount;
        leftClick(2, 2);
        EXPECT_EQ(mission.objectCount, before + (c.placed ? 1 : 0)) << c.what;
    }
}

TEST_F(ToolsTest, RoutesStartWithNewAndGrowPointByPoint) {
    currentMode = ModeRoutes;
    mission.routes[0].pointCount = 40;  // stale points of an earlier route in this slot
    leftClick(1, 1);
    EXPECT_EQ(mission.routeCount, 1);
    EXPECT_EQ(mission.routes[0].pointCount, 1);
    EXPECT_EQ(listSelection[ModeRoutes], 0);  // now the new route
    leftClick(5, 1);
    leftClick(5, 4);
    ASSERT_EQ(mission.routes[0].pointCount, 3);
    EXPECT_EQ(mission.routeCount, 1);
    EXPECT_EQ(mission.routes[0].x[2], 5);
    EXPECT_EQ(mission.routes[0].y[2], 4);
}

TEST_F(ToolsTest, RouteLimits) {
    currentMode = ModeRoutes;
    // 98 points: a further click lands on point 98, past the last, and adds none.
    mission.routeCount = 1;
    mission.routes[0].pointCount = 98;
    leftClick(3, 4);
    EXPECT_EQ(mission.routes[0].pointCount, 98);
    EXPECT_EQ(mission.routes[0].x[98], 3);
    EXPECT_EQ(mission.routes[0].y[98], 4);

    // 49 routes and "NEW.." selected: no route appears.
    mission.routeCount = 49;
    for (int r = 1; r < 49; r++) mission.routes[r].pointCount = 2;
    listSelection[ModeRoutes] = 49;
    leftClick(3, 3);
    EXPECT_EQ(mission.routeCount, 49);
    for (int r = 0; r < 49; r++) EXPECT_EQ(mission.routes[r].pointCount, r == 0 ? 98 : 2);

    // A loaded route of 99 points takes the click on its last stored point.
    listSelection[ModeRoutes] = 5;
    mission.routes[5].pointCount = 99;
    leftClick(6, 7);
    EXPECT_EQ(mission.routes[5].pointCount, 99);
    EXPECT_EQ(mission.routes[5].x[99], 6);
    EXPECT_EQ(mission.routes[5].y[99], 7);
    // One filled to the storage's end takes no point past it: point 100 would
    // overwrite its own first y and then the next route's point count.
    mission.routes[5].pointCount = RoutePointCapacity;
    mission.routes[5].y[0] = 77;
    leftClick(3, 3);
    EXPECT_EQ(mission.routes[5].pointCount, RoutePointCapacity);
    EXPECT_EQ(mission.routes[5].y[0], 77);
    EXPECT_EQ(mission.routes[6].pointCount, 2);
    mission.routes[5].pointCount = -3;
    leftClick(3, 3);
    rightClick(3, 3);
    EXPECT_EQ(mission.routes[5].pointCount, -3);
}

TEST_F(ToolsTest, RightClickRemovesTheFirstMatchingPointOfTheSelectedRoute) {
    currentMode = ModeRoutes;
    mission.routeCount = 2;
    listSelection[ModeRoutes] = 1;
    Route& route = mission.routes[1];
    const int16_t xs[] = {0, 1, 7, 2, 3, 7, 4};
    route.pointCount = 7;
    for (int p = 0; p < 7; p++) {
        route.x[p] = xs[p];
        route.y[p] = 6;
    }
    rightClick(7, 6);
    ASSERT_EQ(route.pointCount, 6);
    const int16_t after[] = {0, 1, 2, 3, 7, 4};
    for (int p = 0; p < 6; p++) EXPECT_EQ(route.x[p], after[p]) << p;
    rightClick(9, 9);  // no point there
    EXPECT_EQ(route.pointCount, 6);
    currentMode = ModeTerrain;  // the right button edits only objects and routes
    rightClick(7, 6);
    EXPECT_EQ(route.pointCount, 6);
}

TEST_F(ToolsTest, TargetsOfEachKindOnObjectsAndCells) {
    const struct {
        const char* what;
        int16_t kind;
        bool onObject;
        bool existing;  // an existing target selected, rather than "NEW.."
        int16_t count, reference;
        uint8_t flag;
        uint8_t storedKind;
    } cases[] = {
        {"go on an empty cell", TargetGo, false, false, 1, 8 * 256 + 5, 1, TargetGo},
        {"go on a cell with objects", TargetGo, true, false, 1, 8 * 256 + 5, 1, TargetGo},
        {"take on an empty cell", TargetTake, false, false, 0, 0, 0, 0},
        {"take on an object", TargetTake, true, false, 1, 1, 0, TargetTake},
        {"eliminate on an object", TargetEliminate, true, false, 1, 1, 0, TargetEliminate},
        {"take moves an existing target, flag kept", TargetTake, true, true, 1, 1, 1, TargetTake},
        {"go moves an existing target, flag kept", TargetGo, false, true, 1, 8 * 256 + 5, 0, TargetGo},
        {"eliminate on an empty cell leaves an existing target", TargetEliminate, false, true, 1, 33, 1,
         TargetGo},
    };
    for (const auto& c : cases) {
        SetUp();
        currentMode = ModeTargets;
        targetKind = c.kind;
        addObject(1, 1);
        if (c.onObject) addObject(8, 5);
        if (c.existing) {
            addTarget(c.kind == TargetGo ? TargetTake : TargetGo, 33, c.kind == TargetGo ? 0 : 1);
            listSelection[ModeTargets] = 0;
        }
        leftClick(8, 5);
        EXPECT_EQ(mission.targetCount, c.count) << c.what;
        if (c.count == 0) continue;
        EXPECT_EQ(mission.targets[0].kind, c.storedKind) << c.what;
        EXPECT_EQ(mission.targets[0].reference, c.reference) << c.what;
        EXPECT_EQ(mission.targets[0].flag, c.flag) << c.what;
    }
}

TEST_F(ToolsTest, TargetClickPicksTheObjectUnderThePointer) {
    currentMode = ModeTargets;
    targetKind = TargetEliminate;
    const int16_t first = addObject(8, 5);
    const int16_t second = addObject(8, 5);
    leftClick(8, 5, 15, 2);  // slot 1: the first of two
    EXPECT_EQ(mission.targets[0].reference, first);
    listSelection[ModeTargets] = 1;
    leftClick(8, 5, 10, 10);  // the middle: the last of two
    EXPECT_EQ(mission.targets[1].reference, second);
}

TEST_F(ToolsTest, AtTwentyNineTargetsEveryTargetClickDoesNothing) {
    currentMode = ModeTargets;
    targetKind = TargetGo;
    for (int t = 0; t < 28; t++) addTarget(TargetGo, 0, 1);
    listSelection[ModeTargets] = 28;
    leftClick(2, 2);
    ASSERT_EQ(mission.targetCount, 29);
    listSelection[ModeTargets] = 29;
    leftClick(3, 3);
    EXPECT_EQ(mission.targetCount, 29);
    listSelection[ModeTargets] = 0;  // also an existing target stays where it is
    leftClick(3, 3);
    EXPECT_EQ(mission.targets[0].reference, 0);
}

// Removal moves the last object into the freed index. Targets that named the
// removed object go with it; those that named the moved object follow it.
TEST_F(ToolsTest, RemovingAnObjectFixesTheTargets) {
    for (int n = 0; n < 10; n++) addObject(n, 1, static_cast<uint8_t>(20 + n), static_cast<uint8_t>(n));
    addTarget(TargetEliminate, 9);   // the moved object
    addTarget(TargetTake, 5);        // the removed object
    addTarget(TargetGo, 5, 1);       // a cell (0, 5): not an object reference
    addTarget(TargetEliminate, 5);   // the removed object again
    addTarget(TargetTake, 3);        // an object left alone
    listSelection[ModeTargets] = 5;  // "NEW.."
    removeObject(5);

    EXPECT_EQ(mission.objectCount, 9);
    EXPECT_EQ(mission.objects[5].x, 9);
    EXPECT_EQ(mission.objects[5].type, 29);
    EXPECT_EQ(mission.routeNumbers[5], 9);
    ASSERT_EQ(mission.targetCount, 3);
    EXPECT_EQ(mission.targets[0].kind, TargetEliminate);
    EXPECT_EQ(mission.targets[0].reference, 5);
    EXPECT_EQ(mission.targets[1].kind, TargetGo);
    EXPECT_EQ(mission.targets[1].reference, 5);
    EXPECT_EQ(mission.targets[2].kind, TargetTake);
    EXPECT_EQ(mission.targets[2].reference, 3);
    EXPECT_EQ(listSelection[ModeTargets], 3) << "still on \"NEW..\"";
}

TEST_F(ToolsTest, RemovalKeepsTheTargetSelectionOnItsEntry) {
    const struct {
        int selected, after;
    } cases[] = {
        {0, 0},  // before the deleted target
        {1, 1},  // the deleted target itself: the next one moves into its place
        {2, 1},  // after it: follows its target down
        {3, 2},  // "NEW.."
    };
    for (const auto& c : cases) {
        SetUp();
        addObject(1, 1);
        addObject(2, 2);
        addTarget(TargetGo, 0, 1);
        addTarget(TargetTake, 1);
        addTarget(TargetEliminate, 0);
        listSelection[ModeTargets] = static_cast<int8_t>(c.selected);
        removeObject(1);  // the last object: its target must not name index 1 past the end
        EXPECT_EQ(mission.objectCount, 1);
        ASSERT_EQ(mission.targetCount, 2);
        for (int t = 0; t < 2; t++) {
            if (mission.targets[t].kind != TargetGo) {
                EXPECT_LT(mission.targets[t].reference, mission.objectCount);
            }
        }
        EXPECT_EQ(listSelection[ModeTargets], c.after) << "selected " << c.selected;
    }
}

TEST_F(ToolsTest, RightClickRemovesThePickedObject) {
    currentMode = ModeObjects;
    const int16_t first = addObject(4, 4, 21);
    addObject(4, 4, 22);
    addObject(9, 9, 23);
    rightClick(4, 4, 15, 2);  // slot 1: the first of the cell
    EXPECT_EQ(mission.objectCount, 2);
    EXPECT_EQ(mission.objects[first].type, 23);
    rightClick(5, 5);  // an empty cell
    EXPECT_EQ(mission.objectCount, 2);
    removeObject(2);
    removeObject(-1);
    EXPECT_EQ(mission.objectCount, 2);
}

TEST_F(ToolsTest, ListScrollIsPacedAndClamped) {
    currentMode = ModeTerrain;  // 19 items
    for (int pass = 0; pass < 30; pass++) {
        TickCounter = 6;
        listLeft(188);
    }
    EXPECT_EQ(listScroll[ModeTerrain], 12);
    TickCounter = 5;  // not yet due
    listLeft(10);
    EXPECT_EQ(listScroll[ModeTerrain], 12);
    EXPECT_EQ(TickCounter, 5);
    TickCounter = 6;  // due, with the pointer elsewhere in the strip: the count restarts
    listLeft(100);
    EXPECT_EQ(listScroll[ModeTerrain], 12);
    EXPECT_EQ(TickCounter, 0);
    for (int pass = 0; pass < 30; pass++) {
        TickCounter = 6;
        listLeft(12);
    }
    EXPECT_EQ(listScroll[ModeTerrain], 0);

    // A list that became shorter keeps its scroll until the next click in the strip.
    currentMode = ModeRoutes;
    listScroll[ModeRoutes] = 12;
    listLength[ModeRoutes] = 3;
    listLeft(100);
    EXPECT_EQ(listScroll[ModeRoutes], 0);
    // Off the strip the list is not touched.
    listScroll[ModeRoutes] = 12;
    mouseX = 294;
    leftClickList();
    EXPECT_EQ(listScroll[ModeRoutes], 12);
}

TEST_F(ToolsTest, ListRowsSelectTheirItem) {
    currentMode = ModeWalls;  // 29 items
    listScroll[ModeWalls] = 12;
    const struct {
        int y, selection;
    } cases[] = {
        {26, 12}, {42, 12}, {43, -1}, {44, 13}, {25, -1}, {151, -1}, {152, 19}, {168, 19}, {169, -1},
    };
    for (const auto& c : cases) {
        listSelection[ModeWalls] = -1;
        listLeft(c.y);
        EXPECT_EQ(listSelection[ModeWalls], c.selection) << "y " << c.y;
    }
    // The furthest scroll leaves the eighth row empty: clicking it selects nothing.
    listScroll[ModeWalls] = 22;
    listSelection[ModeWalls] = 3;
    listLeft(18 * 7 + 30);
    EXPECT_EQ(listSelection[ModeWalls], 3);
    listLeft(18 * 6 + 30);
    EXPECT_EQ(listSelection[ModeWalls], 28);
}

TEST_F(ToolsTest, RightClickDeletesOnlyTheSelectedRow) {
    for (int r = 0; r < 3; r++) mission.routes[r].pointCount = static_cast<int16_t>(r + 1);
    mission.routeCount = 3;
    addTarget(TargetGo, 1, 1);
    addTarget(TargetGo, 2, 1);
    const struct {
        const char* what;
        int16_t mode;
        int selected, row;
        int routes, targets;
    } cases[] = {
        {"selected route row", ModeRoutes, 1, 1, 2, 2},
        {"another route row", ModeRoutes, 1, 0, 3, 2},
        {"the routes' NEW.. row", ModeRoutes, 3, 3, 3, 2},
        {"selected target row", ModeTargets, 0, 0, 3, 1},
        {"the targets' NEW.. row", ModeTargets, 2, 2, 3, 2},
        {"objects mode", ModeObjects, 1, 1, 3, 2},
    };
    for (const auto& c : cases) {
        const Mission saved = mission;
        currentMode = c.mode;
        syncListLengths();
        listSelection[c.mode] = static_cast<int8_t>(c.selected);
        listRight(18 * c.row + 30);
        EXPECT_EQ(mission.routeCount, c.routes) << c.what;
        EXPECT_EQ(mission.targetCount, c.targets) << c.what;
        EXPECT_EQ(listSelection[c.mode], c.selected) << c.what;
        mission = saved;
    }
    // The route after the deleted one moves into its place.
    currentMode = ModeRoutes;
    listSelection[ModeRoutes] = 0;
    listRight(30);
    EXPECT_EQ(mission.routes[0].pointCount, 2);
}

}  // namespace
