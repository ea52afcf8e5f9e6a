// The whole editor screen, rebuilt from nothing on every pass and flipped (the
// map part from a kept picture while nothing it shows has changed).
//
// A loaded mission may hold what the editor never makes (plane values beyond
// the tables, objects and route points off the map, targets naming objects
// that do not exist, counts beyond the storage): such things draw nothing
// rather than reading outside a table.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "devices/mouse.h"
#include "editor/editor.h"
#include "editor/maplayer.h"
#include "editor/overview.h"
#include "editor/panelnote.h"
#include "editor/problemmark.h"
#include "editor/routeboxes.h"
#include "editor/selection.h"
#include "editor/strokes.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "mission/mission.h"
#include "resources/palette.h"

namespace {

constexpr int CellWidth = 21;
constexpr int CellHeight = 17;
constexpr int ViewColumns = 14;
constexpr int ViewRows = 10;

// The cell under the pointer: the row number keeps clear of a column number
// of two or three digits, which would otherwise run into it.
void drawPointerCell(int16_t column, int16_t row) {
    drawValue(3, 3, column);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%d", column);
    int16_t width = 0;
    uint8_t unused = 0;
    measureText(editorFont, digits, static_cast<int>(std::strlen(digits)), 1, width, unused);
    drawValue(static_cast<int16_t>(std::max(13, 3 + width + 3)), 3, row);
}

void drawSelectedName(int16_t mode) {
    const int selected = (mode >= 0 && mode < 5) ? listSelection[mode] : -1;
    const char* name = nullptr;
    if (mode == ModeTerrain && selected >= 0 && selected < TerrainKinds) name = terrainNames[selected];
    if (mode == ModeWalls && selected >= 0 && selected < WallKinds) name = wallNames[selected];
    if (mode == ModeObjects && selected >= 0 && selected < ObjectKinds) name = objectNames[selected];
    // A note (a quick save's) takes the name's place while it lasts.
    if (drawPanelNote()) return;
    // The size of a selection or stroke at the strip's right end.
    char size[24];
    int16_t sizeX = 286;
    if (strokeReadout(size, sizeof size) || selectionReadout(size, sizeof size)) {
        int16_t width = 0;
        uint8_t unused = 0;
        measureText(editorFont, size, static_cast<int>(std::strlen(size)), 1, width, unused);
        sizeX = static_cast<int16_t>(284 - width);
        drawLabel(sizeX, 171, size);
    }
    if (!name) return;
    // The font has capitals only: a small letter would be left out ("2x2").
    char shown[40];
    size_t i = 0;
    for (; name[i] && i + 1 < sizeof shown; i++) {
        uint16_t c = static_cast<uint8_t>(name[i]);
        toFontCase(c);
        shown[i] = static_cast<char>(c);
    }
    shown[i] = 0;
    int16_t width = 0;
    uint8_t unused = 0;
    measureText(editorFont, shown, static_cast<int>(i), 1, width, unused);
    // A long name gives way to the size while it shows.
    if (146 + width + 6 <= sizeX) drawLabel(146, 171, shown);
}

// A pass whose view moved by whole cells takes keepRect from the kept picture,
// shifted: everything anchored to a cell draws within reach of the cell's
// corner (right and down, never left or up), and route boxes land the same
// wherever their corner is inside the map's part, so inside keepRect the
// frame drawn again equals the old one moved. What lies wholly inside
// keepRect is left out of the drawing.
bool keeping = false;
MapRect keepRect;
int reachX = 0, reachY = 0;
int16_t labelWidth = 0, labelHeight = 0;

// A pass that draws again only the part patchRect (the mission, or the frame
// under the map, having changed there) takes everything else from the kept
// picture: what does not reach into patchRect is left out of the drawing.
bool patching = false;
MapRect patchRect, spillRect;

bool kept(int x, int y, int w, int h) {
    if (patching)
        return x + w <= patchRect.x0 || x >= patchRect.x1 || y + h <= patchRect.y0 || y >= patchRect.y1;
    return keeping && x >= keepRect.x0 && y >= keepRect.y0 && x + w <= keepRect.x1 && y + h <= keepRect.y1;
}

// A missing sprite draws nothing, so it may as well be left out.
bool keptSprite(const uint8_t* sprite, int x, int y) {
    return !sprite || kept(x, y, spriteWidth(sprite), spriteHeight(sprite));
}

void reachOf(const uint8_t* sprite, int dx, int dy) {
    if (!sprite) return;
    reachX = std::max(reachX, dx + spriteWidth(sprite));
    reachY = std::max(reachY, dy + spriteHeight(sprite));
}

// How far right and down of a cell's corner its terrain, walls, objects (in
// any slot, with a route's mark), target marker and number can draw.
void measureReach() {
    reachX = reachY = 0;
    for (const uint8_t* tile : terrainTiles) reachOf(tile, 0, 0);
    for (const auto& pieces : wallSprites) {
        reachOf(pieces[0], 0, 13);
        reachOf(pieces[1], 15, 0);
    }
    const int slotX = *std::max_element(slotOffsetX, slotOffsetX + 7);
    const int slotY = *std::max_element(slotOffsetY, slotOffsetY + 7);
    for (const uint8_t* sprite : objectSprites) reachOf(sprite, slotX, slotY);
    reachX = std::max(reachX, slotX + 3 + 6);
    reachY = std::max(reachY, slotY + 2 + 6);
    for (const uint8_t* marker : targetMarkers) reachOf(marker, 2, 2);
    numberReach(editorFont, 3, 1, labelWidth, labelHeight);  // targets are numbered up to 100
    reachX = std::max<int>(reachX, labelWidth);
    reachY = std::max<int>(reachY, labelHeight);
}

// The longest run of [0, size) whose pixels p are inside [low, end) both here
// and moved by shift (with routes drawn and a shift low is 8: route boxes
// with a corner at 0 or past the map's part are left out), and which no cell in view at only one of the two views
// (count cells of step pixels) reaches.
bool keptRun(int size, int low, int end, int step, int count, int shift, int reach, int16_t& from, int16_t& to) {
    bool ok[FrameWidth];
    for (int p = 0; p < size; p++) ok[p] = p >= low && p < end && p + shift >= low && p + shift < end;
    const int cells = shift / step;
    for (int i = -count - 2; i < 2 * count + 2; i++) {
        const bool now = i >= 0 && i < count, then = i + cells >= 0 && i + cells < count;
        if (now == then) continue;
        for (int p = std::max(0, step * i); p < std::min(size, step * i + reach); p++) ok[p] = false;
    }
    int best = 0;
    for (int p = 0; p < size;) {
        if (!ok[p]) {
            p++;
            continue;
        }
        int q = p;
        while (q < size && ok[q]) q++;
        if (q - p > best) {
            best = q - p;
            from = static_cast<int16_t>(p);
            to = static_cast<int16_t>(q);
        }
        p = q;
    }
    return best > 0;
}

// A leg skipped as far away (see routeLeg) draws in neither view: every
// point of the routes drawn lies near enough in both.
bool noFarLegs(int originColumn, int originRow, int16_t mode, int columns, int rows) {
    if (mode < ModeObjects) return true;
    int loX = INT16_MAX, hiX = INT16_MIN, loY = INT16_MAX, hiY = INT16_MIN;
    const int count = boundedCount(mission.routeCount, RouteCapacity);
    for (int r = 0; r < count; r++) {
        if (mode != ModeRoutes && r != listSelection[3]) continue;
        const Route& route = mission.routes[r];
        const int n = boundedCount(route.pointCount, RoutePointCapacity);
        for (int p = 0; p < n; p++) {
            loX = std::min<int>(loX, route.x[p]);
            hiX = std::max<int>(hiX, route.x[p]);
            loY = std::min<int>(loY, route.y[p]);
            hiY = std::max<int>(hiY, route.y[p]);
        }
    }
    if (loX > hiX) return true;
    auto near = [](int lo, int hi) { return lo >= -RouteFarAway && hi <= RouteFarAway; };
    return near(routePointX(loX, originColumn), routePointX(hiX, originColumn)) &&
           near(routePointX(loX, originColumn - columns), routePointX(hiX, originColumn - columns)) &&
           near(routePointY(loY, originRow), routePointY(hiY, originRow)) &&
           near(routePointY(loY, originRow - rows), routePointY(hiY, originRow - rows));
}

// Whether this pass shifts the kept picture, and the part it then gives.
bool startKeeping(int16_t originColumn, int16_t originRow, int16_t mode) {
    keeping = false;
    int16_t columns = 0, rows = 0;
    if (!mapLayerShift(columns, rows)) return false;
    if (!noFarLegs(originColumn, originRow, mode, columns, rows)) return false;
    measureReach();
    MapRect r{};
    const bool routes = mode >= ModeObjects && boundedCount(mission.routeCount, RouteCapacity) > 0;
    // Along an axis the view did not move, a box is drawn in both or neither.
    const int lowX = routes && columns != 0 ? 8 : 0, lowY = routes && rows != 0 ? 8 : 0;
    if (!keptRun(FrameWidth, lowX, 300, CellWidth, ViewColumns, columns * CellWidth, reachX, r.x0, r.x1)) return false;
    if (!keptRun(FrameHeight, lowY, 170, CellHeight, ViewRows, rows * CellHeight, reachY, r.y0, r.y1)) return false;
    keepRect = r;
    keeping = true;
    return true;
}

// The part of the frame that can differ between the map of the kept picture's
// mission and the mission's, both at this view and mode: the reach of every
// cell whose terrain, walls, objects (their order in the cell, their route
// marks) or targets differ, and the boxes of every route leg that moved.
// False when the map's size changed.
bool changedPart(const Mission& old, int16_t originColumn, int16_t originRow, int16_t mode, MapRect& part) {
    if (old.width != mission.width || old.height != mission.height) return false;
    int x0 = INT16_MAX, y0 = INT16_MAX, x1 = INT16_MIN, y1 = INT16_MIN;
    auto add = [&](int left, int top, int right, int bottom) {
        x0 = std::min(x0, left), y0 = std::min(y0, top), x1 = std::max(x1, right), y1 = std::max(y1, bottom);
    };
    auto addCell = [&](int i, int j) {
        if (i >= 0 && i < ViewColumns && j >= 0 && j < ViewRows)
            add(CellWidth * i, CellHeight * j, CellWidth * i + reachX, CellHeight * j + reachY);
    };
    auto addMapCell = [&](int column, int row) { addCell(column - originColumn, row - originRow); };
    const int width = mission.width, height = mission.height;
    for (int i = 0; i < ViewColumns; i++)
        for (int j = 0; j < ViewRows; j++) {
            const int column = originColumn + i, row = originRow + j;
            if (column < 0 || column >= width || row < 0 || row >= height) continue;
            const int c = row * width + column;
            if (c >= MapCapacity) continue;
            if (old.terrainPlane[c] != mission.terrainPlane[c] ||
                old.bottomWallPlane[c] != mission.bottomWallPlane[c] ||
                old.rightWallPlane[c] != mission.rightWallPlane[c])
                addCell(i, j);
        }
    // An object's slot and mark depend on the objects before it in its cell.
    const int oldObjects = boundedCount(old.objectCount, ObjectCapacity), objects = placedObjects();
    for (int n = 0; n < std::max(oldObjects, objects); n++) {
        const bool inOld = n < oldObjects, inNew = n < objects;
        if (inOld && inNew && std::memcmp(&old.objects[n], &mission.objects[n], sizeof(ObjectEntry)) == 0 &&
            old.routeNumbers[n] == mission.routeNumbers[n])
            continue;
        int16_t i, j;
        if (inOld && objectViewCell(old.objects[n], originColumn, originRow, i, j)) addCell(i, j);
        if (inNew && objectViewCell(mission.objects[n], originColumn, originRow, i, j)) addCell(i, j);
    }
    const int oldTargets = boundedCount(old.targetCount, TargetCapacity);
    const int targets = boundedCount(mission.targetCount, TargetCapacity);
    for (int t = 0; t < std::max(oldTargets, targets); t++) {
        int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
        const bool inOld = t < oldTargets && targetCellIn(old, old.targets[t], c0, r0);
        const bool inNew = t < targets && targetCellIn(mission, mission.targets[t], c1, r1);
        if (inOld == inNew && (!inOld || (c0 == c1 && r0 == r1 && old.targets[t].kind == mission.targets[t].kind)))
            continue;
        if (inOld) addMapCell(c0, r0);
        if (inNew) addMapCell(c1, r1);
    }
    if (mode >= ModeObjects) {
        const int oldRoutes = boundedCount(old.routeCount, RouteCapacity);
        const int routes = boundedCount(mission.routeCount, RouteCapacity);
        for (int r = 0; r < std::max(oldRoutes, routes); r++) {
            if (mode != ModeRoutes && r != listSelection[ModeRoutes]) continue;
            const bool inOld = r < oldRoutes, inNew = r < routes;
            if (inOld && inNew && std::memcmp(&old.routes[r], &mission.routes[r], sizeof(Route)) == 0) continue;
            const int nOld = inOld ? boundedCount(old.routes[r].pointCount, RoutePointCapacity) : 0;
            const int nNew = inNew ? boundedCount(mission.routes[r].pointCount, RoutePointCapacity) : 0;
            // Every leg's boxes lie within 4 pixels of its ends' span.
            auto leg = [&](const Route& route, int n, int p, int& ax, int& ay, int& bx, int& by) {
                const int q = p + 1 < n ? p + 1 : 0;  // every route is a closed loop
                ax = routePointX(route.x[p], originColumn);
                ay = routePointY(route.y[p], originRow);
                bx = routePointX(route.x[q], originColumn);
                by = routePointY(route.y[q], originRow);
            };
            for (int p = 0; p < std::max(nOld, nNew); p++) {
                int a[4] = {0, 0, 0, 0}, b[4] = {0, 0, 0, 0};
                if (p < nOld) leg(old.routes[r], nOld, p, a[0], a[1], a[2], a[3]);
                if (p < nNew) leg(mission.routes[r], nNew, p, b[0], b[1], b[2], b[3]);
                if (p < nOld && p < nNew && std::memcmp(a, b, sizeof a) == 0) continue;
                auto addLeg = [&](const int* e) {
                    add(std::min(e[0], e[2]) - 4, std::min(e[1], e[3]) - 4, std::max(e[0], e[2]) + 4,
                        std::max(e[1], e[3]) + 4);
                };
                if (p < nOld) addLeg(a);
                if (p < nNew) addLeg(b);
            }
        }
    }
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, FrameWidth), y1 = std::min(y1, FrameHeight);
    if (x1 <= x0 || y1 <= y0) x0 = y0 = x1 = y1 = 0;  // nothing in view changed
    part = MapRect{static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(x1),
                   static_cast<int16_t>(y1)};
    return true;
}

