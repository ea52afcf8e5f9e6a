/*
 * Converts missions to and from Tiled maps. Export draws every tile into one atlas image, writes a
 * TSX tileset that puts names and properties on those tiles, and writes a TMX map with three tile
 * layers for terrain and the two wall planes, plus object layers for objects, routes and targets.
 * Import reads TMX (XML) or Tiled JSON into a common TiledMap and checks its frame: orientation,
 * tile size, the infinite flag, and which gids belong to our tileset. MapReader then rebuilds the
 * JSON import document one layer at a time, in the order planes, routes, objects, targets, because
 * later layers refer to ids that earlier ones recorded. The document goes through
 * missionFromJsonDocument, and its path-based messages are rewritten into layer, object and cell
 * names using the Places gathered while reading.
 */
#include "tools/tiled_map.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <regex>
#include <sstream>

#include "editor/editor.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "tools/tool_io.h"

using nlohmann::json;

namespace {

// Where the editor draws the wall pieces inside their cell.
constexpr int BottomWallY = 13;
// The same two numbers set both the offsets of the wall layers in the map and the cut of the wall
// tiles in the atlas, so a wall tile in Tiled lines up with where the editor draws it; changing
// one changes both.
constexpr int RightWallX = 15;
// Small sprites sit at this place in their tile, so a tile object's centre
// falls inside the cell of its slot, whichever slot it is.
constexpr int SpriteInTileX = 5;
// addTileObject subtracts these from the pixel it is given and buildTileAtlas draws small sprites
// at them, so the sprite lands where the editor puts it, while import takes the tile's centre
// through objectCell.
constexpr int SpriteInTileY = 4;

// Layers, in the order they are drawn.
constexpr char TerrainLayer[] = "terrain";
// These names are written on export and looked up by exact match on import, so a layer renamed in
// Tiled is not found.
constexpr char BottomWallLayer[] = "bottom walls";
constexpr char RightWallLayer[] = "right walls";
constexpr char ObjectLayer[] = "objects";
constexpr char RouteLayer[] = "routes";
constexpr char TargetLayer[] = "targets";

// The four high bits of a gid, where Tiled keeps a tile's flips and rotation; every lookup masks
// them off before the range test.
constexpr uint32_t FlipBits = 0xF0000000u;
// Its flip bits are clear, so a bad number read through gidOf is not reported as a flipped tile.
constexpr uint32_t NoSuchTile = 0x0FFFFFFFu;  // stands for a number that is no tile number at all

uint32_t gidOf(const nlohmann::json& v) {
    // Only an unsigned JSON integer that fits in 32 bits counts as a gid; negatives, fractions,
    // strings and larger numbers become NoSuchTile, so they fail later as tiles instead of
    // wrapping around.
    return v.is_number_unsigned() && v.get<uint64_t>() <= 0xFFFFFFFFu ? uint32_t(v.get<uint64_t>()) : NoSuchTile;
}

// Strips only spaces at both ends, not tabs or line ends; an all-space name comes back empty.
std::string trimmedName(const char* name) {
    std::string s = name;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    return s;
}

// The name of an object type code, or "TYPE n" for a code the editor never places.
std::string kindName(uint8_t type) {
    // Looks the code up among objectTypeCodes, and the first kind with that code wins; a code
    // outside the table gives the numbered form, e.g. 200 gives "TYPE 200".
    for (int k = 0; k < ObjectKinds; k++)
        if (objectTypeCodes[k] == type) return trimmedName(objectNames[k]);
    return "TYPE " + std::to_string(type);
}

std::string cellText(long column, long row) {
    // Turns a zero-based column and row into the one-based pair people read: column 0, row 4 gives
    // "(1, 5)".
    return "(" + std::to_string(column + 1) + ", " + std::to_string(row + 1) + ")";
}

// Reads the editor font as a glyph count byte, then a table of two-byte big-endian offsets, then
// the glyph data those offsets point into; digit d is glyph 27 + d. Returns null when there is no
// font or it has too few glyphs.
const uint8_t* digitGlyph(int d) {
    const uint8_t* font = editorFont;
    const int k = 27 + d;
    if (!font || k >= font[0]) return nullptr;
    const int offset = (font[1 + 2 * k] << 8) | font[2 + 2 * k];
    // Offsets count from the end of the table, which starts 1 + 2 * count bytes in: with 40 glyphs
    // and offset 100, the glyph starts at byte 181.
    return font + 1 + 2 * font[0] + offset;
}

// The sprite drawn into a w x h box at (dx, dy) and cut to it, then copied to tile t of the atlas.
void putTile(Canvas& atlas, int t, const uint8_t* sprite, int dx, int dy, int w, int h) {
    // The box is exactly w x h, so any part of the sprite beyond it is clipped. Its pixels,
    // including the zero fill wherever the sprite left gaps, then overwrite that area of the
    // atlas.
    Canvas box;
    canvasInit(box, w, h, 0);
    canvasDrawSprite(box, sprite, 0, 0);
    // Tile t sits in column t % AtlasColumns and row t / AtlasColumns. If AtlasColumns were 16,
    // tile 35 would be column 3, row 2, and the box would start dx, dy pixels inside that cell.
    const int x0 = (t % AtlasColumns) * TileWidth + dx, y0 = (t / AtlasColumns) * TileHeight + dy;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) atlas.pixels[size_t(y0 + y) * atlas.width + x0 + x] = box.pixels[size_t(y) * w + x];
}

// ---- Writing -------------------------------------------------------------

void addProperty(pugi::xml_node properties, const char* name, const char* type, const std::string& value) {
    // A null type leaves the attribute out, which Tiled reads as a string property; the value is
    // always written as text.
    pugi::xml_node p = properties.append_child("property");
    p.append_attribute("name") = name;
    if (type) p.append_attribute("type") = type;
    p.append_attribute("value") = value.c_str();
}

// The caller picks the id and must keep it unique in the map. The gid is tile + 1 because the only
// tileset is declared with firstgid 1.
pugi::xml_node addTileObject(pugi::xml_node group, int id, const std::string& name, int tile, int x, int y) {
    pugi::xml_node o = group.append_child("object");
    o.append_attribute("id") = id;
    if (!name.empty()) o.append_attribute("name") = name.c_str();
    o.append_attribute("gid") = tile + 1;
    // Tile objects stand on their bottom-left corner.
    o.append_attribute("x") = x - SpriteInTileX;
    // Taking the sprite's place away gives the tile's top-left, and adding TileHeight gives its
    // bottom edge: a sprite meant for (100, 50) becomes an object at x 95, y 63.
    o.append_attribute("y") = y - SpriteInTileY + TileHeight;
    o.append_attribute("width") = TileWidth;
    o.append_attribute("height") = TileHeight;
    return o;
}

// Writes one mission plane as a CSV tile layer, one text line per map row. The offsets shift the
// whole layer by that many pixels and are left out when zero.
void addTileLayer(pugi::xml_node map, int id, const char* name, const Mission& m, int offsetX, int offsetY,
                  const uint8_t* plane, int firstTile, bool zeroIsEmpty) {
    pugi::xml_node layer = map.append_child("layer");
    layer.append_attribute("id") = id;
    layer.append_attribute("name") = name;
    layer.append_attribute("width") = m.width;
    layer.append_attribute("height") = m.height;
    if (offsetX) layer.append_attribute("offsetx") = offsetX;
    if (offsetY) layer.append_attribute("offsety") = offsetY;
    std::string csv = "\n";
    for (int r = 0; r < m.height; r++) {
        for (int c = 0; c < m.width; c++) {
            const int v = plane[r * m.width + c];
            // With zeroIsEmpty, 0 means an empty cell (gid 0) and value v uses tile firstTile + v
            // - 1; without it, every value, 0 included, uses tile firstTile + v. For example, wall
            // value 2 with firstTile 40 gives tile 41 and gid 42, and terrain value 0 with
            // firstTile 0 gives gid 1.
            const int gid = zeroIsEmpty && v == 0 ? 0 : firstTile + (zeroIsEmpty ? v - 1 : v) + 1;
            csv += std::to_string(gid);
            // Every number except the last of the whole layer is followed by a comma, so each row
            // but the last ends with a comma before its line break.
            if (r + 1 < m.height || c + 1 < m.width) csv += ',';
        }
        csv += '\n';
    }
    pugi::xml_node data = layer.append_child("data");
    data.append_attribute("encoding") = "csv";
    data.append_child(pugi::node_pcdata).set_value(csv.c_str());
}

