#include "editor/routeboxes.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "editor/editor.h"
#include "graphics/frame.h"
#include "mission/mission.h"
#include "resources/palette.h"

namespace {

constexpr int CellWidth = 21, CellHeight = 17;  // how far a whole cell's move moves a box
constexpr int Tile = 8;
// Past these the boxes are not kept: the legs are walked as before.
constexpr size_t MaxBoxes = size_t{1} << 19;
constexpr int64_t MaxTiles = int64_t{1} << 18;

// A box's corner in pixels of the view the boxes were walked from.
struct Box {
    int16_t x, y;
    uint8_t size, selected;
};

// What the kept boxes were walked from.
struct Source {
    bool allRoutes;  // the routes mode draws every route, the others the selected one
    int16_t selected;
    int16_t routeCount;
    Route routes[RouteCapacity];
};

Source source;
bool built = false, usable = false;
int16_t baseColumn = 0, baseRow = 0;
std::vector<Box> boxes;
int32_t gridX = 0, gridY = 0;  // the first tile's corner
int32_t tilesX = 0, tilesY = 0;
std::vector<uint32_t> tileStart;  // per tile, its first entry in tileBoxes; one more at the end
std::vector<uint32_t> tileBoxes;  // box numbers, tile by tile, each tile's in drawing order
std::vector<uint64_t> marks;      // the boxes a pass tints, one bit each

// Whether the legs drawn now are those the boxes were walked from: only the
// routes drawn are compared, the copy being taken from a zeroed record.
bool sameSource(int16_t mode) {
    if (source.allRoutes != (mode == ModeRoutes) || source.selected != listSelection[ModeRoutes] ||
        source.routeCount != mission.routeCount)
        return false;
    const int count = boundedCount(mission.routeCount, RouteCapacity);
    if (source.allRoutes)
        return std::memcmp(source.routes, mission.routes, sizeof(Route) * static_cast<size_t>(count)) == 0;
    const int r = source.selected;
    return r < 0 || r >= count || std::memcmp(&source.routes[r], &mission.routes[r], sizeof(Route)) == 0;
}

void takeSource(int16_t mode) {
    std::memset(&source, 0, sizeof source);
    source.allRoutes = mode == ModeRoutes;
    source.selected = listSelection[ModeRoutes];
    source.routeCount = mission.routeCount;
    std::memcpy(source.routes, mission.routes, sizeof source.routes);
}

void addBox(void* context, int x, int y, int size) {
    const uint8_t selected = *static_cast<const uint8_t*>(context);
    boxes.push_back(Box{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint8_t>(size), selected});
}

// Walks every leg drawn, as the map's drawing orders them, from the view at
// (column, row); false when a point lies too far from it or there are too many boxes.
bool walkBoxes(int16_t column, int16_t row) {
    boxes.clear();
    const int count = boundedCount(source.routeCount, RouteCapacity);
    for (int r = 0; r < count; r++) {
        uint8_t selected = r == source.selected;
        if (!source.allRoutes && !selected) continue;
        const Route& route = source.routes[r];
        const int n = boundedCount(route.pointCount, RoutePointCapacity);
        int16_t px[RoutePointCapacity], py[RoutePointCapacity];
        for (int p = 0; p < n; p++) {
            const int x = routePointX(route.x[p], column), y = routePointY(route.y[p], row);
            if (x < -RouteFarAway || x > RouteFarAway || y < -RouteFarAway || y > RouteFarAway) return false;
            px[p] = static_cast<int16_t>(x);
            py[p] = static_cast<int16_t>(y);
        }
        for (int p = 0; p < n; p++) {
            const int q = p + 1 < n ? p + 1 : 0;  // every route is a closed loop
            forEachRouteLegBox(px[p], py[p], px[q], py[q], addBox, &selected);
            if (boxes.size() > MaxBoxes) return false;
        }
    }
    return true;
}

// Sorts the box numbers into tiles by their corners, keeping drawing order within each.
bool buildGrid() {
    if (boxes.empty()) {
        tilesX = tilesY = 0;
        return true;
    }
    int32_t loX = INT32_MAX, hiX = INT32_MIN, loY = INT32_MAX, hiY = INT32_MIN;
    for (const Box& b : boxes) {
        loX = std::min<int32_t>(loX, b.x);
        hiX = std::max<int32_t>(hiX, b.x);
        loY = std::min<int32_t>(loY, b.y);
        hiY = std::max<int32_t>(hiY, b.y);
    }
    gridX = loX;
    gridY = loY;
    tilesX = (hiX - loX) / Tile + 1;
    tilesY = (hiY - loY) / Tile + 1;
    if (int64_t{tilesX} * tilesY > MaxTiles) return false;
    tileStart.assign(static_cast<size_t>(tilesX * tilesY) + 1, 0);
    auto tileOf = [](const Box& b) { return (b.y - gridY) / Tile * tilesX + (b.x - gridX) / Tile; };
    for (const Box& b : boxes) tileStart[static_cast<size_t>(tileOf(b)) + 1]++;
    for (size_t t = 1; t < tileStart.size(); t++) tileStart[t] += tileStart[t - 1];
    tileBoxes.resize(boxes.size());
    std::vector<uint32_t> next(tileStart.begin(), tileStart.end() - 1);
    for (uint32_t i = 0; i < boxes.size(); i++) tileBoxes[next[static_cast<size_t>(tileOf(boxes[i]))]++] = i;
    marks.assign((boxes.size() + 63) / 64, 0);
    return true;
}

// Marks the boxes with a corner in [x0, x1] x [y0, y1] (pixels of the walked
// view) that show at the view and reach outside keep (in the view's pixels,
// which are the walked view's moved by dx, dy).
void markBoxes(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t dx, int32_t dy, const MapRect& keep) {
    if (tilesX == 0 || x1 < x0 || y1 < y0) return;
    const int32_t tx0 = std::max(0, (std::max(x0, gridX) - gridX) / Tile);
    const int32_t tx1 = std::min(tilesX - 1, (std::max(x1, gridX - 1) - gridX + Tile) / Tile - 1);
    const int32_t ty0 = std::max(0, (std::max(y0, gridY) - gridY) / Tile);
    const int32_t ty1 = std::min(tilesY - 1, (std::max(y1, gridY - 1) - gridY + Tile) / Tile - 1);
    for (int32_t ty = ty0; ty <= ty1; ty++) {
        for (int32_t tx = tx0; tx <= tx1; tx++) {
            const size_t t = static_cast<size_t>(ty * tilesX + tx);
            for (uint32_t e = tileStart[t]; e < tileStart[t + 1]; e++) {
                const uint32_t i = tileBoxes[e];
                const Box& b = boxes[i];
                const int x = b.x + dx, y = b.y + dy;
                if (x <= 0 || x >= 300 || y <= 0 || y >= 170) continue;  // not shown
                if (x >= keep.x0 && y >= keep.y0 && x + b.size <= keep.x1 && y + b.size <= keep.y1) continue;
                marks[i >> 6] |= uint64_t{1} << (i & 63);
            }
        }
    }
}

}  // namespace

