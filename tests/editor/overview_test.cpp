// The whole-map overview: its layout, what it draws, and clicks on it.
#include <gtest/gtest.h>

#include <vector>

#include "editor/overview.h"
#include "graphics/frame.h"
#include "loop_fixture.h"

namespace {

// A palette index that is never chosen as a tile colour, so any pixel of this index lies outside
// the blocks.
constexpr uint8_t Background = 100;

// Tab pressed and let go in one pass, by default with the pointer over the bottom panel, away from
// the map area.
ScriptStep tabPress(int x = 150, int y = 185) {
    ScriptStep s = stepAt(static_cast<int16_t>(x), static_cast<int16_t>(y));
    s.keys = {keyPress(0x0F), keyRelease(0x0F)};
    return s;
}

class OverviewTest : public LoopTest {
protected:
    // Gives each terrain kind a tile of one colour, so that a block's colour in the overview
    // identifies its kind.
    void SetUp() override {
        LoopTest::SetUp();
        // Terrain tiles of single colours that no other palette entry repeats,
        // so that each is its own nearest colour; muted ones, unlike the marks.
        std::vector<uint8_t> unique;
        // A candidate index needs each of its three DAC channels within 14..50 and no other index
        // with the same three values, or the overview's nearest-colour choice could return a
        // different index; the loop stops once TerrainKinds are found.
        for (int c = 1; c < 255 && unique.size() < TerrainKinds; c++) {
            if (c == Background) continue;
            bool unfit = false;
            for (int k = 0; k < 3; k++)
                if (vgaDac[3 * c + k] < 14 || vgaDac[3 * c + k] > 50) unfit = true;
            for (int d = 0; d < 256; d++)
                if (d != c && vgaDac[3 * d] == vgaDac[3 * c] && vgaDac[3 * d + 1] == vgaDac[3 * c + 1] &&
                    vgaDac[3 * d + 2] == vgaDac[3 * c + 2])
                    unfit = true;
            if (!unfit) unique.push_back(static_cast<uint8_t>(c));
        }
        // With too few candidates the expected colours below would be meaningless, so the test
        // stops here.
        ASSERT_EQ(unique.size(), static_cast<size_t>(TerrainKinds));
        for (int k = 0; k < TerrainKinds; k++) {
            tileColour[k] = unique[k];
            // Column 21 lies under the next tile on the map: it must not count.
            uint8_t* tile = solidSprite(22, 17, unique[k]);
            // The pixel data starts 3 bytes in, as the index shows; each row of 22 gets the next
            // kind's colour in its last column, so a tile's colour must come from the other 21
            // columns.
            for (int y = 0; y < 17; y++) tile[3 + y * 22 + 21] = unique[(k + 1) % TerrainKinds];
            replaceSprite(terrainTiles[k], tile);
        }
    }

    // Passes that show the overview (Tab) with the pointer at rest on the bottom panel.
    static const std::vector<uint8_t>& showOverview() {
        // Tab and then two passes at rest; the returned reference points into the recorded frames.
        Script s;
        s.steps = {tabPress(), stepAt(150, 185), stepAt(150, 185)};
        run(s);
        return headlessFrames().back().pixels;
    }
    // Frames are row-major, FrameWidth pixels to a row.
    static uint8_t pixel(const std::vector<uint8_t>& f, int x, int y) { return f[y * FrameWidth + x]; }

