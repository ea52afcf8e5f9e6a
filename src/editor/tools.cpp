// What a mouse click does to the mission in each mode.
//
// Who checks what. Every function here re-checks the pointer region and the
// mode it needs and never indexes an array with an unchecked value, so calling
// one at the wrong moment edits nothing. The press logic is the caller's:
//
//   leftClickList()      caller: left button down, on every pass of the press
//                        (any pressState). Checks itself: mouseX 295..318,
//                        currentMode 0..4. Paces the scroll arrows with TickCounter.
//   leftClickMapTool()   caller: left button down and pressState PressIdle, or
//                        PressHandled in terrain mode. Checks itself: pointer in
//                        the map view (x 0..285, y 0..169), hoverColumn/hoverRow
//                        on the map (the caller sets them for this pass), the mode.
//   rightClickMapTool()  caller: right button down, left button up, pressState
//                        PressIdle. Checks itself: objects or routes mode, pointer
//                        in the map view, hover cell on the map.
//   rightClickList()     caller: as rightClickMapTool. Checks itself: routes or
//                        targets mode, mouseX 295..318, the row is the selected one.
//
// The map tools read cellObjectCount, so the view must have been counted for the
// current view origin since the objects last changed.
#include <algorithm>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "editor/editor.h"
#include "editor/limitnotes.h"
#include "editor/navigation.h"
#include "mission/terrainfill.h"

namespace {

constexpr int16_t ListLeft = 295, ListRight = 318;

bool pointerInMapView() { return mouseX >= 0 && mouseX <= 285 && mouseY >= 0 && mouseY <= 169; }

bool hoverOnMap() {
    return hoverColumn >= 0 && hoverColumn < mission.width && hoverRow >= 0 && hoverRow < mission.height &&
           hoverRow * mission.width + hoverColumn < MapCapacity;
}

bool pointerInList() { return mouseX >= ListLeft && mouseX <= ListRight; }

// The list row (0..7) under the pointer, or -1 on the line between rows or off the rows.
int listRowAt(int16_t y) {
    for (int i = 0; i < 8; i++)
        if (y >= 18 * i + 26 && y <= 18 * i + 42) return i;
    return -1;
}

void placeObject(int vc, int vr) {
    const int selected = listSelection[ModeObjects];
    if (mission.objectCount < 0 || mission.objectCount >= MaxObjects) return noteLimit(NoteObjectsFull);
    if (cellObjectCount[vc][vr] >= MaxObjectsPerCell) return noteLimit(NoteCellFull);
    if (selected < 0 || selected >= ObjectKinds) return;
    const int n = mission.objectCount;
    mission.objects[n] = {static_cast<uint8_t>(hoverColumn), static_cast<uint8_t>(hoverRow),
                          objectTypeCodes[selected]};
    mission.routeNumbers[n] = static_cast<uint8_t>(listSelection[ModeRoutes] + 1);
    mission.objectCount = static_cast<int16_t>(n + 1);
}

// The "NEW.." row of the routes list is item routeCount: the screen keeps
// listLength[3] at routeCount + 1, and this holds also before a first frame.
void addRoutePoint() {
    const int r = listSelection[ModeRoutes];
    if (r < 0 || r >= RouteCapacity) return;
    Route& route = mission.routes[r];
    const bool isNew = r == mission.routeCount;
    if (isNew) route.pointCount = 0;
    const int p = route.pointCount;
    if (isNew && mission.routeCount >= MaxRoutes) noteLimit(NoteRoutesFull);
    else if (p >= MaxRoutePoints) noteLimit(NoteRoutePointsFull);
    if (p < 0 || p >= RoutePointCapacity) return;
    // At the limit the click lands on the point past the last one and is not counted.
    route.x[p] = hoverColumn;
    route.y[p] = hoverRow;
    if (p < MaxRoutePoints) route.pointCount = static_cast<int16_t>(p + 1);
    if (isNew && mission.routeCount < MaxRoutes) mission.routeCount++;
}

void setTarget() {
    if (mission.targetCount < 0 || mission.targetCount >= MaxTargets) return noteLimit(NoteTargetsFull);
    int16_t object = -1;
    if (targetKind != TargetGo) {
        object = pickObjectAt(hoverColumn, hoverRow, mouseX, mouseY);
        if (object < 0) return;
    }
    const int t = listSelection[ModeTargets];
    if (t < 0 || t > mission.targetCount) return;
    Target& target = mission.targets[t];
    target.kind = static_cast<uint8_t>(targetKind);
    target.reference = targetKind == TargetGo ? static_cast<int16_t>(hoverColumn * 256 + hoverRow) : object;
    if (t == mission.targetCount) {
        mission.targetCount = static_cast<int16_t>(t + 1);
        target.flag = targetKind == TargetGo ? 1 : 0;
    }
}

void removeRoutePoint() {
    const int r = listSelection[ModeRoutes];
    if (r < 0 || r >= RouteCapacity) return;
    Route& route = mission.routes[r];
    const int n = std::min<int>(route.pointCount, RoutePointCapacity);
    for (int p = 0; p < n; p++) {
        if (route.x[p] != hoverColumn || route.y[p] != hoverRow) continue;
        for (int q = p; q + 1 < n; q++) {
            route.x[q] = route.x[q + 1];
            route.y[q] = route.y[q + 1];
        }
        route.pointCount = static_cast<int16_t>(n - 1);
        return;
    }
}

bool namesObject(const Target& t, int16_t index) { return t.kind <= TargetTake && t.reference == index; }

}  // namespace

