// The mission doctor's rules: one small mission per rule giving exactly its
// problems, the size note's counts, and the mending of what can be mended.
#include <functional>
#include <string>
#include <vector>

#include "mission/doctor.h"
#include "mission_fixture.h"
#include "tools/tool_io.h"

namespace {

// A sound 6 x 5 mission: the commando and a pistol man on route 1 (two
// points), a barrel, an ELIMINATE target on the pistol man and a CHECKPOINT.
void soundMission(Mission& m) {
    resetMission(m);
    m.width = 6;
    m.height = 5;
    m.routeCount = 1;
    m.routes[0].pointCount = 2;
    m.routes[0].x[0] = 1, m.routes[0].y[0] = 1;
    m.routes[0].x[1] = 4, m.routes[0].y[1] = 3;
    m.objectCount = 3;
    m.objects[0] = {0, 0, 0};
    m.objects[1] = {2, 2, 1};
    m.objects[2] = {3, 1, 21};
    m.routeNumbers[0] = 1;
    m.routeNumbers[1] = 1;
    m.targetCount = 2;
    m.targets[0] = {TargetEliminate, 1, 0};
    m.targets[1] = {TargetGo, 5 * 256 + 4, 1};
}

struct Expected {
    uint8_t severity;
    uint8_t rule;
    std::string text;
    int column, row, route, target;
};

struct Case {
    const char* name;
    std::function<void(Mission&)> change;
    std::vector<Expected> problems;
};

constexpr uint8_t E = ProblemError, W = ProblemWarning;

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"sound", [](Mission&) {}, {}},
        {"nothing at all",
         [](Mission& m) { m.objectCount = m.routeCount = m.targetCount = 0; },
         {{E, RuleNoTarget, "NO TARGET IS SET", -1, -1, -1, -1},
          {E, RuleNoObject, "NO OBJECT IS PLACED", -1, -1, -1, -1},
          {E, RuleNoRoute, "NO ROUTE IS DRAWN", -1, -1, -1, -1}}},
        // A column dropped with the size arrows: the barrel, a point, the checkpoint.
        {"column dropped",
         [](Mission& m) { m.width = 4; },
         {{E, RulePointOutside, "ROUTE 1 POINT 2 OUTSIDE THE MAP AT (5, 4)", 4, 3, 0, -1},
          {E, RuleCheckpointOutside, "CHECKPOINT TARGET 2 OUTSIDE THE MAP AT (6, 5)", 5, 4, -1, 1}}},
        {"row dropped",
         [](Mission& m) { m.height = 2; },
         {{E, RuleObjectOutside, "PISTOL MAN OUTSIDE THE MAP AT (3, 3)", 2, 2, -1, -1},
          {E, RulePointOutside, "ROUTE 1 POINT 2 OUTSIDE THE MAP AT (5, 4)", 4, 3, 0, -1},
          {E, RuleCheckpointOutside, "CHECKPOINT TARGET 2 OUTSIDE THE MAP AT (6, 5)", 5, 4, -1, 1}}},
        {"target names no object",
         [](Mission& m) { m.targets[0] = {TargetTake, 3, 0}; },
         {{E, RuleTargetNamesNoObject, "TOUCH TARGET 1 NAMES NO OBJECT", -1, -1, -1, 0}}},
        // Placed while "NEW.." was selected in the routes list.
        {"unit on a route never drawn",
         [](Mission& m) { m.routeNumbers[1] = 2; },
         {{E, RuleUnitRouteMissing, "PISTOL MAN AT (3, 3) FOLLOWS MISSING ROUTE 2", 2, 2, -1, -1}}},
        // Items' route numbers mean nothing; route 0 is no route.
        {"item and route 0",
         [](Mission& m) {
             m.routeNumbers[2] = 9;
             m.objects[3] = {1, 1, 2};
             m.routeNumbers[3] = 0;
             m.objectCount = 4;
         },
         {}},
        {"eight in a cell",
         [](Mission& m) {
             for (int i = 3; i < 10; i++) m.objects[i] = {2, 2, 22}, m.routeNumbers[i] = 0;
             m.objectCount = 10;
         },
         {{E, RuleCellOverfull, "8 OBJECTS IN THE CELL AT (3, 3), MORE THAN 7", 2, 2, -1, -1}}},
        {"unknown type code",
         [](Mission& m) { m.objects[2].type = 45; },
         {{E, RuleUnknownType, "OBJECT OF UNKNOWN TYPE 45 AT (4, 2)", 3, 1, -1, -1}}},
        {"route of one point, route of none",
         [](Mission& m) {
             m.routes[0].pointCount = 1;
             m.routes[1].pointCount = 0;
             m.routeCount = 2;
             m.routeNumbers[0] = 2;
         },
         {{W, RuleRouteTooShort, "ROUTE 1 HAS ONLY ONE POINT", 1, 1, 0, -1},
          {W, RuleRouteTooShort, "ROUTE 2 HAS NO POINTS", -1, -1, 1, -1}}},
        {"route no unit follows",
         [](Mission& m) { m.routeNumbers[0] = m.routeNumbers[1] = 0; },
         {{W, RuleRouteUnused, "NO UNIT FOLLOWS ROUTE 1", 1, 1, 0, -1}}},
        // Points clicked twice in a row, and a last point back on the first.
        {"route points repeated",
         [](Mission& m) {
             Route& r = m.routes[0];
             r.x[2] = 4, r.y[2] = 3;
             r.x[3] = 1, r.y[3] = 1;
             r.pointCount = 4;
             m.routes[1] = m.routes[0];
             m.routes[1].pointCount = 2;
             m.routes[1].x[1] = 1, m.routes[1].y[1] = 1;
             m.routeNumbers[2] = 2;
             m.objects[2].type = 2;
             m.routeCount = 2;
         },
         {{W, RuleRepeatedPoint, "ROUTE 1 POINT 3 REPEATS POINT 2 AT (5, 4)", 4, 3, 0, -1},
          {W, RuleRepeatedPoint, "ROUTE 1 POINT 4 REPEATS POINT 1 AT (2, 2)", 1, 1, 0, -1},
          {W, RuleRepeatedPoint, "ROUTE 2 POINT 2 REPEATS POINT 1 AT (2, 2)", 1, 1, 1, -1}}},
        {"the same target twice",
         [](Mission& m) {
             m.targets[2] = m.targets[1];
             m.targets[3] = {TargetTake, 1, 0};  // another kind on the same object is another target
             m.targetCount = 4;
         },
         {{W, RuleSameTargets, "TARGETS 2 AND 3 ARE THE SAME", 5, 4, -1, 2}}},
        {"no unit besides the commando",
         [](Mission& m) { m.objects[1].type = 20, m.targets[0].kind = TargetTake; },
         {{W, RuleNoUnits, "NO UNIT BESIDES THE COMMANDO", -1, -1, -1, -1}}},
        {"a second commando",
         [](Mission& m) { m.objects[2].type = 0, m.routeNumbers[2] = 1; },
         {{W, RuleExtraCommando, "ANOTHER COMMANDO AT (4, 2)", 3, 1, -1, -1}}},
        {"first object not the commando",
         [](Mission& m) { m.objects[0].type = 1; },
         {{W, RuleFirstNotCommando, "THE FIRST OBJECT IS PISTOL MAN, NOT THE COMMANDO", 0, 0, -1, -1}}},
        {"target on the commando",
         [](Mission& m) { m.targets[0].reference = 0; },
         {{W, RuleTargetNamesCommando, "ELIMINATE TARGET 1 NAMES THE COMMANDO", 0, 0, -1, 0}}},
        {"81 units",
         [](Mission& m) {
             m.width = m.height = 20;
             for (int i = 3; i < 82; i++) m.objects[i] = {uint8_t(i % 20), uint8_t(i / 20), 6}, m.routeNumbers[i] = 1;
             m.objectCount = 82;
         },
         {{W, RuleManyUnits, "81 UNITS, MORE THAN 80", -1, -1, -1, -1}}},
        {"beyond the editor's limits",
         [](Mission& m) {
             m.width = m.height = 60;
             for (int i = 3; i < 200; i++) m.objects[i] = {uint8_t(i % 60), uint8_t(10 + i / 60), 21};
             m.objectCount = 200;
             for (int r = 1; r < 50; r++) m.routes[r] = m.routes[0], m.routeNumbers[r + 2] = uint8_t(r + 1);
             for (int r = 1; r < 50; r++) m.objects[r + 2].type = 6;
             m.routeCount = 50;
             m.routes[3].pointCount = 99;
             for (int p = 0; p < 99; p++) m.routes[3].x[p] = int16_t(p % 60), m.routes[3].y[p] = int16_t(p / 60);
             for (int t = 2; t < 30; t++) m.targets[t] = {TargetGo, int16_t(t * 256 + 40), 1};
             m.targetCount = 30;
         },
         {{W, RuleTooManyObjects, "200 OBJECTS, MORE THAN 199", -1, -1, -1, -1},
          {W, RuleTooManyRoutes, "50 ROUTES, MORE THAN 49", -1, -1, -1, -1},
          {W, RuleTooManyPoints, "ROUTE 4 HAS 99 POINTS, MORE THAN 98", 0, 0, 3, -1},
          {W, RuleTooManyTargets, "30 TARGETS, MORE THAN 29", -1, -1, -1, -1},
          {W, RuleTooManyCells, "MAP OF 3600 CELLS, MORE THAN 2500", -1, -1, -1, -1}}},
    };
    return table;
}

