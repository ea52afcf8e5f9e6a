/*
 * Copies a rectangle of a mission's map into an Area, checks whether an Area fits at a target
 * cell, pastes it, and writes or reads an Area as JSON text. An Area holds the terrain,
 * bottom-wall and right-wall planes of its cells, plus the walls just above and to its left, which
 * belong to neighbouring cells. It also holds the objects inside the rectangle, with positions
 * relative to its corner. The usual path is copyArea, then areaToJson and areaFromJson for the
 * clipboard, then checkPaste, then pasteArea. pasteArea writes cells without bounds checks, so
 * checkPaste must have returned PasteFits for the same mission, area and target.
 */
#include "mission/area.h"

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>

namespace {

// Row-major: on a map 64 wide, column 3 of row 2 is 2 * 64 + 3 = 131; the product is taken in 32
// bits.
int32_t cellIndex(const Mission& m, int column, int row) { return int32_t(row) * m.width + column; }

// The rectangle is half-open: column 10 with width 4 covers x = 10..13.
bool objectInRect(const ObjectEntry& o, int column, int row, int width, int height) {
    // Cells compare as signed bytes, the way the editor has always read them.
    const int x = int8_t(o.x), y = int8_t(o.y);
    // A cell byte of 200 reads as -56 here, so it lies outside every rectangle with a non-negative
    // corner.
    return x >= column && x < column + width && y >= row && y < row + height;
}

}  // namespace

bool copyArea(const Mission& m, int column, int row, int width, int height, Area& out) {
    // The request is clipped to the map: column -2 with width 5 gives c0 = 0 and c1 = 3, so w = 3.
    // An empty clip leaves out empty and returns false.
    const int c0 = std::max(column, 0), r0 = std::max(row, 0);
    const int c1 = std::min<int>(column + width, m.width), r1 = std::min<int>(row + height, m.height);
    out.width = out.height = 0;
    out.objectCount = 0;
    if (c1 <= c0 || r1 <= r0 || int32_t(r1) * m.width > MapCapacity) return false;
    const int w = c1 - c0, h = r1 - r0;
    out.width = int16_t(w);
    out.height = int16_t(h);
    // Each cell owns its bottom and right walls, so the area's top edge is the bottom wall of the
    // row above and its left edge is the right wall of the column before. These exist only when
    // such a row or column exists.
    out.hasTop = r0 > 0;
    out.hasLeft = c0 > 0;
    for (int c = 0; c < w; c++) out.top[c] = out.hasTop ? m.bottomWallPlane[cellIndex(m, c0 + c, r0 - 1)] : 0;
    for (int r = 0; r < h; r++) out.left[r] = out.hasLeft ? m.rightWallPlane[cellIndex(m, c0 - 1, r0 + r)] : 0;
    for (int r = 0; r < h; r++)
        for (int c = 0; c < w; c++) {
            const int32_t from = cellIndex(m, c0 + c, r0 + r), to = r * w + c;
            out.terrain[to] = m.terrainPlane[from];
            out.bottom[to] = m.bottomWallPlane[from];
            out.right[to] = m.rightWallPlane[from];
        }
    // The count is clamped so that a negative or oversized stored count never reads past the
    // arrays.
    const int count = std::clamp<int>(m.objectCount, 0, ObjectCapacity);
    for (int i = 0; i < count; i++) {
        const ObjectEntry& o = m.objects[i];
        if (!objectInRect(o, c0, r0, w, h)) continue;
        // Routes are carried only for units; every other object stores route 0.
        out.objects[out.objectCount++] = AreaObject{uint8_t(int8_t(o.x) - c0), uint8_t(int8_t(o.y) - r0), o.type,
                                                    uint8_t(isUnit(o.type) ? m.routeNumbers[i] : 0)};
    }
    return true;
}

// Type 0 entries are not counted, because pasteArea skips them.
int pastedObjectCount(const Area& a) {
    int n = 0;
    for (int i = 0; i < a.objectCount; i++) n += a.objects[i].type != 0 ? 1 : 0;
    return n;
}