// Indents with one space and encodes as UTF-8; the result is the exact text that gets written to
// disk.
std::string xmlText(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, " ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// Must be called before the root element is appended, because pugixml keeps children in the order
// they are appended and the declaration has to come first.
pugi::xml_node declare(pugi::xml_document& doc) {
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    return decl;
}

// ---- Reading -------------------------------------------------------------

struct TiledProperty {
    // Every value is kept as text, whatever its type; the JSON reader turns numbers into text too,
    // and propertyNumber parses them back where a number is wanted.
    std::string name, type, value;
};

// One object of an object layer, read from either format; absent fields stay zero or empty, and a
// gid of 0 means it is not a tile object.
struct TiledObject {
    long id = 0;
    uint32_t gid = 0;
    double x = 0, y = 0, width = 0, height = 0;
    std::string name;
    std::vector<TiledProperty> properties;
    bool polygon = false;  // or a polyline: a route is a closed loop either way
    bool point = false;    // a point object: a route of no points
    // Polygon or polyline points relative to x, y, as Tiled stores them; routes() adds the origin
    // back.
    std::vector<std::pair<double, double>> points;

    // Returns the first property with that name, or null; a later property with the same name is
    // never seen.
    const TiledProperty* property(const char* key) const {
        for (const TiledProperty& p : properties)
            if (p.name == key) return &p;
        return nullptr;
    }
};

// With tiles set, gids holds width x height cells row by row, or stays short or empty when the
// data failed or the map is infinite; otherwise objects holds what the object layer had.
struct TiledLayer {
    std::string name;
    bool tiles = false;
    int width = 0, height = 0;
    std::vector<uint32_t> gids;
    std::vector<TiledObject> objects;
};

// An external tileset has a source path and an embedded one only a name; firstGid is the gid of
// its tile 0, and 0 when missing.
struct TiledTileset {
    uint32_t firstGid = 0;
    std::string source, name;
};

// What both readers fill in; layers keep the file's order, with group layers left out.
struct TiledMap {
    std::string orientation;
    int width = 0, height = 0, tileWidth = 0, tileHeight = 0;
    bool infinite = false;
    std::vector<TiledProperty> properties;
    std::vector<TiledTileset> tilesets;
    std::vector<TiledLayer> layers;
};

// Layers are only decoded for a map of a sane size; the checks name anything else in range.
bool saneSize(const TiledMap& map, std::vector<std::string>& errors) {
    // The 1000-per-side bound caps a map at a million cells, which limits what decoding allocates,
    // such as four bytes per cell for inflate. A zero, negative or missing size stops reading at
    // once.
    if (map.width >= 1 && map.width <= 1000 && map.height >= 1 && map.height <= 1000) return true;
    errors.push_back("the map is " + std::to_string(map.width) + " x " + std::to_string(map.height) +
                     " cells; a mission has 2..100 each way");
    return false;
}

// Maps a character of the standard base64 alphabet to its six-bit value, and anything else to -1,
// which the decoder skips.
int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Layer data as Tiled writes it: CSV, or base64 of little-endian numbers, plain, zlib or gzip.
bool decodeLayerData(const std::string& text, const std::string& encoding, const std::string& compression,
                     size_t cells, std::vector<uint32_t>& gids, std::string& error) {
    // Starts from an empty list so that a failed or repeated decode never keeps old numbers. The
    // call succeeds only when exactly cells numbers come out, and error is worded to follow the
    // layer's name.
    gids.clear();
    if (encoding == "csv") {
        const char* p = text.c_str();
        while (*p) {
            while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t' || *p == ',') p++;
            if (!*p) break;
            char* end = nullptr;
            // Blanks and commas in any number separate values, so an empty field between two
            // commas is skipped, not read as 0. A leading minus makes strtoull wrap to a huge
            // value, which the 32-bit check refuses, e.g. "-1".
            const unsigned long long v = std::strtoull(p, &end, 10);
            // end == p means no digits were found at all, e.g. at a letter.
            if (end == p || v > 0xFFFFFFFFull) {
                error = "its data is not a list of tile numbers";
                return false;
            }
            gids.push_back(uint32_t(v));
            p = end;
        }
    } else if (encoding == "base64") {
        std::vector<uint8_t> bytes;
        uint32_t acc = 0;
        int bits = 0;
        for (char c : text) {
            const int v = base64Value(c);
            if (v < 0) continue;  // blanks, line ends and the padding
            // Six bits go in per character, and a byte comes out whenever eight or more are
            // pending. At most 13 bits are ever pending, so the older bits shifted out of acc are
            // never read, and leftover padding bits at the end are dropped.
            acc = (acc << 6) | uint32_t(v);
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                bytes.push_back(uint8_t(acc >> bits));
            }
        }
        if (compression == "zlib" || compression == "gzip") {
            // A stream that inflates to more than this fills the buffer without reaching
            // Z_STREAM_END and is refused as damaged; a stream that comes out too short is caught
            // by the count check below.
            std::vector<uint8_t> out(cells * 4 + 1);
            z_stream z{};
            if (inflateInit2(&z, 15 + 32) != Z_OK) {  // zlib or gzip, told by the header
                error = "cannot start decompressing its data";
                return false;
            }
            z.next_in = bytes.data();
            z.avail_in = uInt(bytes.size());
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            const int status = inflate(&z, Z_FINISH);
            // The number of bytes produced, taken before inflateEnd; the buffer is then cut down
            // to it.
            const size_t got = out.size() - z.avail_out;
            inflateEnd(&z);
            if (status != Z_STREAM_END) {
                error = "its compressed data is damaged";
                return false;
            }
            out.resize(got);
            bytes.swap(out);
        } else if (!compression.empty()) {
            error = "its data is compressed with " + compression + "; save the map with CSV, or base64 plain, zlib or "
                    "gzip";
            return false;
        }
        // Each gid is four little-endian bytes, and a trailing group of fewer than four bytes is
        // ignored; e.g. bytes 05 00 00 80 give gid 0x80000005, tile 5 with a flip bit set.
        for (size_t i = 0; i + 3 < bytes.size(); i += 4)
            gids.push_back(uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
                           uint32_t(bytes[i + 3]) << 24);
    } else if (encoding.empty()) {
        error = "its data is written as XML elements; save the map with CSV or base64";
        return false;
    } else {
        error = "its data has the unknown encoding \"" + encoding + "\"";
        return false;
    }
    // Short CSV and cut-off base64 both end up here; for a 3 x 2 map, any count other than 6
    // fails.
    if (gids.size() != cells) {
        error = "its data holds " + std::to_string(gids.size()) + " tiles, not " + std::to_string(cells) +
                " (the map's width x height)";
        return false;
    }
    return true;
}

// An owner with no <properties> child adds nothing; a missing name or type attribute becomes an
// empty string.
void readXmlProperties(pugi::xml_node owner, std::vector<TiledProperty>& out) {
    for (pugi::xml_node p : owner.child("properties").children("property")) {
        // Texts of more than one line are kept as the element's text.
        const char* value = p.attribute("value") ? p.attribute("value").value() : p.text().get();
        out.push_back(TiledProperty{p.attribute("name").value(), p.attribute("type").value(), value});
    }
}

