/*
 * Shift-drawn strokes on the map, plus the eyedropper and replace-all. strokeBegin picks the kind
 * from the mode, the button and the strip under the pointer, and stores the press cell as the
 * anchor. strokeDragTo only moves the reached cell, which the marks and the readout draw from.
 * strokeFinish applies the stroke between the anchor and the release cell. forEachEdge serves the
 * finish, the marks and the readout, so the preview shows the same edges the release sets.
 */
#include "editor/strokes.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "devices/mouse.h"
#include "editor/editor.h"
#include "editor/marks.h"
#include "editor/panelnote.h"
#include "mission/terrainfill.h"

namespace {

enum StrokeKind : uint8_t { StrokeNone, StrokeRectangle, StrokeRightRun, StrokeBottomRun, StrokeOutline };

StrokeKind kind = StrokeNone;
// Read only by wall strokes; strokeBegin sets it from the button.
bool setting = true;  // the left button sets walls, the right one clears them
// The anchor is the press cell; the reached cell is the last one dragged to.
int anchorColumn = 0, anchorRow = 0, reachedColumn = 0, reachedRow = 0;

bool pointerOverMapView() { return mouseX >= 0 && mouseX <= 285 && mouseY >= 0 && mouseY <= 169; }

// The strip of the cell under the pointer that a plain click toggles: 0 the
// right edge (it wins where they meet), 1 the bottom edge, -1 neither.
int stripUnderPointer() {
    // Cells are 21 x 17 pixels from the view's corner: dx 13..20 is the right strip and dy 11..16
    // the bottom one, so mouseX 40 gives dx 19, the right strip.
    const int dx = mouseX % 21, dy = mouseY % 17;
    if (dx >= 13) return 0;
    if (dy >= 11) return 1;
    return -1;
}

// One edge of the map: false (nothing done) off the map.
void setEdge(uint8_t* plane, int column, int row, uint8_t wall) {
    // Off-map edges are skipped here, so forEachEdge need not clip its runs and outlines.
    if (column < 0 || column >= mission.width || row < 0 || row >= mission.height) return;
    const int i = row * mission.width + column;
    if (i < MapCapacity) plane[i] = wall;
}

// A run goes along the row when the pointer moved more columns than rows.
bool runAlongRow(int column, int row) { return std::abs(column - anchorColumn) > std::abs(row - anchorRow); }

// Calls edge(plane, column, row) for every edge the stroke ending at (column, row) covers.
template <typename F>
void forEachEdge(int column, int row, F edge) {
    // A run keeps to the anchor's row or column and uses only the other coordinate of the end.
    // Anchor (2, 3) and end (6, 4) move 4 columns and 1 row, so the run covers columns 2..6 of row
    // 3, five edges. Equal moves go down the column.
    const int c0 = std::min(anchorColumn, column), c1 = std::max(anchorColumn, column);
    const int r0 = std::min(anchorRow, row), r1 = std::max(anchorRow, row);
    if (kind == StrokeRightRun || kind == StrokeBottomRun) {
        uint8_t* plane = kind == StrokeRightRun ? mission.rightWallPlane : mission.bottomWallPlane;
        if (runAlongRow(column, row))
            for (int c = c0; c <= c1; c++) edge(plane, c, anchorRow);
        else
            for (int r = r0; r <= r1; r++) edge(plane, anchorColumn, r);
    } else if (kind == StrokeOutline) {
        // The top and left sides are the edges of the row above and the column
        // to the left; against the map's top or left side there are none.
        for (int c = c0; c <= c1; c++) {
            // Anchor (2, 2) to end (3, 3) gives four bottom edges, in rows 1 and 3, and four right
            // edges, in columns 1 and 3.
            if (r0 > 0) edge(mission.bottomWallPlane, c, r0 - 1);
            edge(mission.bottomWallPlane, c, r1);
        }
        for (int r = r0; r <= r1; r++) {
            if (c0 > 0) edge(mission.rightWallPlane, c0 - 1, r);
            edge(mission.rightWallPlane, c1, r);
        }
    }
}

// Selects item and scrolls the least distance that shows it among the eight rows scroll..scroll +
// 7, then stops at listLength - 7 as the arrows do: item 20 from scroll 0 gives scroll 13.
void scrollListTo(int mode, int item) {
    listSelection[mode] = int8_t(item);
    int scroll = listScroll[mode];
    if (item < scroll) scroll = item;
    if (item > scroll + 7) scroll = item - 7;
    scroll = std::min(scroll, std::max(0, listLength[mode] - 7));
    listScroll[mode] = int8_t(std::max(scroll, 0));
}

}  // namespace

bool strokeBegin(int column, int row, bool left) {
    // Cleared first, so the right button in terrain mode, or any other mode, starts nothing and
    // returns false; the anchor is still set.
    kind = StrokeNone;
    if (currentMode == ModeTerrain && left) {
        kind = StrokeRectangle;
    } else if (currentMode == ModeWalls) {
        const int strip = stripUnderPointer();
        kind = strip == 0 ? StrokeRightRun : strip == 1 ? StrokeBottomRun : StrokeOutline;
        setting = left;
    }
    anchorColumn = reachedColumn = column;
    anchorRow = reachedRow = row;
    return kind != StrokeNone;
}

void strokeDragTo(int column, int row) {
    reachedColumn = column;
    reachedRow = row;
}

