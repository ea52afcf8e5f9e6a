// mission-tool run as a program: usage and exit statuses, check, info, and the
// JSON form both ways, with its refusals and warnings.
#include <nlohmann/json.hpp>

#include "../mission/mission_fixture.h"
#include "tool_fixture.h"

using nlohmann::json;

namespace {

// The worked example of the file format as JSON, in the form the tool documents.
const char* const WorkedExampleJson = R"({
  "width": 2, "height": 2,
  "timeLimit": 0,
  "derivedTimeLimit": 18,
  "briefingLine1": "A",
  "briefingLine2": "",
  "terrain":     [[0, 0], [0, 0]],
  "bottomWalls": [[0, 0], [0, 0]],
  "rightWalls":  [[0, 0], [0, 0]],
  "objects": [ {"x": 1, "y": 1, "type": 0, "route": 1} ],
  "routes":  [ [[0, 1]] ],
  "targets": [ {"kind": "GO", "button": "CHECKPOINT", "x": 1, "y": 0, "flag": 0} ]
})";

// The smallest mission the editor would save, with one extra key spliced in front.
std::string minimalJson(const std::string& extra = "") {
    // The extra text goes straight after the opening brace, so it must end in a comma and a space,
    // as in minimalJson(R"("timeLimit": 256, )"). Without it the mission is a 3 x 2 map with the
    // commando on route 1, an item of type 21 at (1, 1), one two-point route and a TAKE target on
    // object 1.
    return "{" + extra + R"("width": 3, "height": 2,
        "objects": [{"x": 0, "y": 0, "type": 0, "route": 1}, {"x": 1, "y": 1, "type": 21}],
        "routes": [[[0, 0], [2, 1]]],
        "targets": [{"kind": "TAKE", "object": 1}]})";
}

// Replaces the first match only. When what is absent the test fails here, but the text comes back
// unchanged, so the caller's case still runs to the end.
std::string replacedFirst(std::string text, const std::string& what, const std::string& with) {
    const size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

// A mission the editor could have made, touching every part of the file:
// items placed before units, an earth wall inside the map, a sand wall on the
// top row, a hand-placed invisible wall, every target kind, a route emptied of
// its points, and the letters beyond ASCII.
void makeRichMission() {
    // Starts from a reset mission, so every field not set below keeps its reset value.
    resetMission(mission);
    mission.width = 7;
    mission.height = 6;
    mission.timeLimit = 99;
    mission.derivedTimeLimit = 148;
    // The three escaped bytes are letters beyond ASCII in the mission's own encoding; the export
    // check further down expects them back as Ä, Å and Ö.
    std::strcpy(mission.briefingLine1, "TAKE THE CASE, \x8E\x8F\x99 & GO!");
    std::strcpy(mission.briefingLine2, "(ONE/TWO) = 3?");
    // 42 is 7 x 6 cells; the modulo walks through every terrain kind in turn, the same cycle that
    // the JSON in ImportSavesAsTheEditorSaves spells out row by row.
    for (int i = 0; i < 42; i++) mission.terrainPlane[i] = uint8_t(i % TerrainKinds);
    // The planes are indexed row * width + column, so this is row 2, column 3, which the JSON form
    // shows as bottomWalls[2][3] = 27.
    mission.bottomWallPlane[2 * 7 + 3] = WallEarth;
    mission.rightWallPlane[0 * 7 + 4] = WallSand;
    // Row 4, column 1: the invisible wall placed by hand, which is absent again once the mission
    // has been saved and exported.
    mission.rightWallPlane[4 * 7 + 1] = WallInvisible;
    // A raw wall value of 12 in the last cell, row 5, column 6.
    mission.bottomWallPlane[5 * 7 + 6] = 12;
    // Memory order with items among the units: commando (0), case (29), ASS.RIFLE MAN (2), barrel
    // (21), dog (8) and S.A.M. (37), as InfoDescribesTheMission names them; x and y are zero-based
    // cells.
    const ObjectEntry objects[] = {{0, 0, 0}, {4, 1, 29}, {4, 1, 2}, {2, 3, 21}, {2, 3, 8}, {6, 5, 37}};
    // Route numbers run beside the objects: 0 for every item, route 1 for the commando and the
    // dog, and route 2 for the rifle man, a route that holds no points.
    const uint8_t routes[] = {1, 0, 2, 0, 1, 0};
    mission.objectCount = 6;
    for (int i = 0; i < 6; i++) {
        mission.objects[i] = objects[i];
        mission.routeNumbers[i] = routes[i];
    }
    // Three routes: route 1 with three points, route 2 emptied to none, and route 3 with one point
    // at (6, 0).
    mission.routeCount = 3;
    mission.routes[0].pointCount = 3;
    const int16_t xs[] = {1, 4, 4}, ys[] = {1, 1, 3};
    for (int p = 0; p < 3; p++) {
        mission.routes[0].x[p] = xs[p];
        mission.routes[0].y[p] = ys[p];
    }
    mission.routes[1].pointCount = 0;
    mission.routes[2].pointCount = 1;
    mission.routes[2].x[0] = 6;
    mission.routes[2].y[0] = 0;
    mission.targetCount = 4;
    // Each target is {kind, reference, flag}. TAKE and ELIMINATE refer to an object index in
    // memory, here the case (1) and the dog (4). GO packs its cell as x * 256 + y, so 6 * 256 + 0
    // is x 6, y 0, which info shows one-based as cell (7, 1).
    mission.targets[0] = {TargetTake, 1, 1};
    mission.targets[1] = {TargetEliminate, 4, 0};
    mission.targets[2] = {TargetGo, 6 * 256 + 0, 0};
    mission.targets[3] = {TargetGo, 0 * 256 + 5, 1};
}

}  // namespace