// Whether this pass draws again only the part of the map the mission's change
// reaches, and what it then draws over beside that part.
bool startPatching(int16_t originColumn, int16_t originRow, int16_t mode) {
    patching = false;
    if (!mapLayerPatchable()) return false;
    measureReach();
    MapRect part{};
    if (!changedPart(mapLayerKeptMission(), originColumn, originRow, mode, part)) return false;
    const MapRect ground = mapLayerGroundChange();
    if (ground.x1 > ground.x0 && part.x1 > part.x0)
        part = MapRect{std::min(part.x0, ground.x0), std::min(part.y0, ground.y0), std::max(part.x1, ground.x1),
                       std::max(part.y1, ground.y1)};
    else if (ground.x1 > ground.x0)
        part = ground;
    // A change over much of the view is as cheap to draw in full.
    if ((part.x1 - part.x0) * (part.y1 - part.y0) > 300 * 170 / 2) return false;
    // Anything drawn that reaches into the part starts at most this far
    // before it and ends at most this far after it.
    const int sideX = std::max(reachX, 8), sideY = std::max(reachY, 8);
    spillRect = part;
    if (part.x1 > part.x0)
        spillRect = MapRect{static_cast<int16_t>(std::max(part.x0 - sideX, 0)),
                            static_cast<int16_t>(std::max(part.y0 - sideY, 0)),
                            static_cast<int16_t>(std::min(part.x1 + sideX, FrameWidth)),
                            static_cast<int16_t>(std::min(part.y1 + sideY, FrameHeight))};
    patchRect = part;
    patching = true;
    return true;
}

