// The mission's start values, vocabulary and standalone edits.
#include "mission_fixture.h"

using MissionEdits = MissionTest;

// A fresh fixture mission is 50 x 50 with derivedTimeLimit 18, while its own timeLimit starts at 0
// like the three list counters.
TEST_F(MissionEdits, StartValuesAndBlankPaddedNames) {
    EXPECT_EQ(mission.width, 50);
    EXPECT_EQ(mission.height, 50);
    EXPECT_EQ(mission.derivedTimeLimit, 18);
    // The four counters are checked as one sum, so a failure shows only the total; print them one
    // by one to see which counter moved.
    EXPECT_EQ(mission.objectCount + mission.routeCount + mission.targetCount + mission.timeLimit, 0);

    // The names are drawn as stored, so trailing and lone blanks matter.
    EXPECT_STREQ(terrainNames[0], "SAND  ");
    // Entry 8 is two blanks and no name, yet it is a full entry and keeps SWAMP at index 9.
    EXPECT_STREQ(terrainNames[8], "  ");
    EXPECT_STREQ(terrainNames[9], "SWAMP   ");
    EXPECT_STREQ(terrainNames[17], "2x2 PLATE FLOOR");
    // Wall names are indexed by kind minus one, because kind 0 in a wall plane means no wall; the
    // toggleWall test shows kind 12 naming wallNames[11].
    EXPECT_STREQ(wallNames[WallEarth - 1], "EARTH WALL");
    EXPECT_STREQ(wallNames[WallInvisible - 1], "INVISIBLE WALL");
    EXPECT_STREQ(wallNames[WallSand - 1], "SAND WALL");
    EXPECT_STREQ(wallNames[23], "EARTH BARRIER ");
    EXPECT_STREQ(objectNames[7], "DOG");
    EXPECT_STREQ(objectNames[21], "S.A.M.");
    EXPECT_STREQ(targetKindNames[TargetGo], "GO");
    // Positions 0..7 are units, the rest items; code 7 is skipped.
    for (int k = 0; k < ObjectKinds; k++) EXPECT_EQ(isUnit(objectTypeCodes[k]), k < 8) << k;
    // Position 7, the last unit, carries code 8 and position 21, S.A.M., carries code 37, so a
    // code must be looked up in objectTypeCodes and cannot be taken from the position.
    EXPECT_EQ(objectTypeCodes[7], 8);
    EXPECT_EQ(objectTypeCodes[21], 37);
}

// clearMission empties the map planes, the briefing, the object types and the time limit and
// zeroes every list selection, but keeps the size, the four counts and the route numbers, so a
// cleared mission can hold counts over empty entries.
TEST_F(MissionEdits, ClearKeepsSizeAndCountsAndResetsSelections) {
    mission.width = 30;
    mission.height = 80;
    mission.objectCount = 3;
    mission.routeCount = 2;
    mission.targetCount = 1;
    mission.timeLimit = 40;
    mission.derivedTimeLimit = 60;
    std::strcpy(mission.briefingLine1, "HOLD THE BRIDGE");
    std::memset(mission.terrainPlane, 7, sizeof mission.terrainPlane);
    std::memset(mission.bottomWallPlane, 3, sizeof mission.bottomWallPlane);
    std::memset(mission.rightWallPlane, 27, sizeof mission.rightWallPlane);
    // Slot 999 lies far past objectCount 3, so the check at the end shows the whole object array
    // is cleared, not just the counted part.
    mission.objects[999] = {1, 2, 21};
    mission.routeNumbers[0] = 2;
    for (int8_t& s : listSelection) s = 5;

    clearMission();

    EXPECT_EQ(mission.width, 30);
    EXPECT_EQ(mission.height, 80);
    EXPECT_EQ(mission.objectCount, 3);
    EXPECT_EQ(mission.routeCount, 2);
    EXPECT_EQ(mission.targetCount, 1);
    // Route numbers survive the clear even though the objects they belong to lose their type.
    EXPECT_EQ(mission.routeNumbers[0], 2);
    EXPECT_EQ(mission.timeLimit, 0);
    // derivedTimeLimit goes back to the start value 18 rather than keeping 60 or following
    // timeLimit.
    EXPECT_EQ(mission.derivedTimeLimit, 18);
    EXPECT_STREQ(mission.briefingLine1, "");
    // The loop runs over MapCapacity and not over the 2400 cells of the 30 x 80 map, so bytes
    // behind the map must be zeroed too; ASSERT stops at the first bad cell instead of reporting
    // thousands.
    for (int i = 0; i < MapCapacity; i++)
        ASSERT_EQ(mission.terrainPlane[i] | mission.bottomWallPlane[i] | mission.rightWallPlane[i], 0) << i;
    EXPECT_EQ(mission.objects[999].type, 0);
    for (int8_t s : listSelection) EXPECT_EQ(s, 0);
}

