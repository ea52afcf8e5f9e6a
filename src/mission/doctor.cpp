/*
 * Checks a mission against a fixed set of rules and, separately, mends what can be mended. Every
 * loop reads only as far as the counts clamped to the storage. checkMission runs the error pass
 * and then the warning pass through one Collector, so the kept list holds errors first;
 * countMissionErrors runs the error pass with no list, so only counts are kept. countOutsideMap
 * and outsideNote compare two snapshots taken around an edit. fixMission drives a Mender through
 * its passes in a fixed order; each removal swaps the last object into the freed slot and renames
 * the targets that followed it.
 */
#include "mission/doctor.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

// Indexed by ProblemRule, so the order here must match the enum's order entry for entry.
const char* const problemRuleNames[RuleCount] = {
    "no-target",
    "no-object",
    "no-route",
    "object-outside-map",
    "route-point-outside-map",
    "checkpoint-outside-map",
    "target-names-no-object",
    "unit-route-missing",
    "cell-overfull",
    "unknown-type",
    "route-too-short",
    "route-unused",
    "route-point-repeated",
    "same-targets",
    "no-units",
    "extra-commando",
    "first-not-commando",
    "target-names-commando",
    "many-units",
    "too-many-objects",
    "too-many-routes",
    "too-many-points",
    "too-many-targets",
    "too-many-cells",
};

namespace {

// A negative count gives 0 and an oversized one gives the capacity, so a malformed mission can
// never send a loop past its array.
int bounded(int value, int capacity) { return std::clamp(value, 0, capacity); }
int objectsOf(const Mission& m) { return bounded(m.objectCount, ObjectCapacity); }
int routesOf(const Mission& m) { return bounded(m.routeCount, RouteCapacity); }
int pointsOf(const Route& r) { return bounded(r.pointCount, RoutePointCapacity); }
int targetsOf(const Mission& m) { return bounded(m.targetCount, TargetCapacity); }

bool onMap(const Mission& m, int column, int row) {
    return column >= 0 && row >= 0 && column < m.width && row < m.height;
}
// A GO target packs its cell into reference: column in the high byte, row in the low one. For
// example, 0x0C05 gives column 12 and row 5. The cast to uint16_t keeps a negative reference from
// sign-extending into the shift.
int goColumn(const Target& t) { return static_cast<uint16_t>(t.reference) >> 8; }
int goRow(const Target& t) { return static_cast<uint16_t>(t.reference) & 0xFF; }
bool namesObject(const Target& t) { return t.kind == TargetEliminate || t.kind == TargetTake; }
// Only ELIMINATE and TAKE targets hold an object index, and it is valid only within [0,
// objectsOf(m)).
bool namesValidObject(const Mission& m, const Target& t) {
    return namesObject(t) && t.reference >= 0 && t.reference < objectsOf(m);
}

// The object's name as the objects list shows it, or its code when it has none.
void objectName(uint8_t type, char* text, int size) {
    // A linear search over the known kinds; a type code found in none of them falls through to the
    // numeric text.
    for (int k = 0; k < ObjectKinds; k++)
        if (objectTypeCodes[k] == type) {
            std::snprintf(text, size, "%s", objectNames[k]);
            return;
        }
    std::snprintf(text, size, "OBJECT TYPE %d", type);
}

// The kind as the panel's button calls it.
const char* targetButton(const Target& t) { return t.kind < 3 ? targetKindButtons[t.kind] : "UNKNOWN"; }

// Collects problems; with keep false it only counts them (the Save question
// and the benchmarked path need no texts).
struct Collector {
    ProblemList* list;
    int errors = 0, warnings = 0;