void leftClickMapTool() {
    if (!pointerInMapView() || !hoverOnMap()) return;
    const int vc = mouseX / 21, vr = mouseY / 17;
    const int dx = mouseX - 21 * vc, dy = mouseY - 17 * vr;
    switch (currentMode) {
    case ModeTerrain:
        // A drag paints cell by cell. Shift+click's fill is a stroke's (the
        // modifiers of the press decide), so Shift pressed mid-drag changes nothing.
        mission.terrainPlane[hoverRow * mission.width + hoverColumn] = static_cast<uint8_t>(listSelection[ModeTerrain]);
        break;
    case ModeWalls:
        // The right strip wins over the bottom strip where they meet.
        if (dx >= 13)
            toggleWall(hoverColumn, hoverRow, 0);
        else if (dy >= 11)
            toggleWall(hoverColumn, hoverRow, 1);
        break;
    case ModeObjects:
        placeObject(vc, vr);
        break;
    case ModeRoutes:
        addRoutePoint();
        break;
    case ModeTargets:
        setTarget();
        break;
    default:
        break;
    }
}

void rightClickMapTool() {
    if (!pointerInMapView() || !hoverOnMap()) return;
    if (currentMode == ModeObjects) {
        const int16_t o = pickObjectAt(hoverColumn, hoverRow, mouseX, mouseY);
        if (o >= 0) removeObject(o);
    } else if (currentMode == ModeRoutes) {
        removeRoutePoint();
    }
}

void removeObject(int16_t index) {
    if (index < 0 || index >= placedObjects()) return;
    // Targets that named the removed object go with it, so that none of them
    // silently passes to the object moved into its slot or to no object at all.
    for (int j = std::min<int>(mission.targetCount, TargetCapacity) - 1; j >= 0; j--) {
        if (!namesObject(mission.targets[j], index)) continue;
        deleteTarget(static_cast<int16_t>(j));
        // Keep the selection on the target (or "NEW..") it stood on.
        if (j < listSelection[ModeTargets]) listSelection[ModeTargets]--;
    }
    const int16_t m = static_cast<int16_t>(placedObjects() - 1);
    mission.objectCount = m;
    mission.objects[index] = mission.objects[m];
    mission.routeNumbers[index] = mission.routeNumbers[m];
    const int targets = std::min<int>(mission.targetCount, TargetCapacity);
    for (int j = 0; j < targets; j++)
        if (namesObject(mission.targets[j], m)) mission.targets[j].reference = index;
}

void leftClickList() {
    if (!pointerInList() || currentMode < 0 || currentMode > ModeTargets) return;
    const int mode = currentMode;
    int scroll = listScroll[mode];
    if (TickCounter > 5) {
        TickCounter = 0;
        if (mouseY >= 7 && mouseY <= 16) scroll--;
        if (mouseY >= 183 && mouseY <= 193) scroll++;
    }
    // Scrolls only as far as listLength - 7: at the end the eighth row is empty.
    const int length = listLength[mode];
    if (scroll + 7 > length) scroll = length - 7;
    if (scroll < 0) scroll = 0;
    listScroll[mode] = static_cast<int8_t>(scroll);
    const int row = listRowAt(mouseY);
    if (row >= 0 && scroll + row < length) listSelection[mode] = static_cast<int8_t>(scroll + row);
}

void rightClickList() {
    if (!pointerInList() || (currentMode != ModeRoutes && currentMode != ModeTargets)) return;
    const int mode = currentMode;
    const int row = listRowAt(mouseY);
    if (row < 0 || listScroll[mode] + row != listSelection[mode]) return;
    const int selected = listSelection[mode];
    if (selected < 0) return;
    if (mode == ModeRoutes && selected < mission.routeCount)
        deleteRoute(static_cast<int16_t>(selected));
    else if (mode == ModeTargets && selected < mission.targetCount)
        deleteTarget(static_cast<int16_t>(selected));
}
