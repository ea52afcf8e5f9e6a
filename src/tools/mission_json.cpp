/*
 * Converts a Mission to and from JSON. Reading parses the text with a SAX handler that tracks the
 * JSON path, then a Reader walks the top-level fields, planes, objects, routes and targets. Each
 * fault is recorded as an error or a warning under its JSON path and reading carries on, so one
 * run lists every fault. Any error makes the result false, and saveRefusal's checks run last.
 * Writing formats the Mission by hand, with one plane row per line, and briefing bytes go from
 * code page 437 to UTF-8 through the table below.
 */
#include "tools/mission_json.h"
#include "tools/tool_io.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "dialogs/dialogs.h"
#include "graphics/text.h"

using nlohmann::json;

namespace {

// Code page 437 from 128 up, as the briefing bytes are shown in JSON.
const char16_t cp437High[] =
    u"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    u"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
// Each character must be one char16_t, so 128 characters plus the terminator make 129 elements;
// briefingToUtf8 indexes the table by byte minus 128.
static_assert(sizeof cp437High / sizeof cp437High[0] == 129, "128 characters and the terminator");

// Encodes one code point as 1 to 4 UTF-8 bytes chosen by range. For example, U+00C4 is below 0x800
// and becomes 0xC3 0x84.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The next code point of valid UTF-8 (the JSON parser has checked it).
uint32_t nextCodePoint(const std::string& s, size_t& i) {
    const uint8_t b = uint8_t(s[i++]);
    // The lead byte gives the count of continuation bytes and its own payload bits, and each
    // following byte adds 6 bits. The loop stops at the string's end, so a truncated sequence
    // yields the bits read so far.
    int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    uint32_t cp = more == 3 ? (b & 0x07) : more == 2 ? (b & 0x0F) : more == 1 ? (b & 0x1F) : b;
    for (; more > 0 && i < s.size(); more--) cp = (cp << 6) | (uint8_t(s[i++]) & 0x3F);
    return cp;
}

// The code page 437 byte of a character of the font's alphabet, or -1.
int alphabetByte(uint32_t cp) {
    // Only ASCII and three letters map to a byte. The result is still refused when it is 0 or when
    // glyphIndex gives 0 for it.
    int byte = -1;
    if (cp < 0x80) byte = int(cp);
    if (cp == 0xC4) byte = 142;  // Ä
    if (cp == 0xC5) byte = 143;  // Å
    if (cp == 0xD6) byte = 153;  // Ö
    return byte > 0 && glyphIndex(uint8_t(byte)) != 0 ? byte : -1;
}

// A value as an error message shows it; lists and objects are not written out,
// since one nested deeply enough would take the whole stack. A text read from
// XML may not be UTF-8: its faulty bytes show as replacement characters.
std::string describe(const json& v) {
    if (v.is_array()) return "a list";
    if (v.is_object()) return "an object";
    // Replace mode turns invalid UTF-8 into replacement characters instead of throwing. A longer
    // text is cut to 21 characters plus "...", 24 in all.
    std::string text = v.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > 24) text = text.substr(0, 21) + "...";
    return text;
}

std::string indexed(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }
std::string member(const std::string& path, const char* key) { return path + "." + key; }

// Collects faults into the report as "path: message" lines. Each check records its fault and
// returns, so the caller can go on reading.
struct Reader {
    JsonReport& report;

    void error(const std::string& path, const std::string& what) { report.errors.push_back(path + ": " + what); }
    void warn(const std::string& path, const std::string& what) { report.warnings.push_back(path + ": " + what); }

