/*
 * Keeps the editor's area selection, its own clipboard and the floating paste stamp as file-level
 * state that the public functions share. A Ctrl drag records an anchor cell and a reached cell,
 * and only selectionDragFinish turns them into a clamped rectangle through select. Copy fills the
 * clipboard, and the desktop's as JSON when the platform offers it; cut and delete clear the cells
 * between two historyCommit calls. pasteBegin chooses a stamp that floats under the pointer until
 * stampPlace pastes it or stampDrop lets it go. selectionPass and selectionMissionReplaced end a
 * selection whose map size or mission identity changed.
 */
#include "editor/selection.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "devices/mouse.h"
#include "editor/editor.h"
#include "editor/history.h"
#include "editor/marks.h"
#include "editor/overview.h"
#include "editor/panelnote.h"
#include "editor/stamppicture.h"
#include "graphics/frame.h"

namespace {

bool active = false;
CellRect selection{0, 0, 0, 0};
int16_t selectedWidth = 0, selectedHeight = 0;  // the map's size when it was selected
// The missionIdentity value when the selection was made; selectionPass ends the selection once it
// differs.
uint32_t selectedIn = 0;

bool dragging = false;
int anchorColumn = 0, anchorRow = 0, reachedColumn = 0, reachedRow = 0;

// The editor's own last copy, the mission it came from and the text it gave the desktop.
Area clipboard;
bool clipboardFull = false;
uint32_t clipboardFrom = 0;
std::string clipboardText;

Area stamp;
uint32_t stampGeneration = 0;  // counts the stamps taken up
bool floating = false;
// True only when the stamp came from the editor's clipboard and that copy was taken in the mission
// now in memory.
bool stampKeepsRoutes = false;

// Raised by selectionMissionReplaced, so the identity changes even when the history generation
// does not.
uint32_t replacedMissions = 0;

// Which mission is in memory: another one after Open or New.
uint32_t missionIdentity() { return historyGeneration() * 65536u + replacedMissions; }

// Orders and clamps both corners into the map. Example on a 10 by 6 map: select(5, 3, 2, 7) gives
// left 2, top 3, right 5, bottom clamp(7, 0, 5) = 5, so the rectangle {2, 3, 4, 3}.
void select(int c0, int r0, int c1, int r1) {
    const int left = std::clamp(std::min(c0, c1), 0, mission.width - 1);
    const int top = std::clamp(std::min(r0, r1), 0, mission.height - 1);
    const int right = std::clamp(std::max(c0, c1), 0, mission.width - 1);
    const int bottom = std::clamp(std::max(r0, r1), 0, mission.height - 1);
    selection = CellRect{int16_t(left), int16_t(top), int16_t(right - left + 1), int16_t(bottom - top + 1)};
    active = true;
    selectedWidth = mission.width;
    selectedHeight = mission.height;
    selectedIn = missionIdentity();
}

// Example: countText(2, "TARGET REMOVED", "TARGETS REMOVED") gives "2 TARGETS REMOVED".
std::string countText(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

void clearArea(const CellRect& r) {
    const int w = mission.width;
    const int selected = listSelection[ModeTerrain];
    // The terrain list's selection fills the cells; an out-of-range selection falls back to
    // terrain 0.
    const uint8_t terrain = uint8_t(selected >= 0 && selected < TerrainKinds ? selected : 0);
    // Each cell loses its own bottom and right walls.
    for (int row = r.row; row < r.row + r.height; row++)
        for (int column = r.column; column < r.column + r.width; column++) {
            const int i = row * w + column;
            mission.terrainPlane[i] = terrain;
            mission.bottomWallPlane[i] = 0;
            mission.rightWallPlane[i] = 0;
        }
    // The area's top and left sides are the edges of its neighbours.
    if (r.row > 0)
        for (int column = r.column; column < r.column + r.width; column++)
            mission.bottomWallPlane[(r.row - 1) * w + column] = 0;
    if (r.column > 0)
        for (int row = r.row; row < r.row + r.height; row++) mission.rightWallPlane[row * w + r.column - 1] = 0;

    // The count before the removals; the drop afterwards is reported as removed targets.
    const int targetsBefore = mission.targetCount;
    bool commandoStays = false;
    // Walks from the last object to the first. Object 0 is never removed, only noted, so the note
    // can say the commando stays.
    for (int n = placedObjects() - 1; n >= 0; n--) {
        const ObjectEntry& o = mission.objects[n];
        // Object cells are read as signed bytes.
        const int x = int8_t(o.x), y = int8_t(o.y);
        if (x < r.column || x >= r.column + r.width || y < r.row || y >= r.row + r.height) continue;
        if (n == 0)
            commandoStays = true;
        else
            removeObject(int16_t(n));
    }
    const int targetsGone = targetsBefore - mission.targetCount;
    if (targetsGone > 0)
        showPanelNote(countText(targetsGone, "TARGET REMOVED", "TARGETS REMOVED").c_str());
    else if (commandoStays)
        showPanelNote("THE COMMANDO STAYS");
}

// Bounds are inclusive pixel coordinates of the map view.
bool pointerOverMapView() { return mouseX >= 0 && mouseX <= 285 && mouseY >= 0 && mouseY <= 169; }

// The stamp's cells, walls and objects with its top-left cell at view cell
// (vc, vr), as a pasted area's cells would show them.
void drawStampSprites(uint8_t* frame, int vc, int vr, int columns, int rows, bool top, bool left) {
    // Cells are 21 by 17 pixels; a bottom wall is drawn 13 pixels down and a right wall 15 pixels
    // across.
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) {
            const int16_t x = int16_t(21 * (vc + c)), y = int16_t(17 * (vr + r));
            const int k = r * stamp.width + c;
            drawSprite(terrainTileOf(stamp.terrain[k]), frame, x, y);
            drawSprite(wallPieceOf(stamp.bottom[k], 0), frame, x, int16_t(y + 13));
            drawSprite(wallPieceOf(stamp.right[k], 1), frame, int16_t(x + 15), y);
        }
    // Walls along the stamp's top come from stamp.top and sit in the bottom-wall position of the
    // row above.
    if (top)
        for (int c = 0; c < columns; c++)
            drawSprite(wallPieceOf(stamp.top[c], 0), frame, int16_t(21 * (vc + c)), int16_t(17 * (vr - 1) + 13));
    if (left)
        for (int r = 0; r < rows; r++)
            drawSprite(wallPieceOf(stamp.left[r], 1), frame, int16_t(21 * (vc - 1) + 15), int16_t(17 * (vr + r)));
    // Objects in their slots, as a cell of them would show them.
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) {
            // Only objects with a nonzero type count toward the cell's slots.
            int total = 0;
            for (int i = 0; i < stamp.objectCount; i++)
                total += stamp.objects[i].column == c && stamp.objects[i].row == r && stamp.objects[i].type != 0;
            int taken = 0;
            for (int i = 0; i < stamp.objectCount; i++) {
                const AreaObject& o = stamp.objects[i];
                if (o.column != c || o.row != r || o.type == 0) continue;
                // The k-th object of a cell holding q goes to slot q - 1 - k. With 3 objects the
                // slots are 2, 1, 0; with 9, the seventh object takes slot 0 and the rest share it
                // through the max.
                const int s = std::max(0, std::min(total, MaxObjectsPerCell) - 1 - taken++);
                drawSprite(objectSpriteOf(o.type), frame, int16_t(21 * (vc + c) + slotOffsetX[s]),
                           int16_t(17 * (vr + r) + slotOffsetY[s]));
            }
        }
}