// Fills the map with a pattern that tells every cell and plane apart.
static void fillDistinctCells() {
    // Terrain is 1+x+16y, bottom wall 101+x+16y and right wall 3x+y, each cut to a byte; e.g. cell
    // (3,2) holds 36, 136 and 11. Values repeat once x reaches 16 or a sum passes 255, so larger
    // maps are only compared against copies.
    for (int y = 0; y < mission.height; y++)
        for (int x = 0; x < mission.width; x++) {
            // cellIndex uses the current width as the row stride, so a column edit must move every
            // row: the add-column test reads old cell (x,y) at y*7+x and the new one at
            // cellIndex(x,y) under width 8.
            mission.terrainPlane[cellIndex(x, y)] = uint8_t(1 + x + 16 * y);
            mission.bottomWallPlane[cellIndex(x, y)] = uint8_t(101 + x + 16 * y);
            mission.rightWallPlane[cellIndex(x, y)] = uint8_t(3 * x + y);
        }
}

// addColumn keeps each cell's contents under the wider stride and zeroes the new right column in
// all three planes; removeLastColumn then restores the original packing.
TEST_F(MissionEdits, AddColumnKeepsCellsAndAddsAnEmptyRightColumnAndRemoveUndoesIt) {
    mission.width = 7;
    mission.height = 5;
    fillDistinctCells();
    // Leftovers behind the map must not leak into the added column.
    std::memset(mission.terrainPlane + 35, 9, 100);
    Mission before;
    // A raw byte copy keeps the planes, leftovers included, for comparison after both edits.
    std::memcpy(&before, &mission, sizeof before);

    addColumn();
    ASSERT_EQ(mission.width, 8);
    for (int y = 0; y < 5; y++) {
        for (int x = 0; x < 7; x++) {
            const int from = y * 7 + x;
            EXPECT_EQ(mission.terrainPlane[cellIndex(x, y)], before.terrainPlane[from]);
            EXPECT_EQ(mission.bottomWallPlane[cellIndex(x, y)], before.bottomWallPlane[from]);
            EXPECT_EQ(mission.rightWallPlane[cellIndex(x, y)], before.rightWallPlane[from]);
        }
        // x = 7 is the added column at the right end of each row.
        const int added = cellIndex(7, y);
        EXPECT_EQ(mission.terrainPlane[added] | mission.bottomWallPlane[added] | mission.rightWallPlane[added], 0);
    }

    removeLastColumn();
    ASSERT_EQ(mission.width, 7);
    // After the removal the 35 cells are packed at stride 7 again, byte for byte as before the
    // addition.
    EXPECT_EQ(std::memcmp(mission.terrainPlane, before.terrainPlane, 35), 0);
    EXPECT_EQ(std::memcmp(mission.bottomWallPlane, before.bottomWallPlane, 35), 0);
    EXPECT_EQ(std::memcmp(mission.rightWallPlane, before.rightWallPlane, 35), 0);
}

