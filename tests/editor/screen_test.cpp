// The editor screen: what is drawn where and over what. Solid sprites of known
// colours stand in for the art, so every layer can be told apart by its pixels.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "heavy_mission.h"
#include "loop_fixture.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "resources/palette.h"
#include "resources/pictures.h"

namespace {

constexpr uint8_t Background = 100;
constexpr uint8_t Panel = 99;
uint8_t terrainColour(int k) { return static_cast<uint8_t>(10 + k); }
uint8_t horizontalColour(int j) { return static_cast<uint8_t>(30 + j); }
uint8_t verticalColour(int j) { return static_cast<uint8_t>(130 + j); }
uint8_t objectColour(int code) { return static_cast<uint8_t>(170 + code); }
uint8_t markerColour(int kind) { return static_cast<uint8_t>(240 + kind); }

class ScreenTest : public LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        for (int k = 0; k < TerrainKinds; k++) replaceSprite(terrainTiles[k], solidSprite(21, 17, terrainColour(k)));
        for (int j = 0; j < WallKinds; j++) {
            replaceSprite(wallSprites[j][0], solidSprite(21, 4, horizontalColour(j)));
            replaceSprite(wallSprites[j][1], solidSprite(6, 17, verticalColour(j)));
        }
        for (int code = 0; code < ObjectTypeCodeCount; code++)
            replaceSprite(objectSprites[code], solidSprite(3, 3, objectColour(code)));
        for (int k = 0; k < 3; k++) replaceSprite(targetMarkers[k], solidSprite(4, 4, markerColour(k)));
        for (uint8_t** s : {&menuSprite, &modebtnSprite, &tarbtnSprite, &cursorSprite}) replaceSprite(*s, nullptr);
        replaceSprite(menu2Sprite, solidSprite(34, 172, Panel));
        replaceSprite(editorFont, nullptr);  // no numbers over the pixels looked at
        // Tints that show how often a pixel went through them.
        for (int c = 0; c < 256; c++) {
            tintTableA[c] = static_cast<uint8_t>(c == 255 ? 255 : c + 1);
            tintTableB[c] = static_cast<uint8_t>(c < 250 ? c + 5 : c);
        }
        mouseX = 300;  // over the side panel, out of the way
        mouseY = 5;
    }

    // One frame for the given view, drawn as the main loop draws it.
    static void draw(int16_t originColumn, int16_t originRow, int16_t mode, int16_t kind = 0) {
        headlessScript({stepAt(300, 5)});
        countObjectsPerCell(originColumn, originRow);
        drawEditorScreen(originColumn, originRow, mode, kind);
    }
    static uint8_t at(int x, int y) { return BackBuffer[y * FrameWidth + x]; }
    static uint8_t inCell(int vc, int vr, int dx, int dy) { return at(21 * vc + dx, 17 * vr + dy); }
    // Pixels of a colour in the map view.
    static int countInView(uint8_t colour) {
        int n = 0;
        for (int y = 0; y < 170; y++)
            for (int x = 0; x < 286; x++) n += at(x, y) == colour;
        return n;
    }
};

TEST_F(ScreenTest, CellsOffTheMapAndValuesBeyondTheTablesShowTheBackground) {
    mission.width = 5;
    mission.height = 5;
    mission.terrainPlane[0] = 2;
    mission.terrainPlane[1] = 200;      // no such terrain
    mission.bottomWallPlane[2] = 77;    // no such wall
    mission.rightWallPlane[2] = 30;
    draw(-8, -5, ModeTerrain);
    EXPECT_EQ(inCell(8, 5, 5, 5), terrainColour(2));
    EXPECT_EQ(inCell(9, 5, 5, 5), Background);
    EXPECT_EQ(inCell(10, 5, 18, 15), terrainColour(0));
    EXPECT_EQ(inCell(7, 5, 5, 5), Background);    // left of the map
    EXPECT_EQ(inCell(13, 9, 5, 5), Background);   // right of it
    EXPECT_EQ(inCell(8, 4, 5, 5), Background);    // above it
    EXPECT_EQ(inCell(12, 9, 5, 5), terrainColour(0));
}