// Each case gives the arguments, the expected exit status and a piece of text to find; status 0 is
// help or version, and 2 is a usage mistake, including a missing output, a scale of 0 or 9 and an
// unknown option.
TEST_F(ToolTest, UsageHelpAndVersion) {
    struct Case {
        const char* args;
        int status;
        const char* shown;  // in standard output for 0, in standard error otherwise
    };
    const Case cases[] = {
        {"--help", 0, "render"},
        {"--version", 0, "mission-tool"},
        {"info --help", 0, "FILE"},
        {"check --help", 0, "byte offset"},
        {"render --help", 0, "--scale"},
        {"export --help", 0, "JSON"},
        {"import --help", 0, "saveMission"},
        {"pack --help", 0, "ASSETS_DIR"},
        {"unpack --help", 0, "OUT_DIR"},
        {"", 2, "subcommand"},
        {"frobnicate x", 2, "subcommand"},
        {"info", 2, "FILE"},
        {"render a.MAP", 2, "OUT"},
        {"render a.MAP b.png --scale 0", 2, "scale"},
        {"render a.MAP b.png --scale 9", 2, "scale"},
        {"render a.MAP b.png --bogus", 2, "bogus"},
        {"import a.json", 2, "OUT"},
    };
    for (const Case& c : cases) {
        const ToolRun run = tool(c.args);
        EXPECT_EQ(run.status, c.status) << c.args;
        // Each subcommand's help must contain something of its own, such as --scale for render or
        // OUT_DIR for unpack, so that the general help shown everywhere would not pass.
        EXPECT_NE((c.status == 0 ? run.out : run.err).find(c.shown), std::string::npos)
            << c.args << "\nout: " << run.out << "\nerr: " << run.err;
    }
    // Not even the render cases that name b.png may leave a file behind.
    EXPECT_TRUE(files().empty());
}

// Both ways through the worked example: import must give exactly smallExampleBytes with nothing on
// standard error, and export of those bytes must give the same JSON back.
TEST_F(ToolTest, WorkedExampleImportsToItsBytesAndExportsBack) {
    writeText(path("example.json"), WorkedExampleJson);
    const ToolRun run = tool("import " + path("example.json") + " " + path("EXAMPLE.MAP"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFileBytes(path("EXAMPLE.MAP")), smallExampleBytes);

    writeFileBytes(path("GIVEN.MAP"), smallExampleBytes);
    const ToolRun exported = tool("export " + path("GIVEN.MAP") + " " + path("given.json"));
    EXPECT_EQ(exported.status, 0) << exported.err;
    // Compared as parsed JSON, so spacing and key order do not matter, but values and nesting must
    // match.
    EXPECT_EQ(json::parse(readText(path("given.json"))), json::parse(WorkedExampleJson));
    // Exactly these four files and no more, listed in byte order with capitals first.
    EXPECT_EQ(files(), (std::vector<std::string>{"EXAMPLE.MAP", "GIVEN.MAP", "example.json", "given.json"}));
}

// Every mission the editor saves must come back from export and import byte for byte: a rich
// hand-made one, four random ones from fixed seeds, and one that fills every capacity.
TEST_F(ToolTest, ExportThenImportGivesBackEveryFileTheEditorWrites) {
    std::vector<std::string> names;
    // A failed ASSERT_EQ returns from this lambda only, before the name is recorded, so the loop
    // below never tries a file that was not saved.
    auto saveAs = [&](const std::string& name) {
        ASSERT_EQ(saveMission(path(name).c_str()), MissionOk);
        names.push_back(name);
    };
    makeRichMission();
    saveAs("RICH.MAP");
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        makeRandomMission(seed);
        saveAs("RANDOM" + std::to_string(seed) + ".MAP");
    }
    // Every capacity of the editor used at once.
    makeRandomMission(99);
    mission.width = 50;
    mission.height = 50;
    mission.routeCount = MaxRoutes;
    for (int r = 0; r < MaxRoutes; r++) {
        mission.routes[r].pointCount = MaxRoutePoints;
        for (int p = 0; p < MaxRoutePoints; p++) {
            mission.routes[r].x[p] = int16_t((r + p) % 50);
            mission.routes[r].y[p] = int16_t(p % 50);
        }
    }
    mission.derivedTimeLimit = 148;
    // Objects fill the map row by row, 50 to a row, cycling through objectTypeCodes.
    mission.objectCount = MaxObjects;
    for (int i = 0; i < MaxObjects; i++)
        mission.objects[i] = {uint8_t(i % 50), uint8_t(i / 50), objectTypeCodes[i % ObjectKinds]};
    saveAs("FULL.MAP");

    // Export to JSON, import that JSON under a new name, and compare the result with what
    // saveMission wrote.
    for (const std::string& name : names) {
        const ToolRun out = tool("export " + path(name) + " " + path(name + ".json"));
        ASSERT_EQ(out.status, 0) << name << ": " << out.err;
        const ToolRun in = tool("import " + path(name + ".json") + " " + path(name + ".AGAIN"));
        ASSERT_EQ(in.status, 0) << name << ": " << in.err;
        EXPECT_EQ(readFileBytes(path(name + ".AGAIN")), readFileBytes(path(name))) << name;
        // Only the rich and the full mission must import in silence; warnings on the random ones
        // do not fail the test.
        if (name == "RICH.MAP" || name == "FULL.MAP") {
            EXPECT_EQ(in.err, "") << name;
        }
    }
    const json rich = json::parse(readText(path("RICH.MAP.json")));
    // The briefing's single-byte letters come back as the Unicode characters written here.
    EXPECT_EQ(rich["briefingLine1"], "TAKE THE CASE, \u00C4\u00C5\u00D6 & GO!");
    EXPECT_EQ(rich["objects"][0], json::parse(R"({"x": 0, "y": 0, "type": 0, "route": 1})"));
    // The dog was object 4 in memory but is object 2 here: the save put the units first, as
    // ImportSavesAsTheEditorSaves checks, and the target's reference followed its object.
    EXPECT_EQ(rich["targets"][1], json::parse(R"({"kind": "ELIMINATE", "button": "ELIMINATE", "object": 2, "flag": 0})"));
    // TAKE targets carry the button TOUCH and GO targets CHECKPOINT, while ELIMINATE keeps its own
    // name.
    EXPECT_EQ(rich["targets"][0]["button"], "TOUCH");
    EXPECT_EQ(rich["targets"][2]["button"], "CHECKPOINT");
}