    // A whole number within lo..hi; why tells what the range is.
    bool integer(const json& v, const std::string& path, long lo, long hi, const char* why, long& out) {
        if (!v.is_number_integer()) {
            error(path, "must be a whole number, not " + describe(v));
            return false;
        }
        // Non-negative numbers parse as unsigned, the others as signed.
        const bool tooLarge = v.is_number_unsigned() ? v.get<uint64_t>() > uint64_t(hi) : v.get<int64_t>() > hi;
        const bool tooSmall = v.is_number_unsigned() ? lo > 0 && v.get<uint64_t>() < uint64_t(lo) : v.get<int64_t>() < lo;
        if (tooLarge || tooSmall) {
            error(path, describe(v) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi) + " (" + why + ")");
            return false;
        }
        // Within the range, the value fits int64_t whether it parsed signed or unsigned.
        out = long(v.get<int64_t>());
        return true;
    }

    // An optional whole number: absent keeps out as it is.
    bool optionalInteger(const json& obj, const char* key, const std::string& path, long lo, long hi, const char* why,
                         long& out) {
        // A present key with the wrong type or range is an error; out is written only on success.
        if (!obj.contains(key)) return true;
        return integer(obj[key], path, lo, hi, why, out);
    }

    bool required(const json& obj, const char* key, const std::string& path) {
        if (obj.contains(key)) return true;
        error(path, "is missing");
        return false;
    }

    // Keys nobody reads are most likely misspelt ones that would silently take defaults.
    void onlyKeys(const json& obj, const std::string& path, std::initializer_list<const char*> keys) {
        // Each unknown key is its own error. At the top level the path is empty, so the bare key
        // names it.
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool known = false;
            for (const char* k : keys) known = known || it.key() == k;
            if (!known) error(path.empty() ? it.key() : member(path, it.key().c_str()), "is not a key of this form");
        }
    }

    bool list(const json& obj, const char* key, const std::string& path, size_t capacity, const char* what) {
        // Callers check that the key is present before calling.
        const json& v = obj[key];
        if (!v.is_array()) {
            error(path, "must be a list, not " + describe(v));
            return false;
        }
        // Only the file's hard capacity is an error here; the editor's smaller limits are warnings
        // in the callers.
        if (v.size() > capacity) {
            error(path, std::to_string(v.size()) + " " + what + ", more than the file's " + std::to_string(capacity));
            return false;
        }
        return true;
    }

    // An absent key keeps the reset line. Otherwise the UTF-8 text becomes code page 437 bytes
    // through alphabetByte.
    void briefing(const json& doc, const char* key, char* line) {
        if (!doc.contains(key)) return;
        const json& v = doc[key];
        if (!v.is_string()) {
            error(key, "must be a text, not " + describe(v));
            return;
        }
        const std::string& text = v.get_ref<const std::string&>();
        std::string bytes;
        // Each code point maps to one byte. The first character outside the alphabet ends with an
        // error and leaves line unchanged.
        for (size_t i = 0; i < text.size();) {
            const uint32_t cp = nextCodePoint(text, i);
            const int byte = alphabetByte(cp);
            if (byte < 0) {
                std::string shown;
                // Control characters are shown as U+FFFD so the message stays printable, while the
                // code still names the real code point.
                appendUtf8(shown, cp < 0x20 ? 0xFFFD : cp);
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", unsigned(cp));
                error(key, "character \"" + shown + "\" (" + code + ") is not in the font's alphabet");
                return;
            }
            bytes += char(byte);
        }
        // One byte is kept for the terminating NUL, which the memcpy below copies too.
        if (bytes.size() > BriefingCapacity - 1) {
            error(key, std::to_string(bytes.size()) + " characters, more than the file's 99");
            return;
        }
        // The key's last character picks the line named: briefingLine2 gives 2, and any other key
        // gives 1.
        if (bytes.size() > MaxBriefingTyped)
            warn(key, std::string("briefing line ") + (key[std::strlen(key) - 1] == '2' ? "2" : "1") + " has " +
                          std::to_string(bytes.size()) +
                          " characters; the settings screen types at most 45 and shows it cut at the field's edge");
        std::memcpy(line, bytes.c_str(), bytes.size() + 1);
    }

    // height rows of width values 0..255; values beyond the kinds draw nothing.
    void plane(const json& doc, const char* key, uint8_t* plane, int width, int height, long lastKind,
               const char* kinds) {
        if (!doc.contains(key)) return;
        const json& rows = doc[key];
        // A wrong row count rejects the whole plane, which keeps what resetMission left.
        if (!rows.is_array() || rows.size() != size_t(height)) {
            error(key, "must be a list of " + std::to_string(height) + " rows (the height)");
            return;
        }
        long beyond = 0, firstValue = 0;
        std::string firstPath;
        for (int r = 0; r < height; r++) {
            const json& row = rows[r];
            const std::string rowPath = indexed(key, r);
            // A bad row is reported and skipped; the other rows are still read.
            if (!row.is_array() || row.size() != size_t(width)) {
                error(rowPath, "must be a list of " + std::to_string(width) + " values (the width)");
                continue;
            }
            for (int c = 0; c < width; c++) {
                long v;
                if (!integer(row[c], indexed(rowPath, c), 0, 255, "one byte in the file", v)) continue;
                // A value above lastKind is still stored. beyond counts all such values, and only
                // the first one's place and value are kept.
                plane[r * width + c] = uint8_t(v);
                if (v > lastKind && beyond++ == 0) {
                    firstPath = indexed(rowPath, c);
                    firstValue = v;
                }
            }
        }
        // The whole plane gets one warning. For example, three terrain values beyond the kinds
        // give a warning at the first one, ending "(2 more in terrain)".
        if (beyond > 0)
            warn(firstPath, std::to_string(firstValue) + " is no " + kinds +
                                (beyond > 1 ? " (" + std::to_string(beyond - 1) + " more in " + key + ")" : ""));
    }
};