TEST_F(ScreenTest, BothWallsOfACellVerticalOverHorizontal) {
    mission.bottomWallPlane[0] = 3;
    mission.rightWallPlane[0] = 4;
    draw(0, 0, ModeWalls);
    EXPECT_EQ(inCell(0, 0, 2, 14), horizontalColour(2));
    EXPECT_EQ(inCell(0, 0, 16, 14), verticalColour(3));  // the corner
    EXPECT_EQ(inCell(0, 0, 16, 2), verticalColour(3));
    EXPECT_EQ(inCell(0, 0, 5, 5), terrainColour(0));
}

TEST_F(ScreenTest, ObjectsOfACellTakeTheirSlotsInArrayOrder) {
    const uint8_t codes[3] = {21, 22, 23};
    for (int n = 0; n < 3; n++) mission.objects[n] = {2, 2, codes[n]};
    mission.objectCount = 3;
    draw(0, 0, ModeObjects);
    EXPECT_EQ(inCell(2, 2, 0 + 1, 9 + 1), objectColour(21));  // slot 2
    EXPECT_EQ(inCell(2, 2, 7 + 1, 0 + 1), objectColour(22));  // slot 1
    EXPECT_EQ(inCell(2, 2, 4 + 1, 3 + 1), objectColour(23));  // slot 0
    // The drawing used the counts up.
    EXPECT_EQ(cellObjectCount[2][2], 0);
}

TEST_F(ScreenTest, OverfullCellsAndObjectsOffTheMapStayBounded) {
    // A loaded mission with 1000 objects in one cell, some far off the map.
    for (int n = 0; n < ObjectCapacity; n++) mission.objects[n] = {1, 1, static_cast<uint8_t>(n % 38)};
    mission.objects[5] = {13, 0, 22};  // beyond a narrowed map's edge, still in view
    mission.objectCount = ObjectCapacity;
    mission.width = 13;
    draw(0, 0, ModeObjects);
    EXPECT_EQ(inCell(1, 1, 5, 4), objectColour(999 % 38));  // the last one is on top in slot 0
    EXPECT_EQ(inCell(13, 0, 5, 4), objectColour(22));
}

TEST_F(ScreenTest, RouteMarksOnlyOnUnitsOfTheSelectedRouteInRoutesMode) {
    mission.objects[0] = {1, 1, 1};   // a unit on route 1
    mission.objects[1] = {3, 1, 21};  // an item on route 1
    mission.objects[2] = {5, 1, 2};   // a unit on route 2
    mission.routeNumbers[0] = mission.routeNumbers[1] = 1;
    mission.routeNumbers[2] = 2;
    mission.objectCount = 3;
    mission.routeCount = 2;  // both without points, so no legs
    listSelection[ModeRoutes] = 0;
    const uint8_t ground = terrainColour(0);
    // Inside the 6 x 6 box, beside the 3 x 3 sprite at slot 0 (4, 3).
    draw(0, 0, ModeRoutes);
    EXPECT_EQ(inCell(1, 1, 11, 8), tintTableA[ground]);
    EXPECT_EQ(inCell(3, 1, 11, 8), ground);
    EXPECT_EQ(inCell(5, 1, 11, 8), ground);
    draw(0, 0, ModeObjects);
    EXPECT_EQ(inCell(1, 1, 11, 8), ground);
}

TEST_F(ScreenTest, TargetsAreMarkedOnTheirCellOrObjectAndDanglingOnesNowhere) {
    mission.objects[0] = {12, 3, 0};
    mission.objectCount = 1;
    mission.targets[0] = {TargetGo, 20 * 256 + 5, 1};
    mission.targets[1] = {TargetEliminate, 0, 0};
    mission.targets[2] = {TargetTake, 7, 0};     // no object 7
    mission.targets[3] = {TargetTake, -3, 0};
    mission.targets[4] = {9, 0, 0};              // no such kind
    mission.targetCount = 5;
    draw(10, 0, ModeTargets);
    EXPECT_EQ(inCell(10, 5, 3, 3), markerColour(TargetGo));
    EXPECT_EQ(inCell(2, 3, 3, 3), markerColour(TargetEliminate));
    EXPECT_EQ(countInView(markerColour(TargetTake)), 0);
    EXPECT_EQ(countInView(markerColour(TargetGo)), 16);
}

