// The side panel list: which item each row shows, and where its parts go.
//
// The fixtures make every sprite a single pixel of its own colour and every
// glyph of the font a single pixel whose colour names the glyph, so a row's
// content can be read back from the frame.
#include <string>
#include <vector>

#include "editing_fixture.h"
#include "graphics/frame.h"
#include "graphics/text.h"

namespace {

constexpr uint8_t Background = 5;
constexpr uint8_t GlyphColour = 100;  // glyph k is colour 100 + k

std::vector<uint8_t> dot(uint8_t colour) { return {1, 1, 0, colour}; }

// A w x h sprite of one colour, to see which of two overlapping parts is drawn last.
std::vector<uint8_t> block(int w, int h, int colour) {
    std::vector<uint8_t> s = {static_cast<uint8_t>(h), static_cast<uint8_t>(w), 0};
    s.resize(3 + w * h, static_cast<uint8_t>(colour));
    return s;
}

class SidePanelTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        saveTables();
        frame.assign(FrameSize, Background);
        BackBuffer = frame.data();
        // 63 glyphs of one pixel each.
        font.push_back(63);
        for (int k = 0; k < 63; k++) {
            font.push_back(0);
            font.push_back(static_cast<uint8_t>(4 * k));
        }
        for (int k = 0; k < 63; k++)
            for (uint8_t b : dot(static_cast<uint8_t>(GlyphColour + k))) font.push_back(b);
        editorFont = font.data();
        // Sprite colours: terrain 10+n, walls 40+n (horizontal) and 70+n (vertical),
        // objects 170+code, markers 220+kind, the route icon 230.
        for (int n = 0; n < TerrainKinds; n++) terrainTiles[n] = own(dot(static_cast<uint8_t>(10 + n)));
        for (int n = 0; n < WallKinds; n++) {
            wallSprites[n][0] = own(dot(static_cast<uint8_t>(40 + n)));
            wallSprites[n][1] = own(dot(static_cast<uint8_t>(70 + n)));
        }
        for (int n = 0; n < ObjectKinds; n++)
            objectSprites[objectTypeCodes[n]] = own(dot(static_cast<uint8_t>(170 + objectTypeCodes[n])));
        for (int k = 0; k < 3; k++) targetMarkers[k] = own(dot(static_cast<uint8_t>(220 + k)));
        pntsSprite = own(dot(230));
    }
    void TearDown() override {
        std::copy(std::begin(savedTerrain), std::end(savedTerrain), terrainTiles);
        std::copy(&savedWalls[0][0], &savedWalls[0][0] + 2 * WallKinds, &wallSprites[0][0]);
        std::copy(std::begin(savedObjects), std::end(savedObjects), objectSprites);
        std::copy(std::begin(savedMarkers), std::end(savedMarkers), targetMarkers);
        pntsSprite = savedPnts;
        editorFont = savedFont;
        BackBuffer = savedBackBuffer;
    }

    uint8_t at(int x, int y) const { return frame[y * FrameWidth + x]; }

    // The text drawn from (x, y): one-pixel glyphs one pixel apart.
    std::string textAt(int x, int y) const {
        std::string s;
        for (; x < FrameWidth; x += 2) {
            const uint8_t c = at(x, y);
            if (c < GlyphColour || c >= GlyphColour + 63) break;
            s += static_cast<char>(fontAlphabet[c - GlyphColour]);
        }
        return s;
    }

    int drawnPixels() const {
        int n = 0;
        for (uint8_t c : frame) n += c != Background;
        return n;
    }

    void draw(int16_t first, int16_t mode) {
        listLength[ModeRoutes] = static_cast<int8_t>(mission.routeCount + 1);
        listLength[ModeTargets] = static_cast<int8_t>(mission.targetCount + 1);
        drawSidePanel(first, mode);
    }

    uint8_t* own(std::vector<uint8_t> sprite) {
        sprites.push_back(std::move(sprite));
        return sprites.back().data();
    }

    std::vector<uint8_t> frame, font;