void drawMapCells(int originColumn, int originRow) {
    const int width = mission.width, height = mission.height;
    for (int i = 0; i < ViewColumns; i++) {
        for (int j = 0; j < ViewRows; j++) {
            const int column = originColumn + i, row = originRow + j;
            if (column < 0 || column >= width || row < 0 || row >= height) continue;
            const int c = row * width + column;
            if (c >= MapCapacity) continue;
            const int16_t x = static_cast<int16_t>(CellWidth * i), y = static_cast<int16_t>(CellHeight * j);
            const uint8_t* tile = terrainTileOf(mission.terrainPlane[c]);
            const uint8_t* bottom = wallPieceOf(mission.bottomWallPlane[c], 0);
            const uint8_t* right = wallPieceOf(mission.rightWallPlane[c], 1);
            if (!keptSprite(tile, x, y)) drawSprite(tile, BackBuffer, x, y);
            if (!keptSprite(bottom, x, y + 13)) drawSprite(bottom, BackBuffer, x, static_cast<int16_t>(y + 13));
            if (!keptSprite(right, x + 15, y)) drawSprite(right, BackBuffer, static_cast<int16_t>(x + 15), y);
        }
    }
}

void drawObjects(int16_t originColumn, int16_t originRow, int16_t mode) {
    const int count = placedObjects();
    for (int n = 0; n < count; n++) {
        const ObjectEntry& o = mission.objects[n];
        int16_t i, j;
        if (!objectViewCell(o, originColumn, originRow, i, j)) continue;
        const int s = takeObjectSlot(i, j);  // also for one left to the shifted picture
        const int16_t x = static_cast<int16_t>(CellWidth * i + slotOffsetX[s]);
        const int16_t y = static_cast<int16_t>(CellHeight * j + slotOffsetY[s]);
        // Units of the selected route carry a tinted mark under their sprite.
        if (mode == ModeRoutes && isUnit(o.type) && mission.routeNumbers[n] == listSelection[ModeRoutes] + 1 &&
            !kept(x + 3, y + 2, 6, 6))
            tintBox(static_cast<int16_t>(x + 3), static_cast<int16_t>(y + 2), 6, 6, BackBuffer, tintTableA);
        const uint8_t* sprite = objectSpriteOf(o.type);
        if (!keptSprite(sprite, x, y)) drawSprite(sprite, BackBuffer, x, y);
    }
}