TEST_F(ScreenTest, TargetMarkersLieOverObjectsAndRouteTintsOverBoth) {
    replaceSprite(targetMarkers[TargetEliminate], solidSprite(8, 8, markerColour(TargetEliminate)));
    mission.objects[0] = {1, 1, 21};  // slot 0: x 4..6, y 3..5 of the cell
    mission.objectCount = 1;
    mission.targets[0] = {TargetEliminate, 0, 0};  // marker: x 2..9, y 2..9
    mission.targetCount = 1;
    Route& r = mission.routes[0];  // one point: an 8 x 8 box at x 6..13, y 4..11
    r.pointCount = 1;
    r.x[0] = r.y[0] = 1;
    mission.routeCount = 1;
    listSelection[ModeRoutes] = 0;
    draw(0, 0, ModeRoutes);
    EXPECT_EQ(inCell(1, 1, 5, 4), markerColour(TargetEliminate));
    EXPECT_EQ(inCell(1, 1, 7, 7), tintTableA[markerColour(TargetEliminate)]);
    EXPECT_EQ(inCell(1, 1, 12, 10), tintTableA[terrainColour(0)]);
}

TEST_F(ScreenTest, RoutesAreClosedLoopsAndOnlyTheSelectedShowsOutsideRoutesMode) {
    Route& r = mission.routes[0];
    r.pointCount = 3;
    const int16_t xs[3] = {1, 5, 5}, ys[3] = {1, 1, 4};
    for (int p = 0; p < 3; p++) {
        r.x[p] = xs[p];
        r.y[p] = ys[p];
    }
    mission.routes[1].pointCount = 1;  // one point: one 8 x 8 box
    mission.routes[1].x[0] = 9;
    mission.routes[1].y[0] = 8;
    mission.routes[2].pointCount = 0;  // nothing
    mission.routeCount = 3;
    listSelection[ModeRoutes] = 0;
    const uint8_t ground = terrainColour(0);
    // The closing leg's 8 x 8 box at (5, 4), where no dot of the other legs falls.
    const int endX = 5 * 21 + 10 - 4, endY = 4 * 17 + 8 - 4;
    draw(0, 0, ModeRoutes);
    EXPECT_EQ(at(endX, endY + 6), tintTableA[ground]);
    EXPECT_EQ(at(9 * 21 + 10, 8 * 17 + 8), tintTableB[ground]);
    draw(0, 0, ModeTargets);
    EXPECT_EQ(at(endX, endY + 6), tintTableA[ground]);
    EXPECT_EQ(at(9 * 21 + 10, 8 * 17 + 8), ground);
    draw(0, 0, ModeWalls);
    EXPECT_EQ(at(endX, endY + 6), ground);
    // A leg between two points off either side of the view still crosses it.
    Route& across = mission.routes[3];
    across.pointCount = 2;
    across.x[0] = 0;
    across.x[1] = 60;
    across.y[0] = across.y[1] = 5;
    mission.routeCount = 4;
    draw(20, 0, ModeRoutes);
    EXPECT_EQ(at(93, 5 * 17 + 8 - 1), tintTableB[ground]);
}

