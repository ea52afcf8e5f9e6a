/*
 * Turns a Mission into stable text lines and reports what changed between two missions.
 * missionDump prints the header facts, then terrain and walls as runs along each row, then objects
 * in a sorted order, then routes and targets. missionDiff compares header values as text and
 * compares only the cell area both maps share, plane by plane. Objects carry no identity, so they
 * are first paired by pairObjects; routes and targets are matched by index, and an object target
 * counts as unchanged while it names the paired object. Each count read from a mission is clamped
 * to its array capacity before it bounds a loop.
 */
#include "tools/missiondiff.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <tuple>

#include "tools/mission_json.h"

namespace {

// Removes spaces from both ends only; tabs and inner spaces stay.
std::string trimmed(const char* name) {
    std::string s = name;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    return s;
}

// Turns a zero-based column and row into one-based text, column first: column 0, row 4 gives "(1,
// 5)".
std::string cell(long column, long row) { return "(" + std::to_string(column + 1) + ", " + std::to_string(row + 1) + ")"; }

// A value past the name table falls back to its number, so 200 prints as "TERRAIN 200" when
// TerrainKinds is smaller.
std::string terrainName(uint8_t v) { return v < TerrainKinds ? trimmed(terrainNames[v]) : "TERRAIN " + std::to_string(v); }

std::string wallName(uint8_t v) {
    // Wall value 0 is the absence of a wall, so value v is named by wallNames[v - 1].
    if (v == 0) return "none";
    return v <= WallKinds ? trimmed(wallNames[v - 1]) : "WALL " + std::to_string(v);
}

std::string kindName(uint8_t type) {
    // Linear search of the code table; a type code not in it prints as "TYPE n".
    for (int k = 0; k < ObjectKinds; k++)
        if (objectTypeCodes[k] == type) return trimmed(objectNames[k]);
    return "TYPE " + std::to_string(type);
}

// The briefing is converted to UTF-8 and written as a JSON string, so quotes, backslashes and
// control characters are escaped and the line stays one line.
std::string quoted(const char* line) { return nlohmann::json(briefingToUtf8(line)).dump(); }

// A negative count becomes 0 and one above capacity becomes the capacity, so loops stay within the
// fixed arrays.
int objectCount(const Mission& m) { return std::clamp<int>(m.objectCount, 0, ObjectCapacity); }
int routeCount(const Mission& m) { return std::clamp<int>(m.routeCount, 0, RouteCapacity); }
int targetCount(const Mission& m) { return std::clamp<int>(m.targetCount, 0, TargetCapacity); }
// Callers derive the height as cellCount / width, so a map larger than MapCapacity shows only the
// whole rows that fit.
int cellCount(const Mission& m) { return std::clamp<int>(m.width * m.height, 0, MapCapacity); }

// Non-units read as route 0, so their routeNumbers entry never takes part in pairing or in a route
// change.
int unitRoute(const Mission& m, int i) { return isUnit(m.objects[i].type) ? m.routeNumbers[i] : 0; }

// An object as a person names it: its kind, its cell and, for a unit, its route.
std::string objectText(const Mission& m, int i) {
    const ObjectEntry& o = m.objects[i];
    std::string text = kindName(o.type) + " " + cell(o.x, o.y);
    // Route number 0 means the unit has no route.
    if (isUnit(o.type)) text += unitRoute(m, i) ? " route " + std::to_string(unitRoute(m, i)) : " no route";
    return text;
}

std::string pointsText(const Route& route) {
    std::string text;
    const int n = std::clamp<int>(route.pointCount, 0, RoutePointCapacity);
    for (int p = 0; p < n; p++) text += (p ? " " : "") + cell(route.x[p], route.y[p]);
    return n ? text : "no points";
}

// A target by what it names: its kind, the object or the cell, and its flag.
std::string targetText(const Mission& m, const Target& t) {
    // The kind is reduced modulo 3 only to pick the name and button text; the test below uses the
    // unreduced kind.
    const int kind = t.kind % 3;
    std::string text = std::string(targetKindNames[kind]) + " (button " + targetKindButtons[kind] + ") ";
    if (t.kind == TargetGo) {
        // A go target packs its cell into the reference, column in the high byte and row in the
        // low byte: 0x0305 is column 3, row 5, printed "(4, 6)".
        const uint16_t ref = uint16_t(t.reference);
        text += cell(ref >> 8, ref & 0xFF);
    } else if (t.reference >= 0 && t.reference < objectCount(m)) {
        const ObjectEntry& o = m.objects[t.reference];
        text += kindName(o.type) + " at " + cell(o.x, o.y);
    } else {
        // The missing object is reported one-based, like the dump's numbering.
        text += "object " + std::to_string(t.reference + 1) + ", which does not exist";
    }
    return text + " flag " + std::to_string(t.flag);
}

// Runs of equal values along each row: first column, last column, value.
template <typename Emit>
void rowRuns(int width, int height, const uint8_t* plane, Emit emit) {
    // start is the first column of the current run; c goes one past the last column so the final
    // run is emitted at c == width. A row 1 1 2 emits (0, 1, 1) and (2, 2, 2).
    for (int r = 0; r < height; r++) {
        int start = 0;
        for (int c = 1; c <= width; c++)
            if (c == width || plane[r * width + c] != plane[r * width + start]) {
                emit(r, start, c - 1, plane[r * width + start]);
                start = c;
            }
    }
}

std::string runText(int row, int first, int last) {
    return first == last ? cell(first, row) : cell(first, row) + ".." + cell(last, row);
}

// Pairs every object of a with one of b, or -1: same kind and cell first
// (same route before another), then the rest of each kind by nearest cell.
std::vector<int> pairObjects(const Mission& a, const Mission& b) {
    // pairA holds the b index for each a object and pairB the reverse; -1 means unpaired so far.
    const int na = objectCount(a), nb = objectCount(b);
    std::vector<int> pairA(size_t(na), -1), pairB(size_t(nb), -1);
    // The first pass requires the route to match too, so a unit that kept its route is preferred
    // over another unit of the same kind on the same cell; the second pass allows a changed route.
    for (bool sameRoute : {true, false})
        for (int i = 0; i < na; i++) {
            if (pairA[size_t(i)] >= 0) continue;
            const ObjectEntry& o = a.objects[i];
            for (int j = 0; j < nb; j++) {
                const ObjectEntry& p = b.objects[j];
                if (pairB[size_t(j)] >= 0 || p.type != o.type || p.x != o.x || p.y != o.y) continue;
                if (sameRoute && unitRoute(a, i) != unitRoute(b, j)) continue;
                pairA[size_t(i)] = j;
                pairB[size_t(j)] = i;
                // The first free match is taken, so duplicates at one cell pair in index order.
                break;
            }
        }
    // What is left is few in any real change; nearest first, ties in a fixed order.
    std::vector<std::tuple<long, int, int>> candidates;
    for (int i = 0; i < na; i++) {
        if (pairA[size_t(i)] >= 0) continue;
        for (int j = 0; j < nb; j++) {
            if (pairB[size_t(j)] >= 0 || b.objects[j].type != a.objects[i].type) continue;
            // Differences are taken in long before squaring.
            const long dx = long(a.objects[i].x) - b.objects[j].x, dy = long(a.objects[i].y) - b.objects[j].y;
            candidates.emplace_back(dx * dx + dy * dy, i, j);
        }
    }
    // Greedy pairing: each candidate is taken only while both sides are still free. An a object at
    // (0, 0) with b objects of its kind at (1, 0) and (5, 0) has distances 1 and 25 and pairs with
    // (1, 0). Objects of a kind the other side lacks stay -1.
    std::sort(candidates.begin(), candidates.end());
    for (const auto& [distance, i, j] : candidates) {
        if (pairA[size_t(i)] >= 0 || pairB[size_t(j)] >= 0) continue;
        pairA[size_t(i)] = j;
        pairB[size_t(j)] = i;
    }
    return pairA;
}

// Objects in a fixed order: by row, column, kind, route.
std::vector<int> objectOrder(const Mission& m) {
    std::vector<int> order(size_t(objectCount(m)));
    for (size_t i = 0; i < order.size(); i++) order[i] = int(i);
    auto key = [&](int i) {
        const ObjectEntry& o = m.objects[i];
        // The kind sorts by its name, not its code; the index comes last so identical objects keep
        // their file order, which prints the same text either way.
        return std::make_tuple(o.y, o.x, kindName(o.type), unitRoute(m, i), i);
    };
    std::sort(order.begin(), order.end(), [&](int x, int y) { return key(x) < key(y); });
    return order;
}

}  // namespace