// Every .MAP under missions must pass check, export and import back to its own bytes; the final
// count makes sure the directory held at least one.
TEST_F(ToolTest, SampleMissionsComeBackByteForByte) {
    int samples = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(SOURCE_DIR) + "/missions")) {
        if (entry.path().extension() != ".MAP") continue;
        const std::string name = entry.path().filename();
        samples++;
        ASSERT_EQ(tool("check " + entry.path().string()).status, 0) << name;
        ASSERT_EQ(tool("export " + entry.path().string() + " " + path(name + ".json")).status, 0) << name;
        const ToolRun in = tool("import " + path(name + ".json") + " " + path(name));
        ASSERT_EQ(in.status, 0) << name << ": " << in.err;
        EXPECT_EQ(readFileBytes(path(name)), readFileBytes(entry.path())) << name;
    }
    EXPECT_GT(samples, 0);
}

TEST_F(ToolTest, ImportSavesAsTheEditorSaves) {
    // The same mission in memory order, saved by the editor and imported from JSON.
    makeRichMission();
    // The rich mission again, objects in memory order with route keys only on units, walls only
    // where set, and target references to memory indexes.
    const std::string text = R"({
      "width": 7, "height": 6, "timeLimit": 99, "derivedTimeLimit": 148,
      "briefingLine1": "TAKE THE CASE, ÄÅÖ & GO!", "briefingLine2": "(ONE/TWO) = 3?",
      "terrain": [[0,1,2,3,4,5,6],[7,8,9,10,11,12,13],[14,15,16,17,18,0,1],[2,3,4,5,6,7,8],
                  [9,10,11,12,13,14,15],[16,17,18,0,1,2,3]],
      "bottomWalls": [[0,0,0,0,0,0,0],[0,0,0,0,0,0,0],[0,0,0,27,0,0,0],[0,0,0,0,0,0,0],[0,0,0,0,0,0,0],
                      [0,0,0,0,0,0,12]],
      "rightWalls": [[0,0,0,0,29,0,0],[0,0,0,0,0,0,0],[0,0,0,0,0,0,0],[0,0,0,0,0,0,0],[0,28,0,0,0,0,0],
                     [0,0,0,0,0,0,0]],
      "objects": [{"x": 0, "y": 0, "type": 0, "route": 1}, {"x": 4, "y": 1, "type": 29},
                  {"x": 4, "y": 1, "type": 2, "route": 2}, {"x": 2, "y": 3, "type": 21},
                  {"x": 2, "y": 3, "type": 8, "route": 1}, {"x": 6, "y": 5, "type": 37}],
      "routes": [[[1, 1], [4, 1], [4, 3]], [], [[6, 0]]],
      "targets": [{"kind": "TAKE", "object": 1, "flag": 1}, {"kind": "ELIMINATE", "object": 4},
                  {"kind": "GO", "x": 6, "y": 0, "flag": 1}, {"kind": "GO", "x": 0, "y": 5, "flag": 1}]
    })";
    // The editor's bytes for the same mission, written once and compared against both imports
    // below.
    const Bytes saved = [&] {
        EXPECT_EQ(saveMission(path("EDITOR.MAP").c_str()), MissionOk);
        return readFileBytes(path("EDITOR.MAP"));
    }();
    writeText(path("rich.json"), text);
    const ToolRun run = tool("import " + path("rich.json") + " " + path("TOOL.MAP"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The same bytes as the editor's, so the import ordered the objects, moved the references and
    // changed the walls just as saveMission does.
    EXPECT_EQ(readFileBytes(path("TOOL.MAP")), saved);
    // Units came first and the references followed their objects.
    const json back = [&] {
        EXPECT_EQ(tool("export " + path("TOOL.MAP") + " " + path("back.json")).status, 0);
        return json::parse(readText(path("back.json")));
    }();
    // Type 2 and type 8, the rifle man and the dog, now sit at positions 1 and 2, right behind the
    // commando.
    EXPECT_EQ(back["objects"][1]["type"], 2);
    EXPECT_EQ(back["objects"][2]["type"], 8);
    EXPECT_EQ(back["targets"][0]["object"], 3);  // the case, behind the three units
    EXPECT_EQ(back["targets"][1]["object"], 2);  // the dog
    EXPECT_EQ(back["bottomWalls"][2][3], 27);
    EXPECT_EQ(back["rightWalls"][2][3], 27);   // the earth wall closed into a block
    EXPECT_EQ(back["rightWalls"][4][1], 0);    // the hand-placed invisible wall gone
    EXPECT_EQ(back["bottomWalls"][1][3], 28);  // and invisible walls where the editor puts them

    // The panel's words for the kinds (TOUCH, CHECKPOINT) make the same file.
    std::string panelWords = text;
    // Every occurrence of each file word is replaced; the loop ends because neither replacement
    // contains the phrase it replaces. GO targets also gain an explicit CHECKPOINT button.
    for (auto [file, panel] : {std::pair{R"("kind": "TAKE")", R"("kind": "TOUCH")"},
                               std::pair{R"("kind": "GO")", R"("kind": "CHECKPOINT", "button": "CHECKPOINT")"}})
        for (size_t at; (at = panelWords.find(file)) != std::string::npos;)
            panelWords.replace(at, std::strlen(file), panel);
    writeText(path("panel.json"), panelWords);
    const ToolRun panel = tool("import " + path("panel.json") + " " + path("PANEL.MAP"));
    ASSERT_EQ(panel.status, 0) << panel.err;
    EXPECT_EQ(panel.err, "");
    // Panel words and file words mean the same to import: the bytes still match the editor's save.
    EXPECT_EQ(readFileBytes(path("PANEL.MAP")), saved);
}

// Only width, height, objects, routes and targets are given; every other key must take its
// default.
TEST_F(ToolTest, AbsentKeysTakeTheirDefaults) {
    writeText(path("min.json"), minimalJson());
    const ToolRun run = tool("import " + path("min.json") + " " + path("MIN.MAP"));
    ASSERT_EQ(run.status, 0) << run.err;
    Mission& m = mission;
    resetMission(m);
    // Set beforehand, so reading 18 below proves that the file supplied the derived limit.
    m.derivedTimeLimit = 77;  // to see that the file sets it
    size_t stop;
    const char* problem;
    const Bytes bytes = readFileBytes(path("MIN.MAP"));
    // Read straight from the imported bytes; on failure problem is printed with the assertion.
    ASSERT_EQ(readMissionBytes(bytes.data(), bytes.size(), m, stop, problem), MissionOk) << problem;
    EXPECT_EQ(m.timeLimit, 0);
    EXPECT_EQ(m.derivedTimeLimit, 18);
    EXPECT_STREQ(m.briefingLine1, "");
    EXPECT_STREQ(m.briefingLine2, "");
    // There are six cells in 3 x 2, and OR-ing the three planes gives zero only when all three are
    // zero in that cell.
    for (int i = 0; i < 6; i++) EXPECT_EQ(m.terrainPlane[i] | m.bottomWallPlane[i] | m.rightWallPlane[i], 0);
    // The commando keeps its route 1, and the TAKE target's flag defaults to 0.
    EXPECT_EQ(m.routeNumbers[0], 1);
    EXPECT_EQ(m.targets[0].flag, 0);
}

TEST_F(ToolTest, ImportRefusesWhatTheFileCannotHoldNamingThePath) {
    struct Case {
        std::string json;
        const char* message;
    };
    auto replaced = [](const std::string& what, const std::string& with) {
        return replacedFirst(minimalJson(), what, with);
    };
    // 1001 items of type 20, one more than the file's 1000 objects.
    const std::string manyObjects = [] {
        std::string list = "[";
        for (int i = 0; i < 1001; i++) list += std::string(i ? "," : "") + R"({"x":0,"y":0,"type":20})";
        return list + "]";
    }();
    // One route of 101 points, one more than the file's 100.
    const std::string longRoute = [] {
        std::string list = "[[";
        for (int i = 0; i < 101; i++) list += std::string(i ? "," : "") + "[0,0]";
        return list + "]]";
    }();
    // 256 units of type 1, one past the file's 255 units.
    const std::string manyUnits = [] {
        std::string list = "[";
        for (int i = 0; i < 256; i++) list += std::string(i ? "," : "") + R"({"x":0,"y":0,"type":1})";
        return list + "]";
    }();
    // Each case is a whole JSON text and the start of the message expected after the input's path.
    // Long lists are spliced in front of the original objects list, which then sits under the key
    // unused, so the text stays valid JSON.
    const Case cases[] = {
        {R"({"width": 2, "height": )", "malformed JSON"},
        // Numbers beyond a double: the parser's refusal, with the path, not an abort.
        {replaced(R"("width": 3)", R"("width": 1e400)"), "width: 1e400 is too large for a number"},
        {replaced(R"("width": 3)", R"("width": -1e400)"), "width: -1e400 is too large for a number"},
        {replaced("[2, 1]", "[2, 1E999]"), "routes[0][1][1]: 1E999 is too large for a number"},
        {"1e400", "the top level: 1e400 is too large for a number"},
        {replaced(R"("objects": [)", R"("objects": )" + manyUnits + R"(, "unused": [)"),
         "objects: 256 units (type below 20), more than the file's 255"},
        // A character beyond U+FFFF is shown as the four bytes it is.
        {minimalJson(R"("briefingLine1": "A\ud83d\ude00", )"),
         "briefingLine1: character \"\U0001F600\" (U+1F600) is not in the font's alphabet"},
        {"[1, 2]", "the top level must be an object"},
        {replaced(R"("width": 3,)", ""), "width: is missing"},
        {replaced(R"("width": 3)", R"("width": )" + std::string(100000, '[') + std::string(100000, ']')),
         "width: must be a whole number, not a list"},
        {replaced(R"("height": 2)", R"("height": 101)"), "height: 101 is outside 2..100"},
        {replaced(R"("height": 2)", R"("height": 1)"), "height: 1 is outside 2..100"},
        {replaced(R"("width": 3)", R"("width": "3")"), "width: must be a whole number"},
        {minimalJson(R"("timeLimit": 2.5, )"), "timeLimit: must be a whole number"},
        {minimalJson(R"("timeLimit": 256, )"), "timeLimit: 256 is outside 0..255"},
        {minimalJson(R"("derivedTimeLimit": -1, )"), "derivedTimeLimit: -1 is outside 0..255"},
        {minimalJson(R"("terrain": [[0, 0, 0], [0, 256, 0]], )"), "terrain[1][1]: 256 is outside 0..255"},
        {minimalJson(R"("terrain": [[0, 0, 0]], )"), "terrain: must be a list of 2 rows"},
        {minimalJson(R"("rightWalls": [[0, 0, 0], [0, 0]], )"), "rightWalls[1]: must be a list of 3 values"},
        {minimalJson(R"("briefingLine1": "lower case", )"), "briefingLine1: character \"l\" (U+006C)"},
        {minimalJson(R"("briefingLine2": "\u00e9", )"), "briefingLine2: character \"\u00e9\" (U+00E9)"},
        {minimalJson(R"("briefingLine1": ")" + std::string(100, 'A') + R"(", )"),
         "briefingLine1: 100 characters, more than the file's 99"},
        {minimalJson(R"("colour": 3, )"), "colour: is not a key"},
        {replaced(R"("type": 21)", R"("type": 300)"), "objects[1].type: 300 is outside 0..255"},
        {replaced(R"({"x": 1, "y": 1, "type": 21})", R"({"x": 1, "type": 21})"), "objects[1].y: is missing"},
        {replaced(R"("type": 21})", R"("type": 21, "route": 1})"), "objects[1].route: 1: the file keeps routes"},
        {replaced(R"("objects": [)", R"("objects": )" + manyObjects + R"(, "unused": [)"),
         "objects: 1001 objects, more than the file's 1000"},
        {replaced(R"("routes": [[[0, 0], [2, 1]]])", R"("routes": )" + longRoute),
         "routes[0]: 101 points, more than the file's 100"},
        {replaced("[2, 1]", "[2, 1, 0]"), "routes[0][1]: must be a point [x, y]"},
        {replaced("[2, 1]", "[2, -1]"), "routes[0][1][1]: -1 is outside 0..255"},
        {replaced(R"("kind": "TAKE")", R"("kind": "KILL")"), "targets[0].kind: \"KILL\" is not"},
        {replaced(R"("object": 1)", R"("object": 2)"), "targets[0].object: 2 is outside 0..1"},
        {replaced(R"("object": 1)", R"("obj": 1)"), "targets[0].object: is missing"},
        {replaced(R"("kind": "TAKE", "object": 1)", R"("kind": "ELIMINATE", "object": 1, "flag": 1)"),
         "targets[0].flag: 1: the file keeps no flag for ELIMINATE"},
        {replaced(R"("kind": "TAKE", "object": 1)", R"("kind": "GO", "x": 1)"), "targets[0].y: is missing"},
        {replaced(R"("kind": "TAKE", "object": 1)", R"("kind": "GO", "x": 1, "y": 0, "object": 1)"),
         "targets[0].object: is not a key"},
        {replaced(R"("kind": "TAKE")", R"("kind": "TAKE", "button": "CHECKPOINT")"),
         "targets[0].button: \"CHECKPOINT\" is not the button of TAKE targets, \"TOUCH\""},
        {replaced(R"("kind": "TAKE")", R"("kind": "TOUCH", "button": 1)"),
         "targets[0].button: 1 is not the button of TAKE targets"},
        // What the editor refuses to save, with its own messages, in its order.
        {replaced(R"({"kind": "TAKE", "object": 1})", ""), "AT LEAST ONE TARGET MUST BE SET!"},
        {R"({"width": 2, "height": 2, "routes": [[[0, 0]]], "targets": [{"kind": "GO", "x": 0, "y": 0}]})",
         "DON'T FORGET OBJECTS!"},
        {replaced(R"([[[0, 0], [2, 1]]])", "[]"), "YOU MUST DEFINE AT LEAST ONE ROUTE!"},
    };
    // An existing output that every refused import must leave as it was.
    writeFileBytes(path("OLD.MAP"), smallExampleBytes);
    for (const Case& c : cases) {
        writeText(path("bad.json"), c.json);
        // Each case is tried both into a new file and over the existing one.
        for (const char* out : {"NEW.MAP", "OLD.MAP"}) {
            const ToolRun run = tool("import " + path("bad.json") + " " + path(out));
            EXPECT_EQ(run.status, 1) << c.message;
            // Messages are searched for after the input's path and a colon, so only their start
            // needs to be given.
            EXPECT_NE(run.err.find(path("bad.json") + ": " + c.message), std::string::npos)
                << "expected: " << c.message << "\ngot: " << run.err;
        }
        // Nothing written, nothing half-written, the old file untouched.
        EXPECT_EQ(files(), (std::vector<std::string>{"OLD.MAP", "bad.json"})) << c.message;
        EXPECT_EQ(readFileBytes(path("OLD.MAP")), smallExampleBytes);
    }
}

TEST_F(ToolTest, ImportWarnsOfWhatTheEditorNeverMakesAndKeepsIt) {
    std::string eightInACell;
    // Eight items in one cell: objects[1] to [7] fill it, so objects[8] is the first one over 7
    // and is reported at (3, 2), one-based.
    for (int i = 0; i < 8; i++) eightInACell += R"({"x": 2, "y": 1, "type": 20}, )";
    // Accepted but odd: a 60 x 50 map, time limit 150, a 60-letter briefing, a first object of
    // type 7 on route 3 where only one route exists, the commando placed last and a TAKE flag of
    // 2.
    const std::string text = R"({"width": 60, "height": 50, "timeLimit": 150,
        "briefingLine1": ")" + std::string(60, 'B') +
                             R"(",
        "objects": [{"x": 0, "y": 0, "type": 7, "route": 3}, )" + eightInACell +
                             R"({"x": 1, "y": 1, "type": 0}],
        "routes": [[[0, 0]]],
        "targets": [{"kind": "GO", "x": 1, "y": 1, "flag": 1}, {"kind": "TAKE", "object": 1, "flag": 2}]})";
    writeText(path("odd.json"), text);
    const ToolRun run = tool("import " + path("odd.json") + " " + path("ODD.MAP"));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string prefix = path("odd.json") + ": warning: ";
    // Each warning follows the input's path and "warning: ", and the import still exits 0.
    for (const char* warning : {"width: 60 x 50 cells", "timeLimit: 150", "briefingLine1: briefing line 1 has 60 characters",
                                "objects[0].type: 7 is no kind", "objects[0].route: 3 names no route",
                                "objects[8]: cell (3, 2) holds more than 7", "targets[1].flag: 2",
                                "objects[0].type: the editor makes its first object the COMMANDO"})
        EXPECT_NE(run.err.find(prefix + warning), std::string::npos) << warning << "\n" << run.err;
    // GO flags follow the editor's save, and say so.
    EXPECT_EQ(run.err.find(prefix + "targets[0].flag"), std::string::npos) << run.err;

    // Export shows that each odd value was written as given, including all ten objects.
    const ToolRun back = tool("export " + path("ODD.MAP") + " " + path("back.json"));
    ASSERT_EQ(back.status, 0) << back.err;
    const json kept = json::parse(readText(path("back.json")));
    EXPECT_EQ(kept["width"], 60);
    EXPECT_EQ(kept["timeLimit"], 150);
    EXPECT_EQ(kept["objects"][0]["type"], 7);
    EXPECT_EQ(kept["objects"][0]["route"], 3);
    EXPECT_EQ(kept["objects"].size(), 10u);
    EXPECT_EQ(kept["targets"][1]["flag"], 2);

    // The same GO flag 1 as targets[0] above, which drew no warning there; here, as the only
    // target, it is reported as becoming 0.
    writeText(path("go.json"), replacedFirst(minimalJson(), R"("kind": "TAKE", "object": 1)",
                                             R"("kind": "GO", "x": 1, "y": 1, "flag": 1)"));
    const ToolRun go = tool("import " + path("go.json") + " " + path("GO.MAP"));
    EXPECT_EQ(go.status, 0);
    EXPECT_NE(go.err.find("targets[0].flag: 1 becomes 0"), std::string::npos) << go.err;
}