void drawTargets(int originColumn, int originRow) {
    const int count = boundedCount(mission.targetCount, TargetCapacity);
    for (int t = 0; t < count; t++) {
        const Target& target = mission.targets[t];
        int column, row;
        if (!targetCell(target, column, row)) continue;  // names no object, or no kind
        const int i = column - originColumn, j = row - originRow;
        if (i < 0 || i >= ViewColumns || j < 0 || j >= ViewRows) continue;
        const uint8_t* marker = targetMarkerOf(target.kind);
        if (!keptSprite(marker, CellWidth * i + 2, CellHeight * j + 2))
            drawSprite(marker, BackBuffer, static_cast<int16_t>(CellWidth * i + 2),
                       static_cast<int16_t>(CellHeight * j + 2));
        if (!kept(CellWidth * i, CellHeight * j, labelWidth, labelHeight))
            drawValue(static_cast<int16_t>(CellWidth * i), static_cast<int16_t>(CellHeight * j),
                      static_cast<int16_t>(t + 1));
    }
}

// Route points lie anywhere a file put them. A leg's boxes all have their
// corners near the segment between its ends, and only corners inside
// 1..299 x 1..169 are drawn, so a leg wholly beside the view is skipped
// without walking it; that also keeps far-off points out of the leg's
// 16-bit arithmetic.
void routeLeg(int x0, int y0, int x1, int y1, const uint8_t* table) {
    constexpr int Margin = 8;
    if (std::max(x0, x1) < -Margin || std::min(x0, x1) > 300 + Margin || std::max(y0, y1) < -Margin ||
        std::min(y0, y1) > 170 + Margin)
        return;
    if (std::min({x0, x1, y0, y1}) < -RouteFarAway || std::max({x0, x1, y0, y1}) > RouteFarAway) return;
    if (patching)
        drawRouteLegWithin(static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(x1),
                           static_cast<int16_t>(y1), BackBuffer, table, patchRect.x0, patchRect.y0, patchRect.x1,
                           patchRect.y1);
    else if (keeping)
        drawRouteLegAround(static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(x1),
                           static_cast<int16_t>(y1), BackBuffer, table, keepRect.x0, keepRect.y0, keepRect.x1,
                           keepRect.y1);
    else
        drawRouteLeg(static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(x1),
                     static_cast<int16_t>(y1), BackBuffer, table);
}