void drawStamp() {
    // Nothing is drawn unless a stamp floats and the pointer is over the map view.
    if (!floating || !pointerOverMapView()) return;
    // Example: mouseX 100 and mouseY 40 give view cell (4, 2).
    const int vc = mouseX / 21, vr = mouseY / 17;
    int x0, y0, x1, y1;
    cellRectPixels(vc, vr, vc + stamp.width - 1, vr + stamp.height - 1, 0, 0, x0, y0, x1, y1);
    // The part of the stamp the view's right and bottom edges leave.
    const int columns = std::min<int>(stamp.width, 14 - vc), rows = std::min<int>(stamp.height, 10 - vr);
    // Edge walls are drawn only when a view cell lies above or to the left to hold them.
    const bool top = stamp.hasTop && vr > 0, left = stamp.hasLeft && vc > 0;
    // stampGeneration lets the cached picture tell one stamp from the next.
    StampPlacement at{stampGeneration, vc, vr, columns, rows, top, left, 0, 0, 0, 0};
    // The walls of the row above and the column to the left reach into them.
    checkerBox(x0 - 21, y0 - 17, x1, y1, at.checkerX0, at.checkerY0, at.checkerX1, at.checkerY1);
    // When plainDrawing is set or the cached picture is not ready, the sprites go straight into
    // BackBuffer between keepMapPixels and checkerMapPixels.
    if (plainDrawing || !drawStampPicture(at, drawStampSprites)) {
        keepMapPixels(x0 - 21, y0 - 17, x1, y1);
        drawStampSprites(BackBuffer, vc, vr, columns, rows, top, left);
        checkerMapPixels(x0 - 21, y0 - 17, x1, y1);
    }
    drawMarkFrame(x0, y0, x1, y1);
}

}  // namespace