void strokeFinish(int column, int row) {
    // Kind is cleared before anything else, so every early return below leaves no stroke under
    // way.
    const StrokeKind done = kind;
    kind = StrokeNone;
    if (done == StrokeRectangle) {
        const int selected = listSelection[ModeTerrain];
        if (selected < 0 || selected >= TerrainKinds) return;
        // A click without moving is the flood fill it always was.
        if (column == anchorColumn && row == anchorRow) {
            fillTerrain(mission, int16_t(column), int16_t(row), uint8_t(selected));
            return;
        }
        for (int r = std::min(anchorRow, row); r <= std::max(anchorRow, row); r++)
            for (int c = std::min(anchorColumn, column); c <= std::max(anchorColumn, column); c++)
                if (r * mission.width + c < MapCapacity) mission.terrainPlane[r * mission.width + c] = uint8_t(selected);
        return;
    }
    if (done == StrokeNone) return;
    const int selected = listSelection[ModeWalls];
    // Clearing needs no valid selection: it writes 0, which stands for no wall, and a set wall is
    // stored as selection + 1.
    if (setting && (selected < 0 || selected >= WallKinds)) return;
    const uint8_t wall = setting ? uint8_t(selected + 1) : 0;
    // forEachEdge reads kind, so it is put back for the call and cleared after.
    kind = done;
    forEachEdge(column, row, [&](uint8_t* plane, int c, int r) { setEdge(plane, c, r, wall); });
    kind = StrokeNone;
}

void strokeCancel() { kind = StrokeNone; }
bool strokeUnderWay() { return kind != StrokeNone; }

// Off the map or with no valid selection it returns 0 without a note; otherwise the note shows
// even when nothing changed, as when the clicked terrain is already the selected one.
int replaceAllTerrain(int column, int row) {
    if (column < 0 || column >= mission.width || row < 0 || row >= mission.height) return 0;
    const int selected = listSelection[ModeTerrain];
    if (selected < 0 || selected >= TerrainKinds) return 0;
    const int cells = mapCellCount(mission);
    const uint8_t from = mission.terrainPlane[row * mission.width + column];
    int changed = 0;
    if (from != selected)
        for (int i = 0; i < cells; i++)
            if (mission.terrainPlane[i] == from) {
                mission.terrainPlane[i] = uint8_t(selected);
                changed++;
            }
    const std::string note = std::to_string(changed) + (changed == 1 ? " CELL CHANGED" : " CELLS CHANGED");
    showPanelNote(note.c_str());
    return changed;
}

void eyedropperPick() {
    if (!pointerOverMapView()) return;
    const int column = hoverColumn, row = hoverRow;
    if (column < 0 || column >= mission.width || row < 0 || row >= mission.height) return;
    const int i = row * mission.width + column;
    if (i >= MapCapacity) return;
    if (currentMode == ModeTerrain) {
        if (mission.terrainPlane[i] < TerrainKinds) scrollListTo(ModeTerrain, mission.terrainPlane[i]);
    } else if (currentMode == ModeWalls) {
        const int strip = stripUnderPointer();
        if (strip < 0) return;
        const uint8_t wall = strip == 0 ? mission.rightWallPlane[i] : mission.bottomWallPlane[i];
        if (wall >= 1 && wall <= WallKinds) scrollListTo(ModeWalls, wall - 1);
    } else if (currentMode == ModeObjects) {
        // Counted for the current origin first, as the map tools require before reading
        // cellObjectCount.
        countObjectsPerCell(viewOriginColumn, viewOriginRow);
        const int16_t o = pickObjectAt(int16_t(column), int16_t(row), mouseX, mouseY);
        if (o < 0) return;
        // The first list entry with the object's type code becomes the selection.
        for (int k = 0; k < ObjectKinds; k++)
            if (objectTypeCodes[k] == mission.objects[o].type) {
                scrollListTo(ModeObjects, k);
                return;
            }
    }
}

bool handleStrokeKey(const LabelledKey& key) {
    if (key.label != 'p' || (key.mods & (KeyModCtrl | KeyModShift | KeyModAlt))) return false;
    // An auto-repeat is taken but does nothing, so holding P picks once.
    if (!(key.mods & KeyModRepeat)) eyedropperPick();
    return true;
}

void drawStrokeMarks(int16_t originColumn, int16_t originRow) {
    if (kind == StrokeNone) return;
    if (kind == StrokeRectangle) {
        int x0, y0, x1, y1;
        if (cellRectPixels(anchorColumn, anchorRow, reachedColumn, reachedRow, originColumn, originRow, x0, y0, x1, y1))
            drawMarkFrame(x0, y0, x1, y1);
        return;
    }
    forEachEdge(reachedColumn, reachedRow, [&](uint8_t* plane, int c, int r) {
        // Each box straddles the edge's pixel line: the right one at x + 21, the bottom one at y +
        // 17.
        if (c < 0 || c >= mission.width || r < 0 || r >= mission.height) return;
        const int x = (c - originColumn) * 21, y = (r - originRow) * 17;
        if (plane == mission.rightWallPlane)
            drawMarkBox(x + 18, y, x + 22, y + 16);
        else
            drawMarkBox(x, y + 14, x + 20, y + 18);
    });
}

bool strokeReadout(char* text, size_t size) {
    if (kind == StrokeNone) return false;
    if (kind == StrokeRightRun || kind == StrokeBottomRun) {
        // A run's length in edges.
        int edges = 0;
        forEachEdge(reachedColumn, reachedRow, [&](uint8_t*, int, int) { edges++; });
        std::snprintf(text, size, "%d", edges);
    } else {
        // Both sizes count cells inclusively: anchor (2, 3) to (7, 6) reads 6 X 4.
        std::snprintf(text, size, "%d X %d", std::abs(reachedColumn - anchorColumn) + 1,
                      std::abs(reachedRow - anchorRow) + 1);
    }
    return true;
}

void strokesReset() { kind = StrokeNone; }