std::string describe(const MissionProblem& p) {
    return std::string(p.severity == ProblemError ? "error " : "warning ") + problemRuleNames[p.rule] + " \"" +
           p.text + "\" cell " + std::to_string(p.column) + "," + std::to_string(p.row) + " route " +
           std::to_string(p.route) + " target " + std::to_string(p.target);
}
std::string describe(const Expected& p) {
    return std::string(p.severity == ProblemError ? "error " : "warning ") + problemRuleNames[p.rule] + " \"" +
           p.text + "\" cell " + std::to_string(p.column) + "," + std::to_string(p.row) + " route " +
           std::to_string(p.route) + " target " + std::to_string(p.target);
}

ProblemList problems;

}  // namespace

// Each case in memory, and as a file: written by the editor's writer (units
// first, references remapped) and read back by its reader.
TEST(MissionDoctor, EachRuleGivesExactlyItsProblems) {
    static Mission m;
    char pattern[] = "/tmp/doctor-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string file = std::string(pattern) + "/CASE.MAP";
    for (const Case& c : cases()) {
        for (bool asFile : {false, true}) {
            soundMission(m);
            c.change(m);
            if (asFile) {
                static uint8_t bytes[MissionFileCapacity];
                const size_t size = missionFileImage(m, bytes, sizeof bytes);
                ASSERT_LE(size, sizeof bytes) << c.name;
                writeFileBytes(file, Bytes(bytes, bytes + size));
                std::string error;
                ASSERT_TRUE(readMissionFile(file, m, error)) << c.name << ": " << error;
            }
            checkMission(m, problems);
            std::vector<std::string> got, want;
            for (int i = 0; i < problems.count; i++) got.push_back(describe(problems.items[i]));
            int errors = 0;
            for (const Expected& e : c.problems) want.push_back(describe(e)), errors += e.severity == E;
            EXPECT_EQ(got, want) << c.name << (asFile ? " (as a file)" : "");
            EXPECT_EQ(problems.errors, errors) << c.name;
            EXPECT_EQ(problems.errors + problems.warnings, problems.total) << c.name;
            EXPECT_EQ(countMissionErrors(m), errors) << c.name;
        }
    }
    std::filesystem::remove_all(pattern);
}