bool selectionActive() { return active; }
CellRect selectionRect() { return selection; }
void selectionEnd() { active = false; }

void selectAll() { select(0, 0, mission.width - 1, mission.height - 1); }

void selectionDragBegin(int column, int row) {
    dragging = true;
    anchorColumn = reachedColumn = column;
    anchorRow = reachedRow = row;
}

void selectionDragTo(int column, int row) {
    reachedColumn = column;
    reachedRow = row;
}

// A finish without a begin is ignored; the selection changes only here.
void selectionDragFinish(int column, int row) {
    if (!dragging) return;
    dragging = false;
    select(anchorColumn, anchorRow, column, row);
}

void selectionDragCancel() { dragging = false; }

bool copySelection() {
    if (!active) {
        showPanelNote("CTRL+DRAG SELECTS AN AREA");
        return false;
    }
    copyArea(mission, selection.column, selection.row, selection.width, selection.height, clipboard);
    clipboardFull = true;
    // Remembered so a later paste knows whether the copy's routes still apply.
    clipboardFrom = missionIdentity();
    // Kept so pasteBegin can recognise its own copy coming back from the desktop.
    clipboardText = areaToJson(clipboard);
    if (platform->clipboardSet) platform->clipboardSet(clipboardText.c_str());
    return true;
}

void cutSelection() {
    if (!copySelection()) return;
    // The clearing sits between two commits, so it is a step of its own in the history.
    historyCommit();
    clearArea(selection);
    historyCommit();
}

void deleteSelection() {
    // Without a selection Delete does nothing, as it always did.
    if (!active) return;
    historyCommit();
    clearArea(selection);
    historyCommit();
}

bool pasteBegin() {
    std::string text;
    static Area desktop;
    // desktop is static and is overwritten by each parse.
    const bool fromDesktop = platform->clipboardGet && platform->clipboardGet(text) && areaFromJson(text, desktop);
    // Desktop text equal to the editor's own copy uses the clipboard instead, so routes can be
    // kept within the same mission.
    if (fromDesktop && !(clipboardFull && text == clipboardText)) {
        stamp = desktop;
        stampKeepsRoutes = false;
    } else if (clipboardFull) {
        stamp = clipboard;
        stampKeepsRoutes = clipboardFrom == missionIdentity();
    } else {
        showPanelNote("NO AREA TO PASTE");
        return false;
    }
    floating = true;
    // The new generation makes the cached stamp picture be drawn again.
    stampGeneration++;
    return true;
}

bool stampFloating() { return floating; }
const Area& stampArea() { return stamp; }
void stampDrop() { floating = false; }

bool stampPlace() {
    if (!floating) return false;
    // The stamp's top-left cell goes to the hovered cell; a refusal leaves the stamp floating.
    const PasteCheck check = checkPaste(mission, stamp, hoverColumn, hoverRow);
    if (check.status != PasteFits) {
        showPanelNote(pasteRefusalText(check).c_str());
        return false;
    }
    // Units take the selected route; "NEW.." names a route not yet drawn.
    const int route = listSelection[ModeRoutes];
    // Route numbers are one-based and 0 means none. Example with routeCount 3: selection 1 gives
    // 2, selection 3 (the NEW.. row) gives 0.
    const uint8_t unitRoute = uint8_t(route >= 0 && route < mission.routeCount ? route + 1 : 0);
    historyCommit();
    pasteArea(mission, stamp, hoverColumn, hoverRow, stampKeepsRoutes, unitRoute);
    historyCommit();
    return true;
}

