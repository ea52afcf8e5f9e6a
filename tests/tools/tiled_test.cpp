// mission-tool and Tiled: maps exported and imported both ways, maps that
// Tiled itself has read, drawn and saved, and the dump and diff for git.
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <zlib.h>

#include <cstdlib>
#include <sstream>

#include "../mission/mission_fixture.h"
#include "mission/missionfile.h"
#include "tools/tiled_map.h"
#include "tool_fixture.h"

namespace {

// Path of a shipped sample mission under the source tree.
std::string samplePath(const std::string& name) { return std::string(SOURCE_DIR) + "/missions/" + name; }

// Every capacity of the editor used at once, on its largest square map.
void makeMissionAtLimits() {
    // Starts from a random mission, then raises the size and the counts of routes, route points,
    // objects and targets to their maximums, so one round trip carries every capacity at once.
    makeRandomMission(99);
    mission.width = 50;
    mission.height = 50;
    mission.routeCount = MaxRoutes;
    for (int r = 0; r < MaxRoutes; r++) {
        mission.routes[r].pointCount = MaxRoutePoints;
        for (int p = 0; p < MaxRoutePoints; p++) {
            // Each coordinate wraps with % 50 so every point stays on the 50 by 50 map.
            mission.routes[r].x[p] = int16_t((r + p) % 50);
            mission.routes[r].y[p] = int16_t(p % 50);
        }
    }
    mission.derivedTimeLimit = 148;
    mission.objectCount = MaxObjects;
    for (int i = 0; i < MaxObjects; i++) {
        // Seven in each of the first cells, so every slot is used.
        mission.objects[i] = {uint8_t(i / 7 % 50), uint8_t(i / 350), objectTypeCodes[i % ObjectKinds]};
        // Route numbers cycle through 0..MaxRoutes.
        mission.routeNumbers[i] = uint8_t(i % (MaxRoutes + 1));
    }
    mission.targetCount = MaxTargets;
    for (int t = 0; t < MaxTargets; t++)
        mission.targets[t] = t % 3 == 2 ? Target{TargetGo, int16_t(t * 256 + 49), 1} : Target{uint8_t(t % 3), int16_t(t * 6), uint8_t(t % 3)};
    // The first briefing line is filled up to the longest length that can be typed, then
    // terminated.
    std::memset(mission.briefingLine1, 'W', MaxBriefingTyped);
    mission.briefingLine1[MaxBriefingTyped] = '\0';
}

// Runs a program of the Tiled package headless; its output passes through files in dir.
ToolRun runTiled(const std::string& dir, const std::string& command) {
    ToolRun run;
    const std::string out = dir + "/.tiled-out", err = dir + "/.tiled-err";
    // QT_QPA_PLATFORM=offscreen lets Tiled's Qt programs run with no display, and XDG_RUNTIME_DIR
    // points at the scratch directory; standard output and standard error go to separate files.
    const std::string line = "QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=" + dir + " " + command + " >" + out + " 2>" + err;
    const int raw = std::system(line.c_str());
    // -1 when the program was ended by a signal.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readText(out);
    run.err = readText(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}

// A decoded picture with four bytes per pixel, alpha included, rows stored one after another.
struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Reads a PNG through libpng's simplified API, converted to 8-bit RGBA whatever it was stored as,
// so the pixels Tiled leaves transparent can be told apart. Gives false when the file cannot be
// opened or decoded.
bool decodeRgba(const std::string& path, RgbaImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGBA;
    image.width = int(png.width);
    image.height = int(png.height);
    // PNG_IMAGE_SIZE gives width * height * 4 for this format; the row stride of 0 below means
    // rows packed with no gap.
    image.rgba.assign(PNG_IMAGE_SIZE(png), 0);
    const bool ok = png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

class TiledTest : public ToolTest {
protected:
    // Exports name (a path) as a Tiled map into the scratch directory.
    std::string exportMap(const std::string& source, const std::string& tmx) {
        // The map goes into the scratch directory, where the shared tileset files are expected
        // beside it.
        const ToolRun run = tool("export --format tmx " + source + " " + path(tmx));
        EXPECT_EQ(run.status, 0) << source << ": " << run.err;
        EXPECT_EQ(run.err, "");
        return path(tmx);
    }

    // Imports a map and gives back the mission written, or an empty list with the run's messages.
    Bytes importMap(const std::string& map, ToolRun* seen = nullptr) {
        // The mission is written next to the map as <map>.MAP, e.g. DESERT.tmx.MAP; any earlier
        // file is removed first so a failed import cannot hand back stale bytes.
        const std::string out = map + ".MAP";
        std::filesystem::remove(out);
        const ToolRun run = tool("import " + map + " " + out);
        if (seen) *seen = run;
        // An empty result means the import failed; the caller finds the reasons in seen.
        return run.status == 0 ? readFileBytes(out) : Bytes{};
    }

    // A failed save ends only this helper, through the assertion.
    void saveScratch(const std::string& name) { ASSERT_EQ(saveMission(path(name).c_str()), MissionOk); }
};

// Loads a map's XML for an edit as a designer would make it in Tiled.
struct TmxEdit {
    pugi::xml_document doc;
    std::string file;

    // The document is loaded on construction and written back only when save is called.
    explicit TmxEdit(const std::string& path) : file(path) { EXPECT_TRUE(doc.load_file(path.c_str())); }
    pugi::xml_node layer(const char* name) {
        // The first child of map whose name attribute matches, layers and object groups alike; an
        // empty node when none matches.
        return doc.child("map").find_child([&](pugi::xml_node n) { return std::string(n.attribute("name").value()) == name; });
    }
    // The id of the object the first object target names.
    int firstTargetObject() {
        // Walks the target objects in order and returns the value of the first "object" property
        // found, or 0 when no target has one.
        for (pugi::xml_node o : layer("targets").children("object"))
            if (pugi::xml_node p = o.child("properties").find_child_by_attribute("property", "name", "object"))
                return p.attribute("value").as_int();
        return 0;
    }
    pugi::xml_node object(const char* layerName, int id) {
        // Finds one of the layer's objects by its id attribute.
        return layer(layerName).find_child_by_attribute("object", "id", std::to_string(id).c_str());
    }
    // The gid of cell (column, row), zero-based, in a CSV layer.
    void setTile(const char* layerName, int column, int row, uint32_t gid) {
        pugi::xml_node data = layer(layerName).child("data");
        // Cells are numbered row by row across the map's width, so column 3, row 2 of a 30-wide
        // map is cell 63.
        const int width = doc.child("map").attribute("width").as_int();
        std::vector<std::string> cells;
        std::stringstream in(data.text().get());
        std::string cell;
        while (std::getline(in, cell, ',')) cells.push_back(cell);
        cells[size_t(row * width + column)] = std::to_string(gid);
        std::string csv;
        // The layer is written back as a single line, with no line breaks between rows.
        for (size_t i = 0; i < cells.size(); i++) csv += (i ? "," : "") + cells[i];
        data.text().set(csv.c_str());
    }
    void save() { EXPECT_TRUE(doc.save_file(file.c_str())); }
};

std::string base64(const std::vector<uint8_t>& bytes) {
    // The standard base64 alphabet.
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes make one 24-bit number, with missing trailing bytes taken as zero.
        const uint32_t n = uint32_t(bytes[i]) << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                           (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        // Digit k is written only while k <= bytes left: one byte left gives two digits and "==",
        // two give three digits and "=", three or more give four digits.
        for (size_t k = 0; k < 4; k++) out += k <= (bytes.size() - i) ? digits[(n >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// A CSV layer's data written as base64 of little-endian numbers, zlib-compressed or plain.
void toBase64(pugi::xml_node data, bool zlib) {
    std::vector<uint8_t> raw;
    std::stringstream in(data.text().get());
    for (std::string cell; std::getline(in, cell, ',');) {
        // stoul skips the whitespace and line breaks that come before a number in the CSV.
        const uint32_t gid = uint32_t(std::stoul(cell));
        for (int b = 0; b < 4; b++) raw.push_back(uint8_t(gid >> (8 * b)));
    }
    if (zlib) {
        // compressBound is the largest size compress can need; packed is then cut to the size
        // actually written.
        std::vector<uint8_t> packed(compressBound(uLong(raw.size())));
        uLongf size = uLongf(packed.size());
        ASSERT_EQ(compress(packed.data(), &size, raw.data(), uLong(raw.size())), Z_OK);
        packed.resize(size);
        raw.swap(packed);
        // The compression attribute is added only for zlib; plain base64 leaves it absent.
        data.append_attribute("compression") = "zlib";
    }
    data.attribute("encoding").set_value("base64");
    // The base64 text is wrapped in a line break and spaces on each side.
    data.text().set(("\n   " + base64(raw) + "\n  ").c_str());
}

}  // namespace

// Export then import gives back the very bytes the editor's save wrote.
TEST_F(TiledTest, ExportThenImportGivesBackTheSameBytes) {
    // The sources are three shipped samples, the limits mission and two random missions, each
    // written by the editor's save.
    std::vector<std::string> sources;
    for (const char* sample : {"DESERT.MAP", "HARBOUR.MAP", "VILLAGE.MAP"}) sources.push_back(samplePath(sample));
    makeMissionAtLimits();
    saveScratch("LIMITS.MAP");
    sources.push_back(path("LIMITS.MAP"));
    for (uint32_t seed : {5u, 6u}) {
        makeRandomMission(seed);
        saveScratch("RANDOM" + std::to_string(seed) + ".MAP");
        sources.push_back(path("RANDOM" + std::to_string(seed) + ".MAP"));
    }
    for (const std::string& source : sources) {
        const std::string name = std::filesystem::path(source).stem().string();
        const std::string tmx = exportMap(source, name + ".tmx");
        ToolRun run;
        // The check is equality with the source file byte for byte, not only the same mission.
        EXPECT_EQ(importMap(tmx, &run), readFileBytes(source)) << name << ": " << run.err;
        // Only the shipped samples must import with nothing on standard error; the generated
        // missions are held to their bytes alone.
        if (source.find("/missions/") != std::string::npos) {
            EXPECT_EQ(run.err, "") << name;
        }
    }
    // Tiled may keep the layers as base64, plain or compressed.
    TmxEdit edit(path("DESERT.tmx"));
    toBase64(edit.layer("terrain").child("data"), true);
    toBase64(edit.layer("bottom walls").child("data"), false);
    edit.save();
    EXPECT_EQ(importMap(path("DESERT.tmx")), readFileBytes(samplePath("DESERT.MAP")));

    // What no tile can show is refused, and no map is written.
    makeMissionAtLimits();
    // Index 2 * 50 + 4 is row 2, column 4, which the message names one-based as cell (5, 3).
    mission.terrainPlane[2 * 50 + 4] = 40;
    saveScratch("ODD.MAP");
    const ToolRun odd = tool("export --format tmx " + path("ODD.MAP") + " " + path("odd.tmx"));
    EXPECT_EQ(odd.status, 1);
    EXPECT_NE(odd.err.find("cell (5, 3) holds terrain 40, which no tile shows"), std::string::npos) << odd.err;
    // On refusal the export leaves no partial file behind.
    EXPECT_FALSE(std::filesystem::exists(path("odd.tmx")));

    // One tileset and one atlas serve every map of the folder.
    EXPECT_TRUE(std::filesystem::exists(path("mission-tiles.tsx")));
    EXPECT_TRUE(std::filesystem::exists(path("mission-tiles.png")));
    RgbImage atlas;
    ASSERT_TRUE(decodePng(path("mission-tiles.png"), atlas));
    // The atlas is 16 by 8 tiles of 21 by 17 pixels, the size of one cell.
    EXPECT_EQ(atlas.width, 16 * 21);
    EXPECT_EQ(atlas.height, 8 * 17);
}

TEST_F(TiledTest, EditsImportAndFaultsAreNamedByLayerAndCell) {
    // The same sample is exported twice: as TMX to edit, and as JSON to serve as the reference.
    const std::string tmx = exportMap(samplePath("DESERT.MAP"), "desert.tmx");
    ASSERT_EQ(tool("export " + samplePath("DESERT.MAP") + " " + path("desert.json")).status, 0);
    const nlohmann::json before = nlohmann::json::parse(readText(path("desert.json")));

    // A cell painted with the second terrain, the first object moved two cells right, and an
    // object and a checkpoint placed from the tileset as they come, snapped to cells (2, 1) and (3, 2).
    int barrel = 0;
    // The barrel kind's type code, found by its name.
    for (int k = 0; k < ObjectKinds; k++)
        if (std::string(objectNames[k]).rfind("BARREL", 0) == 0) barrel = objectTypeCodes[k];
    {
        TmxEdit edit(tmx);
        // Column 3, row 2 gets gid 2; with the tileset's first gid at 1 that is tile 1, terrain
        // kind 1, which the JSON stores as terrain[2][3].
        edit.setTile("terrain", 3, 2, 2);
        pugi::xml_node first = edit.object("objects", 1);
        // The pixel x grows by two cell widths of 21, which is two cells.
        first.attribute("x").set_value(first.attribute("x").as_double() + 2 * 21);
        // A tile object placed as Tiled places one: x at the cell's left edge and y at its bottom,
        // since tile objects hang from their bottom-left corner, so row 0 gives y = 17.
        auto place = [](pugi::xml_node layer, int id, int gid, int column, int row) {
            pugi::xml_node o = layer.append_child("object");
            o.append_attribute("id") = id;
            o.append_attribute("gid") = gid;
            o.append_attribute("x") = column * 21;
            o.append_attribute("y") = (row + 1) * 17;
            o.append_attribute("width") = 21;
            o.append_attribute("height") = 17;
        };
        // gid = first gid 1 + the object tiles' offset + the type code.
        place(edit.layer("objects"), 500, 1 + ObjectTile0 + barrel, 1, 0);
        // A checkpoint given only the GO marker tile, with no properties at all.
        place(edit.layer("targets"), 501, 1 + MarkerTile0 + TargetGo, 2, 1);
        edit.save();
    }
    ToolRun run;
    const Bytes edited = importMap(tmx, &run);
    ASSERT_FALSE(edited.empty()) << run.err;
    writeFileBytes(path("EDITED.MAP"), edited);
    ASSERT_EQ(tool("export " + path("EDITED.MAP") + " " + path("edited.json")).status, 0);
    // The expected JSON is the original with the same four edits; the placed objects carry no
    // properties, so route 0, button CHECKPOINT and flag 1 must come from the import.
    nlohmann::json expected = before;
    expected["terrain"][2][3] = 1;
    expected["objects"][0]["x"] = before["objects"][0]["x"].get<int>() + 2;
    expected["objects"].push_back({{"x", 1}, {"y", 0}, {"type", barrel}, {"route", 0}});
    expected["targets"].push_back({{"kind", "GO"}, {"button", "CHECKPOINT"}, {"x", 2}, {"y", 1}, {"flag", 1}});
    EXPECT_EQ(nlohmann::json::parse(readText(path("edited.json"))), expected);

    struct Case {
        const char* what;
        void (*edit)(TmxEdit&);
        const char* message;
    };
    // Each case must be refused with status 1, no mission and a message: gid 20 is named as tile
    // 19, gid 0 as no tile, a gid with the flip bit 0x80000000 as its plain tile (50 giving 49),
    // and column 4, row 6 as the one-based cell (5, 7).
    const Case cases[] = {
        {"a wall tile on the terrain", [](TmxEdit& e) { e.setTile("terrain", 4, 6, 20); },
         "layer \"terrain\", cell (5, 7): tile 19 (bottom wall "},
        {"another tileset's tile", [](TmxEdit& e) { e.setTile("bottom walls", 0, 0, 999); },
         "layer \"bottom walls\", cell (1, 1): tile 999 (not of mission-tiles.tsx) is no bottom wall tile"},
        {"a flipped tile", [](TmxEdit& e) { e.setTile("right walls", 1, 0, 0x80000000u | 50); },
         "layer \"right walls\", cell (2, 1): tile 49 (right wall "},
        {"an empty terrain cell", [](TmxEdit& e) { e.setTile("terrain", 0, 1, 0); },
         "layer \"terrain\", cell (1, 2): has no tile"},
        {"a target's object deleted",
         [](TmxEdit& e) { e.layer("objects").remove_child(e.object("objects", e.firstTargetObject())); },
         "the object it names (object "},
        {"a unit's route deleted", [](TmxEdit& e) { e.layer("routes").remove_child(e.object("routes", 11)); },
         "\"PISTOL MAN\" at cell (9, 11): its route (object 11) is gone"},
        {"an object's tile swapped, its type left",
         [](TmxEdit& e) { e.object("objects", 1).attribute("gid").set_value(1 + ObjectTile0 + 1); },
         "layer \"objects\", object 1 \"COMMANDO\" at cell (3, 22): its tile shows PISTOL MAN but its \"type\" "
         "property says 0"},
        {"a target's kind that is not UTF-8",
         [](TmxEdit& e) {
             // The first target's kind gets bytes that are not valid UTF-8, with a control byte
             // among them; the message must show them escaped beside the expected kind, ELIMINATE.
             pugi::xml_node properties = e.layer("targets").child("object").child("properties");
             properties.find_child_by_attribute("property", "name", "kind").attribute("value").set_value("G\xc3\x03");
         },
         "\"G\xef\xbf\xbd\\u0003\" is not \"ELIMINATE\""},
        {"a time limit the file cannot hold",
         [](TmxEdit& e) {
             // 300 is past the range the message names, 0..255.
             e.doc.child("map").child("properties").find_child_by_attribute("property", "name", "timeLimit").attribute("value").set_value("300");
         },
         "map property \"timeLimit\": 300 is outside 0..255"},
    };
    for (const Case& c : cases) {
        // Exported again each time, so every case edits the untouched map and not the previous
        // case's edit.
        exportMap(samplePath("DESERT.MAP"), "desert.tmx");
        TmxEdit edit(tmx);
        c.edit(edit);
        edit.save();
        EXPECT_TRUE(importMap(tmx, &run).empty()) << c.what;
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
    }
}

// Tiled's own programs read the export, draw it as the editor does, and save it back.
TEST_F(TiledTest, TiledReadsDrawsAndSavesTheExport) {
    // Stops early with a hint when Tiled's programs are not installed.
    ASSERT_EQ(runTiled(dir, "tmxrasterizer --version").status, 0) << "Tiled is missing: run scripts/deps.sh";
    for (const char* sample : {"DESERT.MAP", "HARBOUR.MAP", "VILLAGE.MAP", "LIMITS.MAP"}) {
        std::string source = samplePath(sample);
        // LIMITS.MAP is not a shipped sample; it is built and saved in the scratch directory.
        if (std::string(sample) == "LIMITS.MAP") {
            makeMissionAtLimits();
            saveScratch("LIMITS.MAP");
            source = path("LIMITS.MAP");
        }
        const std::string stem = std::filesystem::path(sample).stem().string();
        const std::string tmx = exportMap(source, stem + ".tmx");

        // The tool's render without routes is the reference; tmxrasterizer hides the routes layer
        // so both pictures match.
        ASSERT_EQ(tool("render --no-routes " + source + " " + path("editor.png")).status, 0);
        const ToolRun drawn = runTiled(dir, "tmxrasterizer --hide-layer routes " + tmx + " " + path("tiled.png"));
        ASSERT_EQ(drawn.status, 0) << sample << ": " << drawn.err;
        RgbImage editor;
        RgbaImage tiled;
        ASSERT_TRUE(decodePng(path("editor.png"), editor));
        ASSERT_TRUE(decodeRgba(path("tiled.png"), tiled));
        // Tiled makes room for the wall layers' offsets; that strip is left empty.
        ASSERT_EQ(tiled.width, editor.width + 15) << sample;
        ASSERT_EQ(tiled.height, editor.height + 13) << sample;
        // differ counts map pixels that are not opaque or differ in colour; strip counts pixels in
        // the extra 15 columns and 13 rows that are not fully transparent.
        int differ = 0, strip = 0;
        for (int y = 0; y < tiled.height; y++)
            for (int x = 0; x < tiled.width; x++) {
                const uint8_t* t = &tiled.rgba[size_t(y * tiled.width + x) * 4];
                if (x >= editor.width || y >= editor.height) {
                    strip += t[3] != 0;
                    continue;
                }
                const uint8_t* e = &editor.rgb[size_t(y * editor.width + x) * 3];
                differ += t[3] != 255 || t[0] != e[0] || t[1] != e[1] || t[2] != e[2];
            }
        EXPECT_EQ(differ, 0) << sample << ": pixels unlike the editor's";
        EXPECT_EQ(strip, 0) << sample << ": pixels drawn past the map";

        // Tiled's JSON and Tiled's own save of the TMX both come back as the same mission.
        // Tiled picks its writer by the name's whole suffix, so these names have one point.
        // Embedded, the tileset is known by its name.
        for (const char* format : {"json", "tmx", "--embed-tilesets tmx"}) {
            // Output names such as DESERT-tiled.tmj for json, DESERT-tiled.tmx, and
            // DESERT-tiled-embedded.tmx for the embedded tileset.
            const std::string out = path(stem + "-tiled" + (format[0] == '-' ? "-embedded" : "") + "." +
                                         (format[0] == 'j' ? "tmj" : "tmx"));
            const ToolRun saved = runTiled(dir, "tiled --export-map " + std::string(format) + " " + tmx + " " + out);
            EXPECT_EQ(saved.status, 0) << sample << format << ": " << saved.err;
            // Searching for "rror" catches both "Error" and "error".
            EXPECT_EQ(saved.err.find("rror"), std::string::npos) << saved.err;
            ToolRun run;
            // Each of Tiled's saves must import back to the source's exact bytes.
            EXPECT_EQ(importMap(out, &run), readFileBytes(source)) << sample << format << ": " << run.err;
        }
    }

    // Edits saved through Tiled: a cell painted, an object moved, an object deleted.
    const std::string tmx = exportMap(samplePath("VILLAGE.MAP"), "village.tmx");
    ASSERT_EQ(tool("export " + samplePath("VILLAGE.MAP") + " " + path("village.json")).status, 0);
    nlohmann::json expected = nlohmann::json::parse(readText(path("village.json")));
    {
        TmxEdit edit(tmx);
        // Cell (0, 0) gets gid 5, which is tile 4, so terrain[0][0] becomes 4.
        edit.setTile("terrain", 0, 0, 5);
        pugi::xml_node second = edit.object("objects", 2);
        // Object 2 moves down by one cell height, 17 pixels.
        second.attribute("y").set_value(second.attribute("y").as_double() + 17);
        // Deleting object 3, which is the JSON's objects[2], moves every later object down one
        // index.
        edit.layer("objects").remove_child(edit.object("objects", 3));
        edit.save();
    }
    // The edited file passes through Tiled's own TMX writer before it is imported.
    ASSERT_EQ(runTiled(dir, "tiled --export-map tmx " + tmx + " " + path("village-saved.tmx")).status, 0);
    ToolRun run;
    const Bytes edited = importMap(path("village-saved.tmx"), &run);
    ASSERT_FALSE(edited.empty()) << run.err;
    writeFileBytes(path("EDITED.MAP"), edited);
    ASSERT_EQ(tool("export " + path("EDITED.MAP") + " " + path("edited.json")).status, 0);
    expected["terrain"][0][0] = 4;
    expected["objects"][1]["y"] = expected["objects"][1]["y"].get<int>() + 1;
    expected["objects"].erase(2);
    // Object ids are the JSON indices plus one; a target naming an object past the deleted one
    // must now name it one index lower, e.g. 5 becomes 4.
    for (auto& target : expected["targets"])
        if (target.contains("object") && target["object"].get<int>() > 2) target["object"] = target["object"].get<int>() - 1;
    EXPECT_EQ(nlohmann::json::parse(readText(path("edited.json"))), expected);
}