// A good file, one cut to 30 bytes, one with width 101, one with a trailing byte, and one that
// does not exist.
TEST_F(ToolTest, CheckReportsEachFileAndWhereReadingStopped) {
    writeFileBytes(path("GOOD.MAP"), smallExampleBytes);
    writeFileBytes(path("SHORT.MAP"), Bytes(smallExampleBytes.begin(), smallExampleBytes.begin() + 30));
    Bytes wide = smallExampleBytes;
    // Byte 1 holds the width, as the message below shows.
    wide[1] = 101;
    writeFileBytes(path("WIDE.MAP"), wide);
    Bytes tail = smallExampleBytes;
    tail.push_back(7);
    writeFileBytes(path("TAIL.MAP"), tail);

    // A trailing byte still leaves the file ok on standard output, but it draws a warning on
    // standard error.
    const ToolRun good = tool("check " + path("GOOD.MAP") + " " + path("TAIL.MAP"));
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.out, path("GOOD.MAP") + ": ok\n" + path("TAIL.MAP") + ": ok\n");
    EXPECT_EQ(good.err, path("TAIL.MAP") + ": warning: 1 bytes after the end of the mission are ignored\n");

    // One failing file makes the status 1. Good files still report ok on standard output, and each
    // failure names the byte where reading stopped or gives the system's error text.
    const ToolRun bad = tool("check " + path("GOOD.MAP") + " " + path("SHORT.MAP") + " " + path("WIDE.MAP") + " " +
                             path("NONE.MAP"));
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, path("GOOD.MAP") + ": ok\n");
    EXPECT_NE(bad.err.find(path("SHORT.MAP") + ": ends early in the objects (reading stopped at byte 30)"),
              std::string::npos)
        << bad.err;
    EXPECT_NE(bad.err.find(path("WIDE.MAP") + ": width 101 outside 2..100 (reading stopped at byte 1)"),
              std::string::npos)
        << bad.err;
    EXPECT_NE(bad.err.find(path("NONE.MAP") + ": cannot open: No such file or directory"), std::string::npos)
        << bad.err;
}