std::vector<std::string> missionDump(const Mission& m) {
    std::vector<std::string> lines;
    lines.push_back("size " + std::to_string(m.width) + " x " + std::to_string(m.height));
    lines.push_back("time limit " + std::to_string(m.timeLimit));
    lines.push_back("derived time limit " + std::to_string(m.derivedTimeLimit));
    lines.push_back("briefing line 1 " + quoted(m.briefingLine1));
    lines.push_back("briefing line 2 " + quoted(m.briefingLine2));
    // A negative width is treated as 0 and the divisor is at least 1, so a zero width gives zero
    // rows.
    const int width = std::max<int>(m.width, 0), height = cellCount(m) / std::max(width, 1);
    rowRuns(width, height, m.terrainPlane, [&](int r, int first, int last, uint8_t v) {
        lines.push_back("terrain " + runText(r, first, last) + " " + terrainName(v));
    });
    // Piece 0 is the bottom wall plane and piece 1 the right one; runs of value 0 are not printed,
    // while terrain runs are all printed.
    for (int piece = 0; piece < 2; piece++)
        rowRuns(width, height, piece ? m.rightWallPlane : m.bottomWallPlane, [&](int r, int first, int last, uint8_t v) {
            if (v != 0)
                lines.push_back(std::string(piece ? "right" : "bottom") + " wall " + runText(r, first, last) + " " +
                                wallName(v));
        });
    for (int i : objectOrder(m)) lines.push_back("object " + objectText(m, i));
    for (int r = 0; r < routeCount(m); r++)
        lines.push_back("route " + std::to_string(r + 1) + " " + pointsText(m.routes[r]));
    for (int t = 0; t < targetCount(m); t++)
        lines.push_back("target " + std::to_string(t + 1) + " " + targetText(m, m.targets[t]));
    return lines;
}