// A file made elsewhere may hold anything the reader takes: every loop stays
// within the storage, and what is too many to show is still counted.
TEST(MissionDoctor, CountsBeyondTheListAndTheStorage) {
    static Mission m;
    soundMission(m);
    m.width = m.height = 2;
    m.objectCount = ObjectCapacity;
    for (int i = 0; i < ObjectCapacity; i++) m.objects[i] = {9, 9, 1}, m.routeNumbers[i] = 1;
    checkMission(m, problems);
    EXPECT_EQ(problems.count, ProblemListCapacity);
    // Each object outside, one crowded cell, a point, a target; the limits and
    // the many commando-less units as warnings.
    EXPECT_EQ(problems.errors, ObjectCapacity + 1 + 1 + 1);
    EXPECT_EQ(problems.total, problems.errors + problems.warnings);
    EXPECT_EQ(problems.items[0].rule, RuleObjectOutside);
}

TEST(MissionDoctor, SampleMissionsHaveNoProblems) {
    static Mission m;
    for (const char* name : {"DESERT.MAP", "HARBOUR.MAP", "VILLAGE.MAP"}) {
        std::string error;
        ASSERT_TRUE(readMissionFile(std::string(SOURCE_DIR) + "/missions/" + name, m, error)) << name << error;
        checkMission(m, problems);
        for (int i = 0; i < problems.count; i++) ADD_FAILURE() << name << ": " << problems.items[i].text;
    }
}