// Removing the last column repacks the remaining cells at stride 3 and touches nothing else, so an
// object standing in the dropped column keeps its coordinates.
TEST_F(MissionEdits, RemoveColumnDropsTheLastColumnAndLeavesObjectsOffTheMap) {
    mission.width = 4;
    mission.height = 3;
    fillDistinctCells();
    mission.objectCount = 1;
    mission.objects[0] = {3, 1, 21};
    removeLastColumn();
    ASSERT_EQ(mission.width, 3);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 3; x++) EXPECT_EQ(mission.terrainPlane[cellIndex(x, y)], 1 + x + 16 * y);
    // The object at x = 3 now lies one past the right edge of a width-3 map; it is neither deleted
    // nor moved.
    EXPECT_EQ(mission.objects[0].x, 3);

    // Adding it back gives an empty column, not the dropped cells.
    addColumn();
    // The zeros show the dropped terrain values 4, 20 and 36 were not kept behind the map.
    for (int y = 0; y < 3; y++) EXPECT_EQ(mission.terrainPlane[cellIndex(3, y)], 0);
}

// Each case is one edit at a limit: no removal at width 2, and no addition at width 100 even when
// only 300 cells (100 x 3) are used, so the limit is on the width and not on the cell total.
TEST_F(MissionEdits, ColumnEditsStopAtTheWidthLimits) {
    struct Case { int16_t width; int16_t height; void (*edit)(); };
    for (const Case& c : {Case{2, 50, removeLastColumn}, Case{100, 100, addColumn}, Case{100, 3, addColumn}}) {
        resetMission(mission);
        mission.width = c.width;
        mission.height = c.height;
        fillDistinctCells();
        MissionSnapshot before;
        c.edit();
        // The snapshot taken before the edit must still match: neither the width nor any plane
        // byte may change.
        EXPECT_TRUE(before.unchanged()) << c.width << " x " << c.height;
    }
    // The largest map grows to the full planes without passing them.
    resetMission(mission);
    mission.width = 99;
    mission.height = 100;
    // On the 99-wide map cell (98,99) sits at 99*99+98 = 9899; after the addition it must have
    // moved to 99*100+98 = 9998.
    mission.terrainPlane[cellIndex(98, 99)] = 5;
    addColumn();
    EXPECT_EQ(mission.width, 100);
    EXPECT_EQ(mission.terrainPlane[99 * 100 + 98], 5);
    // The last plane byte is the new column's cell (99,99), which must be empty rather than a
    // leftover copy.
    EXPECT_EQ(mission.terrainPlane[MapCapacity - 1], 0);
}

// toggleWall clears a wall of any kind where one stands and otherwise places the selected kind,
// the list selection plus one (selection 11 places 12); the last argument picks the bottom plane
// (1) or the right plane (0).
TEST_F(MissionEdits, ToggleWallPlacesTheSelectedKindOrClearsAnyKind) {
    mission.width = 10;
    mission.height = 8;
    listSelection[ModeWalls] = 11;  // "HEDGE"
    mission.bottomWallPlane[cellIndex(4, 3)] = 3;  // "BRICK WALL"

    toggleWall(4, 3, 1);
    EXPECT_EQ(mission.bottomWallPlane[cellIndex(4, 3)], 0);
    toggleWall(4, 3, 1);
    EXPECT_EQ(mission.bottomWallPlane[cellIndex(4, 3)], 12);
    EXPECT_STREQ(wallNames[12 - 1], "HEDGE");
    toggleWall(4, 3, 0);
    EXPECT_EQ(mission.rightWallPlane[cellIndex(4, 3)], 12);

    MissionSnapshot before;
    // Coordinates outside 0..width-1 and 0..height-1 are ignored, including exactly width and
    // height and the int16 extremes, so no plane byte changes.
    for (auto [column, row] : {std::pair{-1, 0}, {10, 0}, {0, -1}, {0, 8}, {9, 8}, {-32768, 32767}})
        toggleWall(int16_t(column), int16_t(row), 1);
    EXPECT_TRUE(before.unchanged());
}