// One warning for a fault that may repeat many times: the first, and how many more.
struct RepeatedWarning {
    std::string path, what;
    int more = 0;

    // Only the first note's place and text are kept; each later note just raises more.
    void note(const std::string& where, const std::string& text) {
        if (path.empty()) {
            path = where;
            what = text;
        } else {
            more++;
        }
    }
    void report(Reader& in, const char* things) {
        if (!path.empty())
            in.warn(path, what + (more ? " (" + std::to_string(more) + " more " + things + " like it)" : ""));
    }
};

// Linear search of objectTypeCodes. An unknown code leads only to a warning.
bool knownTypeCode(long type) {
    for (uint8_t code : objectTypeCodes)
        if (code == type) return true;
    return false;
}

void readObjects(Reader& in, const json& doc, Mission& m) {
    // An absent list leaves the reset state. A list over capacity is rejected whole before any
    // entry is read.
    if (!doc.contains("objects") || !in.list(doc, "objects", "objects", ObjectCapacity, "objects")) return;
    const json& objects = doc["objects"];
    RepeatedWarning unknownTypes;
    if (objects.size() > MaxObjects)
        in.warn("objects", std::to_string(objects.size()) + " objects; the editor places at most 199");
    for (size_t i = 0; i < objects.size(); i++) {
        const json& o = objects[i];
        const std::string path = indexed("objects", i);
        if (!o.is_object()) {
            in.error(path, "must be an object {\"x\", \"y\", \"type\", \"route\"}, not " + describe(o));
            continue;
        }
        in.onlyKeys(o, path, {"x", "y", "type", "route"});
        // A missing or invalid field stays 0. The entry is still stored, but its error already
        // fails the read.
        long x = 0, y = 0, type = 0, route = 0;
        for (const char* key : {"x", "y", "type"}) {
            // The key's first letter picks which variable this pass fills.
            long& v = key[0] == 'x' ? x : key[0] == 'y' ? y : type;
            if (in.required(o, key, member(path, key)))
                in.integer(o[key], member(path, key), 0, 255, "one byte in the file", v);
        }
        in.optionalInteger(o, "route", member(path, "route"), 0, 255, "one byte in the file", route);
        m.objects[i] = ObjectEntry{uint8_t(x), uint8_t(y), uint8_t(type)};
        m.routeNumbers[i] = uint8_t(route);
        // Writing emits route 0 for items, so a non-zero route on an item could not be kept.
        if (!isUnit(uint8_t(type)) && route != 0)
            in.error(member(path, "route"), std::to_string(route) +
                                                ": the file keeps routes for units (type below 20) only; an item's "
                                                "route must be 0");
        if (!knownTypeCode(type))
            unknownTypes.note(member(path, "type"), std::to_string(type) + " is no kind the editor places");
    }
    m.objectCount = int16_t(objects.size());
    unknownTypes.report(in, "objects");
    // The header keeps the number of units in one byte.
    int units = 0;
    for (int i = 0; i < m.objectCount; i++) units += isUnit(m.objects[i].type) ? 1 : 0;
    if (units > 255)
        in.error("objects", std::to_string(units) + " units (type below 20), more than the file's 255");
    if (m.objectCount > 0 && m.objects[0].type != 0)
        in.warn("objects[0].type", "the editor makes its first object the COMMANDO (type 0)");

    // Cells are at most 256 x 256 here, so one count per possible cell.
    static uint16_t perCell[256 * 256];
    // The table is static, keeping 128 KiB off the stack, so it must be cleared on every call.
    std::memset(perCell, 0, sizeof perCell);
    RepeatedWarning fullCells;
    for (int i = 0; i < m.objectCount; i++) {
        const ObjectEntry& o = m.objects[i];
        // A cell is noted once, by the object that brings its count to one more than
        // MaxObjectsPerCell. Later objects there fail the equality, so fullCells counts cells
        // rather than objects.
        if (++perCell[o.y * 256 + o.x] == MaxObjectsPerCell + 1)
            fullCells.note(indexed("objects", i), "cell " + personCell(o.x, o.y) +
                                                      " holds more than 7 objects; the editor places at most 7 in a cell");
    }
    fullCells.report(in, "cells");
}