// The time limit is shown as ten seconds per unit, cells are one-based, and units and items are
// counted per kind.
TEST_F(ToolTest, InfoDescribesTheMission) {
    makeRichMission();
    ASSERT_EQ(saveMission(path("RICH.MAP").c_str()), MissionOk);
    const ToolRun run = tool("info " + path("RICH.MAP"));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string expected = path("RICH.MAP") + "\n" +
                                 "size: 7 x 6 cells\n"
                                 "time limit: 99 (990 seconds), derived time limit: 148\n"
                                 "briefing line 1: \"TAKE THE CASE, \u00C4\u00C5\u00D6 & GO!\"\n"
                                 "briefing line 2: \"(ONE/TWO) = 3?\"\n"
                                 "routes: 3\n"
                                 "  route 1: 3 points\n"
                                 "  route 2: 0 points\n"
                                 "  route 3: 1 point\n"
                                 "units: 3\n"
                                 "  1 COMMANDO\n"
                                 "  1 ASS.RIFLE MAN\n"
                                 "  1 DOG\n"
                                 "items: 3\n"
                                 "  1 BARREL\n"
                                 "  1 CASE\n"
                                 "  1 S.A.M.\n"
                                 "targets: 4\n"
                                 "  target 1: TAKE (button TOUCH) object 3, CASE at (5, 2), flag 1\n"
                                 "  target 2: ELIMINATE (button ELIMINATE) object 2, DOG at (3, 4), flag 0\n"
                                 "  target 3: GO (button CHECKPOINT) cell (7, 1), flag 1\n"
                                 "  target 4: GO (button CHECKPOINT) cell (1, 6), flag 1\n";
    EXPECT_EQ(run.out, expected);

    // Three bytes end inside the header, and nothing is printed to standard output.
    writeFileBytes(path("BAD.MAP"), Bytes(smallExampleBytes.begin(), smallExampleBytes.begin() + 3));
    const ToolRun bad = tool("info " + path("BAD.MAP"));
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find(path("BAD.MAP") + ": ends early in the header"), std::string::npos) << bad.err;
}

