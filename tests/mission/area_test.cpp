// Areas of the map: what a copy holds, what a paste checks and writes, and
// the JSON text that carries an area between editors.
#include <gtest/gtest.h>

#include <string>

#include "mission/area.h"
#include "mission/mission.h"

namespace {

Mission source, target;
Area area;

int at(const Mission& m, int column, int row) { return row * m.width + column; }

void addObject(Mission& m, int x, int y, uint8_t type, uint8_t route = 0) {
    const int n = m.objectCount++;
    m.objects[n] = ObjectEntry{uint8_t(x), uint8_t(y), type};
    m.routeNumbers[n] = route;
}

// A 3 x 2 area at (4, 3) with walls on all four sides and inside, and
// objects in several slots of one cell, in another cell and just outside.
void buildSource() {
    resetMission(source);
    addObject(source, 30, 30, 0);  // the commando, elsewhere
    for (int r = 3; r < 5; r++)
        for (int c = 4; c < 7; c++) {
            source.terrainPlane[at(source, c, r)] = uint8_t(1 + c + 3 * r);
            source.bottomWallPlane[at(source, c, r)] = uint8_t(c + r);
            source.rightWallPlane[at(source, c, r)] = uint8_t(10 + c);
        }
    for (int c = 4; c < 7; c++) source.bottomWallPlane[at(source, c, 2)] = 7;  // the top side
    for (int r = 3; r < 5; r++) source.rightWallPlane[at(source, 3, r)] = 8;   // the left side
    source.bottomWallPlane[at(source, 3, 2)] = 9;                              // diagonal: not the area's
    addObject(source, 5, 3, 21);
    addObject(source, 5, 3, 3, 2);  // a unit on route 2
    addObject(source, 7, 3, 22);    // outside
    addObject(source, 5, 3, 8);
    addObject(source, 4, 4, 0);  // a second commando: never pasted
    addObject(source, 6, 4, 25);
}

TEST(Area, CopyHoldsTheCellsTheFourSidesAndTheObjectsInOrder) {
    buildSource();
    ASSERT_TRUE(copyArea(source, 4, 3, 3, 2, area));
    EXPECT_EQ(area.width, 3);
    EXPECT_EQ(area.height, 2);
    ASSERT_TRUE(area.hasTop && area.hasLeft);
    for (int c = 0; c < 3; c++) EXPECT_EQ(area.top[c], 7);
    for (int r = 0; r < 2; r++) EXPECT_EQ(area.left[r], 8);
    EXPECT_EQ(area.terrain[1 * 3 + 2], 1 + 6 + 3 * 4);
    EXPECT_EQ(area.bottom[0], 4 + 3);
    EXPECT_EQ(area.right[5], 16);
    ASSERT_EQ(area.objectCount, 5);
    const AreaObject expected[] = {{1, 0, 21, 0}, {1, 0, 3, 2}, {1, 0, 8, 0}, {0, 1, 0, 0}, {2, 1, 25, 0}};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(area.objects[i].column, expected[i].column) << i;
        EXPECT_EQ(area.objects[i].row, expected[i].row) << i;
        EXPECT_EQ(area.objects[i].type, expected[i].type) << i;
        EXPECT_EQ(area.objects[i].route, expected[i].route) << i;
    }
    EXPECT_EQ(pastedObjectCount(area), 4);

    // Against the map's top-left corner there is no side above or to the left;
    // a rectangle past the map is clipped to it.
    ASSERT_TRUE(copyArea(source, -2, -1, 5, 3, area));
    EXPECT_FALSE(area.hasTop || area.hasLeft);
    EXPECT_EQ(area.width, 3);
    EXPECT_EQ(area.height, 2);
    EXPECT_FALSE(copyArea(source, 50, 0, 2, 2, area));
}

