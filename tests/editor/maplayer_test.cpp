// The kept map picture against the map drawn again: after every kind of change
// a pass makes or meets, the frame equals the one the plain primitives draw.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "editor/maplayer.h"
#include "editor/overview.h"
#include "editor/panelnote.h"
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
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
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

}  // namespace
