// The fast drawing paths against the plain pixel loops: the same frame, byte
// for byte, for the heaviest mission in every mode and for sprites and route
// legs at and beyond the frame's edges.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/frame.h"
#include "editor/maplayer.h"
#include "editor/selection.h"
#include "heavy_mission.h"
#include "loop_fixture.h"

namespace {

struct PlainDrawing {
    explicit PlainDrawing(bool on) { plainDrawing = on; }
    ~PlainDrawing() { plainDrawing = false; }
};

std::vector<uint8_t> passFrame(bool plain, int16_t mode) {
    PlainDrawing p(plain);
    currentMode = mode;
    headlessScript({stepAt(cellX(4, 12), cellY(2, 6))});
    mainLoopPass();
    return headlessFrames().back().pixels;
}

TEST_F(LoopTest, HeavyMissionDrawsTheSameInEveryMode) {
    buildHeavyMission(mission);
    listSelection[ModeRoutes] = 3;
    listSelection[ModeTargets] = 4;
    for (int16_t mode = 0; mode < 5; mode++) {
        passFrame(false, mode);  // the pointer comes to rest where the next passes read it
        const std::vector<uint8_t> fast = passFrame(false, mode);
        EXPECT_TRUE(fast == passFrame(true, mode)) << "mode " << mode;
    }
}

// A floating stamp shows the map through every other pixel of its cells: at
// cells of both parities, moved along with the picture it keeps, cut at the
// view's right and bottom edges, and with sprites that reach across their
// neighbours and have holes.
TEST_F(LoopTest, FloatingStampDrawsTheSameAsPlainly) {
    buildHeavyMission(mission);
    selectionDragBegin(1, 1);
    selectionDragTo(5, 3);
    selectionDragFinish(5, 3);
    ASSERT_TRUE(copySelection() && pasteBegin());
    uint8_t* wide = solidSprite(47, 30, 9);
    uint8_t* wideObject = solidSprite(45, 36, 30);
    for (int i = 0; i < 45 * 36; i += 3) wideObject[3 + i] = 0;
    struct Cell {
        int vc, vr;
    };
    const Cell places[] = {{0, 0}, {0, 3}, {0, 9}, {1, 3}, {2, 3}, {3, 4}, {4, 0},
                           {4, 9}, {11, 3}, {13, 0}, {13, 3}, {13, 9}, {12, 9}, {1, 1}};
    for (bool wideSprites : {false, true}) {
        if (wideSprites) {
            std::swap(wide, terrainTiles[mission.terrainPlane[1 * mission.width + 2]]);
            std::swap(wideObject, objectSprites[mission.objects[1].type]);
            mapLayerForget();
        }
        for (const Cell& at : places) {
            // A pass shows where the pointer was at its start. The first
            // pass at a place draws the stamp or lays its picture (kept from
            // a place the view cut the same), the second lays it.
            const ScriptStep rest = stepAt(cellX(at.vc, 3), cellY(at.vr, 5));
            headlessScript({rest});
            mainLoopPass();
            for (int n = 0; n < 2; n++) {
                headlessScript({rest});
                mainLoopPass();
                const std::vector<uint8_t> fast = headlessFrames().back().pixels;
                PlainDrawing p(true);
                headlessScript({rest});
                mainLoopPass();
                EXPECT_TRUE(fast == headlessFrames().back().pixels)
                    << (wideSprites ? "wide sprites, " : "") << "stamp at " << at.vc << "," << at.vr << " pass " << n;
            }
        }
    }
    ASSERT_TRUE(stampFloating());
    std::swap(wide, terrainTiles[mission.terrainPlane[1 * mission.width + 2]]);
    std::swap(wideObject, objectSprites[mission.objects[1].type]);
    mapLayerForget();
    std::free(wide);
    std::free(wideObject);
}

// Sprites of every width up to 40 with random transparent pixels, and route
// legs with random ends far beside the view, drawn over random frames.
TEST(FastPaths, SpritesAndRouteLegsAtTheEdges) {
    std::mt19937 rng(12345);
    std::vector<uint8_t> table(256);
    for (int i = 0; i < 256; i++) table[i] = static_cast<uint8_t>(rng());
    std::vector<uint8_t> base(FrameSize);
    for (uint8_t& b : base) b = static_cast<uint8_t>(rng());
    auto both = [&](auto draw) {
        std::vector<uint8_t> fast = base, plain = base;
        draw(fast.data());
        PlainDrawing p(true);
        draw(plain.data());
        return fast == plain;
    };
    for (int w = 1; w <= 40; w++) {
        std::vector<uint8_t> sprite(3 + w * 7);
        sprite[0] = 7;
        sprite[1] = static_cast<uint8_t>(w);
        sprite[2] = 0;
        for (size_t i = 3; i < sprite.size(); i++) sprite[i] = rng() % 3 == 0 ? 0 : static_cast<uint8_t>(rng());
        const int16_t xs[] = {static_cast<int16_t>(-w), static_cast<int16_t>(-w + 1), -3, 0, 5,
                              static_cast<int16_t>(FrameWidth - w), static_cast<int16_t>(FrameWidth - w + 2), 319};
        const int16_t ys[] = {-6, 0, 100, 193, 196, 199};
        for (int16_t x : xs)
            for (int16_t y : ys)
                EXPECT_TRUE(both([&](uint8_t* f) { drawSprite(sprite.data(), f, x, y); })) << w << " at " << x << "," << y;
    }
    std::uniform_int_distribution<int> far(-1500, 1800);
    for (int i = 0; i < 400; i++) {
        const int16_t x0 = static_cast<int16_t>(far(rng)), y0 = static_cast<int16_t>(far(rng));
        const int16_t x1 = static_cast<int16_t>(i % 4 == 0 ? x0 : far(rng));  // vertical legs too
        const int16_t y1 = static_cast<int16_t>(i % 4 == 1 ? y0 : far(rng));
        EXPECT_TRUE(both([&](uint8_t* f) { drawRouteLeg(x0, y0, x1, y1, f, table.data()); }))
            << x0 << "," << y0 << " to " << x1 << "," << y1;
    }
    // A leg drawn around a rectangle, the rectangle then taken from the whole
    // leg: the whole leg's frame.
    std::uniform_int_distribution<int> near(-60, 380), side(0, 320);
    for (int i = 0; i < 2000; i++) {
        const int16_t x0 = static_cast<int16_t>(i % 3 ? near(rng) : far(rng)), y0 = static_cast<int16_t>(near(rng));
        const int16_t x1 = static_cast<int16_t>(i % 4 == 0 ? x0 : near(rng));
        const int16_t y1 = static_cast<int16_t>(i % 4 == 1 ? y0 : (i % 5 ? near(rng) : far(rng)));
        int16_t left = static_cast<int16_t>(side(rng)), right = static_cast<int16_t>(side(rng));
        int16_t top = static_cast<int16_t>(side(rng) * 200 / 320), bottom = static_cast<int16_t>(side(rng) * 200 / 320);
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
        std::vector<uint8_t> whole = base, around = base;
        drawRouteLeg(x0, y0, x1, y1, whole.data(), table.data());
        drawRouteLegAround(x0, y0, x1, y1, around.data(), table.data(), left, top, right, bottom);
        for (int y = top; y < bottom; y++)
            for (int x = left; x < right; x++) around[y * FrameWidth + x] = whole[y * FrameWidth + x];
        EXPECT_TRUE(around == whole) << x0 << "," << y0 << " to " << x1 << "," << y1 << " around " << left << ","
                                     << top << " to " << right << "," << bottom;
    }
}

}  // namespace
