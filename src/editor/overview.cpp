#include "editor/overview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "devices/mouse.h"
#include "devices/platform.h"
#include "editor/editor.h"
#include "editor/maplayer.h"
#include "graphics/frame.h"
#include "mission/mission.h"

bool overviewActive = false;

namespace {

// The map area: what the 14 x 10 view shows left of the side panel and above the bottom panel.
constexpr int AreaWidth = 286, AreaHeight = 170;
constexpr int MinBlock = 2;
constexpr int ViewColumns = 14, ViewRows = 10;
constexpr uint8_t Background = 100;

struct Colours {
    uint8_t terrain[TerrainKinds];
    uint8_t wall, unit, item, target, route, frameLight, frameDark;
};

int squared(int v) { return v * v; }

// The palette colour nearest (r, g, b) in 6-bit components. Colour 0 (the
// sprites' transparent grey), the background and the reserved last colour are
// never taken, so the map never melts into what lies around it.
uint8_t nearestColour(int r, int g, int b) {
    int best = 1, bestDistance = 1 << 30;
    for (int i = 1; i < 255; i++) {
        if (i == Background) continue;
        const int d = squared(vgaDac[3 * i] - r) + squared(vgaDac[3 * i + 1] - g) + squared(vgaDac[3 * i + 2] - b);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

// A tile's colour is the nearest to the mean of the pixels it shows on the map
// (its last column lies under the next tile).
uint8_t tileColour(const uint8_t* tile) {
    if (!tile) return nearestColour(0, 0, 0);
    const int h = spriteHeight(tile), w = std::min(spriteWidth(tile), 21);
    long sum[3] = {0, 0, 0};
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint8_t c = tile[3 + y * spriteWidth(tile) + x];
            for (int k = 0; k < 3; k++) sum[k] += vgaDac[3 * c + k];
        }
    const long n = std::max(1, w * h);
    return nearestColour(static_cast<int>((sum[0] + n / 2) / n), static_cast<int>((sum[1] + n / 2) / n),
                         static_cast<int>((sum[2] + n / 2) / n));
}

// From the palette in force and the tiles loaded, taken anew only when either
// has changed (at start-up, in practice).
Colours overviewColours() {
    static Colours c;
    // What the colours were taken from: the palette and every tile's bytes
    // (a tile may be loaded anew at the same address). Kept buffers, so a
    // frame allocates nothing once the first has been drawn.
    static std::vector<uint8_t> seen, now;
    now.assign(vgaDac, vgaDac + sizeof vgaDac);
    for (const uint8_t* tile : terrainTiles) {
        const size_t bytes = tile ? 3 + size_t(spriteWidth(tile)) * spriteHeight(tile) : 0;
        now.push_back(tile ? 1 : 0);
        if (tile) now.insert(now.end(), tile, tile + bytes);
    }
    if (now == seen) return c;
    seen.swap(now);
    for (int k = 0; k < TerrainKinds; k++) c.terrain[k] = tileColour(terrainTiles[k]);
    c.wall = nearestColour(4, 4, 6);
    c.unit = nearestColour(63, 6, 6);
    c.item = nearestColour(8, 52, 63);
    c.target = nearestColour(63, 58, 0);
    c.route = nearestColour(63, 24, 63);
    c.frameLight = nearestColour(63, 63, 63);
    c.frameDark = nearestColour(0, 0, 0);
    return c;
}

// A filled box, clipped to the map area.
void box(int x, int y, int w, int h, uint8_t colour) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, AreaWidth), y1 = std::min(y + h, AreaHeight);
    if (x1 <= x0) return;
    for (int yy = y0; yy < y1; yy++) std::fill(BackBuffer + yy * FrameWidth + x0, BackBuffer + yy * FrameWidth + x1, colour);
}

// A rectangle's outline, t pixels thick inwards from (x0, y0)..(x1, y1) inclusive.
void outline(int x0, int y0, int x1, int y1, int t, uint8_t colour) {
    box(x0, y0, x1 - x0 + 1, t, colour);
    box(x0, y1 - t + 1, x1 - x0 + 1, t, colour);
    box(x0, y0, t, y1 - y0 + 1, colour);
    box(x1 - t + 1, y0, t, y1 - y0 + 1, colour);
}