TEST_F(ScreenTest, ListHighlightOnlyWhileTheSelectedRowIsShown) {
    const struct {
        int8_t scroll, selection;
        int row;  // highlighted row, or -1
    } cases[] = {
        {0, 3, 3}, {0, 7, 7}, {0, 8, -1}, {0, 10, -1}, {5, 7, 2}, {5, 4, -1}, {11, 18, 7}, {12, 11, -1},
        {-3, 2, 2},  // a negative scroll counts as 0
        {-3, 7, 7},
    };
    for (const auto& c : cases) {
        listScroll[ModeTerrain] = c.scroll;
        listSelection[ModeTerrain] = c.selection;
        draw(0, 0, ModeTerrain);
        const std::string what = std::to_string(c.scroll) + " / " + std::to_string(c.selection);
        for (int k = 0; k < 8; k++) {
            // Boxes of neighbouring rows share a line; look one line below it.
            const int y = 18 * k + 20;
            const uint8_t rim = at(290, y), inner = at(291, y + 1);
            if (k == c.row) {
                EXPECT_EQ(rim, tintTableA[Panel]) << what;                 // tinted once
                EXPECT_EQ(inner, tintTableA[tintTableA[Panel]]) << what;   // twice
            } else {
                EXPECT_EQ(rim, Panel) << what << " row " << k;
                EXPECT_EQ(inner, Panel) << what << " row " << k;
            }
        }
    }
    // The list's own sprites lie over the highlight.
    listScroll[ModeTerrain] = 0;
    listSelection[ModeTerrain] = 3;
    draw(0, 0, ModeTerrain);
    EXPECT_EQ(at(300, 18 * 3 + 28), terrainColour(3));
}

// The pointer cell readout and the bottom panel's name and numbers, compared
// with the same texts drawn on their own over the same ground.
class ScreenTextTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        loadFont(&editorFont, "font");
        ASSERT_NE(editorFont, nullptr);
    }
    static std::vector<uint8_t> region(int x1, int y1, int x2, int y2) {
        std::vector<uint8_t> r;
        for (int y = y1; y < y2; y++)
            for (int x = x1; x < x2; x++) r.push_back(at(x, y));
        return r;
    }
};

TEST_F(ScreenTextTest, PointerCellReadoutIsOneBasedAndOnlyWhenBothArePositive) {
    // The row number stands at x 13, or further right, 3 pixels clear of a
    // column number of two or three digits.
    const struct {
        int16_t mx, my, scrollColumn, scrollRow;
        int column, row;  // 0: no readout
        int16_t rowX;
    } cases[] = {
        {0, 0, 12, 9, 1, 1, 13},          // the top-left cell of the first view
        {20, 16, 12, 9, 1, 1, 13},        {21, 17, 12, 9, 2, 2, 13},
        {300, 190, 12, 9, 15, 12, 14},    // over the panels it keeps counting
        {319, 199, 49, 49, 53, 52, 14},   // and beyond the map's far edges
        {130, 0, 49, 9, 44, 1, 16},       // two wide digits
        {300, 0, 99, 9, 102, 1, 19},      // three digits
        {168, 85, 4, 4, 1, 1, 13},        // a 5 x 5 map: view cell (8, 5) is its cell (0, 0)
        {167, 85, 4, 4, 0, 0, 0},         // column 0: nothing
        {168, 84, 4, 4, 0, 0, 0},         // row 0: nothing
    };
    for (const auto& c : cases) {
        if (c.scrollColumn == 4) mission.width = mission.height = 5;
        if (c.scrollColumn == 99) mission.width = 100, mission.height = 25;
        scrollColumn = c.scrollColumn;
        scrollRow = c.scrollRow;
        mouseX = c.mx;
        mouseY = c.my;
        draw(static_cast<int16_t>(c.scrollColumn - 12), static_cast<int16_t>(c.scrollRow - 9), ModeTerrain);
        const std::vector<uint8_t> got = region(0, 0, 60, 16);
        fillRect(BackBuffer, 0, 0, 60, 16, at(0, 0));
        if (c.column > 0) {
            drawValue(3, 3, static_cast<int16_t>(c.column));
            drawValue(c.rowX, 3, static_cast<int16_t>(c.row));
        }
        EXPECT_EQ(got, region(0, 0, 60, 16)) << "pointer " << c.mx << ", " << c.my;
        mission.width = mission.height = 50;
    }
}