// Returns false only when nothing usable was read: bad XML, no <map> element, or a size saneSize
// refuses. Problems in a single layer are added to errors while reading goes on, so one run
// reports all of them.
bool readXmlMap(const std::string& text, TiledMap& map, std::vector<std::string>& errors) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed) {
        errors.push_back(std::string("malformed XML: ") + parsed.description() + " at byte " +
                         std::to_string(parsed.offset));
        return false;
    }
    const pugi::xml_node root = doc.child("map");
    if (!root) {
        errors.push_back("not a Tiled map: no <map> element");
        return false;
    }
    map.orientation = root.attribute("orientation").value();
    // as_int gives 0 for a missing attribute, which saneSize then refuses.
    map.width = root.attribute("width").as_int();
    map.height = root.attribute("height").as_int();
    map.tileWidth = root.attribute("tilewidth").as_int();
    map.tileHeight = root.attribute("tileheight").as_int();
    map.infinite = root.attribute("infinite").as_int() != 0;
    if (!saneSize(map, errors)) return false;
    readXmlProperties(root, map.properties);
    // Children are visited in document order, so the layers keep Tiled's drawing order; elements
    // with other names are passed over without a message.
    for (pugi::xml_node node : root.children()) {
        const std::string kind = node.name();
        if (kind == "tileset") {
            map.tilesets.push_back(TiledTileset{uint32_t(node.attribute("firstgid").as_uint()),
                                                node.attribute("source").value(), node.attribute("name").value()});
        } else if (kind == "layer") {
            TiledLayer layer;
            layer.name = node.attribute("name").value();
            layer.tiles = true;
            layer.width = node.attribute("width").as_int();
            layer.height = node.attribute("height").as_int();
            const pugi::xml_node data = node.child("data");
            std::string error;
            // An infinite map stores its layers in chunks rather than plain data, so its layers
            // get no gids here; missionFromTiledText reports the infinite flag itself.
            if (!map.infinite &&
                !decodeLayerData(data.text().get(), data.attribute("encoding").value(),
                                 data.attribute("compression").value(), size_t(map.width) * size_t(map.height),
                                 layer.gids, error))
                errors.push_back("layer \"" + layer.name + "\": " + error);
            // The layer is kept even when its data failed, so findLayer still finds it and plane()
            // skips it without adding a second message.
            map.layers.push_back(std::move(layer));
        } else if (kind == "objectgroup") {
            TiledLayer layer;
            layer.name = node.attribute("name").value();
            for (pugi::xml_node o : node.children("object")) {
                TiledObject object;
                object.id = o.attribute("id").as_llong();
                object.gid = o.attribute("gid").as_uint();
                object.x = o.attribute("x").as_double();
                object.y = o.attribute("y").as_double();
                object.width = o.attribute("width").as_double();
                object.height = o.attribute("height").as_double();
                object.name = o.attribute("name").value();
                readXmlProperties(o, object.properties);
                // An empty <point/> child marks a point object, which routes() takes as a route
                // with no points.
                object.point = bool(o.child("point"));
                pugi::xml_node polygon = o.child("polygon");
                // A polyline is read like a polygon; when both are present, only the polygon is
                // read.
                if (!polygon) polygon = o.child("polyline");
                if (polygon) {
                    object.polygon = true;
                    std::istringstream points(polygon.attribute("points").value());
                    std::string pair;
                    // points holds "x,y" pairs separated by spaces, and a pair that does not scan
                    // as two numbers is dropped without a message, e.g. "3,4 oops 5,6" gives two
                    // points.
                    while (points >> pair) {
                        double px = 0, py = 0;
                        if (std::sscanf(pair.c_str(), "%lf,%lf", &px, &py) == 2) object.points.emplace_back(px, py);
                    }
                }
                layer.objects.push_back(std::move(object));
            }
            map.layers.push_back(std::move(layer));
        } else if (kind == "group") {
            // The group's own layers are not looked into, so a required layer placed inside a
            // group is not found.
            errors.push_back("layer group \"" + std::string(node.attribute("name").value()) +
                             "\": groups are not read; keep the layers at the top");
        }
    }
    return true;
}

// Strings stay as they are and whole numbers become decimal text; anything else, such as a float,
// a boolean or an object, becomes its compact JSON text, e.g. true gives "true". Invalid UTF-8 is
// replaced rather than thrown.
std::string jsonPropertyValue(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer() || v.is_number_unsigned()) return std::to_string(v.get<long long>());
    return v.dump(-1, ' ', false, json::error_handler_t::replace);
}

void readJsonProperties(const json& owner, std::vector<TiledProperty>& out) {
    // Properties must be an array of objects holding name, type and value; any other entry is
    // skipped without a message.
    if (!owner.contains("properties") || !owner["properties"].is_array()) return;
    for (const json& p : owner["properties"])
        if (p.is_object())
            out.push_back(TiledProperty{p.value("name", ""), p.value("type", ""),
                                        p.contains("value") ? jsonPropertyValue(p["value"]) : ""});
}

bool readJsonMap(const std::string& text, TiledMap& map, std::vector<std::string>& errors) {
    // The third argument turns exceptions off, so malformed text gives a discarded value instead
    // of throwing.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        errors.push_back("malformed JSON: not a Tiled map");
        return false;
    }
    auto integer = [](const json& o, const char* key) {
        if (!o.contains(key) || !o[key].is_number_integer()) return 0;
        // A missing key or a non-integer reads as 0, and integers are clamped to -1..2^30 before
        // the int conversion, e.g. 5000000000 becomes 1073741824.
        return int(std::clamp<long long>(o[key].get<long long>(), -1, 1 << 30));
    };
    auto number = [](const json& o, const char* key) {
        return o.contains(key) && o[key].is_number() ? o[key].get<double>() : 0.0;
    };
    auto string = [](const json& o, const char* key) {
        return o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : std::string();
    };
    map.orientation = string(doc, "orientation");
    map.width = integer(doc, "width");
    map.height = integer(doc, "height");
    map.tileWidth = integer(doc, "tilewidth");
    map.tileHeight = integer(doc, "tileheight");
    // Only a JSON boolean true counts; 1 or "true" read as not infinite.
    map.infinite = doc.contains("infinite") && doc["infinite"].is_boolean() && doc["infinite"].get<bool>();
    if (!saneSize(map, errors)) return false;
    readJsonProperties(doc, map.properties);
    if (doc.contains("tilesets") && doc["tilesets"].is_array())
        for (const json& t : doc["tilesets"])
            if (t.is_object())
                map.tilesets.push_back(TiledTileset{uint32_t(integer(t, "firstgid")), string(t, "source"),
                                                    string(t, "name")});
    // A map with no layers array is returned as read, with no layers at all.
    if (!doc.contains("layers") || !doc["layers"].is_array()) return true;
    for (const json& l : doc["layers"]) {
        if (!l.is_object()) continue;
        TiledLayer layer;
        layer.name = string(l, "name");
        const std::string type = string(l, "type");
        if (type == "tilelayer") {
            layer.tiles = true;
            layer.width = integer(l, "width");
            layer.height = integer(l, "height");
            // An infinite map's tile layers keep no gids, as in the XML reader.
            if (map.infinite) {
            } else if (l.contains("data") && l["data"].is_array()) {
                // Each entry goes through gidOf, so a bad entry becomes NoSuchTile instead of
                // stopping the read, and it still counts towards the size check.
                for (const json& g : l["data"]) layer.gids.push_back(gidOf(g));
                if (layer.gids.size() != size_t(map.width) * size_t(map.height))
                    errors.push_back("layer \"" + layer.name + "\": its data holds " +
                                     std::to_string(layer.gids.size()) + " tiles, not " +
                                     std::to_string(map.width * map.height) + " (the map's width x height)");
            } else {
                std::string error;
                // Otherwise data is read as a string and decoded with the layer's encoding and
                // compression, as in TMX; a missing data key reads as empty text with no encoding.
                if (!decodeLayerData(string(l, "data"), string(l, "encoding"), string(l, "compression"),
                                     size_t(map.width) * size_t(map.height), layer.gids, error))
                    errors.push_back("layer \"" + layer.name + "\": " + error);
            }
        } else if (type == "objectgroup") {
            if (l.contains("objects") && l["objects"].is_array())
                for (const json& o : l["objects"]) {
                    if (!o.is_object()) continue;
                    TiledObject object;
                    // The integer lambda clamps ids to at most 2^30.
                    object.id = integer(o, "id");
                    object.gid = o.contains("gid") ? gidOf(o["gid"]) : 0;
                    object.x = number(o, "x");
                    object.y = number(o, "y");
                    object.width = number(o, "width");
                    object.height = number(o, "height");
                    object.name = string(o, "name");
                    readJsonProperties(o, object.properties);
                    object.point = o.contains("point") && o["point"].is_boolean() && o["point"].get<bool>();
                    // Both shapes are checked, so an object carrying both gets both sets of
                    // points, polygon points first.
                    for (const char* shape : {"polygon", "polyline"})
                        if (o.contains(shape) && o[shape].is_array()) {
                            object.polygon = true;
                            for (const json& p : o[shape])
                                if (p.is_object()) object.points.emplace_back(number(p, "x"), number(p, "y"));
                        }
                    layer.objects.push_back(std::move(object));
                }
        } else if (type == "group") {
            errors.push_back("layer group \"" + layer.name + "\": groups are not read; keep the layers at the top");
            // Groups are reported and, unlike every other layer type, are not added to the layers.
            continue;
        }
        // Any other type, such as an image layer, is kept as an object layer with no objects, so
        // findLayer still sees it when names clash.
        map.layers.push_back(std::move(layer));
    }
    return true;
}