// normaliseWalls gives a cell with a thick wall that kind on both its own edges and invisible
// walls on the edges shared with the cells above and to the left, and removes hand-placed
// invisible walls; the removal reaches row 0 but the closing skips row 0 and column 0.
TEST_F(MissionEdits, NormaliseWallsClosesThickWallsAndRebuildsInvisibleOnes) {
    mission.width = 10;
    mission.height = 10;
    mission.bottomWallPlane[cellIndex(5, 5)] = WallEarth;
    // Different thick kinds on one cell: the bottom edge's kind wins.
    mission.bottomWallPlane[cellIndex(2, 7)] = WallEarth;
    mission.rightWallPlane[cellIndex(2, 7)] = WallSand;
    // A wall already on the top edge stays; another kind on the other edge is overwritten.
    mission.rightWallPlane[cellIndex(7, 2)] = WallSand;
    mission.bottomWallPlane[cellIndex(7, 2)] = 3;
    mission.bottomWallPlane[cellIndex(7, 1)] = 12;
    // A hand-placed invisible wall goes, also in row 0.
    mission.rightWallPlane[cellIndex(8, 8)] = WallInvisible;
    mission.bottomWallPlane[cellIndex(4, 0)] = WallInvisible;
    // Row 0 and column 0 are left as they are.
    mission.bottomWallPlane[cellIndex(3, 0)] = WallSand;
    mission.rightWallPlane[cellIndex(0, 4)] = WallSand;

    normaliseWalls();

    EXPECT_EQ(mission.rightWallPlane[cellIndex(5, 5)], WallEarth);
    // Cell (5,4) lies above (5,5), so its bottom edge is the earth cell's top edge and is shut
    // with an invisible wall; the right edge of (4,5) shuts the left side the same way.
    EXPECT_EQ(mission.bottomWallPlane[cellIndex(5, 4)], WallInvisible);
    EXPECT_EQ(mission.rightWallPlane[cellIndex(4, 5)], WallInvisible);

    EXPECT_EQ(mission.bottomWallPlane[cellIndex(2, 7)], WallEarth);
    // The right edge takes Earth from the bottom edge, overwriting the sand placed there.
    EXPECT_EQ(mission.rightWallPlane[cellIndex(2, 7)], WallEarth);
    EXPECT_EQ(mission.bottomWallPlane[cellIndex(2, 6)], WallInvisible);
    EXPECT_EQ(mission.rightWallPlane[cellIndex(1, 7)], WallInvisible);

    EXPECT_EQ(mission.bottomWallPlane[cellIndex(7, 2)], WallSand);
    EXPECT_EQ(mission.bottomWallPlane[cellIndex(7, 1)], 12);
    // With its top edge already walled by the hedge, (7,2) gains only the invisible wall on its
    // left side, the right edge of (6,2).
    EXPECT_EQ(mission.rightWallPlane[cellIndex(6, 2)], WallInvisible);

    EXPECT_EQ(mission.rightWallPlane[cellIndex(8, 8)], 0);
    EXPECT_EQ(mission.bottomWallPlane[cellIndex(4, 0)], 0);

    EXPECT_EQ(mission.bottomWallPlane[cellIndex(3, 0)], WallSand);
    // Sand at (3,0) gains no matching right edge and no invisible wall on (2,0): row-0 cells are
    // not closed.
    EXPECT_EQ(mission.rightWallPlane[cellIndex(3, 0)], 0);
    EXPECT_EQ(mission.rightWallPlane[cellIndex(2, 0)], 0);
    EXPECT_EQ(mission.rightWallPlane[cellIndex(0, 4)], WallSand);
    // Likewise column-0 sand at (0,4) gains neither a bottom wall nor an invisible wall on (0,3).
    EXPECT_EQ(mission.bottomWallPlane[cellIndex(0, 4)], 0);
    EXPECT_EQ(mission.bottomWallPlane[cellIndex(0, 3)], 0);

    // Nothing else on the map changed: count every wall left.
    int walls = 0;
    for (int i = 0; i < 100; i++) walls += (mission.bottomWallPlane[i] != 0) + (mission.rightWallPlane[i] != 0);
    // Each closed cell gives two own edges plus two neighbour edges, so (5,5), (2,7) and (7,2)
    // give 12 and the untouched row-0 and column-0 sand adds 2; any stray wall in the 100 cells
    // would change the count.
    EXPECT_EQ(walls, 4 + 4 + 4 + 2);  // (5,5), (2,7) and (7,2) with their neighbours, row 0 and column 0

    // Normalised walls stay put when normalised again.
    MissionSnapshot once;
    // Removing the invisible walls and closing the thick cells again must land on exactly the same
    // planes.
    normaliseWalls();
    EXPECT_TRUE(once.unchanged());
}

