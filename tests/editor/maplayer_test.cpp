// The kept map picture against the map drawn again: after every kind of change
// a pass makes or meets, the frame equals the one the plain primitives draw.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "editor/maplayer.h"
#include "editor/overview.h"
#include "editor/panelnote.h"
#include "editor/routeboxes.h"
#include "graphics/frame.h"
#include "heavy_mission.h"
#include "loop_fixture.h"
#include "resources/palette.h"

namespace {

// Real reuse, as a release build does it (debug builds compare instead).
struct Reusing {
    bool was = mapLayerChecking;
    Reusing() { mapLayerChecking = false; }
    ~Reusing() { mapLayerChecking = was; }
};

// The same state drawn by the plain primitives, which never reuse.
std::vector<uint8_t> plainFrame() {
    plainDrawing = true;
    countObjectsPerCell(viewOriginColumn, viewOriginRow);
    drawEditorScreen(viewOriginColumn, viewOriginRow, currentMode, targetKind);
    plainDrawing = false;
    return headlessFrames().back().pixels;
}

// A change a test makes between passes, and its name.
struct Change {
    const char* what;
    std::function<void()> change;
};

std::vector<uint8_t> pass() {
    headlessAppend(stepAt(cellX(4, 12), cellY(2, 6)));
    mainLoopPass();
    return headlessFrames().back().pixels;
}

TEST_F(LoopTest, KeptMapPictureFollowsEveryChange) {
    Reusing reusing;
    buildHeavyMission(mission);
    listSelection[ModeRoutes] = 3;
    uint8_t* spare = solidSprite(22, 17, 7);
    const Change cases[] = {
        {"nothing", [] {}},
        {"a painted cell", [] { mission.terrainPlane[2 * mission.width + 3] ^= 1; }},
        {"a hidden cell", [] { mission.terrainPlane[20 * mission.width + 90] ^= 1; }},
        {"the view", [] { scrollColumn++; }},
        {"the routes mode", [] { currentMode = ModeRoutes; }},
        {"the selected route", [] { listSelection[ModeRoutes] = 7; }},
        {"a route point", [] { mission.routes[7].x[0] = 3; }},
        {"an object moved", [] { mission.objects[5].x = 4; }},
        {"the objects mode", [] { currentMode = ModeObjects; }},
        {"a tint table", [] { tintTableB[100] ^= 0x55; }},
        {"a sprite swapped", [&] { std::swap(spare, terrainTiles[1]); }},
        {"the kind button", [] { targetKind = 2; }},
        {"a panel note", [] { showPanelNote("SAVED AS X.MAP"); }},
        {"the note gone", [] { clearPanelNote(); }},
        {"the overview", [] { overviewActive = true; }},
        {"back from the overview", [] { overviewActive = false; }},
        {"the terrain mode", [] { currentMode = ModeTerrain; }},
    };
    pass();  // the pointer comes to rest where every later pass reads it
    for (const auto& c : cases) {
        c.change();
        const std::vector<uint8_t> first = pass();  // before the plain frame, which reads its state
        EXPECT_TRUE(first == plainFrame()) << c.what << ", first pass";
        const std::vector<uint8_t> after = pass();
        EXPECT_TRUE(after == plainFrame()) << c.what << ", the pass after";
    }
    std::swap(spare, terrainTiles[1]);
    std::free(spare);
}

// A view moved by whole cells shifts the kept picture and draws only what
// the shift does not give: in every mode, by one cell each way, by several,
// diagonally, by more than the view, at the map's edges, with sprites that
// reach across their neighbours and a route leg that is too far away to draw
// on one side of the move and near enough on the other.
TEST_F(LoopTest, ShiftedMapPictureEqualsTheMapDrawnAgain) {
    Reusing reusing;
    buildHeavyMission(mission);
    listSelection[ModeRoutes] = 3;
    listSelection[ModeTargets] = 4;
    const int16_t nearX = mission.routes[3].x[5];
    // Shallow and steep legs zigzagging over the map: their boxes land on
    // every pixel row and column, so some straddle each edge of what a
    // shifted picture keeps.
    for (int p = 0; p < 25; p++) {
        mission.routes[10].x[p] = static_cast<int16_t>(p % 2 ? 29 : 0);
        mission.routes[10].y[p] = static_cast<int16_t>(p);
        mission.routes[11].x[p] = static_cast<int16_t>(p);
        mission.routes[11].y[p] = static_cast<int16_t>(p % 2 ? 24 : 0);
    }
    mission.routes[10].pointCount = mission.routes[11].pointCount = 25;
    // Sprites reaching well into the cells right of and below their own: a
    // tile (later tiles cover most of it) and an object, drawn after every
    // cell, with holes. Without them the route boxes near the top and left
    // edges decide what is drawn again.
    uint8_t* wide = solidSprite(47, 30, 9);
    uint8_t* wideObject = solidSprite(45, 36, 30);
    for (int i = 0; i < 45 * 36; i += 3) wideObject[3 + i] = 0;
    struct Cell {
        int column, row;
    };
    const Cell starts[] = {{5, 3}, {0, 0}, {87, 15}, {19, 10}};
    const Cell moves[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {3, 0}, {0, -2}, {1, 1}, {-2, 1}, {13, 0}, {-20, 9}};
    pass();
    // A far point keeps every view of the routes mode from shifting, so the
    // routes are moved once without it too.
    bool wideInPlace = false;
    for (const bool farPoint : {true, false}) {
        // its legs are drawn from a view at column 20 on, not from 19
        mission.routes[3].x[5] = farPoint ? 400 : nearX;
        for (bool wideSprites : {false, true}) {
            if (wideSprites != wideInPlace) {
                std::swap(wide, terrainTiles[2]);
                std::swap(wideObject, objectSprites[objectTypeCodes[1]]);
                wideInPlace = wideSprites;
            }
            for (int16_t mode = 0; mode < 5; mode++) {
                currentMode = mode;
                for (const Cell& start : starts) {
                    for (const Cell& move : moves) {
                        scrollColumn = static_cast<int16_t>(start.column + 12);
                        scrollRow = static_cast<int16_t>(start.row + 9);
                        pass();
                        scrollColumn = static_cast<int16_t>(scrollColumn + move.column);
                        scrollRow = static_cast<int16_t>(scrollRow + move.row);
                        const std::vector<uint8_t> moved = pass();
                        EXPECT_TRUE(moved == plainFrame())
                            << (farPoint ? "far point, " : "") << (wideSprites ? "wide sprites, " : "") << "mode "
                            << mode << " from " << start.column << "," << start.row << " by " << move.column << ","
                            << move.row;
                    }
                }
            }
        }
    }
    EXPECT_GT(routeBoxesKept(), 0) << "the routes mode never shifted";
    std::swap(wide, terrainTiles[2]);
    std::swap(wideObject, objectSprites[objectTypeCodes[1]]);
    std::free(wide);
    std::free(wideObject);
}

// An edit draws again only the part of the map it reaches: every kind of
// edit in every mode, at the view's edges and beside it, with sprites that
// reach across their neighbours.
TEST_F(LoopTest, PatchedMapPictureEqualsTheMapDrawnAgain) {
    Reusing reusing;
    uint8_t* wide = solidSprite(47, 30, 9);
    uint8_t* wideObject = solidSprite(45, 36, 30);
    for (int i = 0; i < 45 * 36; i += 3) wideObject[3 + i] = 0;
    auto cell = [](int column, int row) { return row * mission.width + column; };
    const Change edits[] = {
        {"a cell painted", [&] { mission.terrainPlane[cell(6, 4)] ^= 1; }},
        {"a cell at the left edge", [&] { mission.terrainPlane[cell(1, 3)] ^= 3; }},
        {"a cell at the bottom right", [&] { mission.terrainPlane[cell(14, 9)] ^= 1; }},
        {"a cell beside the view", [&] { mission.terrainPlane[cell(40, 20)] ^= 1; }},
        {"a wall set", [&] { mission.bottomWallPlane[cell(5, 2)] = 0; }},
        {"a right wall", [&] { mission.rightWallPlane[cell(9, 6)] = 3; }},
        {"an object moved", [] { mission.objects[150].x = 9; }},
        {"an object moved out of view", [] { mission.objects[151].x = 60; }},
        {"an object placed", [] {
             mission.objects[mission.objectCount] = {7, 7, objectTypeCodes[2]};
             mission.objectCount++;
         }},
        {"an object removed", [] { removeObject(20); }},
        {"a unit's route", [] { mission.routeNumbers[3] = 4; }},
        {"a point of the selected route", [] { mission.routes[3].x[1] = 3; }},
        {"a point of another route", [] { mission.routes[8].y[15] = 6; }},
        {"a point less", [] { mission.routes[3].pointCount--; }},
        {"routes less", [] { mission.routeCount = 4; }},
        {"a target added", [] {
             mission.targets[mission.targetCount] = {TargetGo, 0x0503, 1};
             mission.targetCount++;
         }},
        {"a target removed", [] { deleteTarget(1); }},
        {"a GO target moved", [] { mission.targets[2].reference = 0x0604; }},
        {"a named object moved", [] { mission.objects[mission.targets[0].reference].y ^= 1; }},
        {"the map narrower", [] { mission.width--; }},
        // The frame under the map changes with what the strip below it shows.
        {"another kind's name", [] {
             if (currentMode <= ModeObjects)
                 listSelection[currentMode] = static_cast<int8_t>(listSelection[currentMode] ^ 1);
         }},
        {"a panel note", [] { showPanelNote("SAVED AS X.MAP"); }},
    };
    for (bool wideSprites : {false, true}) {
        if (wideSprites) {
            std::swap(wide, terrainTiles[2]);
            std::swap(wideObject, objectSprites[objectTypeCodes[1]]);
            mapLayerForget();
        }
        for (int16_t mode = 0; mode < 5; mode++) {
            for (const auto& e : edits) {
                buildHeavyMission(mission);
                listSelection[ModeRoutes] = 3;
                listSelection[ModeTargets] = 4;
                currentMode = mode;
                scrollColumn = 12;
                pass();
                pass();
                e.change();
                const std::vector<uint8_t> edited = pass();
                EXPECT_TRUE(edited == plainFrame())
                    << (wideSprites ? "wide sprites, " : "") << "mode " << mode << ", " << e.what;
                clearPanelNote();
            }
        }
    }
    std::swap(wide, terrainTiles[2]);
    std::swap(wideObject, objectSprites[objectTypeCodes[1]]);
    mapLayerForget();
    std::free(wide);
    std::free(wideObject);
}

// The overview is kept as a picture too, and drawn again after whatever it shows changed.
TEST_F(LoopTest, KeptOverviewFollowsEveryChange) {
    Reusing reusing;
    buildHeavyMission(mission);
    listSelection[ModeRoutes] = 3;
    overviewActive = true;
    const Change cases[] = {
        {"nothing", [] {}},
        {"a painted cell", [] { mission.terrainPlane[2 * mission.width + 3] ^= 1; }},
        {"a far cell", [] { mission.terrainPlane[20 * mission.width + 90] ^= 1; }},
        {"an object moved", [] { mission.objects[5].x = 40; }},
        {"a point of the selected route", [] { mission.routes[3].y[2] = 20; }},
        {"the selected route", [] { listSelection[ModeRoutes] = 7; }},
        {"the view", [] { scrollColumn++; }},
        {"a tile's picture", [] { terrainTiles[1][3] ^= 0x0F; }},
        {"a panel note", [] { showPanelNote("SAVED AS X.MAP"); }},
    };
    pass();
    for (const auto& c : cases) {
        c.change();
        const std::vector<uint8_t> first = pass();  // before the plain frame, which reads its state
        EXPECT_TRUE(first == plainFrame()) << c.what << ", first pass";
        const std::vector<uint8_t> after = pass();
        EXPECT_TRUE(after == plainFrame()) << c.what << ", the pass after";
    }
    overviewActive = false;
}

// The route boxes kept for shifted pictures are walked again when what they
// came from changes between two moves: a point, the selected route, the
// mode, the number of routes.
TEST_F(LoopTest, KeptRouteBoxesFollowTheRoutes) {
    Reusing reusing;
    buildHeavyMission(mission);
    listSelection[ModeRoutes] = 3;
    currentMode = ModeRoutes;
    const Change cases[] = {
        {"nothing", [] {}},
        {"a route point", [] { mission.routes[7].x[6] = 3; }},  // near the left edge, in view
        {"the selected route's point", [] { mission.routes[3].x[0] = 16; }},  // and the right
        {"the selected route", [] { listSelection[ModeRoutes] = 8; }},
        {"the objects mode", [] { currentMode = ModeObjects; }},
        {"the selected route in the objects mode", [] { listSelection[ModeRoutes] = 2; }},
        {"a point of another route there", [] { mission.routes[5].x[1] = 2; }},
        {"the routes mode", [] { currentMode = ModeRoutes; }},
        {"a route less", [] { mission.routeCount--; }},
        {"a point less", [] { mission.routes[0].pointCount = 3; }},
    };
    for (const auto& c : cases) {
        scrollColumn = 14;
        pass();
        scrollColumn = 15;
        pass();  // the boxes are kept from here
        c.change();
        pass();
        scrollColumn = 14;
        const std::vector<uint8_t> moved = pass();
        EXPECT_TRUE(moved == plainFrame()) << c.what;
        EXPECT_GT(routeBoxesKept(), 0) << c.what;
    }
}

// The comparison of debug builds is live: a sprite changed in place, which
// nothing tells the kept picture about, stops the program.
TEST_F(LoopTest, ChangedPictureBehindTheKeptOneIsCaught) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            mapLayerChecking = true;
            buildHeavyMission(mission);
            pass();
            uint8_t* tile = terrainTiles[mission.terrainPlane[0]];
            for (int i = 0; i < spriteWidth(tile) * spriteHeight(tile); i++) tile[3 + i] ^= 0x0F;
            pass();
        },
        "kept map picture differs");
}

// ... and so is the one of a shifted picture: the same change, then the view
// moved by a column, the tile still in view.
TEST_F(LoopTest, ChangedPictureBehindTheShiftedOneIsCaught) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            mapLayerChecking = true;
            buildHeavyMission(mission);
            pass();
            uint8_t* tile = terrainTiles[mission.terrainPlane[5]];
            for (int i = 0; i < spriteWidth(tile) * spriteHeight(tile); i++) tile[3 + i] ^= 0x0F;
            scrollColumn++;
            pass();
        },
        "shifted map picture differs");
}

}  // namespace