// Tile numbers of our tileset; every other tile is unknown here.
struct TileLookup {
    uint32_t firstGid = 0;  // 0: the map does not use our tileset

    // Our tile of a gid, or -1 (another tileset's, or none); flips say so apart.
    int tile(uint32_t gid) const {
        // The flip bits are masked before the range test, so a flipped tile of ours still maps to
        // its tile, and callers test gid & FlipBits themselves where flips are not allowed. With
        // firstGid 1, gid 6 and gid 0x80000006 are both tile 5.
        const uint32_t plain = gid & ~FlipBits;
        if (firstGid == 0 || plain < firstGid || plain >= firstGid + TileCount) return -1;
        return int(plain - firstGid);
    }
};

// What a tile is, for messages: "tile 12 (terrain WATER)", or the number of another tileset's.
std::string tileDescription(const TileLookup& lookup, uint32_t gid) {
    // The branches follow the atlas ranges in the order terrain, bottom walls, right walls,
    // objects, markers, digits, and each takes its name from the table for its range.
    const int t = lookup.tile(gid);
    // For another tileset's tile, the number shown is the gid without its flip bits, not an index
    // into any tileset.
    if (t < 0) return "tile " + std::to_string(gid & ~FlipBits) + " (not of " + TilesetFileName + ")";
    std::string what;
    if (t < BottomWallTile0) what = "terrain " + trimmedName(terrainNames[t - TerrainTile0]);
    else if (t < RightWallTile0) what = "bottom wall " + trimmedName(wallNames[t - BottomWallTile0]);
    else if (t < ObjectTile0) what = "right wall " + trimmedName(wallNames[t - RightWallTile0]);
    else if (t < MarkerTile0) what = "object " + kindName(uint8_t(t - ObjectTile0));
    else if (t < DigitTile0) what = std::string("target marker ") + targetKindNames[t - MarkerTile0];
    else what = "digit " + std::to_string(t - DigitTile0);
    return "tile " + std::to_string(t) + " (" + what + ")";
}

// The cell of a pixel coordinate; anything far off (or no number at all) is -1, which the checks refuse.
long cellOfPixel(double pixel, int size) {
    // With 21-pixel cells, 41.9 is cell 1, 42 is cell 2 and -0.5 is -1; NaN and infinity fail
    // isfinite.
    const double cell = std::floor(pixel / size);
    return std::isfinite(cell) && cell >= 0 && cell < 1e6 ? long(cell) : -1;
}

// The cell holding a tile object's centre; tile objects stand on their bottom-left corner.
void objectCell(const TiledObject& o, long& column, long& row) {
    // A width or height of zero or less, as a point or an object without a size has, is taken as
    // one tile. A 21 x 17 object at x 95, y 63 has its centre at (105.5, 54.5), which is cell (5,
    // 3).
    const double w = o.width > 0 ? o.width : TileWidth, h = o.height > 0 ? o.height : TileHeight;
    column = cellOfPixel(o.x + w / 2, TileWidth);
    // y marks the bottom edge, so half the height is taken away to reach the centre.
    row = cellOfPixel(o.y - h / 2, TileHeight);
}


// A property's whole number into the document: a number when it reads as one,
// else the text, which the JSON checks then refuse by name.
json propertyNumber(const TiledProperty& p) {
    // Only when the whole text reads as a decimal integer does a number come out: "12" gives 12,
    // while "12a", "" and "1.5" stay text. strtoll skips leading blanks, so " 12" also gives 12.
    char* end = nullptr;
    const long long v = std::strtoll(p.value.c_str(), &end, 10);
    if (!p.value.empty() && end && *end == '\0') return json(v);
    return json(p.value);
}

// Index for index, these describe the document's lists: objects[i] tells where doc["objects"][i]
// came from, and the same holds for routes and targets; placeOf relies on this.
struct Places {
    std::vector<std::string> objects, routes, targets;
};

// Gives text such as: layer "routes", object 12 "ROUTE 1", where the quoted name appears only when
// the object has one.
std::string objectPlace(const char* layer, const TiledObject& o) {
    std::string name = o.name.empty() ? "" : " \"" + o.name + "\"";
    return "layer \"" + std::string(layer) + "\", object " + std::to_string(o.id) + name;
}

// A JSON path of the import's checks as the map's own terms.
std::string placeOf(const std::string& path, const Places& places) {
    // Matches paths such as terrain[3][5], objects[2].type or routes[0][4]: a list, an index, an
    // optional second index, an optional key and an optional trailing index. A path that does not
    // match is a top-level key.
    static const std::regex indexedPath(R"(^(\w+)\[(\d+)\](?:\[(\d+)\])?(?:\.(\w+))?(?:\[(\d+)\])?$)");
    std::smatch m;
    if (!std::regex_match(path, m, indexedPath)) {
        if (path == "width" || path == "height") return "map " + path;
        if (path == "objects") return "layer \"objects\"";
        if (path == "routes") return "layer \"routes\"";
        if (path == "targets") return "layer \"targets\"";
        // Any other top-level key, such as timeLimit, is taken to be a map property.
        return "map property \"" + path + "\"";
    }
    const std::string list = m[1];
    const size_t i = std::stoul(m[2]);
    const std::string key = m[4];
    auto withKey = [&](const std::string& where) { return key.empty() ? where : where + ", property \"" + key + "\""; };
    if (list == "terrain" || list == "bottomWalls" || list == "rightWalls") {
        const char* layer = list == "terrain" ? TerrainLayer : list == "bottomWalls" ? BottomWallLayer : RightWallLayer;
        // In the planes the first index is the row and the second the column, so terrain[3][5]
        // becomes layer "terrain", cell (6, 4).
        if (!m[3].matched) return "layer \"" + std::string(layer) + "\", row " + std::to_string(i + 1);
        return "layer \"" + std::string(layer) + "\", cell " + cellText(long(std::stoul(m[3])), long(i));
    }
    // An index beyond the places collected falls through to the raw path at the end.
    if (list == "objects" && i < places.objects.size()) return withKey(places.objects[i]);
    if (list == "targets" && i < places.targets.size()) return withKey(places.targets[i]);
    if (list == "routes" && i < places.routes.size())
        return places.routes[i] + (m[3].matched ? ", point " + std::to_string(std::stoul(m[3]) + 1) : "");
    return path;
}