void drawRoutes(int16_t originColumn, int16_t originRow, int16_t mode) {
    if (mode < ModeObjects) return;
    // A shifted picture's boxes come from those kept in map pixels.
    if (keeping && routeBoxesAround(originColumn, originRow, mode, keepRect, BackBuffer)) return;
    const int count = boundedCount(mission.routeCount, RouteCapacity);
    for (int r = 0; r < count; r++) {
        const bool selected = r == listSelection[3];
        if (mode != ModeRoutes && !selected) continue;
        const uint8_t* table = selected ? tintTableA : tintTableB;
        const Route& route = mission.routes[r];
        const int n = boundedCount(route.pointCount, RoutePointCapacity);
        if (n == 0) continue;
        auto px = [&](int p) { return routePointX(route.x[p], originColumn); };
        auto py = [&](int p) { return routePointY(route.y[p], originRow); };
        for (int p = 0; p + 1 < n; p++) routeLeg(px(p), py(p), px(p + 1), py(p + 1), table);
        routeLeg(px(n - 1), py(n - 1), px(0), py(0), table);  // every route is a closed loop
    }
}

void drawMap(int16_t originColumn, int16_t originRow, int16_t mode) {
    drawMapCells(originColumn, originRow);
    drawObjects(originColumn, originRow, mode);
    drawTargets(originColumn, originRow);
    drawRoutes(originColumn, originRow, mode);
}

}  // namespace