private:
    void saveTables() {
        std::copy(std::begin(terrainTiles), std::end(terrainTiles), savedTerrain);
        std::copy(&wallSprites[0][0], &wallSprites[0][0] + 2 * WallKinds, &savedWalls[0][0]);
        std::copy(std::begin(objectSprites), std::end(objectSprites), savedObjects);
        std::copy(std::begin(targetMarkers), std::end(targetMarkers), savedMarkers);
        savedPnts = pntsSprite;
        savedFont = editorFont;
        savedBackBuffer = BackBuffer;
    }
    std::vector<std::vector<uint8_t>> sprites;
    uint8_t* savedTerrain[TerrainKinds];
    uint8_t* savedWalls[WallKinds][2];
    uint8_t* savedObjects[ObjectTypeCodeCount];
    uint8_t* savedMarkers[3];
    uint8_t *savedPnts, *savedFont, *savedBackBuffer;
};

TEST_F(SidePanelTest, ScrolledTerrainListShowsItsTilesAndLeavesTheLastRowEmpty) {
    draw(12, ModeTerrain);
    for (int i = 0; i < 7; i++) EXPECT_EQ(at(293, 18 * i + 20), 10 + 12 + i) << "row " << i;
    EXPECT_EQ(drawnPixels(), 7);
}

TEST_F(SidePanelTest, WallAndObjectRowsShowTheirItem) {
    draw(3, ModeWalls);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(at(293, 18 * i + 32), 40 + 3 + i) << "row " << i;
        EXPECT_EQ(at(308, 18 * i + 20), 70 + 3 + i) << "row " << i;
    }
    frame.assign(FrameSize, Background);
    draw(14, ModeObjects);
    for (int i = 0; i < 8; i++) EXPECT_EQ(at(297, 18 * i + 22), 170 + objectTypeCodes[14 + i]) << "row " << i;
}

TEST_F(SidePanelTest, RoutesListShowsNumbersPointCountsAndNew) {
    draw(0, ModeRoutes);
    EXPECT_EQ(textAt(295, 26), "NEW..");
    EXPECT_EQ(drawnPixels(), 5);

    frame.assign(FrameSize, Background);
    mission.routeCount = 3;
    mission.routes[0].pointCount = 12;
    mission.routes[1].pointCount = 0;  // every point removed
    mission.routes[2].pointCount = 98;
    draw(0, ModeRoutes);
    const char* counts[] = {"12", "0", "98"};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(textAt(294, 18 * i + 20), std::to_string(i + 1)) << "row " << i;
        EXPECT_EQ(at(292, 18 * i + 26), 230) << "row " << i;
        EXPECT_EQ(textAt(308, 18 * i + 26), counts[i]) << "row " << i;
    }
    EXPECT_EQ(textAt(295, 18 * 3 + 26), "NEW..");
}

TEST_F(SidePanelTest, TargetRowsShowTheirOwnKindReferenceAndFlag) {
    for (int t = 0; t < 10; t++) addTarget(TargetGo, static_cast<int16_t>(t * 256 + 1), static_cast<uint8_t>(t % 2));
    const int16_t barrel = addObject(4, 4, 21);
    mission.targets[2] = {TargetTake, barrel, 0};
    mission.targets[3] = {TargetGo, 20 * 256 + 5, 1};
    draw(2, ModeTargets);

    // Row 0: target 3, a TAKE naming the barrel.
    EXPECT_EQ(textAt(294, 20), "3");
    EXPECT_EQ(textAt(311, 33), "0");
    EXPECT_EQ(at(299, 26), 170 + 21);
    EXPECT_EQ(at(296, 24), 220 + TargetTake);
    // Row 1: target 4, a GO at column 20, row 5: shown column first, one-based.
    EXPECT_EQ(textAt(294, 38), "4");
    EXPECT_EQ(textAt(311, 51), "1");
    EXPECT_EQ(textAt(296, 44), "21");
    EXPECT_EQ(textAt(308, 44), ",6");
    EXPECT_EQ(textAt(310, 44), "6");
    EXPECT_EQ(at(296, 42), 220 + TargetGo);
    // Rows 2..7: targets 5..10; the "NEW.." row is the ninth and not shown.
    for (int i = 2; i < 8; i++) EXPECT_EQ(textAt(294, 18 * i + 20), std::to_string(i + 3)) << "row " << i;
}

