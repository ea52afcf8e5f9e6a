// The .MAP writer and reader: byte positions, object order, target records,
// round trips, refusal of bad files, and saves that cannot lose the old file.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <memory>
#include <thread>

#include "devices/keyboard.h"
#include "mission_fixture.h"

using MissionFile = MissionTest;

namespace {

// The bytes after the targets when both briefing lines are empty.
constexpr size_t emptyTail = 2 + 1 + 1 + 1;

// Returns the length bytes just before the five-byte tail, which with empty briefings are the
// target records; e.g. length 8 on an N-byte file takes bytes N-13 to N-6.
Bytes targetSection(const Bytes& file, size_t length) {
    return Bytes(file.end() - emptyTail - length, file.end() - emptyTail);
}

// A file assembled from its fields; counts default to what the parts hold.
struct FileParts {
    // The defaults build the fixture's small example: a 2 x 2 map, one route with the point (0,1),
    // one object at (1,1) of type 0 on route 1, and one GO target with reference 256 and flag 0; a
    // count of -1 means it is taken from the parts.
    int timeLimit = 0, width = 2, height = 2, routeCount = -1, units = 1;
    std::vector<Bytes> routes = {{1, 0, 1}};
    int objectCount = -1;
    Bytes objects = {1, 1, 0};
    Bytes routeNumbers = {1};
    int targetCount = -1;
    std::vector<Bytes> targets = {{2, 0, 1, 0}};
    Bytes briefing1 = {'A', 0};
    Bytes briefing2 = {0};
    Bytes last = {18};
    uint8_t cellFill = 0;