std::string inTiledTerms(const std::string& message, const Places& places) {
    // Messages are expected as "path: text", and one without ": " passes through unchanged. Only
    // the first ": " splits the message, so later colons stay in the text.
    const size_t colon = message.find(": ");
    if (colon == std::string::npos) return message;
    std::string what = message.substr(colon + 2);
    // The checks name cells zero-based, as the JSON has them; a person reads them one-based.
    static const std::regex zeroBasedCell(R"(cell \((\d+), (\d+)\))");
    std::smatch m;
    // Only the first cell (x, y) in the text is renumbered, e.g. "cell (0, 4)" becomes "cell (1,
    // 5)".
    if (std::regex_search(what, m, zeroBasedCell))
        what = m.prefix().str() + "cell " + cellText(std::stol(m[1]), std::stol(m[2])) + m.suffix().str();
    return placeOf(message.substr(0, colon), places) + ": " + what;
}

// The layer of a name, or null.
const TiledLayer* findLayer(const TiledMap& map, const char* name, bool tiles, std::vector<std::string>& errors) {
    // A layer of the wrong kind, or a second layer with the name, is reported and gives null; a
    // missing layer gives null with no message here.
    const TiledLayer* found = nullptr;
    for (const TiledLayer& l : map.layers) {
        if (l.name != name) continue;
        if (l.tiles != tiles) {
            errors.push_back("layer \"" + std::string(name) + "\": must be " + (tiles ? "a tile layer" : "an object layer"));
            return nullptr;
        }
        if (found) {
            errors.push_back("layer \"" + std::string(name) + "\": there are two layers of this name");
            return nullptr;
        }
        found = &l;
    }
    return found;
}

// Routes and targets in the order of their "number" property; those without one after, as they stand.
template <typename Keep>
std::vector<const TiledObject*> numbered(const TiledLayer* layer, Keep keep) {
    // An object without a usable number gets the key 2^40, and stable_sort keeps equal keys in
    // layer order, so numbers 2, none, 1 come out as 1, 2, none.
    std::vector<std::pair<long long, const TiledObject*>> order;
    // No layer means an empty list.
    if (!layer) return {};
    for (const TiledObject& o : layer->objects) {
        if (!keep(o)) continue;
        const TiledProperty* n = o.property("number");
        long long key = 1LL << 40;
        if (n) {
            const json v = propertyNumber(*n);
            // A "number" that is not a whole number is treated as missing.
            if (v.is_number_integer()) key = v.get<long long>();
        }
        order.emplace_back(key, &o);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const TiledObject*> out;
    for (const auto& [key, o] : order) out.push_back(o);
    return out;
}

}  // namespace

void buildTileAtlas(Canvas& atlas) {
    // Rows are rounded up: 100 tiles in 16 columns need 7 rows. tilesetText computes the image
    // height the same way.
    const int rows = (TileCount + AtlasColumns - 1) / AtlasColumns;
    canvasInit(atlas, AtlasColumns * TileWidth, rows * TileHeight, 0);
    // Each map sprite is cut to the part of its cell the editor shows: what reaches
    // past the cell is covered there by the next cell's (opaque) terrain.
    for (int k = 0; k < TerrainKinds; k++)
        putTile(atlas, TerrainTile0 + k, terrainTileOf(uint8_t(k)), 0, 0, TileWidth, TileHeight);
    // Wall kind w runs from 1 and goes to tile w - 1, since kind 0 means no wall and has no tile.
    for (int w = 1; w <= WallKinds; w++) {
        // A bottom wall keeps only the top TileHeight - BottomWallY rows of its piece, and the map
        // shifts the bottom-walls layer down by BottomWallY to match; right walls are cut and
        // shifted the same way across.
        putTile(atlas, BottomWallTile0 + w - 1, wallPieceOf(uint8_t(w), 0), 0, 0, TileWidth, TileHeight - BottomWallY);
        putTile(atlas, RightWallTile0 + w - 1, wallPieceOf(uint8_t(w), 1), 0, 0, TileWidth - RightWallX, TileHeight);
    }
    // Small sprites get the box from their place in the tile to the tile's far corner.
    const int boxW = TileWidth - SpriteInTileX, boxH = TileHeight - SpriteInTileY;
    for (int code = 0; code < ObjectTypeCodeCount; code++)
        putTile(atlas, ObjectTile0 + code, objectSpriteOf(uint8_t(code)), SpriteInTileX, SpriteInTileY, boxW, boxH);
    for (int kind = 0; kind < 3; kind++)
        putTile(atlas, MarkerTile0 + kind, targetMarkerOf(uint8_t(kind)), SpriteInTileX, SpriteInTileY, boxW, boxH);
    // The ten digits are the label tiles that tiledMapText puts beside each target marker.
    for (int d = 0; d < 10; d++) putTile(atlas, DigitTile0 + d, digitGlyph(d), SpriteInTileX, SpriteInTileY, boxW, boxH);
}

std::string tilesetText() {
    pugi::xml_document doc;
    declare(doc);
    pugi::xml_node ts = doc.append_child("tileset");
    ts.append_attribute("version") = "1.8";
    ts.append_attribute("name") = TilesetName;
    ts.append_attribute("tilewidth") = TileWidth;
    ts.append_attribute("tileheight") = TileHeight;
    ts.append_attribute("tilecount") = TileCount;
    ts.append_attribute("columns") = AtlasColumns;
    pugi::xml_node image = ts.append_child("image");
    image.append_attribute("source") = AtlasFileName;
    image.append_attribute("width") = AtlasColumns * TileWidth;
    // Uses the same rounded-up row count as buildTileAtlas, so the size Tiled is told matches the
    // PNG.
    image.append_attribute("height") = (TileCount + AtlasColumns - 1) / AtlasColumns * TileHeight;
    // Names for the tileset view; an object tile's kind and type go with every object placed from it.
    auto tile = [&](int id) {
        pugi::xml_node t = ts.append_child("tile");
        t.append_attribute("id") = id;
        return t.append_child("properties");
    };
    for (int k = 0; k < TerrainKinds; k++) addProperty(tile(TerrainTile0 + k), "terrain", nullptr, trimmedName(terrainNames[k]));
    for (int w = 0; w < WallKinds; w++) {
        addProperty(tile(BottomWallTile0 + w), "bottom wall", nullptr, trimmedName(wallNames[w]));
    }
    for (int w = 0; w < WallKinds; w++) addProperty(tile(RightWallTile0 + w), "right wall", nullptr, trimmedName(wallNames[w]));
    for (int k = 0; k < ObjectKinds; k++) {
        // Object tiles are placed by type code, so a code that no kind uses keeps its atlas tile
        // but gets no properties.
        pugi::xml_node p = tile(ObjectTile0 + objectTypeCodes[k]);
        addProperty(p, "kind", nullptr, trimmedName(objectNames[k]));
        // The import falls back to this tile when an object has no type property of its own.
        addProperty(p, "type", "int", std::to_string(objectTypeCodes[k]));
    }
    for (int kind = 0; kind < 3; kind++) {
        pugi::xml_node p = tile(MarkerTile0 + kind);
        addProperty(p, "kind", nullptr, targetKindNames[kind]);
        addProperty(p, "button", nullptr, targetKindButtons[kind]);
    }
    return xmlText(doc);
}