    // With the implicit this as argument 1, the format sits at position 8 and its values start at
    // 9. The severity is counted even when there is no list. total grows past the capacity, but
    // only the first ProblemListCapacity problems are stored. Text longer than the field is cut by
    // vsnprintf.
    void add(uint8_t severity, uint8_t rule, int column, int row, int route, int target, const char* format, ...)
        __attribute__((format(printf, 8, 9))) {
        (severity == ProblemError ? errors : warnings)++;
        if (!list) return;
        list->total++;
        if (list->count >= ProblemListCapacity) return;
        MissionProblem& p = list->items[list->count++];
        p.severity = severity;
        p.rule = rule;
        // Locations are narrowed to int16_t; callers pass -1 for "none".
        p.column = static_cast<int16_t>(column);
        p.row = static_cast<int16_t>(row);
        p.route = static_cast<int16_t>(route);
        p.target = static_cast<int16_t>(target);
        va_list args;
        va_start(args, format);
        std::vsnprintf(p.text, sizeof p.text, format, args);
        va_end(args);
    }
};

// A temporary whose buffer lives until the end of the full expression, so passing .text straight
// into add is sound.
struct CellText {
    char text[32];  // room for any two ints
    CellText(int column, int row) { formatCell(text, sizeof text, column, row); }
};

void checkErrors(const Mission& m, Collector& c) {
    const int objects = objectsOf(m), routes = routesOf(m), targets = targetsOf(m);
    // These three rules test the raw counts, so a negative count is also reported as empty.
    if (m.targetCount <= 0) c.add(ProblemError, RuleNoTarget, -1, -1, -1, -1, "NO TARGET IS SET");
    if (m.objectCount <= 0) c.add(ProblemError, RuleNoObject, -1, -1, -1, -1, "NO OBJECT IS PLACED");
    if (m.routeCount <= 0) c.add(ProblemError, RuleNoRoute, -1, -1, -1, -1, "NO ROUTE IS DRAWN");

    char name[40];
    for (int i = 0; i < objects; i++) {
        const ObjectEntry& o = m.objects[i];
        if (onMap(m, o.x, o.y)) continue;
        objectName(o.type, name, sizeof name);
        c.add(ProblemError, RuleObjectOutside, o.x, o.y, -1, -1, "%s OUTSIDE THE MAP AT %s", name,
              CellText(o.x, o.y).text);
    }
    for (int r = 0; r < routes; r++) {
        const Route& route = m.routes[r];
        const int points = pointsOf(route);
        for (int p = 0; p < points; p++) {
            if (onMap(m, route.x[p], route.y[p])) continue;
            c.add(ProblemError, RulePointOutside, route.x[p], route.y[p], r, -1, "ROUTE %d POINT %d OUTSIDE THE MAP AT %s",
                  r + 1, p + 1, CellText(route.x[p], route.y[p]).text);
        }
    }
    for (int t = 0; t < targets; t++) {
        const Target& target = m.targets[t];
        // A checkpoint is located by its packed cell, since it names no object.
        if (target.kind == TargetGo && !onMap(m, goColumn(target), goRow(target)))
            c.add(ProblemError, RuleCheckpointOutside, goColumn(target), goRow(target), -1, t,
                  "CHECKPOINT TARGET %d OUTSIDE THE MAP AT %s", t + 1, CellText(goColumn(target), goRow(target)).text);
        if (namesObject(target) && !namesValidObject(m, target))
            c.add(ProblemError, RuleTargetNamesNoObject, -1, -1, -1, t, "%s TARGET %d NAMES NO OBJECT",
                  targetButton(target), t + 1);
    }
    for (int i = 0; i < objects; i++) {
        const ObjectEntry& o = m.objects[i];
        // Route numbers are one-based with 0 for none. A unit whose number exceeds the raw
        // routeCount follows a route that does not exist.
        if (!isUnit(o.type) || m.routeNumbers[i] <= m.routeCount) continue;
        objectName(o.type, name, sizeof name);
        c.add(ProblemError, RuleUnitRouteMissing, o.x, o.y, -1, -1, "%s AT %s FOLLOWS MISSING ROUTE %d", name,
              CellText(o.x, o.y).text, m.routeNumbers[i]);
    }
    // Cells by position: the objects' cells sorted, each run one cell.
    uint16_t cells[ObjectCapacity];
    // The key is row in the high byte and column in the low one. Sorting these keys makes equal
    // cells adjacent: two objects at column 3, row 2 both give 0x0203.
    for (int i = 0; i < objects; i++) cells[i] = static_cast<uint16_t>(m.objects[i].y << 8 | m.objects[i].x);
    std::sort(cells, cells + objects);
    // j runs past every key equal to cells[i], so j - i is the size of that cell's run, and the
    // next run starts at j.
    for (int i = 0, j = 0; i < objects; i = j) {
        while (j < objects && cells[j] == cells[i]) j++;
        if (j - i <= MaxObjectsPerCell) continue;
        // Unpacks the key built above: low byte column, high byte row.
        const int column = cells[i] & 0xFF, row = cells[i] >> 8;
        c.add(ProblemError, RuleCellOverfull, column, row, -1, -1, "%d OBJECTS IN THE CELL AT %s, MORE THAN %d", j - i,
              CellText(column, row).text, MaxObjectsPerCell);
    }
    for (int i = 0; i < objects; i++) {
        const ObjectEntry& o = m.objects[i];
        // A count of zero means the type matches no known kind.
        if (!std::count(objectTypeCodes, objectTypeCodes + ObjectKinds, o.type))
            c.add(ProblemError, RuleUnknownType, o.x, o.y, -1, -1, "OBJECT OF UNKNOWN TYPE %d AT %s", o.type,
                  CellText(o.x, o.y).text);
    }
}

void checkWarnings(const Mission& m, Collector& c) {
    const int objects = objectsOf(m), routes = routesOf(m), targets = targetsOf(m);
    // Marks each route that at least one unit follows; route numbers outside 1..routes mark
    // nothing.
    bool followed[RouteCapacity] = {};
    int units = 0, commandos = 0;
    for (int i = 0; i < objects; i++) {
        if (!isUnit(m.objects[i].type)) continue;
        units++;
        const int number = m.routeNumbers[i];
        if (number >= 1 && number <= routes) followed[number - 1] = true;
    }
    for (int r = 0; r < routes; r++) {
        const Route& route = m.routes[r];
        const int points = pointsOf(route);
        // A route's warnings point at its first point, or at no cell when it has none.
        const int column = points > 0 ? route.x[0] : -1, row = points > 0 ? route.y[0] : -1;
        if (points < 2)
            c.add(ProblemWarning, RuleRouteTooShort, column, row, r, -1,
                  points == 0 ? "ROUTE %d HAS NO POINTS" : "ROUTE %d HAS ONLY ONE POINT", r + 1);
        if (!followed[r]) c.add(ProblemWarning, RuleRouteUnused, column, row, r, -1, "NO UNIT FOLLOWS ROUTE %d", r + 1);
        // A point clicked twice: a leg of no length (the last leg goes back to the first point).
        for (int p = 1; p <= points && points >= 2; p++) {
            // q wraps, so the last step compares the last point with the first. With 3 points,
            // p=1..3 compares 1 with 0, 2 with 1, and 0 with 2. With exactly 2 points the closing
            // leg is the same pair as the first leg, so it is skipped to avoid reporting it twice.
            const int q = p % points;
            if (route.x[q] != route.x[p - 1] || route.y[q] != route.y[p - 1] || (points == 2 && q == 0)) continue;
            c.add(ProblemWarning, RuleRepeatedPoint, route.x[q], route.y[q], r, -1, "ROUTE %d POINT %d REPEATS POINT %d AT %s",
                  r + 1, q == 0 ? points : p + 1, q == 0 ? 1 : p, CellText(route.x[q], route.y[q]).text);
        }
    }
    // Gives the target's cell: the packed cell for GO, the named object's cell for a valid object
    // reference, otherwise -1, -1.
    auto targetCell = [&](const Target& t, int& column, int& row) {
        column = row = -1;
        if (t.kind == TargetGo) {
            column = goColumn(t);
            row = goRow(t);
        } else if (namesValidObject(m, t)) {
            column = m.objects[t.reference].x;
            row = m.objects[t.reference].y;
        }
    };
    // Each later target is compared with all earlier ones; the break reports it at most once,
    // against the first earlier match.
    for (int t = 1; t < targets; t++) {
        const Target& b = m.targets[t];
        for (int s = 0; s < t; s++) {
            const Target& a = m.targets[s];
            if (a.kind != b.kind || a.reference != b.reference) continue;
            int column, row;
            targetCell(b, column, row);
            c.add(ProblemWarning, RuleSameTargets, column, row, -1, t, "TARGETS %d AND %d ARE THE SAME", s + 1, t + 1);
            break;
        }
    }
    for (int t = 0; t < targets; t++) {
        const Target& target = m.targets[t];
        // Reference 0 is the first object, the one the game plays as the commando.
        if (!namesValidObject(m, target) || target.reference != 0) continue;
        int column, row;
        targetCell(target, column, row);
        c.add(ProblemWarning, RuleTargetNamesCommando, column, row, -1, t, "%s TARGET %d NAMES THE COMMANDO",
              targetButton(target), t + 1);
    }
    // The editor makes the first object the commando whatever it was.
    char name[40];
    // Type 0 is the commando's code, as the message for this rule shows.
    if (objects > 0 && m.objects[0].type != 0) {
        objectName(m.objects[0].type, name, sizeof name);
        c.add(ProblemWarning, RuleFirstNotCommando, m.objects[0].x, m.objects[0].y, -1, -1,
              "THE FIRST OBJECT IS %s, NOT THE COMMANDO", name);
    }
    for (int i = 0; i < objects; i++) {
        if (m.objects[i].type != 0) continue;
        // The first commando found is allowed; each one after it is reported.
        if (++commandos > 1)
            c.add(ProblemWarning, RuleExtraCommando, m.objects[i].x, m.objects[i].y, -1, -1, "ANOTHER COMMANDO AT %s",
                  CellText(m.objects[i].x, m.objects[i].y).text);
    }
    // Units besides the first object, which plays the commando.
    const int others = units - (objects > 0 && isUnit(m.objects[0].type) ? 1 : 0);
    // Skipped for an empty mission, which already has the no-object error.
    if (objects > 0 && others == 0) c.add(ProblemWarning, RuleNoUnits, -1, -1, -1, -1, "NO UNIT BESIDES THE COMMANDO");
    if (units > MaxMovingUnits)
        c.add(ProblemWarning, RuleManyUnits, -1, -1, -1, -1, "%d UNITS, MORE THAN %d", units, MaxMovingUnits);

    // What only a file made elsewhere holds.
    if (m.objectCount > MaxObjects)
        c.add(ProblemWarning, RuleTooManyObjects, -1, -1, -1, -1, "%d OBJECTS, MORE THAN %d", m.objectCount, MaxObjects);
    // These limits are compared with the raw counts, which can exceed what the loops read.
    if (m.routeCount > MaxRoutes)
        c.add(ProblemWarning, RuleTooManyRoutes, -1, -1, -1, -1, "%d ROUTES, MORE THAN %d", m.routeCount, MaxRoutes);
    // The warning is placed at the route's first point.
    for (int r = 0; r < routes; r++)
        if (m.routes[r].pointCount > MaxRoutePoints)
            c.add(ProblemWarning, RuleTooManyPoints, m.routes[r].x[0], m.routes[r].y[0], r, -1,
                  "ROUTE %d HAS %d POINTS, MORE THAN %d", r + 1, m.routes[r].pointCount, MaxRoutePoints);
    if (m.targetCount > MaxTargets)
        c.add(ProblemWarning, RuleTooManyTargets, -1, -1, -1, -1, "%d TARGETS, MORE THAN %d", m.targetCount, MaxTargets);
    // The map size in cells, compared against the game's limit.
    const int cells = m.width * m.height;
    if (cells > MaxMapCells)
        c.add(ProblemWarning, RuleTooManyCells, -1, -1, -1, -1, "MAP OF %d CELLS, MORE THAN %d", cells, MaxMapCells);
}

}  // namespace

