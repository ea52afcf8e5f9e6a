/*
 * Spots a double click on a list row and brings the item it stands for into view. Each new press
 * records its mode, item and tick, and a second press on the same item within DoubleClickTicks
 * counts as the double click. listItemCell turns the item into a map cell, and the scroll position
 * is moved only when that cell lies outside the 14 by 10 cell view. resetListFind clears the
 * recorded press.
 */
#include "editor/listfind.h"

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "editor/editor.h"

namespace {

uint32_t lastPressAt = 0;
int lastMode = -1, lastItem = -1;

// The list row (0..7) under the pointer, as the list's own click reads it.
int rowAt(int16_t y) {
    // Rows start at y 26, 18 pixels apart and 17 tall (26..42, 44..60, ...), so a y between rows
    // such as 43 gives -1.
    for (int i = 0; i < 8; i++)
        if (y >= 18 * i + 26 && y <= 18 * i + 42) return i;
    return -1;
}

bool inView(int column, int row) {
    return column >= viewOriginColumn && column < viewOriginColumn + 14 && row >= viewOriginRow &&
           row < viewOriginRow + 10;
}

}  // namespace

bool listItemCell(int mode, int item, int& column, int& row) {
    if (item < 0) return false;
    if (mode == ModeRoutes) {
        // A route with no points has no cell to find.
        if (item >= mission.routeCount || item >= RouteCapacity || mission.routes[item].pointCount <= 0) return false;
        column = mission.routes[item].x[0];
        row = mission.routes[item].y[0];
        return true;
    }
    if (mode == ModeTargets) {
        if (item >= mission.targetCount || item >= TargetCapacity) return false;
        return targetCell(mission.targets[item], column, row);
    }
    if (mode == ModeObjects) {
        // The first placed object whose type code matches the listed kind.
        if (item >= ObjectKinds) return false;
        for (int n = 0; n < placedObjects(); n++)
            if (mission.objects[n].type == objectTypeCodes[item]) {
                column = static_cast<int8_t>(mission.objects[n].x);
                row = static_cast<int8_t>(mission.objects[n].y);
                return true;
            }
    }
    return false;
}

void listDoubleClick() {
    if (pressState != PressIdle || mouseX < 295 || mouseX > 318) return;
    const int mode = currentMode;
    const int row = rowAt(mouseY);
    if (mode < ModeTerrain || mode > ModeTargets || row < 0) {
        lastItem = -1;
        return;
    }
    const int item = listScroll[mode] + row;
    const uint32_t now = ElapsedTicks;
    // Unsigned subtraction keeps the difference right even when ElapsedTicks wraps.
    const bool second = mode == lastMode && item == lastItem && now - lastPressAt <= DoubleClickTicks;
    lastMode = mode;
    lastItem = second ? -1 : item;  // a third press starts again
    lastPressAt = now;
    int column = 0, cellRow = 0;
    if (!second || !listItemCell(mode, item, column, cellRow) || inView(column, cellRow)) return;
    // The main loop keeps the view's origin 12 columns and 9 rows before
    // the scroll position, and clamps it to the map.
    scrollColumn = static_cast<int16_t>(column - 7 + 12);
    // The scroll position is set so the cell lands 7 columns and 5 rows into the view: for cell
    // (40, 30), scrollColumn is 45 and the origin 33, so column 40 is the view's eighth; scrollRow
    // is 34 and the origin row 25, so row 30 is its sixth.
    scrollRow = static_cast<int16_t>(cellRow - 5 + 9);
}

void resetListFind() {
    lastMode = lastItem = -1;
    lastPressAt = 0;
}