// Checks the whole mission first, so every value written has a tile, and only then builds the TMX.
// On the first problem it returns false with error set and text untouched.
bool tiledMapText(const Mission& m, std::string& text, std::string& error) {
    const int width = m.width, height = m.height;
    const int cells = width * height;
    // Refuses empty sizes and more cells than MapCapacity; e.g. 0 x 5 fails here.
    if (width < 1 || height < 1 || cells > MapCapacity) {
        error = "the map's size " + std::to_string(width) + " x " + std::to_string(height) + " has no place in a map";
        return false;
    }
    struct Plane {
        const char* what;
        const uint8_t* values;
        // The largest value that has a tile: terrain counts from 0, while walls count from 1 and
        // use 0 for none.
        int last;
    };
    for (const Plane& plane : {Plane{"terrain", m.terrainPlane, TerrainKinds - 1},
                               Plane{"bottom wall", m.bottomWallPlane, WallKinds},
                               Plane{"right wall", m.rightWallPlane, WallKinds}})
        for (int i = 0; i < cells; i++)
            if (plane.values[i] > plane.last) {
                error = "cell " + cellText(i % width, i / width) + " holds " + plane.what + " " +
                        std::to_string(plane.values[i]) + ", which no tile shows";
                return false;
            }
    // A count outside 0..capacity is cut down to that range, and entries beyond it are not
    // written.
    const int objectCount = std::clamp<int>(m.objectCount, 0, ObjectCapacity);
    for (int n = 0; n < objectCount; n++)
        if (m.objects[n].type >= ObjectTypeCodeCount) {
            error = "object " + std::to_string(n + 1) + " has type " + std::to_string(m.objects[n].type) +
                    ", which no tile shows";
            return false;
        }
    const int routeCount = std::clamp<int>(m.routeCount, 0, RouteCapacity);
    const int targetCount = std::clamp<int>(m.targetCount, 0, TargetCapacity);
    for (int t = 0; t < targetCount; t++) {
        const Target& target = m.targets[t];
        // Kinds above TargetGo have no marker tile, and a target of any other kind must name one
        // of the objects written, since its marker is placed on that object's cell.
        if (target.kind > TargetGo || (target.kind != TargetGo && (target.reference < 0 || target.reference >= objectCount))) {
            error = "target " + std::to_string(t + 1) + " names no object";
            return false;
        }
    }

    // Ids: the objects first, then the routes, the targets and their number labels.
    const int firstRouteId = objectCount + 1, firstTargetId = firstRouteId + routeCount;
    int nextId = firstTargetId;

    pugi::xml_document doc;
    declare(doc);
    pugi::xml_node map = doc.append_child("map");
    map.append_attribute("version") = "1.8";
    map.append_attribute("orientation") = "orthogonal";
    map.append_attribute("renderorder") = "right-down";
    map.append_attribute("width") = width;
    map.append_attribute("height") = height;
    map.append_attribute("tilewidth") = TileWidth;
    map.append_attribute("tileheight") = TileHeight;
    map.append_attribute("infinite") = 0;
    // The layers below use the fixed ids 1 to 6, so 7 is the next free one.
    map.append_attribute("nextlayerid") = 7;
    // Its value is set at the end, once the digit labels have taken their ids.
    pugi::xml_attribute nextObject = map.append_attribute("nextobjectid");

    pugi::xml_node properties = map.append_child("properties");
    // The import reads these four back by name, passing the two limits through propertyNumber and
    // the briefing lines as plain text.
    addProperty(properties, "timeLimit", "int", std::to_string(m.timeLimit));
    addProperty(properties, "derivedTimeLimit", "int", std::to_string(m.derivedTimeLimit));
    addProperty(properties, "briefingLine1", nullptr, briefingToUtf8(m.briefingLine1));
    addProperty(properties, "briefingLine2", nullptr, briefingToUtf8(m.briefingLine2));

    pugi::xml_node tileset = map.append_child("tileset");
    // addTileLayer and addTileObject add 1 to each tile number on the strength of this firstgid.
    tileset.append_attribute("firstgid") = 1;
    tileset.append_attribute("source") = TilesetFileName;

    addTileLayer(map, 1, TerrainLayer, m, 0, 0, m.terrainPlane, TerrainTile0, false);
    // A wall value of 0 means no wall, so those cells stay empty, and the offsets place the walls
    // where the editor draws them.
    addTileLayer(map, 2, BottomWallLayer, m, 0, BottomWallY, m.bottomWallPlane, BottomWallTile0, true);
    addTileLayer(map, 3, RightWallLayer, m, RightWallX, 0, m.rightWallPlane, RightWallTile0, true);

    // Objects in their slots, counted as the map view counts them; drawn in the file's order.
    pugi::xml_node objects = map.append_child("objectgroup");
    objects.append_attribute("id") = 4;
    objects.append_attribute("name") = ObjectLayer;
    objects.append_attribute("draworder") = "index";
    // total counts the objects in each cell, and taken counts how many of them have already been
    // placed.
    std::vector<int> total(size_t(cells), 0), taken(size_t(cells), 0);
    // Coordinates are read as signed bytes; an object off the map gets -1 and goes into slot 0.
    auto cellOf = [&](const ObjectEntry& o) {
        const int column = int8_t(o.x), row = int8_t(o.y);  // the signed view the editor places by
        return column >= 0 && column < width && row >= 0 && row < height ? row * width + column : -1;
    };
    for (int n = 0; n < objectCount; n++)
        if (const int c = cellOf(m.objects[n]); c >= 0) total[size_t(c)]++;
    for (int n = 0; n < objectCount; n++) {
        const ObjectEntry& o = m.objects[n];
        const int c = cellOf(o);
        // Objects sharing a cell fill the slots downwards: three in one cell take slots 2, 1, 0 in
        // file order. With nine, only seven slots count, so the first seven take 6 to 0 and the
        // last two also land in slot 0.
        const int slot = c < 0 ? 0 : std::max(0, std::min(total[size_t(c)], 7) - 1 - taken[size_t(c)]++);
        pugi::xml_node object = addTileObject(objects, n + 1, kindName(o.type), ObjectTile0 + o.type,
                                              TileWidth * o.x + slotOffsetX[slot], TileHeight * o.y + slotOffsetY[slot]);
        pugi::xml_node p = object.append_child("properties");
        addProperty(p, "kind", nullptr, kindName(o.type));
        addProperty(p, "type", "int", std::to_string(o.type));
        // Only units carry a route property.
        if (isUnit(o.type)) {
            // Route r becomes object id firstRouteId + r - 1, so with 10 objects, route 1 is
            // object 11.
            const int route = m.routeNumbers[n];
            // A route by identity; a number naming no route stays a number, as the file has it.
            if (route == 0) addProperty(p, "route", "object", "0");  // Tiled's "none"
            else if (route <= routeCount) addProperty(p, "route", "object", std::to_string(firstRouteId + route - 1));
            else addProperty(p, "route", "int", std::to_string(route));
        }
    }

    // Each route a closed polygon through its cells' centres, as the editor draws it.
    pugi::xml_node routes = map.append_child("objectgroup");
    routes.append_attribute("id") = 5;
    routes.append_attribute("name") = RouteLayer;
    for (int r = 0; r < routeCount; r++) {
        const Route& route = m.routes[r];
        const int n = std::clamp<int>(route.pointCount, 0, RoutePointCapacity);
        pugi::xml_node object = routes.append_child("object");
        object.append_attribute("id") = firstRouteId + r;
        object.append_attribute("name") = ("ROUTE " + std::to_string(r + 1)).c_str();
        // The polygon's origin is its first point, and the points are stored relative to it, so
        // the first is always 0,0. A point sits 10 right and 8 down in its cell, so cell (3, 2)
        // becomes (73, 42).
        const int x0 = n ? route.x[0] * TileWidth + 10 : 0, y0 = n ? route.y[0] * TileHeight + 8 : 0;
        object.append_attribute("x") = x0;
        object.append_attribute("y") = y0;
        addProperty(object.append_child("properties"), "number", "int", std::to_string(r + 1));
        if (n == 0) {
            object.append_child("point");  // a route of no points yet
            continue;
        }
        std::string points;
        for (int k = 0; k < n; k++)
            points += (k ? " " : "") + std::to_string(route.x[k] * TileWidth + 10 - x0) + "," +
                      std::to_string(route.y[k] * TileHeight + 8 - y0);
        object.append_child("polygon").append_attribute("points") = points.c_str();
    }

    // Targets on the cell they mark, each followed by its number as the map view labels it.
    pugi::xml_node targets = map.append_child("objectgroup");
    targets.append_attribute("id") = 6;
    targets.append_attribute("name") = TargetLayer;
    targets.append_attribute("draworder") = "index";
    // The digit labels take ids after all the targets, counting up from here.
    nextId = firstTargetId + targetCount;
    for (int t = 0; t < targetCount; t++) {
        const Target& target = m.targets[t];
        int column, row;
        // A go target keeps its cell packed in reference, the column in the high byte and the row
        // in the low, so 0x0305 is column 3, row 5.
        if (target.kind == TargetGo) {
            column = uint16_t(target.reference) >> 8;
            row = uint16_t(target.reference) & 0xFF;
        } else {
            // Any other target sits on the cell of the object it names, which the checks above
            // made sure exists.
            column = int8_t(m.objects[target.reference].x);
            row = int8_t(m.objects[target.reference].y);
        }
        const std::string name = "TARGET " + std::to_string(t + 1);
        pugi::xml_node object = addTileObject(targets, firstTargetId + t, name, MarkerTile0 + target.kind,
                                              TileWidth * column + 2, TileHeight * row + 2);
        pugi::xml_node p = object.append_child("properties");
        addProperty(p, "number", "int", std::to_string(t + 1));
        addProperty(p, "kind", nullptr, targetKindNames[target.kind]);
        addProperty(p, "button", nullptr, targetKindButtons[target.kind]);
        addProperty(p, "flag", "int", std::to_string(target.flag));
        // An object reference is stored as the object's id, which is its slot index + 1 as the
        // objects were numbered above.
        if (target.kind != TargetGo) addProperty(p, "object", "object", std::to_string(target.reference + 1));
        int x = TileWidth * column;
        // One digit tile per decimal digit, laid out left to right from the cell's left edge, each
        // moving on by the glyph's width plus one pixel; target 12 gets a 1, then a 2.
        for (char d : std::to_string(t + 1)) {
            addTileObject(targets, nextId++, "", DigitTile0 + (d - '0'), x, TileHeight * row);
            const uint8_t* g = digitGlyph(d - '0');
            x += (g ? spriteWidth(g) : 0) + 1;
        }
    }
    // Every id used is below nextId, so Tiled's next object id does not collide with any of them.
    nextObject.set_value(nextId);
    text = xmlText(doc);
    return true;
}