    Bytes build() const {
        // The header is five single bytes: time limit, width, height, route count and unit count;
        // larger values are cut to a byte, which is how width 101 or height 255 reach the file.
        Bytes out = {uint8_t(timeLimit), uint8_t(width), uint8_t(height),
                     uint8_t(routeCount >= 0 ? routeCount : int(routes.size())), uint8_t(units)};
        // Each route is its point count followed by one x and one y byte per point, as the default
        // {1, 0, 1} holds the single point (0,1).
        for (const Bytes& r : routes) out.insert(out.end(), r.begin(), r.end());
        // Three bytes per cell (terrain, bottom wall, right wall, as the earth-wall test reads
        // them), all set to cellFill.
        out.resize(out.size() + size_t(3 * width * height), cellFill);
        const Bytes tag = {'M', 'A', 'P', 0, 0, 0, 0, 0};
        out.insert(out.end(), tag.begin(), tag.end());
        const int n = objectCount >= 0 ? objectCount : int(objects.size() / 3);
        out.push_back(uint8_t(n));
        // The object count takes two bytes, low first: 1000 objects are written as 0xE8, 0x03.
        out.push_back(uint8_t(n >> 8));
        out.insert(out.end(), objects.begin(), objects.end());
        // One route-number byte per unit follows the objects.
        out.insert(out.end(), routeNumbers.begin(), routeNumbers.end());
        out.push_back(uint8_t(targetCount >= 0 ? targetCount : int(targets.size())));
        // Target records go in as given: GO and TAKE use four bytes (kind, reference low,
        // reference high, flag), ELIMINATE three.
        for (const Bytes& t : targets) out.insert(out.end(), t.begin(), t.end());
        // Two zero bytes come before the briefing lines; with empty lines they, the two line
        // terminators and last make up emptyTail.
        out.push_back(0);
        out.push_back(0);
        for (const Bytes* part : {&briefing1, &briefing2, &last}) out.insert(out.end(), part->begin(), part->end());
        return out;
    }
};

Bytes repeated(size_t count, const Bytes& record) {
    Bytes out;
    for (size_t i = 0; i < count; i++) out.insert(out.end(), record.begin(), record.end());
    return out;
}

// characters bytes of X and a closing zero, so line(99) is the longest briefing line the reader
// accepts.
Bytes line(size_t characters) {
    Bytes out(characters, 'X');
    out.push_back(0);
    return out;
}

// Puts a stream that always fails, as a full disk does, behind the writer's temporary file.
FILE* fullDiskStream(int fd) {
    // The writer's temporary file descriptor is closed and a /dev/full stream handed back, so each
    // write through it fails with no space left.
    close(fd);
    return std::fopen("/dev/full", "wb");
}

// Installs the given opener at construction and puts the saved one back on destruction, so a
// failing ASSERT cannot leave the hook swapped for the following tests.
struct TempStreamOpener {
    FILE* (*saved)(int) = missionTempStreamOpener;
    explicit TempStreamOpener(FILE* (*opener)(int)) { missionTempStreamOpener = opener; }
    ~TempStreamOpener() { missionTempStreamOpener = saved; }
};

mode_t currentUmask() {
    // umask can only be read by setting it, so it is set to 0 and put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

// The save of the small example must equal the fixture's bytes and FileParts' defaults, and a load
// must fill exactly the fields the file holds.
TEST_F(MissionFile, WorkedExampleIsWrittenByteForByteAndReadBack) {
    makeSmallExample();
    EXPECT_EQ(saveBytes(), smallExampleBytes);
    EXPECT_EQ(FileParts().build(), smallExampleBytes);  // the fixture builder agrees
    EXPECT_EQ(mission.targets[0].flag, 0);              // no ELIMINATE or TAKE target

    // Read back over a different mission: the covered fields come back, the rest stays.
    resetMission(mission);
    mission.timeLimit = 9;
    mission.derivedTimeLimit = 3;
    std::strcpy(mission.briefingLine2, "OLD");
    mission.terrainPlane[4] = 7;  // behind the 2 x 2 map
    mission.objects[1] = {9, 9, 21};
    mission.routeNumbers[1] = 5;
    mission.targets[1] = {TargetTake, 42, 1};
    listSelection[ModeObjects] = 4;
    listSelection[ModeWalls] = 2;

    ASSERT_EQ(loadBytes(smallExampleBytes), MissionOk);
    EXPECT_EQ(mission.timeLimit, 0);
    EXPECT_EQ(mission.width, 2);
    EXPECT_EQ(mission.height, 2);
    EXPECT_EQ(mission.routeCount, 1);
    EXPECT_EQ(mission.routes[0].pointCount, 1);
    EXPECT_EQ(mission.routes[0].x[0], 0);
    EXPECT_EQ(mission.routes[0].y[0], 1);
    EXPECT_EQ(mission.objectCount, 1);
    EXPECT_EQ(mission.objects[0].x, 1);
    EXPECT_EQ(mission.objects[0].y, 1);
    EXPECT_EQ(mission.objects[0].type, 0);
    EXPECT_EQ(mission.routeNumbers[0], 1);
    EXPECT_EQ(mission.targetCount, 1);
    EXPECT_EQ(mission.targets[0].kind, TargetGo);
    EXPECT_EQ(mission.targets[0].reference, 256);
    EXPECT_EQ(mission.targets[0].flag, 0);
    EXPECT_STREQ(mission.briefingLine1, "A");
    EXPECT_STREQ(mission.briefingLine2, "");
    // derivedTimeLimit reads 18, matching the example's final byte, and every list selection is
    // back at 0.
    EXPECT_EQ(mission.derivedTimeLimit, 18);
    for (int8_t s : listSelection) EXPECT_EQ(s, 0);

    // Terrain byte 4 lies behind the map's 4 cells, and object, route-number and target slot 1 lie
    // past each count of 1, so the loader left all of them alone.
    EXPECT_EQ(mission.terrainPlane[4], 7);
    EXPECT_EQ(mission.objects[1].type, 21);
    EXPECT_EQ(mission.routeNumbers[1], 5);
    EXPECT_EQ(mission.targets[1].reference, 42);
}

// The file lists units before items, keeping each group's own order, and points target references
// at the new slots.
TEST_F(MissionFile, UnitsComeFirstAndTargetsAndRoutesFollowTheirObjects) {
    mission.width = 12;
    mission.height = 12;
    mission.routeCount = 2;
    mission.routes[0].pointCount = 0;
    mission.routes[1].pointCount = 0;
    // Placed item, unit, item, unit.
    const ObjectEntry placed[4] = {{3, 4, 21}, {5, 6, 1}, {7, 8, 25}, {9, 10, 8}};
    // Route numbers are checked after loading only for units, the entries the header's unit count
    // covers.
    const uint8_t routeOf[4] = {1, 2, 0, 1};
    mission.objectCount = 4;
    for (int i = 0; i < 4; i++) {
        mission.objects[i] = placed[i];
        mission.routeNumbers[i] = routeOf[i];
    }
    const Target targets[6] = {{TargetEliminate, 3, 0}, {TargetTake, 2, 1},     {TargetGo, 0x0B02, 0},
                               {TargetEliminate, 1, 0}, {TargetTake, 0, 0},     {TargetEliminate, 40, 0}};
    mission.targetCount = 6;
    std::copy(targets, targets + 6, mission.targets);

    const Bytes file = saveBytes();
    // In memory the save changes nothing but the GO flag.
    for (int i = 0; i < 4; i++) EXPECT_EQ(mission.objects[i].type, placed[i].type);
    // References stay as they were in memory; the remapping happens only in the bytes written.
    EXPECT_EQ(mission.targets[0].reference, 3);
    // The GO target's flag becomes 1 because ELIMINATE and TAKE targets exist.
    EXPECT_EQ(mission.targets[2].flag, 1);

    ASSERT_EQ(loadBytes(file), MissionOk);
    // Units 1 and 3 take slots 0 and 1 and items 0 and 2 take slots 2 and 3; e.g. the ELIMINATE
    // target on placed object 3 must come back naming slot 1.
    const int expectedSlot[4] = {2, 0, 3, 1};  // where each placed object ends up
    for (int i = 0; i < 4; i++) {
        const ObjectEntry& o = mission.objects[expectedSlot[i]];
        EXPECT_EQ(o.x, placed[i].x);
        EXPECT_EQ(o.y, placed[i].y);
        EXPECT_EQ(o.type, placed[i].type);
        if (isUnit(o.type)) {
            EXPECT_EQ(mission.routeNumbers[expectedSlot[i]], routeOf[i]) << i;
        }
    }
    // Target 5 is left out here: its reference 40 names no object and cannot be looked up in
    // placed.
    for (int t = 0; t < 5; t++) {
        if (targets[t].kind == TargetGo) continue;
        const ObjectEntry& was = placed[targets[t].reference];
        const ObjectEntry& now = mission.objects[mission.targets[t].reference];
        EXPECT_EQ(now.x, was.x) << t;
        EXPECT_EQ(now.type, was.type) << t;
    }
    EXPECT_EQ(mission.targets[5].reference, 40);  // names no object: written as it stood
    // A GO reference is not an object index and passes through unchanged.
    EXPECT_EQ(mission.targets[2].reference, 0x0B02);
}

// Before writing, GO flags are recomputed: with at least one object, any ELIMINATE or TAKE target
// sets every GO flag to 1 and otherwise they become 0; with no objects they are written as they
// stand.
TEST_F(MissionFile, TargetRecordsAndGoFlags) {
    struct Case {
        const char* name;
        int objects;
        std::vector<Target> targets;
        Bytes written;
    };
    const Case cases[] = {
        {"only GO targets: every flag 0", 1,
         {{TargetGo, 0x0102, 1}, {TargetGo, 0x0304, 1}},
         {2, 0x02, 0x01, 0, 2, 0x04, 0x03, 0}},
        {"an ELIMINATE target sets every GO flag; ELIMINATE has no flag byte", 1,
         {{TargetGo, 0x0102, 0}, {TargetEliminate, 0, 1}, {TargetGo, 0x0304, 0}},
         {2, 0x02, 0x01, 1, 0, 0, 0, 2, 0x04, 0x03, 1}},
        {"a TAKE target sets every GO flag and keeps its own", 1,
         {{TargetTake, 0, 1}, {TargetGo, 0x0102, 0}},
         {1, 0, 0, 1, 2, 0x02, 0x01, 1}},
        {"no objects: flags written as they stand", 0,
         {{TargetGo, 0x0102, 1}, {TargetGo, 0x0304, 0}},
         {2, 0x02, 0x01, 1, 2, 0x04, 0x03, 0}},
    };
    for (const Case& c : cases) {
        resetMission(mission);
        mission.width = 6;
        mission.height = 6;
        mission.objectCount = int16_t(c.objects);
        // Object 0 is filled in every case; objectCount alone decides whether it counts.
        mission.objects[0] = {1, 1, 0};
        mission.targetCount = int16_t(c.targets.size());
        std::copy(c.targets.begin(), c.targets.end(), mission.targets);

        const Bytes file = saveBytes();
        ASSERT_GT(file.size(), c.written.size() + emptyTail);
        EXPECT_EQ(targetSection(file, c.written.size()), c.written) << c.name;
        // The byte just before the records is the target count.
        EXPECT_EQ(file[file.size() - emptyTail - c.written.size() - 1], c.targets.size()) << c.name;
        // The recomputed GO flags stay in memory as written.
        size_t at = 0;
        for (size_t t = 0; t < c.targets.size(); t++) {
            if (c.targets[t].kind == TargetGo) {
                EXPECT_EQ(mission.targets[t].flag, c.written[at + 3]) << c.name;
            }
            at += c.targets[t].kind == TargetEliminate ? 3 : 4;
        }
    }
}

// Saving closes the earth wall on the bottom of (5,5) in the bytes and in memory, drops the
// hand-placed invisible wall on (1,1) and leaves the column-0 earth wall on (0,6) unclosed.
TEST_F(MissionFile, EarthWallIsClosedOnSaveInTheFileAndInMemory) {
    mission.width = 10;
    mission.height = 10;
    mission.routeCount = 1;
    mission.routes[0].pointCount = 0;
    mission.bottomWallPlane[cellIndex(5, 5)] = WallEarth;
    mission.rightWallPlane[cellIndex(1, 1)] = WallInvisible;
    mission.bottomWallPlane[cellIndex(0, 6)] = WallEarth;

    const Bytes file = saveBytes();
    auto cell = [&](int column, int row) {
        // Cell bytes start after the 5-byte header and the single route's point-count byte, three
        // per cell: terrain, bottom wall, right wall.
        const size_t at = 5 + 1 + 3 * size_t(cellIndex(column, row));
        return Bytes(file.begin() + long(at), file.begin() + long(at) + 3);
    };
    EXPECT_EQ(cell(5, 5), (Bytes{0, WallEarth, WallEarth}));
    EXPECT_EQ(cell(5, 4), (Bytes{0, WallInvisible, 0}));
    EXPECT_EQ(cell(4, 5), (Bytes{0, 0, WallInvisible}));
    EXPECT_EQ(cell(1, 1), (Bytes{0, 0, 0}));
    // A column-0 cell gets no matching right edge, as in normaliseWalls.
    EXPECT_EQ(cell(0, 6), (Bytes{0, WallEarth, 0}));
    EXPECT_EQ(mission.rightWallPlane[cellIndex(5, 5)], WallEarth);

    resetMission(mission);
    ASSERT_EQ(loadBytes(file), MissionOk);
    // Reloading the file brings the invisible neighbour walls into the planes.
    EXPECT_EQ(mission.bottomWallPlane[cellIndex(5, 4)], WallInvisible);
    EXPECT_EQ(mission.rightWallPlane[cellIndex(4, 5)], WallInvisible);
}

// A path that cannot be opened or read returns MissionNotFound and leaves the mission and
// selections alone, yet TickCounter is still reset to 0.
TEST_F(MissionFile, MissingFileLeavesTheMissionAndOnlyResetsTheTickCounter) {
    makeSmallExample();
    listSelection[ModeRoutes] = 3;
    TickCounter = 1234;
    MissionSnapshot before;
    EXPECT_EQ(loadMission(path("NOFILE.MAP").c_str()), MissionNotFound);
    EXPECT_TRUE(before.unchanged());
    EXPECT_EQ(listSelection[ModeRoutes], 3);
    EXPECT_EQ(TickCounter.load(), 0);

    // A directory opens but cannot be read as a file.
    TickCounter = 99;
    // dir is the fixture's working directory.
    EXPECT_EQ(loadMission(dir.c_str()), MissionNotFound);
    EXPECT_TRUE(before.unchanged());
    EXPECT_EQ(TickCounter.load(), 0);
}

// For 30 seeded random missions a load must bring back the saved sizes, counts, bottom walls and
// first briefing line, and saving again must reproduce the first file byte for byte.
TEST_F(MissionFile, RandomMissionsSurviveSaveLoadSave) {
    for (uint32_t seed = 1; seed <= 30; seed++) {
        makeRandomMission(seed);
        const Bytes first = saveBytes();
        // The heap copy is taken after the save, so it holds what the save changed in memory, such
        // as closed walls and GO flags.
        auto saved = std::make_unique<Mission>();
        std::memcpy(saved.get(), &mission, sizeof(Mission));

        resetMission(mission);
        ASSERT_EQ(loadBytes(first), MissionOk) << "seed " << seed;
        EXPECT_EQ(mission.width, saved->width);
        EXPECT_EQ(mission.height, saved->height);
        EXPECT_EQ(mission.objectCount, saved->objectCount);
        EXPECT_EQ(mission.routeCount, saved->routeCount);
        EXPECT_EQ(mission.targetCount, saved->targetCount);
        const size_t cells = size_t(mission.width * mission.height);
        EXPECT_EQ(std::memcmp(mission.bottomWallPlane, saved->bottomWallPlane, cells), 0);
        EXPECT_STREQ(mission.briefingLine1, saved->briefingLine1);

        // A difference here would mean save and load disagree on a field the checks above do not
        // cover.
        EXPECT_EQ(saveBytes("AGAIN.MAP"), first) << "seed " << seed;
    }
}

// Each case changes one field of the small example; a refused file must leave the mission and
// selections untouched and name its problem, while an accepted one is loaded whole.
TEST_F(MissionFile, FilesPastTheCapacitiesAreRefusedAndTheLimitsAccepted) {
    struct Case {
        const char* name;
        void (*change)(FileParts&);
        uint8_t result;
        const char* problem;
    };
    // In range but odd: kept as they stand.
    auto oddValues = [](FileParts& f) {
        // An object at (99,99) off the 2 x 2 map, an ELIMINATE record (kind 0, three bytes) whose
        // reference names no object, a route point at (250,250) and every cell byte set to 200.
        f.objects = {99, 99, 0};
        f.targets = {{0, 0x34, 0x12}};
        f.routes = {{1, 250, 250}};
        f.cellFill = 200;
    };
    const Case cases[] = {
        {"width 1", [](FileParts& f) { f.width = 1; }, MissionMalformed, "width 1"},
        {"width 101", [](FileParts& f) { f.width = 101; }, MissionMalformed, "width 101"},
        {"height 0", [](FileParts& f) { f.height = 0; }, MissionMalformed, "height 0"},
        {"height 255", [](FileParts& f) { f.height = 255; }, MissionMalformed, "height 255"},
        {"100 x 100", [](FileParts& f) { f.width = f.height = 100; }, MissionOk, ""},
        {"101 routes", [](FileParts& f) { f.routes = std::vector<Bytes>(101, Bytes{0}); }, MissionMalformed, "101 routes"},
        {"100 routes", [](FileParts& f) { f.routes = std::vector<Bytes>(100, Bytes{0}); }, MissionOk, ""},
        {"route of 101 points",
         [](FileParts& f) { f.routes = {Bytes{101}}; f.routes[0].resize(1 + 202, 1); }, MissionMalformed, "101 points"},
        {"route of 100 points",
         [](FileParts& f) { f.routes = {Bytes{100}}; f.routes[0].resize(1 + 200, 1); }, MissionOk, ""},
        {"1001 objects", [](FileParts& f) { f.objects = repeated(1001, {1, 1, 21}); }, MissionMalformed, "1001 objects"},
        {"1000 objects", [](FileParts& f) { f.objects = repeated(1000, {1, 1, 21}); }, MissionOk, ""},
        {"more units than objects", [](FileParts& f) { f.units = 2; f.routeNumbers = {1, 1}; }, MissionMalformed,
         "2 units but only 1 objects"},
        {"101 targets", [](FileParts& f) { f.targets = std::vector<Bytes>(101, Bytes{2, 0, 1, 0}); }, MissionMalformed,
         "101 targets"},
        {"100 targets", [](FileParts& f) { f.targets = std::vector<Bytes>(100, Bytes{2, 0, 1, 0}); }, MissionOk, ""},
        {"target kind 3", [](FileParts& f) { f.targets = {{3, 0, 0, 0}}; }, MissionMalformed, "kind 3"},
        {"briefing of 100 characters", [](FileParts& f) { f.briefing1 = line(100); }, MissionMalformed, "longer than 99"},
        {"briefing of 99 characters", [](FileParts& f) { f.briefing2 = line(99); }, MissionOk, ""},
        {"last briefing line without its zero",
         [](FileParts& f) { f.briefing2 = {'B', 'C'}; f.last = {}; }, MissionMalformed, "ends early in the briefing line 2"},
        {"odd values kept: object off the map, reference to nothing, terrain 200", oddValues, MissionOk, ""},
        {"bytes after the last field", [](FileParts& f) { f.last = {18, 1, 2, 3}; }, MissionOk, ""},
    };
    for (const Case& c : cases) {
        FileParts parts;
        c.change(parts);
        const Bytes file = parts.build();

        resetMission(mission);
        // Object 0 holds {7, 7, 7} so a refused file that was partly applied would show in the
        // snapshot.
        mission.objects[0] = {7, 7, 7};
        listSelection[ModeTargets] = 2;
        TickCounter = 50;
        MissionSnapshot before;
        EXPECT_EQ(loadBytes(file), c.result) << c.name;
        // TickCounter is reset on every load, refused or not.
        EXPECT_EQ(TickCounter.load(), 0) << c.name;

        auto out = std::make_unique<Mission>();
        size_t stop = 0;
        const char* problem = nullptr;
        // readMissionBytes parses into a separate Mission and reports where reading stopped and a
        // problem text, which is set on success too.
        EXPECT_EQ(readMissionBytes(file.data(), file.size(), *out, stop, problem), c.result) << c.name;
        ASSERT_NE(problem, nullptr);
        if (c.result == MissionOk) {
            EXPECT_EQ(listSelection[ModeTargets], 0) << c.name;
            EXPECT_EQ(mission.width, parts.width) << c.name;
            EXPECT_EQ(mission.objectCount, int(parts.objects.size() / 3)) << c.name;
        } else {
            EXPECT_TRUE(before.unchanged()) << c.name;
            EXPECT_EQ(listSelection[ModeTargets], 2) << c.name;
            // The text must contain the case's words, e.g. "2 units but only 1 objects".
            EXPECT_NE(std::string(problem).find(c.problem), std::string::npos) << c.name << ": " << problem;
            // stop never points past the end of the input.
            EXPECT_LE(stop, file.size()) << c.name;
        }
    }
    FileParts odd;
    oddValues(odd);
    ASSERT_EQ(loadBytes(odd.build()), MissionOk);
    EXPECT_EQ(mission.objects[0].x, 99);
    // The bytes 0x34, 0x12 read low first as 0x1234, and ELIMINATE, having no flag byte, loads
    // with flag 0.
    EXPECT_EQ(mission.targets[0].reference, 0x1234);
    EXPECT_EQ(mission.targets[0].flag, 0);
    EXPECT_EQ(mission.routes[0].x[0], 250);
    EXPECT_EQ(mission.terrainPlane[3], 200);
    // Cell 3 is (1,1) of the 2 x 2 map; the fill reached all three planes.
    EXPECT_EQ(mission.rightWallPlane[3], 200);
}

// Every proper prefix of a valid file must be refused as ending early; the settings give two
// routes, all three target kinds and both briefing lines, so each section gets cut somewhere.
TEST_F(MissionFile, EveryTruncationIsRefusedWithoutTouchingTheMission) {
    makeRandomMission(5);
    mission.width = 3;
    mission.height = 2;
    mission.routeCount = 2;
    mission.routes[0].pointCount = 2;
    mission.routes[1].pointCount = 1;
    mission.objectCount = 5;
    mission.targetCount = 4;
    mission.targets[0] = {TargetEliminate, 1, 0};
    mission.targets[1] = {TargetTake, 2, 1};
    mission.targets[2] = {TargetGo, 0x0101, 1};
    mission.targets[3] = {TargetEliminate, 4, 0};
    std::strcpy(mission.briefingLine1, "AB");
    std::strcpy(mission.briefingLine2, "C");
    const Bytes file = saveBytes();

    // Another random mission is in place, so a partly applied read would differ from the snapshot.
    makeRandomMission(6);
    MissionSnapshot before;
    for (size_t length = 0; length < file.size(); length++) {
        const Bytes cut(file.begin(), file.begin() + long(length));
        ASSERT_EQ(loadBytes(cut), MissionMalformed) << length;
        ASSERT_TRUE(before.unchanged()) << length;

        auto out = std::make_unique<Mission>();
        size_t stop = 0;
        const char* problem = nullptr;
        readMissionBytes(cut.data(), cut.size(), *out, stop, problem);
        EXPECT_NE(std::string(problem).find("ends early"), std::string::npos) << length << ": " << problem;
        // stop stays within the bytes that were kept.
        EXPECT_LE(stop, length);
    }
    EXPECT_EQ(loadBytes(file), MissionOk);
}

// Random files and lightly damaged valid ones may be accepted or refused, but no other result may
// appear and a refusal must leave the mission as it was.
TEST_F(MissionFile, RandomAndMangledBytesNeverCorruptTheMission) {
    makeRandomMission(11);
    mission.width = 9;
    mission.height = 7;
    const Bytes valid = saveBytes();
    // The fixed seed makes the 600 rounds repeat exactly from run to run.
    std::mt19937 rng(20240611);
    auto pick = [&](size_t high) { return size_t(std::uniform_int_distribution<size_t>(0, high)(rng)); };

    int accepted = 0, refused = 0;
    for (int round = 0; round < 600; round++) {
        Bytes file;
        // Rounds divisible by 3 build up to 400 random bytes, and every sixth round also gets
        // width and height 2 to 11; other rounds overwrite 1 to 4 positions of the valid file, and
        // those divisible by 5 are also cut to a random length.
        if (round % 3 == 0) {
            file.resize(pick(400));
            for (uint8_t& b : file) b = uint8_t(pick(255));
            if (file.size() >= 3 && round % 2 == 0) {  // a plausible header, so reading gets further
                file[1] = uint8_t(2 + pick(10));
                file[2] = uint8_t(2 + pick(10));
            }
        } else {
            file = valid;
            for (size_t n = 1 + pick(3); n > 0; n--) file[pick(file.size() - 1)] = uint8_t(pick(255));
            if (round % 5 == 0) file.resize(pick(file.size()));
        }
        // Each round loads over a fresh random mission, so a partial write would show against new
        // data.
        makeRandomMission(uint32_t(round));
        MissionSnapshot before;
        const uint8_t result = loadBytes(file);
        ASSERT_TRUE(result == MissionOk || result == MissionMalformed) << round;
        if (result == MissionMalformed) {
            ASSERT_TRUE(before.unchanged()) << round;
            refused++;
        } else {
            accepted++;
        }
    }
    // Both outcomes must have been exercised for the run to mean anything.
    EXPECT_GT(accepted, 10);
    EXPECT_GT(refused, 10);
}

// A save over an existing file leaves exactly the new bytes although the old file was longer,
// keeps its mode 0640 and leaves no temporary file; a new file gets 0666 minus the umask.
TEST_F(MissionFile, ASaveOverAnOldFileReplacesItWholeAndKeepsItsPermissions) {
    const std::string target = path("OLD.MAP");
    writeFileBytes(target, Bytes(300, 0xAB));
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    makeSmallExample();
    ASSERT_EQ(saveMission(target.c_str()), MissionOk);
    EXPECT_EQ(readFileBytes(target), smallExampleBytes);
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    // Masking with 07777 keeps permission and special bits and drops the file-type bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"OLD.MAP"});

    ASSERT_EQ(saveMission(path("NEW.MAP").c_str()), MissionOk);
    ASSERT_EQ(stat(path("NEW.MAP").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666u & ~currentUmask());
}

// With a stream that cannot write, a small save and one of more than 2 * BUFSIZ bytes must both
// fail, keep the old nine bytes and remove the temporary file.
TEST_F(MissionFile, AFailingSaveLeavesTheOldFileByteForByte) {
    const Bytes old = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::string target = path("KEEP.MAP");
    for (int large = 0; large < 2; large++) {
        if (large) {
            // Larger than the stream's buffer, so the write itself fails, not only the flush.
            makeRandomMission(3);
            mission.width = 100;
            mission.height = 100;
            ASSERT_EQ(saveMission(target.c_str()), MissionOk);
            // This normal save only confirms the large file's size; the old bytes are written over
            // it next.
            ASSERT_GT(readFileBytes(target).size(), size_t(2 * BUFSIZ));
        } else {
            makeSmallExample();
        }
        writeFileBytes(target, old);
        mission.targetCount = 2;
        // A TAKE beside a GO target makes the save set the GO flag, and an invisible wall is
        // placed for it to remove, so both show the save's changes in memory ran before the write
        // failed.
        mission.targets[0] = {TargetGo, 0x0101, 0};
        mission.targets[1] = {TargetTake, 0, 0};
        mission.bottomWallPlane[cellIndex(1, 1)] = WallInvisible;

        TempStreamOpener full(fullDiskStream);
        EXPECT_NE(saveMission(target.c_str()), MissionOk);
        EXPECT_EQ(readFileBytes(target), old);
        EXPECT_EQ(filesInDir(), std::vector<std::string>{"KEEP.MAP"}) << "the temporary file is removed";
        // What the save does to the mission in memory still happens.
        EXPECT_EQ(mission.targets[0].flag, 1);
        EXPECT_EQ(mission.bottomWallPlane[cellIndex(1, 1)], 0);
    }
}

TEST_F(MissionFile, ASaveThatCannotCreateItsFileFailsAndChangesNoFile) {
    makeSmallExample();
    // Recomputing would turn the lone GO target's flag to 0, so a flag still at 1 shows the save
    // stopped before that step.
    mission.targets[0].flag = 1;
    // No such directory: nothing can be created there.
    EXPECT_NE(saveMission(path("NO-DIR/X.MAP").c_str()), MissionOk);
    EXPECT_TRUE(filesInDir().empty());
    EXPECT_EQ(mission.targets[0].flag, 1) << "the flags are not recomputed when nothing is written";

    // The name is a directory: the temporary file is made, but cannot replace it.
    ASSERT_TRUE(std::filesystem::create_directory(path("DIR.MAP")));
    // A file cannot take a directory's place, so the replacement fails; the directory stays empty
    // and the temporary file is gone.
    EXPECT_NE(saveMission(path("DIR.MAP").c_str()), MissionOk);
    EXPECT_TRUE(std::filesystem::is_directory(path("DIR.MAP")));
    EXPECT_TRUE(std::filesystem::is_empty(path("DIR.MAP")));
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"DIR.MAP"});
}

// The header's unit count is one byte, so a mission with more than 255 units is refused with
// MissionMalformed instead of written with a cut count, and the old file stays.
TEST_F(MissionFile, AMissionWithMoreUnitsThanTheFileCanCountIsNotSaved) {
    // A loaded file may hold up to 1000 objects behind a one-byte U, all of them units.
    for (const int units : {255, 256, 1000}) {
        FileParts parts;
        parts.units = 0;
        parts.routeNumbers = {};
        // The file says 0 units, yet the save counts these type-3 objects as units, which is how
        // 256 or more units reach memory.
        parts.objects = repeated(size_t(units), {1, 1, 3});
        ASSERT_EQ(loadBytes(parts.build()), MissionOk) << units;

        const std::string target = path("KEEP.MAP");
        const Bytes old = {7, 7, 7};
        writeFileBytes(target, old);
        const uint8_t result = saveMission(target.c_str());
        if (units <= 255) {
            ASSERT_EQ(result, MissionOk);
            ASSERT_EQ(loadMission(target.c_str()), MissionOk);
            EXPECT_EQ(mission.objectCount, units);
            // Byte 4 of the file is the unit count U.
            EXPECT_EQ(readFileBytes(target)[4], units);
        } else {
            EXPECT_EQ(result, MissionMalformed) << units;
            EXPECT_EQ(readFileBytes(target), old) << units;
            EXPECT_EQ(filesInDir().size(), 2u) << "no temporary file is left beside KEEP.MAP and LOADED.MAP";
        }
    }
}

// A read-only file must not be replaced even in a directory anyone may write, where a rename over
// it would otherwise succeed; the save reports MissionNotFound.
TEST_F(MissionFile, AReadOnlyFileIsNotReplaced) {
    const std::string target = path("LOCKED.MAP");
    const Bytes old = {1, 2, 3};
    writeFileBytes(target, old);
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    // Anyone may create files in the directory, so only the file's own protection stops the save.
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    makeSmallExample();

    // Root may write any file, so the save runs as an ordinary user.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Running as root, the child takes group, then user 65534, since a process that has
        // dropped its user cannot change its group; exit 100 marks a failed switch.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
        _exit(saveMission(target.c_str()));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // The child's exit status is the save's result, so a failed user switch (100) also fails here.
    EXPECT_EQ(WEXITSTATUS(status), MissionNotFound);
    EXPECT_EQ(readFileBytes(target), old);
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"LOCKED.MAP"});
}