    // The palette index chosen for each terrain kind in SetUp, indexed by kind.
    uint8_t tileColour[TerrainKinds];
};

// The block is the largest whole size at which the map fits the 286 x 170 area, but never below 2.
// For 30 x 24: 7 x 24 = 168 fits and 8 x 24 = 192 does not, and 7 x 30 = 210 fits, so 7; 29 x 86
// still gets 2 though 172 rows overflow, and a zero width gives 0.
TEST(OverviewBlocks, TheLargestWholeSizeThatFitsAtLeastTwo) {
    struct Case {
        int width, height, block;
    } cases[] = {
        {100, 25, 2}, {14, 10, 17}, {10, 10, 17}, {50, 50, 3}, {40, 30, 5}, {30, 24, 7}, {2, 2, 85},
        {100, 2, 2},  {2, 100, 2},  {25, 100, 2}, {28, 85, 2}, {29, 86, 2}, {71, 35, 4}, {0, 5, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(overviewBlockSize(c.width, c.height), c.block) << c.width << " x " << c.height;
}

// Here 2-pixel blocks give 85 of the 100 rows, and 25 columns fill 50 pixels, centred at (286 -
// 50) / 2 = 118.
TEST_F(OverviewTest, AMapTooTallForTheAreaShowsTheRowsAroundTheView) {
    mission.width = 25;
    mission.height = 100;
    struct Case {
        int originRow, firstRow;
    } cases[] = {{0, 0}, {30, 0}, {50, 13}, {90, 15}};
    for (const Case& c : cases) {
        // The expected first rows fit a 10-row view centred in the 85 shown rows and clamped to
        // 0..15: origin 50 gives 50 + 5 - 42 = 13, origin 90 gives 53, clamped to 15.
        const OverviewLayout l = overviewLayout(0, c.originRow);
        EXPECT_EQ(l.block, 2);
        EXPECT_EQ(l.rows, 85);
        EXPECT_EQ(l.columns, 25);
        EXPECT_EQ(l.firstRow, c.firstRow) << c.originRow;
        EXPECT_EQ(l.top, 0);
        EXPECT_EQ(l.left, 118);
    }
}

// Each cell's kind is (index x 7) mod TerrainKinds, so neighbouring cells differ and a shifted
// block would show the wrong colour.
TEST_F(OverviewTest, EveryCellIsABlockOfItsTerrainsColourCentredInTheMapArea) {
    mission.width = 10;
    mission.height = 10;
    for (int c = 0; c < 100; c++) mission.terrainPlane[c] = static_cast<uint8_t>((c * 7) % TerrainKinds);
    const std::vector<uint8_t>& f = showOverview();
    ASSERT_TRUE(overviewActive);
    // 17-pixel blocks from x 58: 170 x 170 in the 286 x 170 area.
    for (int row = 0; row < 10; row++)
        for (int column = 0; column < 10; column++)
            for (int d : {1, 8, 15})
                EXPECT_EQ(pixel(f, 58 + 17 * column + d, 17 * row + d), tileColour[(row * 10 + column) * 7 % TerrainKinds])
                    << column << ", " << row;
    // Pixel 56 lies left of the blocks, 229 right of their last pixel at 227, and 285 is the
    // area's last column.
    EXPECT_EQ(pixel(f, 56, 80), Background);
    EXPECT_EQ(pixel(f, 229, 80), Background);
    EXPECT_EQ(pixel(f, 285, 80), Background);
}

// 8-pixel blocks give 240 x 160, centred at ((286 - 240) / 2, (170 - 160) / 2) = (23, 5).
TEST_F(OverviewTest, WallsObjectsTargetsTheSelectedRouteAndTheViewAreMarked) {
    // 30 x 20: 8-pixel blocks from (23, 5).
    mission.width = 30;
    mission.height = 20;
    // The pixel at offset (dx, dy) inside the block of a cell, as (x, y).
    auto block = [](int column, int row, int dx, int dy) { return std::pair{23 + 8 * column + dx, 5 + 8 * row + dy}; };
    mission.rightWallPlane[2 * 30 + 2] = 5;
    mission.bottomWallPlane[4 * 30 + 4] = 12;
    mission.objects[0] = {20, 1, 0};   // units
    mission.objects[1] = {22, 3, 5};
    mission.objects[2] = {21, 1, 21};  // items
    mission.objects[3] = {23, 3, 37};
    mission.objects[4] = {25, 1, 21};  // an item and a unit in one cell: the unit shows
    mission.objects[5] = {25, 1, 2};
    mission.objectCount = 6;
    // The position packs the column in the high byte and the row in the low one: 27 x 256 + 17 is
    // the block at (27, 17) checked below.
    mission.targets[0] = {TargetGo, static_cast<int16_t>(27 * 256 + 17), 1};
    mission.targetCount = 1;
    Route& r = mission.routes[1];
    r.pointCount = 2;
    r.x[0] = 16;
    r.y[0] = 15;
    r.x[1] = 24;
    r.y[1] = 15;
    mission.routes[0].pointCount = 2;  // not selected: not drawn
    mission.routes[0].x[1] = 8;
    mission.routeCount = 2;
    listSelection[ModeRoutes] = 1;
    const std::vector<uint8_t>& f = showOverview();
    auto at = [&](std::pair<int, int> p) { return pixel(f, p.first, p.second); };
    const uint8_t ground = tileColour[0];

    // A right wall shows on the block's right edge (dx 7) but not at its middle; a bottom wall on
    // its bottom edge (dy 7).
    const uint8_t wall = at(block(2, 2, 7, 4));
    EXPECT_NE(wall, ground);
    EXPECT_EQ(at(block(2, 2, 3, 4)), ground);
    EXPECT_EQ(at(block(4, 4, 3, 7)), wall);
    EXPECT_EQ(at(block(4, 4, 3, 3)), ground);

    const uint8_t unit = at(block(20, 1, 4, 4)), item = at(block(21, 1, 4, 4));
    EXPECT_NE(unit, ground);
    EXPECT_NE(item, ground);
    EXPECT_NE(unit, item);
    EXPECT_EQ(at(block(22, 3, 4, 4)), unit);
    EXPECT_EQ(at(block(23, 3, 4, 4)), item);
    EXPECT_EQ(at(block(25, 1, 4, 4)), unit);
    EXPECT_EQ(at(block(20, 1, 0, 0)), ground);  // a mark, not the whole block

    // The corner and the middle of the right edge carry the mark while the centre stays ground: an
    // outline, not a fill.
    const uint8_t target = at(block(27, 17, 0, 0));
    EXPECT_NE(target, ground);
    EXPECT_EQ(at(block(27, 17, 7, 4)), target);
    EXPECT_EQ(at(block(27, 17, 4, 4)), ground);

    const uint8_t route = at(block(20, 15, 2, 4));
    EXPECT_NE(route, ground);
    EXPECT_EQ(at(block(18, 15, 6, 4)), route);
    EXPECT_EQ(at(block(20, 14, 2, 4)), ground);
    EXPECT_EQ(at(block(4, 15, 2, 4)), ground);  // route 1 is not the selected one

    // The 14 x 10 view at (0, 0): a light frame on its outer cells' edge, dark just outside.
    const uint8_t light = at(block(13, 5, 7, 3)), dark = at(block(14, 5, 0, 3));
    // With the origin at (0, 0) there is no column left of the view, so its left edge shows only
    // the light line.
    EXPECT_NE(light, ground);
    EXPECT_NE(dark, ground);
    EXPECT_NE(light, dark);
    EXPECT_EQ(at(block(5, 9, 3, 7)), light);
    EXPECT_EQ(at(block(5, 10, 3, 0)), dark);
    EXPECT_EQ(at(block(13, 5, 6, 3)), ground);
    EXPECT_EQ(at(block(0, 3, 0, 3)), light);
}

// A frame without the overview is compared with one showing it: every pixel of the bottom panel (y
// 170 on) and the side panel (x 286 on) must match.
TEST_F(OverviewTest, ThePanelsAreDrawnAsEverAroundIt) {
    Script s;
    s.steps = {stepAt(150, 185), stepAt(150, 185)};
    run(s);
    const std::vector<uint8_t> normal = headlessFrames().back().pixels;
    const std::vector<uint8_t>& f = showOverview();
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            if (y >= 170 || x >= 286) {
                ASSERT_EQ(pixel(f, x, y), pixel(normal, x, y)) << x << ", " << y;
            }
}

// Where a left click on a cell takes the view; the press edits nothing, even
// when held on into the view it opens.
TEST_F(OverviewTest, AClickOnACellCentresTheViewThereAndGoesBack) {
    // With scrollColumn 12 and scrollRow 9 the view starts at (0, 0); the view origin moved to put
    // the clicked cell near the view's centre, clamped as the keyboard clamps it.
    struct Case {
        int width, height;
        int scrollRow;  // before
        int x, y;       // the click
        int column, row;  // the view origin after
    } cases[] = {
        {50, 50, 9, 68 + 3 * 30 + 1, 10 + 3 * 20 + 1, 23, 15},
        {50, 50, 9, 68 + 3 * 2, 10 + 3 * 2, 0, 0},
        {50, 50, 9, 68 + 3 * 49 + 2, 10 + 3 * 49 + 2, 37, 40},
        {100, 25, 9, 43 + 2 * 60, 60 + 2 * 12 + 1, 53, 7},
        {10, 10, 9, 58 + 17 * 5 + 8, 17 * 5 + 8, -3, 0},
        {25, 100, 99, 118 + 2 * 10, 1, 3, 10},  // rows 15..99 shown
    };
    // On 50 x 50 the blocks are 3 pixels from (68, 10): the click on cell (30, 20) gives origin
    // (30 - 7, 20 - 5) = (23, 15). In the last case scrollRow 99 puts the origin at row 90, so
    // rows 15..99 are shown and y 1 is row 15, giving origin row 10.
    for (const Case& c : cases) {
        resetMission(mission);
        mission.width = static_cast<int16_t>(c.width);
        mission.height = static_cast<int16_t>(c.height);
        scrollColumn = 12;
        scrollRow = static_cast<int16_t>(c.scrollRow);
        Script s;
        s.steps = {tabPress(), stepAt(150, 185)};
        // Pressed, held for 3 passes after the overview has closed, then released; any painting by
        // the held button would show in the terrain check.
        s.move(c.x, c.y, MouseLeft).hold(c.x, c.y, 3).move(c.x, c.y);
        run(s);
        EXPECT_FALSE(overviewActive) << c.width << " x " << c.height;
        EXPECT_EQ(viewOriginColumn, c.column) << c.width << " x " << c.height;
        EXPECT_EQ(viewOriginRow, c.row) << c.width << " x " << c.height;
        for (int i = 0; i < MapCapacity; i++) ASSERT_EQ(mission.terrainPlane[i], 0) << i;
    }
}

// Every case opens from origin (18, 11), from scroll (30, 20), in object mode with one object in
// view.
TEST_F(OverviewTest, TabARightClickOrAClickBesideTheMapLeaveTheViewWhereItWas) {
    struct Case {
        const char* name;
        std::vector<ScriptStep> after;
        bool stillShown;
    } cases[] = {
        {"Tab", {tabPress(150, 80), stepAt(150, 80)}, false},
        {"right click", Script().click(150, 80, MouseRight).steps, false},
        {"left click beside the blocks", Script().click(20, 80).steps, true},
    };
    for (const Case& c : cases) {
        resetMission(mission);
        mission.objects[0] = {30, 20, 21};
        mission.objectCount = 1;
        currentMode = ModeObjects;
        scrollColumn = 30;
        scrollRow = 20;
        Script s;
        s.steps = {tabPress(), stepAt(150, 185)};
        s.steps.insert(s.steps.end(), c.after.begin(), c.after.end());
        run(s);
        EXPECT_EQ(overviewActive, c.stillShown) << c.name;
        // Only the click beside the blocks leaves the overview up, and none of the three moves the
        // view.
        EXPECT_EQ(viewOriginColumn, 18) << c.name;
        EXPECT_EQ(viewOriginRow, 11) << c.name;
        EXPECT_EQ(mission.objectCount, 1) << c.name;  // the right click removed nothing
    }
}

// While the overview covers the map area, the side panel's mode buttons and list rows still
// respond.
TEST_F(OverviewTest, TheModeButtonsAndTheListWorkBesideIt) {
    Script s;
    s.steps = {tabPress(), stepAt(150, 185)};
    s.mode(ModeWalls).listRow(3);
    run(s);
    EXPECT_TRUE(overviewActive);
    EXPECT_EQ(currentMode, ModeWalls);
    EXPECT_EQ(listSelection[ModeWalls], 3);
}

}  // namespace