TEST_F(ScreenTextTest, SelectedNameOnlyInTerrainWallsAndObjectsModes) {
    listSelection[ModeTerrain] = 17;  // "2x2 PLATE FLOOR": shown in capitals, the font has no others
    listSelection[ModeWalls] = 28;
    listSelection[ModeObjects] = 21;
    listSelection[ModeRoutes] = listSelection[ModeTargets] = 0;
    mission.objectCount = 7;
    mission.width = 41;
    mission.height = 13;
    const char* names[5] = {"2X2 PLATE FLOOR", wallNames[28], objectNames[21], nullptr, nullptr};
    for (int16_t mode = 0; mode < 5; mode++) {
        draw(0, 0, mode);
        const std::vector<uint8_t> got = region(0, 170, 286, 200);
        fillRect(BackBuffer, 0, 170, 286, 200, Background);
        if (names[mode]) drawLabel(146, 171, names[mode]);
        drawValue(40, 192, 7);
        drawValue(159, 186, 13);
        drawValue(WidthReadoutX, WidthReadoutY, 41);
        EXPECT_EQ(got, region(0, 170, 286, 200)) << "mode " << mode;
    }
}

TEST_F(ScreenTest, ListLengthsOfRoutesAndTargetsFollowTheMission) {
    mission.routeCount = 3;
    mission.targetCount = 7;
    draw(0, 0, ModeTerrain);
    EXPECT_EQ(listLength[ModeRoutes], 4);
    EXPECT_EQ(listLength[ModeTargets], 8);
}

TEST_F(ScreenTest, AnythingALoadedMissionHoldsDrawsWithinBounds) {
    // Values no editor makes: the drawing must neither crash nor read outside a table.
    mission.width = 100;
    mission.height = 100;
    for (int c = 0; c < MapCapacity; c++) {
        mission.terrainPlane[c] = static_cast<uint8_t>(c);
        mission.bottomWallPlane[c] = static_cast<uint8_t>(255 - c);
        mission.rightWallPlane[c] = static_cast<uint8_t>(c * 3);
    }
    for (int n = 0; n < ObjectCapacity; n++)
        mission.objects[n] = {static_cast<uint8_t>(n * 7), static_cast<uint8_t>(n * 13), static_cast<uint8_t>(n)};
    mission.objectCount = ObjectCapacity;
    for (int r = 0; r < RouteCapacity; r++) {
        mission.routes[r].pointCount = static_cast<int16_t>(r == 5 ? -4 : RoutePointCapacity);
        for (int p = 0; p < RoutePointCapacity; p++) {
            mission.routes[r].x[p] = static_cast<int16_t>(p % 2 ? 32767 : -32768 + r);
            mission.routes[r].y[p] = static_cast<int16_t>(p * 255);
        }
    }
    mission.routeCount = RouteCapacity;
    for (int t = 0; t < TargetCapacity; t++)
        mission.targets[t] = {static_cast<uint8_t>(t % 5), static_cast<int16_t>(t * 997 - 30000), 1};
    mission.targetCount = TargetCapacity;
    listSelection[ModeTerrain] = 100;
    listSelection[ModeWalls] = -5;
    listSelection[ModeObjects] = 127;
    listScroll[ModeRoutes] = -9;
    for (int mode = 0; mode < 5; mode++) draw(static_cast<int16_t>(mode * 20 - 12), -9, static_cast<int16_t>(mode));
    EXPECT_EQ(headlessFrames().size(), 5u);
}

// Frames of the heaviest mission in each mode, with the real art, to look at.
TEST_F(LoopTest, HeavyMissionFramesInEachModeAreWritten) {
    buildHeavyMission(mission);
    listSelection[ModeObjects] = 9;
    listSelection[ModeRoutes] = 3;
    listSelection[ModeTargets] = 4;
    const std::string dir = std::string(BUILD_DIR) + "/frames";
    mkdir(dir.c_str(), 0755);
    const char* names[5] = {"terrain", "walls", "objects", "routes", "targets"};
    for (int mode = 0; mode < 5; mode++) {
        currentMode = static_cast<int16_t>(mode);
        headlessScript({stepAt(cellX(4, 12), cellY(2, 6))});
        mainLoopPass();
        const CapturedFrame& f = headlessFrames().back();
        const std::string path = dir + "/heavy-" + names[mode] + ".png";
        EXPECT_TRUE(writeFramePng(path.c_str(), f.pixels.data(), f.palette.data(), 2)) << path;
    }
}

}  // namespace