void drawEditorScreen(int16_t originColumn, int16_t originRow, int16_t mode, int16_t kind) {
    erasePointer(BackBuffer, PointerSave);
    listLength[ModeRoutes] = static_cast<int8_t>(boundedCount(mission.routeCount, RouteCapacity) + 1);
    listLength[ModeTargets] = static_cast<int8_t>(boundedCount(mission.targetCount, TargetCapacity) + 1);
    clearFrame(BackBuffer, 100);
    drawSprite(menuSprite, BackBuffer, 0, 170);
    if (kind >= 0 && kind < 3) drawSprite(tarbtnSprite, BackBuffer, 105, kindButtonY[kind]);
    if (mode >= 0 && mode < 5) drawSprite(modebtnSprite, BackBuffer, modeButtonX[mode], modeButtonY[mode]);
    drawSelectedName(mode);
    if (overviewActive) {
        drawOverview(originColumn, originRow);
        drawSelectionOverview(originColumn, originRow);
    } else if (!mapLayerReuse(originColumn, originRow, mode)) {
        if (startPatching(originColumn, originRow, mode)) {
            mapLayerPatchFill(patchRect);
            drawMap(originColumn, originRow, mode);
            patching = false;
            if (mapLayerPatchDone(patchRect, spillRect)) drawMap(originColumn, originRow, mode);
        } else {
            const bool shifting = startKeeping(originColumn, originRow, mode);
            drawMap(originColumn, originRow, mode);
            keeping = false;
            if (shifting && mapLayerShiftFill(keepRect)) drawMap(originColumn, originRow, mode);
        }
        mapLayerKeep();
    }
    // Over the map picture, never part of it: what is selected, dragged or floats.
    if (!overviewActive) {
        drawSelectionMarks(originColumn, originRow);
        drawStrokeMarks(originColumn, originRow);
    }
    drawProblemMark(originColumn, originRow);  // over the kept picture, never in it
    drawSprite(menu2Sprite, BackBuffer, 286, 0);

    // The one-based cell under the pointer; past the map's far edges it keeps counting.
    int column = mouseX / CellWidth + scrollColumn - 11;
    int row = mouseY / CellHeight + scrollRow - 8;
    if (overviewActive) {
        // The cell under the pointer in the overview, and nothing beside its blocks.
        int c = 0, r = 0;
        const bool onCell = overviewCellAt(originColumn, originRow, mouseX, mouseY, c, r);
        column = onCell ? c + 1 : 0;
        row = onCell ? r + 1 : 0;
    }
    if (column > 0 && row > 0) drawPointerCell(static_cast<int16_t>(column), static_cast<int16_t>(row));
    drawValue(40, 192, mission.objectCount);
    drawValue(159, 186, mission.height);
    drawValue(WidthReadoutX, WidthReadoutY, mission.width);

    const int listMode = (mode >= 0 && mode < 5) ? mode : 0;
    const int first = listScroll[listMode] < 0 ? 0 : listScroll[listMode];
    const int k = listSelection[listMode] - first;
    if (k >= 0 && k < 8) {
        tintBox(290, static_cast<int16_t>(18 * k + 19), 27, 19, BackBuffer, tintTableA);
        tintBox(291, static_cast<int16_t>(18 * k + 20), 25, 17, BackBuffer, tintTableA);
    }
    drawSidePanel(static_cast<int16_t>(first), static_cast<int16_t>(listMode));
    drawLastingPanelNote();  // over the map, after the map's picture was kept
    drawPointer(cursorSprite, BackBuffer, PointerSave);
    flipFrame(BackBuffer);
}