int rowsFit(int block) { return AreaHeight / block; }
int columnsFit(int block) { return AreaWidth / block; }

// A cell's block on the screen.
struct Place {
    const OverviewLayout& l;
    int x(int column) const { return l.left + (column - l.firstColumn) * l.block; }
    int y(int row) const { return l.top + (row - l.firstRow) * l.block; }
    bool shown(int column, int row) const {
        return column >= l.firstColumn && column < l.firstColumn + l.columns && row >= l.firstRow &&
               row < l.firstRow + l.rows;
    }
};

void drawCells(const Place& p, const Colours& colours) {
    const OverviewLayout& l = p.l;
    const int width = mission.width, cells = mapCellCount(mission);
    const int b = l.block, t = std::max(1, b / 6);
    for (int row = l.firstRow; row < l.firstRow + l.rows; row++) {
        for (int column = l.firstColumn; column < l.firstColumn + l.columns; column++) {
            const int c = row * width + column;
            if (c >= cells) continue;
            const uint8_t kind = mission.terrainPlane[c];
            box(p.x(column), p.y(row), b, b, kind < TerrainKinds ? colours.terrain[kind] : colours.frameDark);
        }
    }
    // Walls after all the blocks, so that one on a right edge is not covered by the next block.
    for (int row = l.firstRow; row < l.firstRow + l.rows; row++) {
        for (int column = l.firstColumn; column < l.firstColumn + l.columns; column++) {
            const int c = row * width + column;
            if (c >= cells) continue;
            const int x = p.x(column), y = p.y(row);
            if (mission.bottomWallPlane[c] != 0) box(x, y + b - t, b, t, colours.wall);
            if (mission.rightWallPlane[c] != 0) box(x + b - t, y, t, b, colours.wall);
        }
    }
}

// Objects as a mark in the middle of their cell, units over items; small
// blocks are filled whole, so that one pixel alone never has to be found.
// Objects are placed as the view places them (signed bytes); those off the
// map are not drawn.
void drawObjects(const Place& p, const Colours& colours) {
    const int b = p.l.block, t = std::max(1, b / 6);
    const int mark = b <= 3 ? b : std::max(3, b / 2), at = b <= 3 ? 0 : std::max(0, (b - t - mark + 1) / 2);
    const int count = placedObjects();
    for (int units = 0; units < 2; units++) {
        for (int n = 0; n < count; n++) {
            const ObjectEntry& o = mission.objects[n];
            if (isUnit(o.type) != (units == 1)) continue;
            const int column = static_cast<int8_t>(o.x), row = static_cast<int8_t>(o.y);
            if (column < 0 || column >= mission.width || row < 0 || row >= mission.height) continue;
            if (!p.shown(column, row)) continue;
            const int x = p.x(column) + at, y = p.y(row) + at;
            if (b >= 8) box(x - 1, y - 1, mark + 2, mark + 2, colours.frameDark);
            box(x, y, mark, mark, units ? colours.unit : colours.item);
        }
    }
}

// Targets as a ring around their cell; small blocks are filled whole.
void drawTargets(const Place& p, const Colours& colours) {
    const int b = p.l.block;
    const int count = std::clamp<int>(mission.targetCount, 0, TargetCapacity);
    for (int k = 0; k < count; k++) {
        int column, row;
        if (!targetCell(mission.targets[k], column, row)) continue;
        if (column < 0 || column >= mission.width || row < 0 || row >= mission.height) continue;
        if (!p.shown(column, row)) continue;
        const int x = p.x(column), y = p.y(row);
        if (b < 5)
            box(x, y, b, b, colours.target);
        else
            outline(x, y, x + b - 1, y + b - 1, std::max(1, b / 8), colours.target);
    }
}