// Route numbers on objects count from 1, with 0 for none; deleting route index r lowers every
// number above r by one, so the deleted route's own units fall to the route before it, or to 0
// when route 0 goes.
TEST_F(MissionEdits, DeleteRouteRenumbersObjectsAndShiftsLaterRoutes) {
    mission.routeCount = 3;
    for (int r = 0; r < 3; r++) {
        mission.routes[r].pointCount = int16_t(r + 1);
        for (int p = 0; p <= r; p++) {
            // Route r holds r+1 points with x = 10r+p and y = 20r+p, so route 2's third point is
            // (22, 42).
            mission.routes[r].x[p] = int16_t(10 * r + p);
            mission.routes[r].y[p] = int16_t(20 * r + p);
        }
    }
    mission.objectCount = 5;
    const uint8_t numbers[5] = {0, 1, 2, 3, 3};
    std::memcpy(mission.routeNumbers, numbers, 5);
    mission.routeNumbers[5] = 3;  // behind objectCount: not touched
    mission.targetCount = 1;
    mission.targets[0] = {TargetEliminate, 2, 0};

    deleteRoute(1);

    EXPECT_EQ(mission.routeCount, 2);
    const uint8_t expected[6] = {0, 1, 1, 2, 2, 3};
    // Old numbers {0,1,2,3,3} become {0,1,1,2,2}, and slot 5, past objectCount 5, keeps its 3.
    EXPECT_EQ(std::memcmp(mission.routeNumbers, expected, 6), 0);
    EXPECT_EQ(mission.routes[0].pointCount, 1);
    EXPECT_EQ(mission.routes[1].pointCount, 3);
    EXPECT_EQ(mission.routes[1].x[2], 22);
    EXPECT_EQ(mission.routes[1].y[2], 42);
    // Targets name objects, not routes, so their references are left alone.
    EXPECT_EQ(mission.targets[0].reference, 2);

    // Route 0 of units on routes 0 and 1 (numbered 1 and 2): they become 0 and 1.
    resetMission(mission);
    mission.routeCount = 2;
    mission.objectCount = 2;
    mission.routeNumbers[0] = 1;
    mission.routeNumbers[1] = 2;
    deleteRoute(0);
    EXPECT_EQ(mission.routeNumbers[0], 0);
    EXPECT_EQ(mission.routeNumbers[1], 1);

    resetMission(mission);
    mission.objectCount = 1;
    mission.routeNumbers[0] = 4;
    // With routeCount 0 there is no route 0 to delete, so even an object holding number 4 stays as
    // it is.
    MissionSnapshot none;
    deleteRoute(0);
    EXPECT_TRUE(none.unchanged());
}

// deleteTarget moves each later target down one slot with kind, reference and flag intact and
// lowers targetCount.
TEST_F(MissionEdits, DeleteTargetShiftsLaterTargets) {
    mission.targetCount = 3;
    mission.targets[0] = {TargetEliminate, 4, 0};
    mission.targets[1] = {TargetTake, 7, 1};
    mission.targets[2] = {TargetGo, 0x0305, 1};
    deleteTarget(0);
    ASSERT_EQ(mission.targetCount, 2);
    EXPECT_EQ(mission.targets[0].kind, TargetTake);
    EXPECT_EQ(mission.targets[0].reference, 7);
    EXPECT_EQ(mission.targets[1].kind, TargetGo);
    EXPECT_EQ(mission.targets[1].reference, 0x0305);
    EXPECT_EQ(mission.targets[1].flag, 1);

    // The last target: only the count drops.
    MissionSnapshot before;
    deleteTarget(1);
    EXPECT_EQ(mission.targetCount, 1);
    // Putting the count back lets the snapshot show that no target entry was rewritten, only the
    // count.
    mission.targetCount = 2;
    EXPECT_TRUE(before.unchanged());

    mission.targetCount = 0;
    MissionSnapshot empty;
    // Deleting from an empty list changes nothing, not even the count.
    deleteTarget(0);
    EXPECT_TRUE(empty.unchanged());
}