// Without its last byte the file ends in the derived time limit; export must refuse it and create
// no output.
TEST_F(ToolTest, ExportRefusesAnUnsoundFileAndWritesNothing) {
    writeFileBytes(path("BAD.MAP"), Bytes(smallExampleBytes.begin(), smallExampleBytes.end() - 1));
    const ToolRun run = tool("export " + path("BAD.MAP") + " " + path("out.json"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(path("BAD.MAP") + ": ends early in the derived time limit"), std::string::npos)
        << run.err;
    writeFileBytes(path("GOOD.MAP"), smallExampleBytes);
    // An output in a directory that does not exist is reported as cannot create, and no other file
    // appears.
    const ToolRun nowhere = tool("export " + path("GOOD.MAP") + " " + path("no/such/dir/out.json"));
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_NE(nowhere.err.find(path("no/such/dir/out.json") + ": cannot create"), std::string::npos) << nowhere.err;
    EXPECT_EQ(files(), (std::vector<std::string>{"BAD.MAP", "GOOD.MAP"}));
}

// Three assets are too few for a whole pack, which fails naming the directory and writes nothing;
// --partial packs what is there.
TEST_F(ToolTest, PackAndUnpackThroughTheCommandLine) {
    const std::string assets = path("art");
    std::filesystem::create_directory(assets);
    for (const char* name : {"col.gpl", "e0.png", "l3.png"})
        std::filesystem::copy_file(std::string(SOURCE_DIR) + "/assets/" + name, assets + "/" + name);

    const ToolRun whole = tool("pack " + assets + " " + path("art.res"));
    EXPECT_EQ(whole.status, 1);
    EXPECT_NE(whole.err.find(assets + ": "), std::string::npos) << whole.err;
    EXPECT_FALSE(std::filesystem::exists(path("art.res")));

    ASSERT_EQ(tool("pack --partial " + assets + " " + path("art.res")).status, 0);
    // Unpacking and then packing again must give the same archive, byte for byte.
    ASSERT_EQ(tool("unpack " + path("art.res") + " " + path("back")).status, 0);
    ASSERT_EQ(tool("pack --partial " + path("back") + " " + path("again.res")).status, 0);
    EXPECT_EQ(readFileBytes(path("again.res")), readFileBytes(path("art.res")));

    // An absent archive is an error that names its path.
    const ToolRun missing = tool("unpack " + path("none.res") + " " + path("out"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find(path("none.res") + ": "), std::string::npos) << missing.err;
}

namespace {

// Outputs through links and into streams: a link is followed and stays, the
// file it names gets the bytes; a pipe, "-" and /dev/stdout get them as a
// stream and stay what they are.
TEST_F(ToolTest, OutputsFollowLinksAndStreamsStayStreams) {
    namespace fs = std::filesystem;
    writeFileBytes(path("GIVEN.MAP"), smallExampleBytes);
    writeText(path("example.json"), WorkedExampleJson);
    fs::create_directory(path("real"));
    fs::create_directory(path("out"));
    // Relative link targets, resolved from out/ into real/, where nothing exists yet.
    fs::create_symlink("../real/given.json", path("out/LINK.json"));
    fs::create_symlink("../real/EXAMPLE.MAP", path("out/LINK.MAP"));

    ASSERT_EQ(tool("export " + path("GIVEN.MAP") + " " + path("out/LINK.json")).status, 0);
    ASSERT_EQ(tool("import " + path("example.json") + " " + path("out/LINK.MAP")).status, 0);
    // The links stay links, and the files they name receive the output.
    EXPECT_TRUE(fs::is_symlink(path("out/LINK.json")));
    EXPECT_TRUE(fs::is_symlink(path("out/LINK.MAP")));
    EXPECT_EQ(json::parse(readText(path("real/given.json"))), json::parse(WorkedExampleJson));
    EXPECT_EQ(readFileBytes(path("real/EXAMPLE.MAP")), smallExampleBytes);

    // A named pipe, read by another program as the tool writes it.
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0644), 0);
    const struct {
        std::string command;
        bool isJson;
    } piped[] = {{"export " + path("GIVEN.MAP"), true}, {"import " + path("example.json"), false}};
    for (const auto& p : piped) {
        // The tool writes the pipe in the background while cat reads it. timeout keeps a stalled
        // pipe from holding the test past 20 seconds, and wait $! makes the tool's exit status the
        // status of the run.
        const ToolRun run = tool(p.command + " " + path("pipe") + " & timeout 20 cat " + path("pipe") + " >" +
                                 path("got") + "; wait $!");
        EXPECT_EQ(run.status, 0) << p.command << run.err;
        // After each run the pipe is still a pipe, not replaced by a regular file.
        EXPECT_TRUE(fs::is_fifo(path("pipe"))) << p.command;
        if (p.isJson)
            EXPECT_EQ(json::parse(readText(path("got"))), json::parse(WorkedExampleJson));
        else
            EXPECT_EQ(readFileBytes(path("got")), smallExampleBytes);
    }

    // Standard output, named "-" or /dev/stdout, into a file and into a pipe.
    const bool devStdoutIsLink = fs::is_symlink("/dev/stdout");
    // Whether /dev/stdout is a link is recorded first, so the check after the loop shows the tool
    // did not alter it.
    for (const std::string& name : {std::string("-"), std::string("/dev/stdout")}) {
        const ToolRun toFile = tool("export " + path("GIVEN.MAP") + " " + name);
        EXPECT_EQ(toFile.status, 0) << name << toFile.err;
        EXPECT_EQ(json::parse(toFile.out), json::parse(WorkedExampleJson)) << name;
        // Sent through cat, so standard output is a pipe rather than a file.
        const ToolRun toPipe = tool("export " + path("GIVEN.MAP") + " " + name + " | cat");
        EXPECT_EQ(json::parse(toPipe.out), json::parse(WorkedExampleJson)) << name;
    }
    EXPECT_EQ(fs::is_symlink("/dev/stdout"), devStdoutIsLink);
    // "-" means standard output and is never created as a file.
    EXPECT_FALSE(fs::exists(path("-")));
    // Nothing else was created along the way.
    EXPECT_EQ(files(), (std::vector<std::string>{"GIVEN.MAP", "example.json", "got", "out", "pipe", "real"}));
}

}  // namespace