void readRoutes(Reader& in, const json& doc, Mission& m) {
    if (!doc.contains("routes") || !in.list(doc, "routes", "routes", RouteCapacity, "routes")) return;
    const json& routes = doc["routes"];
    RepeatedWarning longRoutes;
    // Over MaxRoutes is only a warning; over RouteCapacity was already an error in list.
    if (routes.size() > MaxRoutes) in.warn("routes", std::to_string(routes.size()) + " routes; the editor makes at most 49");
    for (size_t r = 0; r < routes.size(); r++) {
        const std::string path = indexed("routes", r);
        const json& points = routes[r];
        Route& route = m.routes[r];
        // Cleared first, so a route rejected below stays empty.
        route.pointCount = 0;
        if (!points.is_array()) {
            in.error(path, "must be a list of [x, y] points, not " + describe(points));
            continue;
        }
        // More points than the file holds is an error. More than the editor keeps is one warning
        // shared by all such routes.
        if (points.size() > RoutePointCapacity) {
            in.error(path, std::to_string(points.size()) + " points, more than the file's 100");
            continue;
        }
        if (points.size() > MaxRoutePoints)
            longRoutes.note(path, std::to_string(points.size()) + " points; the editor keeps at most 98");
        // A faulty point is reported and skipped but still counted in pointCount below; its error
        // fails the read anyway.
        for (size_t p = 0; p < points.size(); p++) {
            const json& point = points[p];
            const std::string pointPath = indexed(path, p);
            if (!point.is_array() || point.size() != 2) {
                in.error(pointPath, "must be a point [x, y], not " + describe(point));
                continue;
            }
            long x = 0, y = 0;
            in.integer(point[0], indexed(pointPath, 0), 0, 255, "one byte in the file", x);
            in.integer(point[1], indexed(pointPath, 1), 0, 255, "one byte in the file", y);
            route.x[p] = int16_t(x);
            route.y[p] = int16_t(y);
        }
        route.pointCount = int16_t(points.size());
    }
    m.routeCount = int16_t(routes.size());
    longRoutes.report(in, "routes");
}

// The kind a target's word names, the file's or the panel button's; -1 for none.
int kindOfWord(const json& word) {
    // The index into the two name tables is the kind number, so either word gives the same kind.
    if (!word.is_string()) return -1;
    const std::string& text = word.get_ref<const std::string&>();
    for (int n = 0; n < 3; n++)
        if (text == targetKindNames[n] || text == targetKindButtons[n]) return n;
    return -1;
}