PasteCheck checkPaste(const Mission& m, const Area& a, int column, int row) {
    // The tests run in a fixed order, so a paste that is both off the map and too full reports
    // PasteOffMap.
    if (a.width <= 0 || a.height <= 0) return {PasteEmpty, 0};
    if (column < 0 || row < 0 || column + a.width > m.width || row + a.height > m.height ||
        int32_t(row + a.height) * m.width > MapCapacity)
        return {PasteOffMap, 0};
    const int adding = pastedObjectCount(a);
    if (adding == 0) return {PasteFits, 0};
    // Without a commando the first pasted object would take its slot.
    if (m.objectCount <= 0) return {PasteNoCommando, 0};
    const int have = std::clamp<int>(m.objectCount, 0, ObjectCapacity);
    // objectsOver is the excess: 95 objects already plus 10 pasted with MaxObjects 100 gives 5.
    if (have + adding > MaxObjects) return {PasteTooManyObjects, have + adding - MaxObjects};
    // Objects each cell of the area would hold afterwards.
    static uint8_t perCell[MapCapacity];
    std::memset(perCell, 0, size_t(a.width) * a.height);
    // Existing objects under the target are counted first, then each pasted object is added. The
    // paste is refused as soon as any cell passes MaxObjectsPerCell. Counts saturate at 255.
    for (int i = 0; i < have; i++) {
        const ObjectEntry& o = m.objects[i];
        if (!objectInRect(o, column, row, a.width, a.height)) continue;
        const int k = (int8_t(o.y) - row) * a.width + (int8_t(o.x) - column);
        if (perCell[k] < 255) perCell[k]++;
    }
    for (int i = 0; i < a.objectCount; i++) {
        const AreaObject& o = a.objects[i];
        // Objects outside the area are skipped here just as pasteArea skips them, so the check and
        // the paste count the same objects.
        if (o.type == 0 || o.column >= a.width || o.row >= a.height) continue;
        const int k = o.row * a.width + o.column;
        if (perCell[k] < 255) perCell[k]++;
        if (perCell[k] > MaxObjectsPerCell) return {PasteFullCell, 0};
    }
    return {PasteFits, 0};
}

std::string pasteRefusalText(const PasteCheck& check) {
    switch (check.status) {
    case PasteEmpty: return "NOTHING TO PASTE";
    case PasteOffMap: return "PASTE RUNS OFF THE MAP";
    case PasteTooManyObjects:
        // Short enough for the panel's strip at any count.
        return "PASTE: " + std::to_string(check.objectsOver) + " OBJECT" + (check.objectsOver == 1 ? "" : "S") +
               " TOO MANY";
    case PasteFullCell: return "PASTE: OVER 7 IN A CELL";
    case PasteNoCommando: return "PLACE THE COMMANDO FIRST";
    default: return "";
    }
}

// With keepRoutes each unit keeps its copied route; otherwise every pasted unit gets unitRoute.
// Edge walls are written only where the target has a row above or a column before.
void pasteArea(Mission& m, const Area& a, int column, int row, bool keepRoutes, uint8_t unitRoute) {
    const int w = a.width, h = a.height;
    for (int r = 0; r < h; r++)
        for (int c = 0; c < w; c++) {
            const int32_t to = cellIndex(m, column + c, row + r), from = r * w + c;
            m.terrainPlane[to] = a.terrain[from];
            m.bottomWallPlane[to] = a.bottom[from];
            m.rightWallPlane[to] = a.right[from];
        }
    if (a.hasTop && row > 0)
        for (int c = 0; c < w; c++) m.bottomWallPlane[cellIndex(m, column + c, row - 1)] = a.top[c];
    if (a.hasLeft && column > 0)
        for (int r = 0; r < h; r++) m.rightWallPlane[cellIndex(m, column - 1, row + r)] = a.left[r];
    for (int i = 0; i < a.objectCount; i++) {
        const AreaObject& o = a.objects[i];
        if (o.type == 0 || o.column >= w || o.row >= h) continue;  // the commando stays where it is
        // Once the object array is full, the remaining objects are dropped without notice, after
        // the cells have already been written.
        if (m.objectCount < 0 || m.objectCount >= ObjectCapacity) return;
        const int n = m.objectCount++;
        m.objects[n] = ObjectEntry{uint8_t(column + o.column), uint8_t(row + o.row), o.type};
        m.routeNumbers[n] = !isUnit(o.type) ? 0 : keepRoutes ? o.route : unitRoute;
    }
}

// ---- Text ----

using nlohmann::json;

namespace {

constexpr const char* AreaMark = "mission-editor area";

// Each row goes on its own line, indented to sit under a top-level key.
std::string rowsOf(const uint8_t* values, int width, int height) {
    std::string out = "[\n";
    for (int r = 0; r < height; r++) {
        out += "    [";
        for (int c = 0; c < width; c++) out += (c ? ", " : "") + std::to_string(values[r * width + c]);
        out += r + 1 < height ? "],\n" : "]\n";
    }
    return out + "  ]";
}

std::string lineOf(const uint8_t* values, int n) {
    std::string out = "[";
    for (int i = 0; i < n; i++) out += (i ? ", " : "") + std::to_string(values[i]);
    return out + "]";
}

// Only non-negative integers up to hi are accepted. Negative numbers, fractions, strings and
// booleans all fail.
bool byteValue(const json& v, long hi, long& out) {
    if (!v.is_number_unsigned() || v.get<uint64_t>() > uint64_t(hi)) return false;
    out = long(v.get<uint64_t>());
    return true;
}

// The key must hold exactly height arrays of width bytes each. Any mismatch fails the whole read.
bool readRows(const json& doc, const char* key, int width, int height, uint8_t* out) {
    if (!doc.contains(key)) return false;
    const json& rows = doc[key];
    if (!rows.is_array() || rows.size() != size_t(height)) return false;
    for (int r = 0; r < height; r++) {
        const json& row = rows[r];
        if (!row.is_array() || row.size() != size_t(width)) return false;
        for (int c = 0; c < width; c++) {
            long v;
            if (!byteValue(row[c], 255, v)) return false;
            out[r * width + c] = uint8_t(v);
        }
    }
    return true;
}

// An optional line of n values: absent leaves present false.
bool readLine(const json& doc, const char* key, int n, uint8_t* out, bool& present) {
    present = doc.contains(key);
    if (!present) return true;
    const json& line = doc[key];
    if (!line.is_array() || line.size() != size_t(n)) return false;
    for (int i = 0; i < n; i++) {
        long v;
        if (!byteValue(line[i], 255, v)) return false;
        out[i] = uint8_t(v);
    }
    return true;
}

// Valid types are exactly those listed in objectTypeCodes.
bool knownType(long type) {
    for (uint8_t code : objectTypeCodes)
        if (code == type) return true;
    return false;
}

}  // namespace