TEST(Area, PasteOverwritesEveryEdgeAndAddsObjectsAfterThoseInTheCells) {
    buildSource();
    ASSERT_TRUE(copyArea(source, 4, 3, 3, 2, area));
    resetMission(target);
    addObject(target, 0, 0, 0);
    addObject(target, 21, 11, 22);  // already in the first pasted cell
    for (int i = 0; i < 2500; i++) target.bottomWallPlane[i] = target.rightWallPlane[i] = 5;
    target.routeCount = 3;
    const Mission before = target;
    ASSERT_EQ(checkPaste(target, area, 20, 11).status, PasteFits);
    pasteArea(target, area, 20, 11, false, 3);

    for (int r = 0; r < 2; r++)
        for (int c = 0; c < 3; c++) {
            EXPECT_EQ(target.terrainPlane[at(target, 20 + c, 11 + r)], source.terrainPlane[at(source, 4 + c, 3 + r)]);
            EXPECT_EQ(target.bottomWallPlane[at(target, 20 + c, 11 + r)], source.bottomWallPlane[at(source, 4 + c, 3 + r)]);
            EXPECT_EQ(target.rightWallPlane[at(target, 20 + c, 11 + r)], source.rightWallPlane[at(source, 4 + c, 3 + r)]);
        }
    for (int c = 20; c < 23; c++) EXPECT_EQ(target.bottomWallPlane[at(target, c, 10)], 7);
    for (int r = 11; r < 13; r++) EXPECT_EQ(target.rightWallPlane[at(target, 19, r)], 8);
    // The edge at the corner, diagonal to the area, is no side of it.
    EXPECT_EQ(target.bottomWallPlane[at(target, 19, 10)], 5);
    EXPECT_EQ(target.rightWallPlane[at(target, 19, 10)], 5);

    ASSERT_EQ(target.objectCount, 2 + 4);
    EXPECT_EQ(target.objects[1].type, before.objects[1].type);
    const ObjectEntry added[] = {{21, 11, 21}, {21, 11, 3}, {21, 11, 8}, {22, 12, 25}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(target.objects[2 + i].x, added[i].x) << i;
        EXPECT_EQ(target.objects[2 + i].y, added[i].y) << i;
        EXPECT_EQ(target.objects[2 + i].type, added[i].type) << i;
    }
    // Elsewhere units take the route given; items 0.
    EXPECT_EQ(target.routeNumbers[3], 3);
    EXPECT_EQ(target.routeNumbers[2], 0);
    pasteArea(target, area, 30, 30, true, 3);
    EXPECT_EQ(target.routeNumbers[7], 2);

    // Pasted against the map's top and left sides, the sides above and to the
    // left have nowhere to go; an area copied without them leaves them alone.
    resetMission(target);
    addObject(target, 40, 40, 0);
    pasteArea(target, area, 0, 0, false, 0);
    EXPECT_EQ(target.bottomWallPlane[at(target, 0, 1)], source.bottomWallPlane[at(source, 4, 4)]);
    ASSERT_TRUE(copyArea(source, 0, 0, 2, 2, area));
    for (int i = 0; i < 2500; i++) target.bottomWallPlane[i] = target.rightWallPlane[i] = 6;
    pasteArea(target, area, 10, 10, false, 0);
    EXPECT_EQ(target.bottomWallPlane[at(target, 10, 9)], 6);
    EXPECT_EQ(target.rightWallPlane[at(target, 9, 10)], 6);
    EXPECT_EQ(target.bottomWallPlane[at(target, 10, 10)], 0);
}