TEST(MissionDoctor, OutsideCountsAndTheSizeNote) {
    static Mission m;
    soundMission(m);
    const OutsideCount none = countOutsideMap(m);
    EXPECT_EQ(none.objects + none.points + none.targets, 0);
    char text[48] = "unchanged";
    EXPECT_FALSE(outsideNote(none, none, text, sizeof text));
    EXPECT_STREQ(text, "unchanged");

    struct NoteCase {
        OutsideCount before, after;
        const char* note;
    };
    const NoteCase notes[] = {
        {{0, 0, 0}, {2, 0, 0}, "2 OBJECTS NOW OUTSIDE THE MAP"},
        {{0, 0, 0}, {1, 0, 0}, "1 OBJECT NOW OUTSIDE THE MAP"},
        {{0, 0, 0}, {0, 3, 0}, "3 POINTS NOW OUTSIDE THE MAP"},
        {{0, 0, 0}, {0, 1, 0}, "1 ROUTE POINT NOW OUTSIDE THE MAP"},
        {{0, 0, 0}, {0, 0, 1}, "1 TARGET NOW OUTSIDE THE MAP"},
        {{1, 0, 0}, {2, 1, 1}, "OUTSIDE: 2 OBJ, 1 PTS, 1 TGT"},
        {{0, 0, 0}, {0, 4, 2}, "OUTSIDE: 4 PTS, 2 TGT"},
        // Growing the map back, or a step that drops nothing new, says nothing.
        {{2, 1, 0}, {1, 1, 0}, nullptr},
        {{2, 1, 0}, {2, 1, 0}, nullptr},
    };
    for (const NoteCase& n : notes) {
        text[0] = 0;
        EXPECT_EQ(outsideNote(n.before, n.after, text, sizeof text), n.note != nullptr);
        if (n.note) {
            EXPECT_STREQ(text, n.note);
        }
    }

    m.height = 2;
    const OutsideCount after = countOutsideMap(m);
    EXPECT_EQ(after.objects, 1);
    EXPECT_EQ(after.points, 1);
    EXPECT_EQ(after.targets, 1);
}

namespace {
struct FixLog {
    std::vector<std::string> changed, kept;
};
void logFix(void* context, bool changed, const char* text) {
    auto* log = static_cast<FixLog*>(context);
    (changed ? log->changed : log->kept).push_back(text);
}
}  // namespace