// The text is built by hand to keep one map row per line. Its keys are the ones areaFromJson
// reads.
std::string areaToJson(const Area& a) {
    const int w = a.width, h = a.height;
    std::string out = "{\n  \"kind\": \"" + std::string(AreaMark) + "\",\n";
    out += "  \"width\": " + std::to_string(w) + ",\n  \"height\": " + std::to_string(h) + ",\n";
    out += "  \"terrain\": " + rowsOf(a.terrain, w, h) + ",\n";
    out += "  \"bottomWalls\": " + rowsOf(a.bottom, w, h) + ",\n";
    out += "  \"rightWalls\": " + rowsOf(a.right, w, h) + ",\n";
    // The row above and the column to the left, where the map has them.
    if (a.hasTop) out += "  \"topWalls\": " + lineOf(a.top, w) + ",\n";
    if (a.hasLeft) out += "  \"leftWalls\": " + lineOf(a.left, h) + ",\n";
    out += "  \"objects\": [";
    for (int i = 0; i < a.objectCount; i++) {
        const AreaObject& o = a.objects[i];
        out += std::string(i ? ",\n" : "\n") + "    {\"x\": " + std::to_string(o.column) + ", \"y\": " +
               std::to_string(o.row) + ", \"type\": " + std::to_string(o.type) + ", \"route\": " +
               std::to_string(o.route) + "}";
    }
    // An empty object list closes on the same line as it opens.
    out += a.objectCount ? "\n  ]\n}\n" : "]\n}\n";
    return out;
}

bool areaFromJson(const std::string& text, Area& out) {
    // Parsing with exceptions off turns malformed text into a discarded value instead of a throw.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return false;
    if (!doc.contains("kind") || doc["kind"] != AreaMark) return false;
    long w = 0, h = 0;
    // Width and height must be 1..AreaSideCapacity, and their product must fit in MapCapacity.
    if (!doc.contains("width") || !doc.contains("height") || !byteValue(doc["width"], AreaSideCapacity, w) ||
        !byteValue(doc["height"], AreaSideCapacity, h) || w < 1 || h < 1 || w * h > MapCapacity)
        return false;
    // The result is built in a static Area that all calls share. It is copied to out only after
    // every part has been read, so out is left unchanged on any failure.
    static Area a;
    a.width = int16_t(w);
    a.height = int16_t(h);
    if (!readRows(doc, "terrain", int(w), int(h), a.terrain) || !readRows(doc, "bottomWalls", int(w), int(h), a.bottom) ||
        !readRows(doc, "rightWalls", int(w), int(h), a.right))
        return false;
    std::memset(a.top, 0, sizeof a.top);
    std::memset(a.left, 0, sizeof a.left);
    if (!readLine(doc, "topWalls", int(w), a.top, a.hasTop) || !readLine(doc, "leftWalls", int(h), a.left, a.hasLeft))
        return false;
    a.objectCount = 0;
    if (doc.contains("objects")) {
        const json& objects = doc["objects"];
        // More than ObjectCapacity objects are refused outright rather than cut short.
        if (!objects.is_array() || objects.size() > size_t(ObjectCapacity)) return false;
        for (const json& o : objects) {
            long x, y, type, route = 0;
            if (!o.is_object() || !o.contains("x") || !o.contains("y") || !o.contains("type") ||
                !byteValue(o["x"], w - 1, x) || !byteValue(o["y"], h - 1, y) || !byteValue(o["type"], 255, type) ||
                !knownType(type))
                return false;
            // route is optional and defaults to 0. For non-units it is forced to 0 below, whatever
            // the text says.
            if (o.contains("route") && !byteValue(o["route"], 255, route)) return false;
            a.objects[a.objectCount++] = AreaObject{uint8_t(x), uint8_t(y), uint8_t(type), uint8_t(isUnit(uint8_t(type)) ? route : 0)};
        }
    }
    out = a;
    return true;
}