void readTargets(Reader& in, const json& doc, Mission& m) {
    if (!doc.contains("targets") || !in.list(doc, "targets", "targets", TargetCapacity, "targets")) return;
    const json& targets = doc["targets"];
    if (targets.size() > MaxTargets)
        in.warn("targets", std::to_string(targets.size()) + " targets; the editor sets at most 29");
    bool anyObjectTarget = false;
    for (size_t t = 0; t < targets.size(); t++) {
        const json& target = targets[t];
        const std::string path = indexed("targets", t);
        Target& out = m.targets[t];
        // Reset first, so a rejected target is a GO to cell 0 with flag 0 rather than a leftover.
        out = Target{TargetGo, 0, 0};
        if (!target.is_object()) {
            in.error(path, "must be an object with a \"kind\", not " + describe(target));
            continue;
        }
        if (!in.required(target, "kind", member(path, "kind"))) continue;
        const json& kind = target["kind"];
        // The file's word or the panel button's: TAKE is TOUCH there, GO is CHECKPOINT.
        const int k = kindOfWord(kind);
        if (k < 0) {
            in.error(member(path, "kind"), describe(kind) + " is not \"ELIMINATE\", \"TAKE\" (or \"TOUCH\") or "
                                           "\"GO\" (or \"CHECKPOINT\")");
            continue;
        }
        if (target.contains("button")) {
            const json& button = target["button"];
            // An optional button must name the same kind as "kind", in either of its words.
            if (kindOfWord(button) != k)
                in.error(member(path, "button"), describe(button) + " is not the button of " + targetKindNames[k] +
                                                     " targets, \"" + targetKindButtons[k] + "\"");
        }
        out.kind = uint8_t(k);
        long flag = 0;
        // The flag is read before the branch, so GO and object targets both get it.
        in.optionalInteger(target, "flag", member(path, "flag"), 0, 255, "one byte in the file", flag);
        out.flag = uint8_t(flag);
        if (k == TargetGo) {
            in.onlyKeys(target, path, {"kind", "button", "x", "y", "flag"});
            long x = 0, y = 0;
            if (in.required(target, "x", member(path, "x")))
                in.integer(target["x"], member(path, "x"), 0, 255, "one byte in the file", x);
            if (in.required(target, "y", member(path, "y")))
                in.integer(target["y"], member(path, "y"), 0, 255, "one byte in the file", y);
            // Packs the cell with x in the high byte and y in the low one: x 3, y 7 gives 775.
            // missionToJson splits it back with >> 8 and & 0xFF, and its uint16_t cast undoes the
            // int16_t wrap above 32767.
            out.reference = int16_t(uint16_t(x * 256 + y));
            continue;
        }
        anyObjectTarget = true;
        in.onlyKeys(target, path, {"kind", "button", "object", "flag"});
        long object = 0;
        const std::string objectPath = member(path, "object");
        // With no objects there is no valid index, so the range check 0..objectCount-1 is replaced
        // by a plainer error. readObjects must run first for this bound to hold.
        if (in.required(target, "object", objectPath) && m.objectCount == 0)
            in.error(objectPath, "names an object, but there are none");
        else if (target.contains("object"))
            in.integer(target["object"], objectPath, 0, m.objectCount - 1, "an index into \"objects\"", object);
        out.reference = int16_t(object);
        // ELIMINATE flags must be 0; a TAKE flag above 1 only warns.
        if (k == TargetEliminate && flag != 0)
            in.error(member(path, "flag"), std::to_string(flag) + ": the file keeps no flag for ELIMINATE; must be 0");
        if (k == TargetTake && flag > 1)
            in.warn(member(path, "flag"), std::to_string(flag) + "; the editor's flags are 0 and 1");
    }
    m.targetCount = int16_t(targets.size());

    // Saving sets every GO flag to whether the mission has an ELIMINATE or TAKE target.
    const uint8_t goFlag = anyObjectTarget ? 1 : 0;
    // Only a warning, since saving rewrites these flags: every GO flag becomes 1 when any
    // ELIMINATE or TAKE target exists, and 0 otherwise.
    for (int t = 0; t < m.targetCount; t++)
        if (m.targets[t].kind == TargetGo && m.targets[t].flag != goFlag)
            in.warn(member(indexed("targets", t), "flag"), std::to_string(m.targets[t].flag) + " becomes " +
                                                             std::to_string(goFlag) +
                                                             ": saving sets every GO flag anew");
}