TEST(Area, RefusedPastesSayWhy) {
    buildSource();
    ASSERT_TRUE(copyArea(source, 4, 3, 3, 2, area));  // 4 objects to add, 3 of them in one cell
    const struct {
        const char* what;
        int existing;     // objects besides the commando, far from the paste
        int inCell;       // objects already on the cell the three go to
        int column, row;  // where the top-left cell goes
        bool commando;
        PasteStatus status;
        const char* text;
    } cases[] = {
        {"fits", 0, 0, 10, 10, true, PasteFits, ""},
        {"up to 199 objects", 194, 0, 10, 10, true, PasteFits, ""},
        {"past 199 objects", 195, 0, 10, 10, true, PasteTooManyObjects, "PASTE: 1 OBJECT TOO MANY"},
        {"far past", 198, 0, 10, 10, true, PasteTooManyObjects, "PASTE: 4 OBJECTS TOO MANY"},
        {"7 in a cell", 0, 4, 10, 10, true, PasteFits, ""},
        {"8 in a cell", 0, 5, 10, 10, true, PasteFullCell, "PASTE: OVER 7 IN A CELL"},
        {"right edge", 0, 0, 47, 10, true, PasteFits, ""},
        {"past the right edge", 0, 0, 48, 10, true, PasteOffMap, "PASTE RUNS OFF THE MAP"},
        {"past the bottom edge", 0, 0, 10, 49, true, PasteOffMap, "PASTE RUNS OFF THE MAP"},
        {"left of the map", 0, 0, -1, 10, true, PasteOffMap, "PASTE RUNS OFF THE MAP"},
        {"no commando", 0, 0, 10, 10, false, PasteNoCommando, "PLACE THE COMMANDO FIRST"},
    };
    for (const auto& c : cases) {
        resetMission(target);
        if (c.commando) addObject(target, 0, 49, 0);
        for (int i = 0; i < c.existing; i++) addObject(target, 30 + i % 7, 30 + i / 7 % 19, 21);
        for (int i = 0; i < c.inCell; i++) addObject(target, c.column + 1, c.row, 21);
        const PasteCheck check = checkPaste(target, area, c.column, c.row);
        EXPECT_EQ(check.status, c.status) << c.what;
        EXPECT_EQ(pasteRefusalText(check), c.text) << c.what;
    }
    // Terrain and walls alone paste into a mission without objects.
    ASSERT_TRUE(copyArea(source, 10, 10, 2, 2, area));
    resetMission(target);
    EXPECT_EQ(checkPaste(target, area, 0, 0).status, PasteFits);
}

TEST(Area, JsonCarriesEverythingAndRefusesWhatIsNoArea) {
    buildSource();
    ASSERT_TRUE(copyArea(source, 4, 3, 3, 2, area));
    const std::string text = areaToJson(area);
    static Area back;
    ASSERT_TRUE(areaFromJson(text, back));
    EXPECT_EQ(areaToJson(back), text);
    EXPECT_NE(text.find("\"bottomWalls\""), std::string::npos);
    EXPECT_NE(text.find("\"topWalls\": [7, 7, 7]"), std::string::npos);

    ASSERT_TRUE(copyArea(source, 0, 0, 2, 1, area));
    const std::string corner = areaToJson(area);
    EXPECT_EQ(corner.find("topWalls"), std::string::npos);
    ASSERT_TRUE(areaFromJson(corner, back));
    EXPECT_FALSE(back.hasTop || back.hasLeft);

    const std::string bad[] = {
        "",
        "not json",
        "{\"width\": 2, \"height\": 1}",  // a mission's export, no area
        "{\"kind\": \"mission-editor area\", \"width\": 0, \"height\": 1, \"terrain\": [], \"bottomWalls\": [], "
        "\"rightWalls\": []}",
        "{\"kind\": \"mission-editor area\", \"width\": 2, \"height\": 1, \"terrain\": [[1]], \"bottomWalls\": "
        "[[0, 0]], \"rightWalls\": [[0, 0]]}",
        "{\"kind\": \"mission-editor area\", \"width\": 1, \"height\": 1, \"terrain\": [[300]], \"bottomWalls\": "
        "[[0]], \"rightWalls\": [[0]]}",
        "{\"kind\": \"mission-editor area\", \"width\": 1, \"height\": 1, \"terrain\": [[1]], \"bottomWalls\": "
        "[[0]], \"rightWalls\": [[0]], \"objects\": [{\"x\": 1, \"y\": 0, \"type\": 21}]}",
        "{\"kind\": \"mission-editor area\", \"width\": 1, \"height\": 1, \"terrain\": [[1]], \"bottomWalls\": "
        "[[0]], \"rightWalls\": [[0]], \"objects\": [{\"x\": 0, \"y\": 0, \"type\": 36}]}",
        "{\"kind\": \"mission-editor area\", \"width\": 1, \"height\": 1, \"terrain\": [[1]], \"bottomWalls\": "
        "[[0]], \"rightWalls\": [[0]], \"topWalls\": [1, 2]}",
    };
    for (const std::string& b : bad) EXPECT_FALSE(areaFromJson(b, back)) << b;
}

}  // namespace
