// The one mission held in memory, its vocabulary tables and its standalone edits.
#include "mission/mission.h"

#include <algorithm>
#include <cstring>

#include "editor/editor.h"

// Built at compile time so the constinit global below can use it; these are the same start values
// resetMission writes.
static constexpr Mission startMission() {
    Mission m{};
    m.derivedTimeLimit = 18;
    m.width = 50;
    m.height = 50;
    return m;
}

// Constant-initialised, so the mission holds its start values before any code runs.
constinit Mission mission = startMission();

// The names are shown as they stand; the trailing blanks are part of them.
const char* const terrainNames[TerrainKinds] = {
    "SAND  ",       "DESERT",        "CONCRETE", "DARK GRASS",  "ASPHALT",         "PLAINS ",    "GRASS",
    "DARK ASPHALT", "  ",            "SWAMP   ", "BOG  ",       "WATER  ",         "FLOOR",      "SANDY GROUND",
    "GRASSY GROUND", "STREET",       "PLATE FLOOR", "2x2 PLATE FLOOR", "DEEP WATER",
};

// Entry k names wall code k+1, since a plane stores 0 for no wall; so WallEarth 27 is "EARTH WALL"
// and WallInvisible 28 is "INVISIBLE WALL".
const char* const wallNames[WallKinds] = {
    "MORTAR WALL",   "STONE WALL",   "BRICK WALL",    "CONCRETE WALL", "CONC. WALL WITH WALLPAPER",
    "TREE",          "WHITE WOOD FENCE", "METAL FENCE", "BROWN WOOD FENCE", "NET FENCE",
    "BOULDER WALL",  "HEDGE",        "ELECTRICITY POLE", "TRAFFIC SIGN", "PLATE WALL",
    "ROCK  ",        "WOOD WALL",    "GRASS ",        "SAND BAGS",     "GRASS",
    "PLANT  ",       "PALM/SPRUCE TREE", "CACTUS ",   "EARTH BARRIER ", "SAND BARRIER",
    "LOWER SAND BARRIER", "EARTH WALL", "INVISIBLE WALL", "SAND WALL",
};

const char* const objectNames[ObjectKinds] = {
    "COMMANDO", "PISTOL MAN", "ASS.RIFLE MAN", "MACHINEGUN MAN", "BOAT",           "BMP-2",    "CIVILIAN", "DOG",
    "TABLE",    "BARREL",     "AMMOBOX",       "CHAIR",          "MINED SIGN",     "MINE",     "1STAID PACKAGE",
    "BED",      "COMPUTER",   "CASE",          "CLOSET",         "METAL PILLAR",   "TRANSMITTER", "S.A.M.",
};

// Parallel to objectNames: entry k is the type code stored for list entry k, e.g. DOG at 7 stores
// 8; codes under 20 count as units by isUnit.
const uint8_t objectTypeCodes[ObjectKinds] = {0,  1,  2,  3,  4,  5,  6,  8,  20, 21, 22,
                                              23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 37};

// Indexed by target kind: TargetEliminate 0, TargetTake 1, TargetGo 2.
const char* const targetKindNames[3] = {"ELIMINATE", "TAKE", "GO"};
const char* const targetKindButtons[3] = {"ELIMINATE", "TOUCH", "CHECKPOINT"};

// Zeroes the whole struct, counts and planes included, unlike clearMission.
void resetMission(Mission& m) {
    std::memset(&m, 0, sizeof m);
    m.derivedTimeLimit = 18;
    m.width = 50;
    m.height = 50;
}

// A 100 x 100 map fills all 10000 entries exactly; a zero or negative side gives 0, so callers'
// loops do not run.
int32_t mapCellCount(const Mission& m) {
    if (m.width <= 0 || m.height <= 0) return 0;
    return std::min<int32_t>(int32_t(m.width) * m.height, MapCapacity);
}

// Rows of the map that fit in the planes at the given stride, so a size that
// passes the planes' capacity is bounded instead of overrunning them.
static int32_t rowsWithin(const Mission& m, int32_t stride) {
    if (stride <= 0 || m.height <= 0) return 0;
    // E.g. stride 101 fits 99 whole rows, so a height of 100 is cut to 99.
    return std::min<int32_t>(m.height, MapCapacity / stride);
}
static int32_t rowsWithin(int32_t stride) { return rowsWithin(mission, stride); }

// Width, height and the route, object and target counts keep their values; listSelection is zeroed
// too.
void clearMission() {
    mission.briefingLine1[0] = '\0';
    mission.briefingLine2[0] = '\0';
    mission.timeLimit = 0;
    mission.derivedTimeLimit = 18;
    std::memset(mission.terrainPlane, 0, sizeof mission.terrainPlane);
    std::memset(mission.bottomWallPlane, 0, sizeof mission.bottomWallPlane);
    std::memset(mission.rightWallPlane, 0, sizeof mission.rightWallPlane);
    std::memset(mission.objects, 0, sizeof mission.objects);
    std::memset(listSelection, 0, sizeof listSelection);
}

// Copies all three planes of one cell; each caller orders its walk so no source is overwritten
// before it is read.
static void moveCell(int32_t to, int32_t from) {
    mission.terrainPlane[to] = mission.terrainPlane[from];
    mission.bottomWallPlane[to] = mission.bottomWallPlane[from];
    mission.rightWallPlane[to] = mission.rightWallPlane[from];
}