// Converts the zero-based cell to one-based for display: (11, 4) prints as "(12, 5)".
void formatCell(char* text, int size, int column, int row) { std::snprintf(text, size, "(%d, %d)", column + 1, row + 1); }

void checkMission(const Mission& m, ProblemList& out) {
    // Only count and total are reset here; errors and warnings are set from the Collector at the
    // end.
    out.count = out.total = 0;
    Collector c{&out};
    checkErrors(m, c);
    checkWarnings(m, c);
    out.errors = c.errors;
    out.warnings = c.warnings;
}

// With a null list, add only increments the counters, so no text is formatted.
int countMissionErrors(const Mission& m) {
    Collector c{nullptr};
    checkErrors(m, c);
    return c.errors;
}

OutsideCount countOutsideMap(const Mission& m) {
    OutsideCount n{0, 0, 0};
    const int objects = objectsOf(m), routes = routesOf(m), targets = targetsOf(m);
    // Each bool adds 0 or 1.
    for (int i = 0; i < objects; i++) n.objects += !onMap(m, m.objects[i].x, m.objects[i].y);
    for (int r = 0; r < routes; r++) {
        const Route& route = m.routes[r];
        const int points = pointsOf(route);
        for (int p = 0; p < points; p++) n.points += !onMap(m, route.x[p], route.y[p]);
    }
    for (int t = 0; t < targets; t++) {
        const Target& target = m.targets[t];
        n.targets += target.kind == TargetGo && !onMap(m, goColumn(target), goRow(target));
    }
    return n;
}