// Rows go bottom up, so a tall part of a row lies over the top of the row below;
// within a row the parts go in their fixed order, the target marker last.
TEST_F(SidePanelTest, RowsAreDrawnBottomUpAndTheirPartsInOrder) {
    for (int n = 0; n < TerrainKinds; n++) terrainTiles[n] = own(block(4, 20, 10 + n));
    draw(0, ModeTerrain);
    for (int i = 1; i < 8; i++) EXPECT_EQ(at(293, 18 * i + 20), 10 + i - 1) << "top of row " << i;
    EXPECT_EQ(at(293, 18 * 7 + 39), 10 + 7);

    frame.assign(FrameSize, Background);
    for (int n = 0; n < WallKinds; n++) {
        wallSprites[n][0] = own(block(20, 2, 40 + n));
        wallSprites[n][1] = own(block(2, 18, 70 + n));
    }
    draw(0, ModeWalls);
    EXPECT_EQ(at(300, 32), 40);
    EXPECT_EQ(at(308, 32), 70) << "the vertical piece goes over the horizontal one";

    frame.assign(FrameSize, Background);
    pntsSprite = own(block(24, 8, 230));
    mission.routeCount = 1;
    mission.routes[0].pointCount = 7;
    draw(0, ModeRoutes);
    EXPECT_EQ(at(300, 30), 230);
    EXPECT_EQ(textAt(308, 26), "7") << "the point count goes over the route icon";

    frame.assign(FrameSize, Background);
    mission.routeCount = 0;
    for (int k = 0; k < 3; k++) targetMarkers[k] = own(block(4, 4, 220 + k));
    objectSprites[21] = own(block(14, 8, 170 + 21));
    addTarget(TargetTake, addObject(4, 4, 21), 0);
    addTarget(TargetGo, 20 * 256 + 5, 1);
    draw(0, ModeTargets);
    EXPECT_EQ(textAt(294, 20), "1");
    EXPECT_EQ(at(311, 33), 170 + 21) << "the object goes over the flag";
    EXPECT_EQ(at(299, 26), 220 + TargetTake) << "the marker goes over the object";
    EXPECT_EQ(at(296, 18 + 26), 220 + TargetGo) << "the marker goes over the cell's column";
    EXPECT_EQ(textAt(308, 18 + 26), ",6");
    EXPECT_EQ(textAt(311, 18 + 33), "1");
}

TEST_F(SidePanelTest, TargetsNamingNoObjectDrawNoObjectSprite) {
    addObject(1, 1, 21);
    addTarget(TargetEliminate, 1);      // just past the placed objects
    addTarget(TargetTake, 2000);        // past the storage
    addTarget(TargetEliminate, -7);
    addTarget(9, 0);                    // a kind beyond the table: no marker either
    mission.objects[1].type = 22;       // a stale entry behind the count is not an object
    draw(0, ModeTargets);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(textAt(294, 18 * i + 20), std::to_string(i + 1)) << "row " << i;
        EXPECT_EQ(at(299, 18 * i + 26), Background) << "row " << i;
    }
    EXPECT_EQ(at(296, 24), 220 + TargetEliminate);
    EXPECT_EQ(at(296, 18 * 3 + 24), Background);
}

TEST_F(SidePanelTest, ListLengthsBeyondTheTablesDrawNothingExtra) {
    listLength[ModeTerrain] = 40;
    drawSidePanel(15, ModeTerrain);
    EXPECT_EQ(drawnPixels(), 4);  // tiles 15..18
    frame.assign(FrameSize, Background);
    mission.routeCount = 120;  // more than the storage holds
    draw(96, ModeRoutes);
    EXPECT_EQ(textAt(294, 20), "97");
    EXPECT_EQ(textAt(294, 18 * 3 + 20), "100");
    EXPECT_EQ(at(292, 18 * 4 + 26), Background);
    const int before = drawnPixels();
    drawSidePanel(-3, 7);  // no such mode
    EXPECT_EQ(drawnPixels(), before);
}

}  // namespace