bool routeBoxesAround(int16_t originColumn, int16_t originRow, int16_t mode, const MapRect& keep, uint8_t* frame) {
    if (mode < ModeObjects) return true;  // no routes drawn
    if (!built || !sameSource(mode)) {
        takeSource(mode);
        built = true;
        baseColumn = originColumn;
        baseRow = originRow;
        usable = walkBoxes(originColumn, originRow) && buildGrid();
    }
    if (!usable) return false;
    const int32_t dx = (baseColumn - originColumn) * CellWidth, dy = (baseRow - originRow) * CellHeight;
    // A box shows with its corner in 1..299 x 1..169; it lies inside keep
    // unless its corner is left of or above keep, or within 8 pixels of
    // keep's right or bottom side. Each such band is looked up in the grid.
    markBoxes(1 - dx, 1 - dy, keep.x0 - 1 - dx, 169 - dy, dx, dy, keep);
    markBoxes(keep.x1 - 8 - dx, 1 - dy, 299 - dx, 169 - dy, dx, dy, keep);
    markBoxes(1 - dx, 1 - dy, 299 - dx, keep.y0 - 1 - dy, dx, dy, keep);
    markBoxes(1 - dx, keep.y1 - 8 - dy, 299 - dx, 169 - dy, dx, dy, keep);
    // In drawing order: a pixel under boxes of both tints gets them in turn.
    for (size_t w = 0; w < marks.size(); w++) {
        uint64_t bits = marks[w];
        marks[w] = 0;
        while (bits) {
            const uint32_t i = static_cast<uint32_t>(w * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
            bits &= bits - 1;
            const Box& b = boxes[i];
            tintRouteBox(b.x + dx, b.y + dy, b.size, frame, b.selected ? tintTableA : tintTableB);
        }
    }
    return true;
}

int routeBoxesKept() { return usable ? static_cast<int>(boxes.size()) : 0; }