namespace {

// A map read, turned into the JSON import's document; places say where each entry came from.
struct MapReader {
    const TiledMap& map;
    std::vector<std::string>& errors;
    TileLookup lookup;
    // The import document, built one key at a time by the methods below.
    json doc = json::object();
    Places places;
    // Tiled object id to index in doc's routes or objects list. routes() and objects() fill these
    // so that objects and targets can turn object references into indexes, which is why the call
    // order matters.
    std::map<long, int> routeById, objectById;

    MapReader(const TiledMap& m, std::vector<std::string>& e) : map(m), errors(e) {}

    // A tile of the right kind in every cell (walls may be empty).
    void plane(const char* layerName, const char* key, const char* tileName, int first, int kinds, bool walls) {
        // Builds doc[key] as rows of values: a terrain cell becomes t - first, and a wall cell
        // becomes t - first + 1, with 0 for an empty cell.
        const TiledLayer* layer = findLayer(map, layerName, true, errors);
        // A missing layer, or one whose data failed and was already reported, leaves the key out
        // of the document.
        if (!layer || layer->gids.size() != size_t(map.width) * size_t(map.height)) return;
        json rows = json::array();
        int bad = 0;
        for (int r = 0; r < map.height; r++) {
            json row = json::array();
            for (int c = 0; c < map.width; c++) {
                const uint32_t gid = layer->gids[size_t(r) * map.width + c];
                const int t = lookup.tile(gid);
                std::string problem;
                // The tests run in order: empty, then flipped, then outside the range, so a
                // flipped wall tile of ours is reported as flipped. Only the wall layers allow gid
                // 0.
                if (gid == 0 && !walls) problem = "has no tile";
                else if (gid & FlipBits) problem = tileDescription(lookup, gid) + " is flipped or turned, as no cell can be";
                else if (gid != 0 && (t < first || t >= first + kinds))
                    problem = tileDescription(lookup, gid) + " is no " + tileName + " tile";
                if (!problem.empty() && bad++ < 10)  // a layer wrong throughout would bury everything else
                    errors.push_back("layer \"" + std::string(layerName) + "\", cell " + cellText(c, r) + ": " + problem);
                // A bad cell still gets 0 so that the rows keep their shape; since errors are
                // recorded, the import stops before the document is used. A wall gid for tile
                // BottomWallTile0 + 2 gives 3.
                row.push_back(!problem.empty() || gid == 0 ? 0 : t - first + (walls ? 1 : 0));
            }
            rows.push_back(std::move(row));
        }
        // Only the first ten bad cells are named, so 25 bad cells give ten messages and "and 15
        // more".
        if (bad > 10)
            errors.push_back("layer \"" + std::string(layerName) + "\": and " + std::to_string(bad - 10) +
                             " more cells like these");
        doc[key] = std::move(rows);
    }

    // Routes by their number, each point standing for the cell holding it.
    void routes() {
        const TiledLayer* layer = findLayer(map, RouteLayer, false, errors);
        // Every object in the routes layer is a route, sorted by its number property.
        const std::vector<const TiledObject*> order = numbered(layer, [](const TiledObject&) { return true; });
        json list = json::array();
        for (size_t r = 0; r < order.size(); r++) {
            const TiledObject& o = *order[r];
            // The zero-based sorted position is stored here, and objects() turns it into the
            // one-based route number.
            routeById[o.id] = int(r);
            places.routes.push_back(objectPlace(RouteLayer, o));
            // A shape that is neither polygon nor point still gets an empty entry, so indexes stay
            // in step with places.
            if (!o.polygon && !o.point)
                errors.push_back(places.routes.back() + ": a route must be a polygon (or a point, for a route of no points)");
            json points = json::array();
            for (const auto& [px, py] : o.points)
                points.push_back(json::array({cellOfPixel(o.x + px, TileWidth), cellOfPixel(o.y + py, TileHeight)}));
            list.push_back(std::move(points));
        }
        doc["routes"] = std::move(list);
    }

    // Objects in the layer's order, in the cell of their tile's centre; a unit's route by id.
    void objects() {
        json list = json::array();
        if (const TiledLayer* layer = findLayer(map, ObjectLayer, false, errors))
            for (const TiledObject& o : layer->objects) {
                long column, row;
                objectCell(o, column, row);
                const std::string place = objectPlace(ObjectLayer, o) + " at cell " + cellText(column, row);
                // Maps the Tiled id to this object's zero-based index, which target references are
                // turned into.
                objectById[o.id] = int(list.size());
                places.objects.push_back(place);
                json entry = {{"x", column}, {"y", row}};
                const int t = lookup.tile(o.gid);
                // A tile counts as an object tile only when it is unflipped, of our tileset and in
                // the object range.
                const bool objectTile = o.gid != 0 && !(o.gid & FlipBits) && t >= ObjectTile0 && t < MarkerTile0;
                if (const TiledProperty* type = o.property("type")) {
                    // The object's own type property wins, and the tile's type is only the
                    // fallback.
                    entry["type"] = propertyNumber(*type);
                    // A tile swapped in Tiled while the property stayed: which was meant cannot be told.
                    if (objectTile && entry["type"] != json(t - ObjectTile0))
                        errors.push_back(place + ": its tile shows " + kindName(uint8_t(t - ObjectTile0)) +
                                         " but its \"type\" property says " + type->value + "; change or remove one");
                } else if (objectTile) {
                    entry["type"] = t - ObjectTile0;
                } else {
                    errors.push_back(place + ": " +
                                     (o.gid ? tileDescription(lookup, o.gid) + " is no object tile"
                                            : std::string("is no tile object")) +
                                     ", and it has no \"type\" property");
                }
                // An object-typed route names a route object by id and becomes that route's
                // one-based number, so the route sorted second becomes 2. An int property is
                // passed on as a number, and an unknown id is reported.
                if (const TiledProperty* route = o.property("route")) {
                    // atol gives 0 for text that is not a number, which then reads as no route.
                    const long id = std::atol(route->value.c_str());
                    if (route->type != "object") entry["route"] = propertyNumber(*route);  // a route's number
                    else if (id == 0) entry["route"] = 0;                                   // Tiled's "none"
                    else if (auto found = routeById.find(id); found != routeById.end()) entry["route"] = found->second + 1;
                    else errors.push_back(place + ": its route (object " + std::to_string(id) + ") is gone");
                }
                list.push_back(std::move(entry));
            }
        doc["objects"] = std::move(list);
    }