void removeLastColumn() {
    // Two columns is the floor; at that width nothing changes.
    if (mission.width <= 2) return;
    mission.width--;
    const int32_t w = mission.width;
    // Forward walk: every destination lies at or before its source.
    const int32_t rows = rowsWithin(w + 1);
    // Rows are bounded by the old stride w + 1, the larger one. Example: width 4 to 3, row 1 moves
    // cells 4..6 to 3..5.
    for (int32_t y = 0; y < rows; y++)
        for (int32_t x = 0; x < w; x++) moveCell(y * w + x, y * (w + 1) + x);
}

void addColumn() {
    // 100 columns is the ceiling, the same bound the reader puts on a file's width.
    if (mission.width >= 100) return;
    mission.width++;
    const int32_t w = mission.width;
    // Backward walk: every destination lies at or after its source.
    const int32_t rows = rowsWithin(w);
    // Rows go last to first, so a row's new cells, which reach into the next row's old cells, are
    // written only after that row has moved. Example: width 3 to 4, row 1 clears 7 and moves 3..5
    // to 4..6.
    for (int32_t y = rows - 1; y >= 0; y--) {
        const int32_t last = y * w + w - 1;
        mission.terrainPlane[last] = 0;
        mission.bottomWallPlane[last] = 0;
        mission.rightWallPlane[last] = 0;
        for (int32_t x = w - 2; x >= 0; x--) moveCell(y * w + x, y * (w - 1) + x);
    }
}

// Flips one edge: an empty edge gets the selected wall entry plus one, and a filled edge of any
// kind is cleared; a nonzero bottomEdge picks the bottom plane.
void toggleWall(int16_t column, int16_t row, uint8_t bottomEdge) {
    if (column < 0 || column >= mission.width || row < 0 || row >= mission.height) return;
    const int32_t i = int32_t(row) * mission.width + column;
    // An in-range row and column can still pass the planes' capacity when width x height exceeds
    // it.
    if (i >= MapCapacity) return;
    uint8_t* plane = bottomEdge ? mission.bottomWallPlane : mission.rightWallPlane;
    plane[i] = plane[i] == 0 ? uint8_t(listSelection[ModeWalls] + 1) : 0;
}

// Earth and sand walls, which occupy both edges of a cell.
static bool isThick(uint8_t wall) { return wall == WallEarth || wall == WallSand; }

void normaliseWalls() { normaliseWalls(mission); }

// Clears the invisible walls left by an earlier pass, so they come only from this one. Then a
// thick wall on either edge of a cell is copied to the other edge. An empty right edge of the left
// neighbour, or an empty bottom edge of the upper neighbour, gets the invisible wall.
void normaliseWalls(Mission& m) {
    const int32_t cells = mapCellCount(m);
    for (int32_t i = 0; i < cells; i++) {
        if (m.bottomWallPlane[i] == WallInvisible) m.bottomWallPlane[i] = 0;
        if (m.rightWallPlane[i] == WallInvisible) m.rightWallPlane[i] = 0;
    }
    const int32_t w = m.width;
    const int32_t rows = rowsWithin(m, w);
    uint8_t* bottom = m.bottomWallPlane;
    uint8_t* right = m.rightWallPlane;
    // Row 0 and column 0 have no top or left neighbour inside the map to fill.
    for (int32_t y = 1; y < rows; y++) {
        for (int32_t x = 1; x < w; x++) {
            const int32_t i = y * w + x;
            // The bottom edge wins when both edges are thick: it is copied to the right first, and
            // the next test copies that same value back.
            if (isThick(bottom[i])) right[i] = bottom[i];
            if (isThick(right[i])) bottom[i] = right[i];
            if (isThick(right[i]) && right[i - 1] == 0) right[i - 1] = WallInvisible;
            if (isThick(bottom[i]) && bottom[i - w] == 0) bottom[i - w] = WallInvisible;
        }
    }
}

void deleteRoute(int16_t route) { deleteRoute(mission, route); }

// Route numbers of route + 1 and above drop by one, e.g. deleting route 2 turns 3 into 2 and 4
// into 3. The later routes then shift down one slot.
void deleteRoute(Mission& m, int16_t route) {
    if (m.routeCount <= 0 || route < 0) return;
    const int32_t objects = std::clamp<int32_t>(m.objectCount, 0, ObjectCapacity);
    for (int32_t i = 0; i < objects; i++)
        if (m.routeNumbers[i] >= route + 1) m.routeNumbers[i]--;
    m.routeCount--;
    // The shift stops at RouteCapacity - 1, so j + 1 stays inside routes; with 5 routes, deleting
    // 1 copies slots 2..4 into 1..3.
    const int32_t last = std::min<int32_t>(m.routeCount, RouteCapacity - 1);
    for (int32_t j = route; j < last; j++) {
        Route& to = m.routes[j];
        const Route& from = m.routes[j + 1];
        to.pointCount = from.pointCount;
        const int32_t points = std::clamp<int32_t>(from.pointCount, 0, RoutePointCapacity);
        for (int32_t p = 0; p < points; p++) {
            to.x[p] = from.x[p];
            to.y[p] = from.y[p];
        }
    }
}

void deleteTarget(int16_t target) { deleteTarget(mission, target); }

// The targets after the deleted one move down a slot; the references inside the targets are left
// as they are.
void deleteTarget(Mission& m, int16_t target) {
    if (m.targetCount <= 0 || target < 0) return;
    m.targetCount--;
    const int32_t last = std::min<int32_t>(m.targetCount, TargetCapacity - 1);
    // Whole structs are copied, with kind, reference and flag together.
    for (int32_t j = target; j < last; j++) m.targets[j] = m.targets[j + 1];
}