// The refresh of the recovery file writes on a thread of its own while a save
// may run: every new file must still get the permissions the umask gives.
// The temporary files' modes are read as they are made; the writes then fail
// at once (no disk work), so the two threads meet often.
std::atomic<int> tempFilesSeen{0}, tempFilesWrongMode{0};
// The mode every temporary file should have, set by the test before either writer starts.
mode_t expectedTempMode = 0;
FILE* noteModeThenFail(int fd) {
    struct stat info;
    // The mode is read from the open descriptor right after the file is made, before anything
    // could change it.
    if (fstat(fd, &info) == 0 && (info.st_mode & 07777) != expectedTempMode) tempFilesWrongMode++;
    tempFilesSeen++;
    close(fd);
    return std::fopen("/dev/null", "wb");  // fsync refuses it: the write fails before any rename
}

TEST_F(MissionFile, NewFilesWrittenOnTwoThreadsAtOnceKeepTheUmasksPermissions) {
    expectedTempMode = 0666u & ~currentUmask();
    TempStreamOpener failing(noteModeThenFail);
    // 20000 writes per thread make overlapping creations likely, and each fails at once as
    // noteModeThenFail arranges.
    constexpr int WritesEach = 20000;
    const uint8_t bytes[16] = {1, 2, 3};
    auto writeMany = [&](const char* name) {
        const std::string file = path(name);
        for (int i = 0; i < WritesEach; i++) replaceFileSafely(file.c_str(), bytes, sizeof bytes);
    };
    std::thread other(writeMany, "A.MAP");
    writeMany("B.MAP");
    other.join();
    // Each call reached the opener exactly once, and no temporary or target file survived a failed
    // write.
    EXPECT_EQ(tempFilesSeen, 2 * WritesEach);
    EXPECT_EQ(tempFilesWrongMode, 0);
    EXPECT_TRUE(filesInDir().empty());
}