// A note is written only when some kind grew. It then states the totals in after, not the
// increase. For example, before {0,1,0} and after {2,1,0} give "OUTSIDE: 2 OBJ, 1 PTS".
bool outsideNote(const OutsideCount& before, const OutsideCount& after, char* text, int size) {
    if (after.objects <= before.objects && after.points <= before.points && after.targets <= before.targets)
        return false;
    // The panel's strip holds 140 pixels, about 30 letters: one kind is said
    // in words, several in short.
    const int kinds = (after.objects > 0) + (after.points > 0) + (after.targets > 0);
    // A single kind is spelled out with the right plural. For example, after {0,1,0} gives "1
    // ROUTE POINT NOW OUTSIDE THE MAP".
    if (kinds == 1) {
        const int n = after.objects + after.points + after.targets;
        const char* what = after.objects ? (n == 1 ? "OBJECT" : "OBJECTS")
                           : after.points ? (n == 1 ? "ROUTE POINT" : "POINTS")
                                          : (n == 1 ? "TARGET" : "TARGETS");
        std::snprintf(text, size, "%d %s NOW OUTSIDE THE MAP", n, what);
        return true;
    }
    // Starts empty so that the first append adds no separator.
    char list[48] = "";
    auto append = [&](int n, const char* what) {
        if (n == 0) return;
        const size_t used = std::strlen(list);
        // Writes at the current end of the list, adding ", " only after the first entry; text too
        // long for the buffer is cut.
        std::snprintf(list + used, sizeof list - used, "%s%d %s", used ? ", " : "", n, what);
    };
    append(after.objects, "OBJ");
    append(after.points, "PTS");
    append(after.targets, "TGT");
    std::snprintf(text, size, "OUTSIDE: %s", list);
    return true;
}