std::vector<std::string> missionDiff(const Mission& a, const Mission& b) {
    std::vector<std::string> lines;
    // Values are compared as their text, so a line appears only when the printed form differs.
    auto change = [&](const std::string& what, const std::string& from, const std::string& to) {
        if (from != to) lines.push_back(what + ": " + from + " -> " + to);
    };
    change("size", std::to_string(a.width) + " x " + std::to_string(a.height),
           std::to_string(b.width) + " x " + std::to_string(b.height));
    change("time limit", std::to_string(a.timeLimit), std::to_string(b.timeLimit));
    change("derived time limit", std::to_string(a.derivedTimeLimit), std::to_string(b.derivedTimeLimit));
    change("briefing line 1", quoted(a.briefingLine1), quoted(b.briefingLine1));
    change("briefing line 2", quoted(a.briefingLine2), quoted(b.briefingLine2));

    // Cells both maps have, compared where they stand; runs of one change along a row.
    const int wa = std::max<int>(a.width, 0), ha = cellCount(a) / std::max(wa, 1);
    const int wb = std::max<int>(b.width, 0), hb = cellCount(b) / std::max(wb, 1);
    const int w = std::min(wa, wb), h = std::min(ha, hb);
    auto planeDiff = [&](const char* what, const uint8_t* pa, const uint8_t* pb, std::string (*name)(uint8_t)) {
        for (int r = 0; r < h; r++) {
            int c = 0;
            while (c < w) {
                const uint8_t from = pa[r * wa + c], to = pb[r * wb + c];
                if (from == to) {
                    c++;
                    continue;
                }
                int last = c;
                while (last + 1 < w && pa[r * wa + last + 1] == from && pb[r * wb + last + 1] == to) last++;
                lines.push_back(std::string(what) + " " + runText(r, c, last) + ": " + name(from) + " -> " + name(to));
                c = last + 1;
            }
        }
    };
    planeDiff("terrain", a.terrainPlane, b.terrainPlane, terrainName);
    planeDiff("bottom wall", a.bottomWallPlane, b.bottomWallPlane, wallName);
    planeDiff("right wall", a.rightWallPlane, b.rightWallPlane, wallName);

    const std::vector<int> pairA = pairObjects(a, b);
    // Every b object not named in pairA is reported as added below.
    std::vector<bool> pairedB(size_t(objectCount(b)), false);
    for (int j : pairA)
        if (j >= 0) pairedB[size_t(j)] = true;
    // Walked in a's sorted order; a move line shows the kind of a and both cells, and a route line
    // shows the object at its cell in b.
    for (int i : objectOrder(a)) {
        const int j = pairA[size_t(i)];
        if (j < 0) {
            lines.push_back("object removed: " + objectText(a, i));
            continue;
        }
        const ObjectEntry& o = a.objects[i];
        const ObjectEntry& p = b.objects[j];
        if (o.x != p.x || o.y != p.y)
            lines.push_back("object moved: " + kindName(o.type) + " " + cell(o.x, o.y) + " -> " + cell(p.x, p.y));
        if (unitRoute(a, i) != unitRoute(b, j))
            lines.push_back("object route: " + kindName(p.type) + " " + cell(p.x, p.y) + ": route " +
                            std::to_string(unitRoute(a, i)) + " -> " + std::to_string(unitRoute(b, j)));
    }
    for (int j : objectOrder(b))
        if (!pairedB[size_t(j)]) lines.push_back("object added: " + objectText(b, j));

    // Routes are matched by number, with no pairing: a route present only in a is removed, one
    // present only in b is added.
    for (int r = 0; r < std::max(routeCount(a), routeCount(b)); r++) {
        const std::string name = "route " + std::to_string(r + 1);
        if (r >= routeCount(b)) {
            lines.push_back(name + " removed: " + pointsText(a.routes[r]));
            continue;
        }
        if (r >= routeCount(a)) {
            lines.push_back(name + " added: " + pointsText(b.routes[r]));
            continue;
        }
        const Route& ra = a.routes[r];
        const Route& rb = b.routes[r];
        // With equal point counts the points are compared one by one; otherwise both full lists
        // are printed.
        if (ra.pointCount == rb.pointCount) {
            for (int p = 0; p < std::clamp<int>(ra.pointCount, 0, RoutePointCapacity); p++)
                if (ra.x[p] != rb.x[p] || ra.y[p] != rb.y[p])
                    lines.push_back(name + " point " + std::to_string(p + 1) + ": " + cell(ra.x[p], ra.y[p]) + " -> " +
                                    cell(rb.x[p], rb.y[p]));
        } else {
            lines.push_back(name + ": " + pointsText(ra) + " -> " + pointsText(rb));
        }
    }

    // Targets by what they name: an object target is unchanged while it names the paired object.
    for (int t = 0; t < std::max(targetCount(a), targetCount(b)); t++) {
        const std::string name = "target " + std::to_string(t + 1);
        if (t >= targetCount(b)) {
            lines.push_back(name + " removed: " + targetText(a, a.targets[t]));
            continue;
        }
        if (t >= targetCount(a)) {
            lines.push_back(name + " added: " + targetText(b, b.targets[t]));
            continue;
        }
        const Target& ta = a.targets[t];
        const Target& tb = b.targets[t];
        // The go branch compares the packed cell directly.
        bool same = ta.kind == tb.kind && ta.flag == tb.flag;
        if (same && ta.kind == TargetGo) {
            same = ta.reference == tb.reference;
        } else if (same) {
            const bool validA = ta.reference >= 0 && ta.reference < objectCount(a);
            const bool validB = tb.reference >= 0 && tb.reference < objectCount(b);
            // Both references valid: unchanged when the a object is paired with the b object
            // named, e.g. a names 2, pairA[2] is 5 and b names 5. Both invalid counts as
            // unchanged; only one valid counts as changed.
            same = validA && validB ? pairA[size_t(ta.reference)] == tb.reference : validA == validB;
        }
        if (!same) lines.push_back(name + ": " + targetText(a, ta) + " -> " + targetText(b, tb));
    }
    return lines;
}