// A save through a symbolic link replaces the file the link names (its
// temporary file beside that file) and leaves the link as it was; a pipe or
// a device is never replaced by a file.
TEST_F(MissionFile, ASaveThroughALinkWritesTheFileItNamesAndKeepsTheLink) {
    namespace fs = std::filesystem;
    // The example bytes as one buffer for replaceFileSafely, which takes data and a size.
    const std::vector<uint8_t> image(smallExampleBytes.begin(), smallExampleBytes.end());
    const struct {
        const char* what;
        bool safeWriter;  // replaceFileSafely rather than saveMission
    } writers[] = {{"saveMission", false}, {"replaceFileSafely", true}};
    for (const auto& w : writers) {
        // Each writer starts from an empty tree, so files left by the first pass cannot satisfy
        // the second.
        fs::remove_all(dir);
        fs::create_directories(path("maps"));
        fs::create_directories(path("real"));
        writeFileBytes(path("real/REAL.MAP"), Bytes(300, 0xAB));
        fs::create_symlink("../real/REAL.MAP", path("maps/LINK.MAP"));         // relative
        fs::create_symlink(path("maps/LINK.MAP"), path("maps/CHAIN.MAP"));      // a link to a link
        fs::create_symlink("../real/NEW.MAP", path("maps/DANGLING.MAP"));      // names no file yet
        for (const char* link : {"maps/LINK.MAP", "maps/CHAIN.MAP", "maps/DANGLING.MAP"}) {
            resetMission(mission);
            makeSmallExample();
            // REAL.MAP is refilled with 0xAB before each save, so every link must be shown to
            // reach it afresh.
            writeFileBytes(path("real/REAL.MAP"), Bytes(300, 0xAB));
            const uint8_t result = w.safeWriter ? replaceFileSafely(path(link).c_str(), image.data(), image.size())
                                                : saveMission(path(link).c_str());
            EXPECT_EQ(result, MissionOk) << w.what << " " << link;
            EXPECT_TRUE(fs::is_symlink(path(link))) << w.what << " " << link;
            // Reading through the link checks the bytes landed in the file it names; for
            // DANGLING.MAP that is real/NEW.MAP, created by the save.
            EXPECT_EQ(readFileBytes(path(link)), smallExampleBytes) << w.what << " " << link;
            // The relative target text is kept exactly as written.
            EXPECT_EQ(fs::read_symlink(path("maps/LINK.MAP")), "../real/REAL.MAP");
        }
        std::vector<std::string> maps, real;
        for (const auto& e : fs::directory_iterator(path("maps"))) maps.push_back(e.path().filename());
        for (const auto& e : fs::directory_iterator(path("real"))) real.push_back(e.path().filename());
        std::sort(maps.begin(), maps.end());
        std::sort(real.begin(), real.end());
        EXPECT_EQ(maps, (std::vector<std::string>{"CHAIN.MAP", "DANGLING.MAP", "LINK.MAP"})) << w.what;
        // Temporary files are made beside the real file, so real/ is where a leftover would show.
        EXPECT_EQ(real, (std::vector<std::string>{"NEW.MAP", "REAL.MAP"})) << w.what << ": no temporary file left";

        // A named pipe stays a pipe; nothing is written and no reader is waited for.
        ASSERT_EQ(mkfifo(path("PIPE.MAP").c_str(), 0644), 0);
        // A link to the pipe must be followed to it and refused the same way.
        fs::create_symlink("PIPE.MAP", path("TOPIPE.MAP"));
        for (const char* name : {"PIPE.MAP", "TOPIPE.MAP"}) {
            const uint8_t result = w.safeWriter ? replaceFileSafely(path(name).c_str(), image.data(), image.size())
                                                : saveMission(path(name).c_str());
            // Both writers report MissionNotFound for the pipe and for the link to it.
            EXPECT_EQ(result, MissionNotFound) << w.what << " " << name;
            EXPECT_TRUE(fs::is_fifo(path("PIPE.MAP"))) << w.what << " " << name;
        }
    }
}