bool handleSelectionKey(const LabelledKey& key) {
    // Only Ctrl, Shift and Alt count as modifiers; the repeat flag is read apart.
    const uint8_t mods = key.mods & (KeyModCtrl | KeyModShift | KeyModAlt);
    const bool repeat = (key.mods & KeyModRepeat) != 0;
    // Delete is taken even when held, but only the first press deletes.
    if (key.label == KeyLabelDelete && mods == 0) {
        if (!repeat) deleteSelection();
        return true;
    }
    if (mods != KeyModCtrl) return false;
    switch (key.label) {
    // Ctrl+A acts on repeats too, since selecting again changes nothing.
    case 'a': selectAll(); return true;
    case 'c': if (!repeat) copySelection(); return true;
    case 'x': if (!repeat) cutSelection(); return true;
    case 'v': if (!repeat) pasteBegin(); return true;
    default: return false;
    }
}

void selectionPass() {
    if (active && (mission.width != selectedWidth || mission.height != selectedHeight || selectedIn != missionIdentity()))
        active = false;
}

void selectionMissionReplaced() {
    replacedMissions++;
    active = false;
}

void drawSelectionMarks(int16_t originColumn, int16_t originRow) {
    int x0, y0, x1, y1;
    // A drag in progress is framed instead of the current selection.
    if (dragging) {
        if (cellRectPixels(anchorColumn, anchorRow, reachedColumn, reachedRow, originColumn, originRow, x0, y0, x1, y1))
            drawMarkFrame(x0, y0, x1, y1);
    } else if (active) {
        if (cellRectPixels(selection.column, selection.row, selection.column + selection.width - 1,
                           selection.row + selection.height - 1, originColumn, originRow, x0, y0, x1, y1))
            drawMarkFrame(x0, y0, x1, y1);
    }
    drawStamp();
}

void drawSelectionOverview(int16_t originColumn, int16_t originRow) {
    int c0, r0, c1, r1;
    if (dragging) {
        c0 = std::min(anchorColumn, reachedColumn), c1 = std::max(anchorColumn, reachedColumn);
        r0 = std::min(anchorRow, reachedRow), r1 = std::max(anchorRow, reachedRow);
    } else if (active) {
        c0 = selection.column, c1 = selection.column + selection.width - 1;
        r0 = selection.row, r1 = selection.row + selection.height - 1;
    } else {
        return;
    }
    const OverviewLayout l = overviewLayout(originColumn, originRow);
    // A block size of zero or less means nothing is drawn.
    if (l.block <= 0) return;
    // The frame lies on the blocks' outer pixels (blocks may be two pixels).
    r0 = std::max(r0, l.firstRow);
    r1 = std::min(r1, l.firstRow + l.rows - 1);
    if (r1 < r0) return;
    // Example with block 2, left 10 and firstColumn 0: columns 3 to 4 give x from 16 to 10 + 5 * 2
    // - 1 = 19.
    drawMarkFrame(l.left + (c0 - l.firstColumn) * l.block, l.top + (r0 - l.firstRow) * l.block,
                  l.left + (c1 - l.firstColumn + 1) * l.block - 1, l.top + (r1 - l.firstRow + 1) * l.block - 1);
}

bool selectionReadout(char* text, size_t size) {
    if (dragging)
        std::snprintf(text, size, "%d X %d", std::abs(reachedColumn - anchorColumn) + 1, std::abs(reachedRow - anchorRow) + 1);
    else if (active)
        std::snprintf(text, size, "%d X %d", selection.width, selection.height);
    return dragging || active;
}

// The stamp's contents stay, but nothing floats and the clipboard holds nothing.
void selectionReset() {
    active = dragging = floating = false;
    clipboardFull = false;
    clipboardText.clear();
    clipboard.width = clipboard.height = 0;
    clipboard.objectCount = 0;
}