// The parser's events handed on to the library's own tree builder, with the
// JSON path of the value being read kept alongside: a number beyond a double
// (1e400) is refused by the parser itself, and the message names where it stood.
struct PathTrackingSax {
    // The library's tree builder fills root. Its false argument turns off exceptions, so faults
    // arrive through parse_error.
    nlohmann::detail::json_sax_dom_parser<json> tree;
    struct Level {
        bool array;
        size_t index;
        std::string key;
    };
    // One level per open array or object. An array level counts the values seen; an object level
    // holds the last key read.
    std::vector<Level> levels;
    std::string error;

    explicit PathTrackingSax(json& root) : tree(root, false) {}

    // In {"routes": [[1, 2], [3, 1e400]]}, the levels at the overflow are the object with key
    // routes, the outer array at index 1 and the inner one at index 1, which gives routes[1][1].
    std::string path() const {
        std::string p;
        for (const Level& l : levels)
            p = l.array ? indexed(p, l.index) : p.empty() ? l.key : member(p, l.key.c_str());
        return p;
    }
    // Runs after each complete value, so the enclosing array's index moves on to the next element.
    bool done(bool ok) {
        if (!levels.empty() && levels.back().array) levels.back().index++;
        return ok;
    }
    bool open(bool array, bool ok) {
        levels.push_back(Level{array, 0, ""});
        return ok;
    }
    // A closed container is itself a finished value of its parent, hence done after the pop.
    bool close(bool ok) {
        if (!levels.empty()) levels.pop_back();
        return done(ok);
    }