// ---- Mending ----

namespace {

// Holds the mission it edits, the optional report callback with its context, and the number of
// actual changes made.
struct Mender {
    Mission& m;
    FixReport report;
    void* context;
    int changes = 0;

    // Only changed lines add to changes; notes about things left alone are reported but not
    // counted. A null report means nothing is reported. Texts are cut at 96 bytes.
    void say(bool changed, const char* format, ...) __attribute__((format(printf, 3, 4))) {
        char text[96];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        if (changed) changes++;
        if (report) report(context, changed, text);
    }

    // As a right click removes an object: the targets naming it go too, and
    // the last object takes its slot.
    void removeObject(int index, const char* why) {
        char name[40];
        objectName(m.objects[index].type, name, sizeof name);
        say(true, "REMOVED %s AT %s: %s", name, CellText(m.objects[index].x, m.objects[index].y).text, why);
        for (int j = targetsOf(m) - 1; j >= 0; j--) {
            const Target& t = m.targets[j];
            if (!namesObject(t) || t.reference != index) continue;
            say(true, "REMOVED %s TARGET %d: ITS OBJECT WENT", targetButton(t), j + 1);
            deleteTarget(m, static_cast<int16_t>(j));
        }
        // A swap removal. If there were 5 objects and index 1 goes, the count drops to 4, the
        // object at 4 and its route number move to 1, and targets naming 4 now name 1. Targets
        // naming index were deleted above, so none are renamed onto the removed object. When index
        // is the last slot, the copy is onto itself.
        const int last = objectsOf(m) - 1;
        m.objectCount = static_cast<int16_t>(last);
        m.objects[index] = m.objects[last];
        m.routeNumbers[index] = m.routeNumbers[last];
        for (int j = 0; j < targetsOf(m); j++) {
            Target& t = m.targets[j];
            if (namesObject(t) && t.reference == last) t.reference = static_cast<int16_t>(index);
        }
    }

    void objectsOutside() {
        // From the last down: the object moved into a freed slot was looked at already.
        for (int i = objectsOf(m) - 1; i >= 0; i--) {
            const ObjectEntry& o = m.objects[i];
            if (onMap(m, o.x, o.y)) continue;
            // The first object is the commando, so it is reported and left where it is, and no
            // change is counted.
            if (i == 0)
                say(false, "KEPT THE FIRST OBJECT (THE COMMANDO) OUTSIDE THE MAP AT %s: MOVE IT ON THE MAP",
                    CellText(o.x, o.y).text);
            else
                removeObject(i, "OUTSIDE THE MAP");
        }
    }