// A line through the blocks' centres, clipped to the blocks shown.
void line(const Place& p, double x0, double y0, double x1, double y1, uint8_t colour) {
    const OverviewLayout& l = p.l;
    const double left = l.left, top = l.top;
    const double right = l.left + l.columns * l.block - 1, bottom = l.top + l.rows * l.block - 1;
    // Parametric clipping to the rectangle.
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double pk[4] = {-dx, dx, -dy, dy};
    const double qk[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    for (int k = 0; k < 4; k++) {
        if (pk[k] == 0) {
            if (qk[k] < 0) return;
            continue;
        }
        const double r = qk[k] / pk[k];
        if (pk[k] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1) return;
    }
    int ax = static_cast<int>(std::lround(x0 + t0 * dx)), ay = static_cast<int>(std::lround(y0 + t0 * dy));
    const int bx = static_cast<int>(std::lround(x0 + t1 * dx)), by = static_cast<int>(std::lround(y0 + t1 * dy));
    const int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    const int ex = std::abs(bx - ax), ey = -std::abs(by - ay);
    int err = ex + ey;
    for (;;) {
        box(ax, ay, 1, 1, colour);
        if (ax == bx && ay == by) break;
        const int e2 = 2 * err;
        if (e2 >= ey) {
            err += ey;
            ax += sx;
        }
        if (e2 <= ex) {
            err += ex;
            ay += sy;
        }
    }
}

// The selected route, a closed loop as the view draws it.
void drawRoute(const Place& p, const Colours& colours) {
    const int r = listSelection[ModeRoutes];
    if (r < 0 || r >= std::clamp<int>(mission.routeCount, 0, RouteCapacity)) return;
    const Route& route = mission.routes[r];
    const int n = std::clamp<int>(route.pointCount, 0, RoutePointCapacity);
    if (n == 0) return;
    const int b = p.l.block;
    auto cx = [&](int k) { return p.x(route.x[k]) + (b - 1) / 2.0; };
    auto cy = [&](int k) { return p.y(route.y[k]) + (b - 1) / 2.0; };
    for (int k = 0; k < n; k++) {
        const int next = (k + 1) % n;
        line(p, cx(k), cy(k), cx(next), cy(next), colours.route);
    }
    const int dot = b >= 6 ? 3 : 1;
    for (int k = 0; k < n; k++)
        if (p.shown(route.x[k], route.y[k]))
            box(static_cast<int>(cx(k)) - dot / 2, static_cast<int>(cy(k)) - dot / 2, dot, dot, colours.route);
}

// A frame around the cells the 14 x 10 view shows: light on their outer
// pixels, dark just outside them, so it reads on any terrain.
void drawViewFrame(const Place& p, const Colours& colours, int originColumn, int originRow) {
    const int c0 = std::max(originColumn, 0), c1 = std::min(originColumn + ViewColumns, int(mission.width)) - 1;
    const int r0 = std::max(originRow, 0), r1 = std::min(originRow + ViewRows, int(mission.height)) - 1;
    if (c0 > c1 || r0 > r1) return;
    const int b = p.l.block;
    const int x0 = p.x(c0), y0 = p.y(r0), x1 = p.x(c1) + b - 1, y1 = p.y(r1) + b - 1;
    outline(x0 - 1, y0 - 1, x1 + 1, y1 + 1, 1, colours.frameDark);
    outline(x0, y0, x1, y1, 1, colours.frameLight);
}

}  // namespace

int overviewBlockSize(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    return std::max(MinBlock, std::min(AreaWidth / width, AreaHeight / height));
}

OverviewLayout overviewLayout(int originColumn, int originRow) {
    OverviewLayout l{};
    const int width = mission.width;
    // Rows past what the planes hold are not part of the map.
    const int height = width > 0 ? std::min<int>(mission.height, MapCapacity / width) : 0;
    l.block = overviewBlockSize(width, height);
    if (l.block == 0) return l;
    l.columns = std::min(width, columnsFit(l.block));
    l.rows = std::min(height, rowsFit(l.block));
    // Too big to show whole: the part around the middle of the view.
    l.firstColumn = std::clamp(originColumn + ViewColumns / 2 - l.columns / 2, 0, width - l.columns);
    l.firstRow = std::clamp(originRow + ViewRows / 2 - l.rows / 2, 0, height - l.rows);
    l.left = (AreaWidth - l.columns * l.block) / 2;
    l.top = (AreaHeight - l.rows * l.block) / 2;
    return l;
}

void overviewToggle() { overviewActive = !overviewActive; }

