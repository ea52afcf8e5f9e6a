/*
 * Checks after each pass of the editor's main loop that the global mission and the list selections
 * stay in bounds. takeBaseline records the counts of the mission as loaded, and
 * checkEditorInvariants measures the current state against both the editor's limits and that
 * baseline. It renews the baseline first whenever missionLoadCount has moved. Per-cell object
 * counts use one static table that countCells fills and then zeroes again, so the table is all
 * zero between calls. Each failed check returns false with a readable reason in why.
 */
#include "support/editor_invariants.h"

#include <algorithm>
#include <cstring>

#include "editor/editor.h"
#include "mission/missionfile.h"

namespace {

// Objects per map cell (x, y are bytes), counted and taken back each time.
uint16_t perCell[256 * 256];

// fullest is the most objects found on one cell; overLimit counts the cells whose count passes
// MaxObjectsPerCell.
struct CellCounts {
    int fullest = 0;
    int overLimit = 0;
};

// Each object bumps its cell's counter. A cell joins overLimit exactly once, at the moment its
// count reaches MaxObjectsPerCell + 1: with a limit of 7, a cell holding 10 objects adds one, not
// three.
CellCounts countCells() {
    CellCounts c;
    const int n = placedObjects();
    for (int i = 0; i < n; i++) {
        const ObjectEntry& o = mission.objects[i];
        const int count = ++perCell[o.y * 256 + o.x];
        c.fullest = std::max(c.fullest, count);
        if (count == MaxObjectsPerCell + 1) c.overLimit++;
    }
    // Resets only the cells the first loop touched, which leaves the whole table zero for the next
    // call without clearing all 65536 entries.
    for (int i = 0; i < n; i++) perCell[mission.objects[i].y * 256 + mission.objects[i].x] = 0;
    return c;
}

// Only kinds up to TargetTake carry an object reference. The first target whose reference falls
// outside 0..objectCount-1 goes into bad. The count is clamped so a corrupt targetCount cannot
// read past the array.
bool targetsNameObjects(int& bad) {
    const int targets = std::clamp<int>(mission.targetCount, 0, TargetCapacity);
    for (int t = 0; t < targets; t++) {
        const Target& target = mission.targets[t];
        if (target.kind > TargetTake) continue;
        if (target.reference < 0 || target.reference >= mission.objectCount) {
            bad = t;
            return false;
        }
    }
    return true;
}

// A count the clicks can grow: within the limit, or no more than was loaded.
bool within(const char* what, int now, int limit, int loaded, std::string& why) {
    // The allowance is the larger of limit and loaded: with a limit of 500, a mission loaded with
    // 800 passes at 800 and fails at 801, and one loaded with 10 passes up to 500.
    if (now <= std::max(limit, loaded)) return true;
    why = std::string(what) + " " + std::to_string(now) + " past the limit " + std::to_string(limit) +
          " (loaded with " + std::to_string(loaded) + ")";
    return false;
}

}  // namespace

void takeBaseline(MissionBaseline& base) {
    base.objects = mission.objectCount;
    base.routes = mission.routeCount;
    base.targets = mission.targetCount;
    base.cells = mission.width * mission.height;
    base.longestRoute = 0;
    base.routesOverLimit = 0;
    // Clamped so a bad stored routeCount cannot index past RouteCapacity while the baseline is
    // taken.
    for (int r = 0; r < std::clamp<int>(mission.routeCount, 0, RouteCapacity); r++) {
        base.longestRoute = std::max<int>(base.longestRoute, mission.routes[r].pointCount);
        if (mission.routes[r].pointCount > MaxRoutePoints) base.routesOverLimit++;
    }
    const CellCounts cells = countCells();
    base.fullestCell = cells.fullest;
    base.cellsOverLimit = cells.overLimit;
    int bad;
    base.targetsSound = targetsNameObjects(bad);
    base.loads = missionLoadCount;
}

bool checkEditorInvariants(MissionBaseline& base, std::string& why) {
    // Reloading a file replaces what the clicks are measured against, so its own excesses are not
    // reported as the editor's.
    if (base.loads != missionLoadCount) takeBaseline(base);

    // Counts stored in the file's own bounds, whatever happened.
    if (mission.objectCount < 0 || mission.objectCount > ObjectCapacity || mission.routeCount < 0 ||
        mission.routeCount > RouteCapacity || mission.targetCount < 0 || mission.targetCount > TargetCapacity) {
        why = "a count outside its storage: objects " + std::to_string(mission.objectCount) + ", routes " +
              std::to_string(mission.routeCount) + ", targets " + std::to_string(mission.targetCount);
        return false;
    }
    if (mission.width < 2 || mission.width > 100 || mission.height < 2 || mission.height > 100) {
        why = "map size " + std::to_string(mission.width) + " x " + std::to_string(mission.height) +
              " outside 2..100";
        return false;
    }
    if (!within("objects", mission.objectCount, MaxObjects, base.objects, why)) return false;
    if (!within("routes", mission.routeCount, MaxRoutes, base.routes, why)) return false;
    if (!within("targets", mission.targetCount, MaxTargets, base.targets, why)) return false;
    if (!within("map cells", mission.width * mission.height, MaxMapCells, base.cells, why)) return false;

    int longest = 0, longRoutes = 0;
    // routeCount was proved within 0..RouteCapacity above, so no clamp is needed here.
    for (int r = 0; r < mission.routeCount; r++) {
        const int points = mission.routes[r].pointCount;
        if (points < 0 || points > RoutePointCapacity) {
            why = "route " + std::to_string(r) + " of " + std::to_string(points) + " points";
            return false;
        }
        longest = std::max(longest, points);
        if (points > MaxRoutePoints) longRoutes++;
    }
    if (!within("route points", longest, MaxRoutePoints, base.longestRoute, why)) return false;
    // A limit of 0 means that no route may pass MaxRoutePoints unless the loaded mission already
    // had at least that many such routes.
    if (!within("routes of more than 98 points", longRoutes, 0, base.routesOverLimit, why)) return false;

    const CellCounts cells = countCells();
    if (!within("objects in a cell", cells.fullest, MaxObjectsPerCell, base.fullestCell, why)) return false;
    if (!within("cells of more than 7 objects", cells.overLimit, 0, base.cellsOverLimit, why)) return false;

    // A loaded file's own dangling references are not the clicks' doing.
    int bad = 0;
    if (base.targetsSound && !targetsNameObjects(bad)) {
        why = "target " + std::to_string(bad) + " (" + targetKindNames[mission.targets[bad].kind] +
              ") names object " + std::to_string(mission.targets[bad].reference) + " of " +
              std::to_string(mission.objectCount);
        return false;
    }

    // Every list selection on a row of its list; routes and targets end with "NEW..".
    const int lengths[5] = {TerrainKinds, WallKinds, ObjectKinds, mission.routeCount + 1, mission.targetCount + 1};
    const char* const lists[5] = {"terrain", "wall", "object", "route", "target"};
    for (int m = 0; m < 5; m++)
        if (listSelection[m] < 0 || listSelection[m] >= lengths[m]) {
            why = std::string(lists[m]) + " list selection " + std::to_string(listSelection[m]) +
                  " past its list of " + std::to_string(lengths[m]);
            return false;
        }
    return true;
}