    // The kind a marker's tile shows, or -1.
    int markerKind(const TiledObject& o) const {
        // Flipped tiles and the digit tiles give -1.
        const int t = lookup.tile(o.gid);
        return (o.gid & FlipBits) == 0 && t >= MarkerTile0 && t < DigitTile0 ? t - MarkerTile0 : -1;
    }

    // Targets are the objects with a kind, or a marker's tile (one placed from the tileset in
    // Tiled), by their number; the number labels are left, since export draws them anew.
    void targets() {
        const TiledLayer* layer = findLayer(map, TargetLayer, false, errors);
        if (layer)
            for (const TiledObject& o : layer->objects) {
                const int t = lookup.tile(o.gid);
                // This range includes the digit tiles, so the number labels that export wrote draw
                // no message here, and markerKind then keeps them out of the list below.
                if (!o.property("kind") && !(t >= MarkerTile0 && t < TileCount))
                    errors.push_back(objectPlace(TargetLayer, o) + ": has no \"kind\" property and no marker's tile");
            }
        const std::vector<const TiledObject*> order = numbered(layer, [&](const TiledObject& o) {
            return o.property("kind") != nullptr || markerKind(o) >= 0;
        });
        json list = json::array();
        for (const TiledObject* o : order) {
            const std::string place = objectPlace(TargetLayer, *o);
            places.targets.push_back(place);
            const TiledProperty* kindProperty = o->property("kind");
            const int marker = markerKind(*o);
            // The kind property wins over the kind the marker's tile shows.
            const std::string kind = kindProperty ? kindProperty->value : marker >= 0 ? targetKindNames[marker] : "";
            json entry = {{"kind", kind}};
            if (const TiledProperty* button = o->property("button")) entry["button"] = button->value;
            if (const TiledProperty* flag = o->property("flag")) entry["flag"] = propertyNumber(*flag);
            // A go target may give its kind either by name or by button text, and it is placed at
            // the cell of its tile's centre rather than by naming an object.
            if (kind == targetKindNames[TargetGo] || kind == targetKindButtons[TargetGo]) {
                long column, row;
                objectCell(*o, column, row);
                entry["x"] = column;
                entry["y"] = row;
            } else if (const TiledProperty* object = o->property("object")) {
                const long id = std::atol(object->value.c_str());
                // Stored as the zero-based index into the document's objects list.
                if (auto found = objectById.find(id); found != objectById.end()) entry["object"] = found->second;
                else errors.push_back(place + ": the object it names (object " + std::to_string(id) + ") is gone");
            }
            list.push_back(std::move(entry));
        }
        doc["targets"] = std::move(list);
    }
};

}  // namespace

// Reads the map, checks its frame, builds the JSON document and hands it to
// missionFromJsonDocument, stopping after any stage that added errors. Later stages therefore only
// see a map that passed the earlier ones, and m is only written by missionFromJsonDocument.
bool missionFromTiledText(const std::string& text, bool jsonFormat, Mission& m, JsonReport& report) {
    TiledMap map;
    std::vector<std::string>& errors = report.errors;
    // A false here means nothing usable was read, so the frame checks are skipped.
    if (!(jsonFormat ? readJsonMap(text, map, errors) : readXmlMap(text, map, errors))) return false;
    if (map.orientation != "orthogonal") errors.push_back("the map must be orthogonal, not \"" + map.orientation + "\"");
    if (map.tileWidth != TileWidth || map.tileHeight != TileHeight)
        errors.push_back("the map's tiles must be 21 x 17 pixels, not " + std::to_string(map.tileWidth) + " x " +
                         std::to_string(map.tileHeight));
    if (map.infinite) errors.push_back("the map is infinite; turn Infinite off in the map's properties");
    MapReader in(map, errors);
    for (const TiledTileset& t : map.tilesets) {
        // Only the file name of an external source counts, so a tileset in any folder matches; an
        // embedded one is matched by name. When several match, the last one's firstgid is used.
        const std::string base = std::filesystem::path(t.source).filename().string();
        if (base == TilesetFileName || (t.source.empty() && t.name == TilesetName)) in.lookup.firstGid = t.firstGid;
    }
    if (in.lookup.firstGid == 0) errors.push_back(std::string("the map does not use the tileset ") + TilesetFileName);
    // Stops here, so the layers are never read with the wrong tile size or without our tileset's
    // gids.
    if (!errors.empty()) return false;

    in.doc["width"] = map.width;
    in.doc["height"] = map.height;
    for (const TiledProperty& p : map.properties) {
        // Any other map property is ignored.
        if (p.name == "timeLimit" || p.name == "derivedTimeLimit") in.doc[p.name] = propertyNumber(p);
        else if (p.name == "briefingLine1" || p.name == "briefingLine2") in.doc[p.name] = p.value;
    }
    in.plane(TerrainLayer, "terrain", "terrain", TerrainTile0, TerrainKinds, false);
    in.plane(BottomWallLayer, "bottomWalls", "bottom wall", BottomWallTile0, WallKinds, true);
    in.plane(RightWallLayer, "rightWalls", "right wall", RightWallTile0, WallKinds, true);
    in.routes();   // before the objects, whose routes name them
    in.objects();  // before the targets, which name them
    in.targets();
    if (!errors.empty()) return false;

    // A report of its own, so that its messages can be rewritten into layer and object names
    // before they join ours.
    JsonReport checks;
    const bool built = missionFromJsonDocument(in.doc, m, checks);
    for (const std::string& e : checks.errors) errors.push_back(inTiledTerms(e, in.places));
    for (const std::string& w : checks.warnings) report.warnings.push_back(inTiledTerms(w, in.places));
    return built;
}

// Writes the atlas PNG, then the TSX beside the map, then the TMX itself, so the map is written
// only after its tileset is in place. Any failure returns false with error naming the file.
bool exportTiledMap(const Mission& m, const std::string& tmxPath, const uint8_t palette[768], std::string& error) {
    std::string text;
    if (!tiledMapText(m, text, error)) return false;
    // The tileset and atlas go next to the map, because the TMX and TSX refer to them by bare file
    // name.
    const std::filesystem::path dir = std::filesystem::path(tmxPath).parent_path();
    const std::string tsxPath = (dir / TilesetFileName).string(), pngPath = (dir / AtlasFileName).string();

    // The tileset and the atlas are shared by every map of the folder: rewritten only when they differ.
    auto keep = [&](const std::string& path, const std::string& bytes) {
        std::vector<uint8_t> old;
        std::string ignored;
        // A file that cannot be read, or that differs in size or in any byte, is rewritten; an
        // equal one is left untouched.
        if (readWholeFile(path, bytes.size() + 1, old, ignored) && old.size() == bytes.size() &&
            std::equal(old.begin(), old.end(), bytes.begin(), [](uint8_t a, char b) { return a == uint8_t(b); }))
            return true;
        return writeFileAtomically(path, bytes.data(), bytes.size(), error);
    };
    Canvas atlas;
    buildTileAtlas(atlas);
    std::vector<uint8_t> png;
    if (!encodePng(atlas, palette, 1, png, error, true)) return false;
    if (!keep(pngPath, std::string(png.begin(), png.end()))) {
        error = pngPath + ": " + error;
        return false;
    }
    if (!keep(tsxPath, tilesetText())) {
        error = tsxPath + ": " + error;
        return false;
    }
    // The map itself is always rewritten.
    if (!writeFileAtomically(tmxPath, text.data(), text.size(), error)) {
        error = tmxPath + ": " + error;
        return false;
    }
    return true;
}