    // Compacts each route's points in place and keeps their order; kept never passes p, so no
    // unread point is overwritten.
    void routePointsOutside() {
        for (int r = 0; r < routesOf(m); r++) {
            Route& route = m.routes[r];
            int kept = 0;
            const int points = pointsOf(route);
            for (int p = 0; p < points; p++) {
                if (!onMap(m, route.x[p], route.y[p])) {
                    say(true, "DROPPED ROUTE %d POINT %d OUTSIDE THE MAP AT %s", r + 1, p + 1,
                        CellText(route.x[p], route.y[p]).text);
                    continue;
                }
                route.x[kept] = route.x[p];
                route.y[kept] = route.y[p];
                kept++;
            }
            if (kept != points) route.pointCount = static_cast<int16_t>(kept);
        }
        // Routes without points go as the routes list deletes them, units renumbered.
        for (int r = routesOf(m) - 1; r >= 0; r--) {
            // Walking down means deleting route r leaves the lower-numbered routes, not yet
            // visited, at their places.
            if (m.routes[r].pointCount > 0) continue;
            say(true, "DELETED ROUTE %d: IT HAS NO POINTS", r + 1);
            deleteRoute(m, static_cast<int16_t>(r));
        }
    }

    // Deletes GO targets outside the map and object targets naming no object, walking from the
    // last target down.
    void targets() {
        for (int t = targetsOf(m) - 1; t >= 0; t--) {
            const Target& target = m.targets[t];
            if (target.kind == TargetGo && !onMap(m, goColumn(target), goRow(target))) {
                say(true, "DROPPED CHECKPOINT TARGET %d OUTSIDE THE MAP AT %s", t + 1,
                    CellText(goColumn(target), goRow(target)).text);
                deleteTarget(m, static_cast<int16_t>(t));
            } else if (namesObject(target) && !namesValidObject(m, target)) {
                say(true, "DROPPED %s TARGET %d: IT NAMES NO OBJECT", targetButton(target), t + 1);
                deleteTarget(m, static_cast<int16_t>(t));
            }
        }
    }

    // The latest placed object of a crowded cell goes first, until seven are left.
    void crowdedCells() {
        // One counter for every possible row<<8|column key, allocated once and cleared on each
        // pass.
        std::vector<uint16_t> inCell(1 << 16);
        for (;;) {
            const int objects = objectsOf(m);
            std::fill(inCell.begin(), inCell.end(), 0);
            for (int i = 0; i < objects; i++) inCell[m.objects[i].y << 8 | m.objects[i].x]++;
            int crowded = -1;
            // The scan stops before index 0, so the commando is never chosen. The highest index in
            // a crowded cell is found first. Because removeObject moves the last object into the
            // freed slot, the counts are rebuilt after each single removal: a cell holding two too
            // many takes two passes.
            for (int i = objects - 1; i > 0 && crowded < 0; i--)
                if (inCell[m.objects[i].y << 8 | m.objects[i].x] > MaxObjectsPerCell) crowded = i;
            if (crowded < 0) return;
            removeObject(crowded, "MORE THAN 7 IN ITS CELL");
        }
    }

    // A unit whose route number exceeds routeCount is set to follow no route (0).
    void unitRoutes() {
        for (int i = 0; i < objectsOf(m); i++) {
            const ObjectEntry& o = m.objects[i];
            if (!isUnit(o.type) || m.routeNumbers[i] <= m.routeCount) continue;
            char name[40];
            objectName(o.type, name, sizeof name);
            say(true, "%s AT %s NOW FOLLOWS NO ROUTE, NOT MISSING ROUTE %d", name, CellText(o.x, o.y).text,
                m.routeNumbers[i]);
            m.routeNumbers[i] = 0;
        }
    }
};

}  // namespace

// Objects go first, and their removal already drops the targets naming them. Unit routes are
// checked before empty routes are deleted. Targets come next, and crowding is handled last, on the
// objects that remain.
int fixMission(Mission& m, FixReport report, void* context) {
    Mender fix{m, report, context};
    fix.objectsOutside();
    // Before routes are deleted, which renumbers the units' routes.
    fix.unitRoutes();
    fix.routePointsOutside();
    fix.targets();
    fix.crowdedCells();
    // What no rule can mend without guessing is said, and left.
    const int objects = objectsOf(m);
    // Unknown types are reported but never changed or counted, as no kind can be inferred.
    for (int i = 0; i < objects; i++) {
        const ObjectEntry& o = m.objects[i];
        if (!std::count(objectTypeCodes, objectTypeCodes + ObjectKinds, o.type))
            fix.say(false, "KEPT THE OBJECT OF UNKNOWN TYPE %d AT %s: NO KIND TO GUESS", o.type, CellText(o.x, o.y).text);
    }
    return fix.changes;
}