    bool null() { return done(tree.null()); }
    bool boolean(bool v) { return done(tree.boolean(v)); }
    bool number_integer(json::number_integer_t v) { return done(tree.number_integer(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return done(tree.number_unsigned(v)); }
    bool number_float(json::number_float_t v, const std::string& s) { return done(tree.number_float(v, s)); }
    bool string(std::string& v) { return done(tree.string(v)); }
    bool binary(json::binary_t& v) { return done(tree.binary(v)); }
    bool start_object(size_t n) { return open(false, tree.start_object(n)); }
    bool key(std::string& k) {
        // The key is stored before its value arrives, so a parse error inside that value names it.
        if (!levels.empty()) levels.back().key = k;
        return tree.key(k);
    }
    bool end_object() { return close(tree.end_object()); }
    bool start_array(size_t n) { return open(true, tree.start_array(n)); }
    bool end_array() { return close(tree.end_array()); }
    bool parse_error(size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        tree.parse_error(position, token, e);
        // Id 406 is the library's out-of-range error for a number it cannot hold. The token is cut
        // the way describe cuts values.
        if (e.id == 406) {  // number overflow
            std::string shown = token.size() > 24 ? token.substr(0, 21) + "..." : token;
            const std::string where = path();
            error = (where.empty() ? std::string("the top level") : where) + ": " + shown +
                    " is too large for a number";
        } else {
            const std::string what = e.what();
            // The library's message starts with a bracketed tag; only the text after "] " is kept.
            const size_t bracket = what.find("] ");
            error = "malformed JSON: " + (bracket == std::string::npos ? what : what.substr(bracket + 2));
        }
        return false;
    }
};

// The document, or false with the reason in error; the parser throws nothing here.
bool parseJson(const std::string& text, json& doc, std::string& error) {
    PathTrackingSax sax(doc);
    // Both the handler's result and the tree's own error state must be clean.
    if (json::sax_parse(text, &sax) && !sax.tree.is_errored()) return true;
    error = sax.error.empty() ? "malformed JSON" : sax.error;
    return false;
}

}  // namespace

std::string briefingToUtf8(const char* line) {
    std::string out;
    // Stops at the NUL or at capacity less one, so a line without a terminator is still bounded.
    for (int i = 0; i < BriefingCapacity - 1 && line[i] != '\0'; i++) {
        const uint8_t b = uint8_t(line[i]);
        appendUtf8(out, b < 0x80 ? b : cp437High[b - 0x80]);
    }
    return out;
}

const char* saveRefusal(const Mission& m) {
    // The first missing part wins, checked in order: targets, objects, routes.
    if (m.targetCount == 0) return MessageNoTarget;
    if (m.objectCount == 0) return MessageNoObjects;
    if (m.routeCount == 0) return MessageNoRoute;
    return nullptr;
}

// A parse failure ends with its single message, and no document reading is tried.
bool missionFromJson(const std::string& text, Mission& m, JsonReport& report) {
    json doc;
    std::string parseError;
    if (!parseJson(text, doc, parseError)) {
        report.errors.push_back(parseError);
        return false;
    }
    return missionFromJsonDocument(doc, m, report);
}

bool missionFromJsonDocument(const json& doc, Mission& m, JsonReport& report) {
    Reader in{report};
    if (!doc.is_object()) {
        report.errors.push_back("the top level must be an object {\"width\": ..., \"height\": ...}");
        return false;
    }
    // Checked with an empty path, so unknown top-level keys are named bare.
    in.onlyKeys(doc, "", {"width", "height", "timeLimit", "derivedTimeLimit", "briefingLine1", "briefingLine2",
                          "terrain", "bottomWalls", "rightWalls", "objects", "routes", "targets"});

    // Reset first, so absent keys give the defaults and no earlier mission's values remain.
    resetMission(m);
    long width = 0, height = 0;
    bool sized = in.required(doc, "width", "width") &&
                 in.integer(doc["width"], "width", 2, 100, "the map's columns", width);
    // sized is the last operand, so height is checked even when width failed and both faults are
    // reported.
    sized = in.required(doc, "height", "height") &&
            in.integer(doc["height"], "height", 2, 100, "the map's rows", height) && sized;
    if (sized) {
        m.width = int16_t(width);
        m.height = int16_t(height);
        if (width * height > MaxMapCells)
            in.warn("width", std::to_string(width) + " x " + std::to_string(height) +
                                 " cells; the editor grows a map only up to 2500 cells");
    }

    // Absent values stay at 0 and 18.
    long timeLimit = 0, derived = 18;
    in.optionalInteger(doc, "timeLimit", "timeLimit", 0, 255, "one byte in the file", timeLimit);
    in.optionalInteger(doc, "derivedTimeLimit", "derivedTimeLimit", 0, 255, "one byte in the file", derived);
    if (timeLimit > 99) in.warn("timeLimit", std::to_string(timeLimit) + "; the editor sets 0..99");
    if (derived == 0 || derived > 148) in.warn("derivedTimeLimit", std::to_string(derived) + "; the editor makes 1..148");
    m.timeLimit = int16_t(timeLimit);
    m.derivedTimeLimit = int16_t(derived);
    in.briefing(doc, "briefingLine1", m.briefingLine1);
    in.briefing(doc, "briefingLine2", m.briefingLine2);

    // Planes need both sizes for their row and column counts, so they are skipped when either size
    // failed.
    if (sized) {
        in.plane(doc, "terrain", m.terrainPlane, int(width), int(height), TerrainKinds - 1, "terrain kind (0..18)");
        in.plane(doc, "bottomWalls", m.bottomWallPlane, int(width), int(height), WallKinds, "wall kind (1..29)");
        in.plane(doc, "rightWalls", m.rightWallPlane, int(width), int(height), WallKinds, "wall kind (1..29)");
    }

    // Order matters: readTargets bounds object indices by the count that readObjects set.
    readObjects(in, doc, m);
    readRoutes(in, doc, m);
    readTargets(in, doc, m);
    RepeatedWarning noRoute;
    // A unit's route number above routeCount names no route, while 0 and 1..routeCount pass. Items
    // are skipped because their route is written as 0.
    for (int i = 0; i < m.objectCount; i++)
        if (isUnit(m.objects[i].type) && m.routeNumbers[i] > m.routeCount)
            noRoute.note(member(indexed("objects", i), "route"), std::to_string(m.routeNumbers[i]) +
                                                                   " names no route (there are " +
                                                                   std::to_string(m.routeCount) + ")");
    noRoute.report(in, "objects");

    // saveRefusal is asked only when no other fault was found, so its message is then the sole
    // error.
    if (!report.errors.empty()) return false;
    if (const char* refusal = saveRefusal(m)) {
        report.errors.push_back(refusal);
        return false;
    }
    return true;
}

std::string missionToJson(const Mission& m) {
    std::string out = "{\n";
    // Writes one "key": value line, ending with a comma unless last is set.
    auto field = [&](const char* key, const std::string& value, bool last = false) {
        out += "  \"" + std::string(key) + "\": " + value + (last ? "\n" : ",\n");
    };
    auto number = [](long v) { return std::to_string(v); };
    const int width = m.width, height = m.height;

    field("width", number(width));
    field("height", number(height));
    field("timeLimit", number(m.timeLimit));
    field("derivedTimeLimit", number(m.derivedTimeLimit));
    // Briefings go through json dump, so quotes and control characters are escaped.
    field("briefingLine1", json(briefingToUtf8(m.briefingLine1)).dump());
    field("briefingLine2", json(briefingToUtf8(m.briefingLine2)).dump());

    // Writes height lines of width numbers, the shape that reading's plane check expects.
    auto plane = [&](const char* key, const uint8_t* values) {
        std::string rows = "[\n";
        for (int r = 0; r < height; r++) {
            rows += "    [";
            for (int c = 0; c < width; c++) rows += (c ? ", " : "") + number(values[r * width + c]);
            rows += r + 1 < height ? "],\n" : "]\n";
        }
        field(key, rows + "  ]");
    };
    plane("terrain", m.terrainPlane);
    plane("bottomWalls", m.bottomWallPlane);
    plane("rightWalls", m.rightWallPlane);

    auto list = [&](const char* key, const std::vector<std::string>& items, bool last) {
        // An empty list is written inline as [].
        if (items.empty()) return field(key, "[]", last);
        std::string text = "[\n";
        for (size_t i = 0; i < items.size(); i++) text += "    " + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
        field(key, text + "  ]", last);
    };

    std::vector<std::string> items;
    for (int i = 0; i < m.objectCount; i++) {
        const ObjectEntry& o = m.objects[i];
        const int route = isUnit(o.type) ? m.routeNumbers[i] : 0;  // the file keeps units' routes only
        items.push_back("{\"x\": " + number(o.x) + ", \"y\": " + number(o.y) + ", \"type\": " + number(o.type) +
                        ", \"route\": " + number(route) + "}");
    }
    list("objects", items, false);

    items.clear();
    for (int r = 0; r < m.routeCount; r++) {
        const Route& route = m.routes[r];
        std::string points = "[";
        for (int p = 0; p < route.pointCount; p++)
            points += (p ? ", [" : "[") + number(route.x[p]) + ", " + number(route.y[p]) + "]";
        items.push_back(points + "]");
    }
    list("routes", items, false);

    items.clear();
    for (int t = 0; t < m.targetCount; t++) {
        const Target& target = m.targets[t];
        // kind % 3 keeps the index within the three-entry name tables. Both the word and its
        // button are written, which reading accepts because they agree.
        const std::string kind = json(targetKindNames[target.kind % 3]).dump() +
                                 ", \"button\": " + json(targetKindButtons[target.kind % 3]).dump();
        if (target.kind == TargetGo) {
            // Unpacks the cell that readTargets packed, with x in the high byte and y in the low
            // one.
            const uint16_t cell = uint16_t(target.reference);
            items.push_back("{\"kind\": " + kind + ", \"x\": " + number(cell >> 8) + ", \"y\": " +
                            number(cell & 0xFF) + ", \"flag\": " + number(target.flag) + "}");
        } else {
            items.push_back("{\"kind\": " + kind + ", \"object\": " + number(target.reference) +
                            ", \"flag\": " + number(target.flag) + "}");
        }
    }
    list("targets", items, true);
    return out + "}\n";
}