// Everything mendable at once: objects and points off the map, a route left
// empty, targets on a removed object or on none, a crowded cell, a unit on a
// route never drawn. What is left checks clean.
TEST(MissionDoctor, FixMendsAsTheEditorsClicksWould) {
    static Mission m;
    soundMission(m);
    m.width = 4;  // the checkpoint at column 6 and route 1's second point go off
    m.routes[1].pointCount = 1;
    m.routes[1].x[0] = 5, m.routes[1].y[0] = 0;  // route 2 lies wholly off
    m.routes[2].pointCount = 2;
    m.routes[2].x[0] = 0, m.routes[2].y[0] = 4;
    m.routes[2].x[1] = 1, m.routes[2].y[1] = 4;
    m.routeCount = 3;
    m.objects[3] = {5, 1, 2};  // off the map, on route 3 (which becomes route 2)
    m.routeNumbers[3] = 3;
    m.objects[4] = {1, 3, 6};  // on route 9, never drawn
    m.routeNumbers[4] = 9;
    m.objectCount = 5;
    for (int i = 5; i < 13; i++) m.objects[i] = {1, 2, 22};  // eight boxes in one cell
    m.objectCount = 13;
    m.targets[2] = {TargetTake, 3, 0};   // names the object off the map
    m.targets[3] = {TargetTake, 40, 0};  // names no object
    m.targets[4] = {TargetTake, 12, 0};  // names the eighth box
    m.targets[5] = {TargetEliminate, 4, 0};
    m.targetCount = 6;

    FixLog log;
    const int changes = fixMission(m, logFix, &log);
    const std::vector<std::string> expected = {
        "REMOVED ASS.RIFLE MAN AT (6, 2): OUTSIDE THE MAP",
        "REMOVED TOUCH TARGET 3: ITS OBJECT WENT",
        "CIVILIAN AT (2, 4) NOW FOLLOWS NO ROUTE, NOT MISSING ROUTE 9",
        "DROPPED ROUTE 1 POINT 2 OUTSIDE THE MAP AT (5, 4)",
        "DROPPED ROUTE 2 POINT 1 OUTSIDE THE MAP AT (6, 1)",
        "DELETED ROUTE 2: IT HAS NO POINTS",
        "DROPPED TOUCH TARGET 3: IT NAMES NO OBJECT",
        "DROPPED CHECKPOINT TARGET 2 OUTSIDE THE MAP AT (6, 5)",
        // The last box took the rifleman's slot; now the box in slot 11 is the latest.
        "REMOVED AMMOBOX AT (2, 3): MORE THAN 7 IN ITS CELL",
    };
    EXPECT_EQ(log.changed, expected);
    EXPECT_TRUE(log.kept.empty());
    EXPECT_EQ(changes, int(expected.size()));

    EXPECT_EQ(countMissionErrors(m), 0);
    EXPECT_EQ(m.routeCount, 2);
    EXPECT_EQ(m.routes[0].pointCount, 1);
    EXPECT_EQ(m.routes[1].x[0], 0);  // the old route 3
    EXPECT_EQ(m.objectCount, 11);
    EXPECT_EQ(m.objects[3].type, 22);
    EXPECT_EQ(m.objects[4].type, 6);
    EXPECT_EQ(m.routeNumbers[4], 0);
    EXPECT_EQ(m.routeNumbers[1], 1);
    // The targets left still name the objects they named.
    ASSERT_EQ(m.targetCount, 3);
    EXPECT_EQ(m.targets[0].reference, 1);
    EXPECT_EQ(m.objects[m.targets[1].reference].type, 22);
    EXPECT_EQ(m.targets[2].kind, TargetEliminate);
    EXPECT_EQ(m.objects[m.targets[2].reference].type, 6);
}

// Slot 0 is never removed, and a type with no kind is not guessed at: both
// are said and left.
TEST(MissionDoctor, FixLeavesWhatItCannotMend) {
    static Mission m;
    soundMission(m);
    m.objects[0] = {7, 0, 0};
    m.objects[2].type = 50;
    FixLog log;
    EXPECT_EQ(fixMission(m, logFix, &log), 0);
    EXPECT_TRUE(log.changed.empty());
    const std::vector<std::string> kept = {
        "KEPT THE FIRST OBJECT (THE COMMANDO) OUTSIDE THE MAP AT (8, 1): MOVE IT ON THE MAP",
        "KEPT THE OBJECT OF UNKNOWN TYPE 50 AT (4, 2): NO KIND TO GUESS"};
    EXPECT_EQ(log.kept, kept);
    EXPECT_EQ(m.objectCount, 3);
    EXPECT_EQ(countMissionErrors(m), 2);
}