namespace {

// The overview as last drawn into the map area, and what it was drawn from:
// most passes only move the pointer, and drawing a large map's blocks again
// costs many times the rest of a pass. Compared as bytes, so built zeroed.
struct OverviewSource {
    int16_t originColumn, originRow;
    int8_t selectedRoute;
    Colours colours;
};
OverviewSource keptSource;
Mission keptMission;
uint8_t keptGround[AreaWidth * AreaHeight], keptPicture[AreaWidth * AreaHeight];
bool overviewKept = false;

// Copies the map area between the frame and a kept one, or compares them.
void takeArea(uint8_t* kept) {
    for (int y = 0; y < AreaHeight; y++) std::memcpy(kept + y * AreaWidth, BackBuffer + y * FrameWidth, AreaWidth);
}
void putArea(const uint8_t* kept) {
    for (int y = 0; y < AreaHeight; y++) std::memcpy(BackBuffer + y * FrameWidth, kept + y * AreaWidth, AreaWidth);
}
bool sameArea(const uint8_t* kept) {
    for (int y = 0; y < AreaHeight; y++)
        if (std::memcmp(kept + y * AreaWidth, BackBuffer + y * FrameWidth, AreaWidth) != 0) return false;
    return true;
}

}  // namespace

void drawOverview(int16_t originColumn, int16_t originRow) {
    const OverviewLayout l = overviewLayout(originColumn, originRow);
    if (l.block == 0) return;
    const Colours colours = overviewColours();
    OverviewSource now;
    std::memset(&now, 0, sizeof now);
    now.originColumn = originColumn;
    now.originRow = originRow;
    now.selectedRoute = listSelection[ModeRoutes];
    std::memcpy(&now.colours, &colours, sizeof colours);
    const Place p{l};
    auto draw = [&] {
        drawCells(p, colours);
        drawObjects(p, colours);
        drawTargets(p, colours);
        drawRoute(p, colours);
        drawViewFrame(p, colours, originColumn, originRow);
    };
    // The plain primitives always draw and keep nothing: they are what the
    // kept picture is checked against.
    if (plainDrawing) {
        draw();
        return;
    }
    const bool same = overviewKept && std::memcmp(&now, &keptSource, sizeof now) == 0 &&
                      std::memcmp(&mission, &keptMission, sizeof(Mission)) == 0 && sameArea(keptGround);
    if (same && !mapLayerChecking) {
        putArea(keptPicture);
        return;
    }
    takeArea(keptGround);
    draw();
    // Debug builds draw it again every time and check the kept picture.
    if (same && !sameArea(keptPicture)) {
        std::fprintf(stderr, "The kept overview differs from the overview drawn again.\n");
        std::abort();
    }
    takeArea(keptPicture);
    std::memcpy(&keptSource, &now, sizeof now);
    std::memcpy(&keptMission, &mission, sizeof(Mission));
    overviewKept = true;
}

bool overviewCellAt(int originColumn, int originRow, int x, int y, int& column, int& row) {
    const OverviewLayout l = overviewLayout(originColumn, originRow);
    if (l.block == 0 || x < l.left || y < l.top) return false;
    const int i = (x - l.left) / l.block, j = (y - l.top) / l.block;
    if (i >= l.columns || j >= l.rows) return false;
    column = l.firstColumn + i;
    row = l.firstRow + j;
    return true;
}

bool overviewPress() {
    if (!overviewActive || (mouseButtons & (MouseLeft | MouseRight)) == 0) return false;
    if (mouseX < 0 || mouseX >= AreaWidth || mouseY < 0 || mouseY >= AreaHeight) return false;
    if (pressState != PressIdle) return true;
    if (mouseButtons & MouseLeft) {
        int column, row;
        // A click beside the blocks does nothing.
        if (overviewCellAt(viewOriginColumn, viewOriginRow, mouseX, mouseY, column, row)) {
            // The cell lands in view cell (7, 5), the middle of the view, as far
            // as the clamping lets it; the view origin is the scroll position less (12, 9).
            scrollColumn = static_cast<int16_t>(column - ViewColumns / 2 + 12);
            scrollRow = static_cast<int16_t>(row - ViewRows / 2 + 9);
            overviewActive = false;
        }
    } else {
        overviewActive = false;
    }
    // Like a dialog's press: nothing is edited until every button is up.
    pressState = PressAfterDialog;
    return true;
}
