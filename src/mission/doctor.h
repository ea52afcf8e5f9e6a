// The mission doctor: what in a mission no game can make sense of (errors),
// and what a designer would hardly mean (warnings). One set of rules for the
// editor's problem list, its Save question, its size note and mission-tool.
#pragma once

#include <cstdint>

#include "mission/mission.h"

enum : uint8_t { ProblemError = 0, ProblemWarning = 1 };

// Each rule, for tools and tests; the text says it for a person.
enum ProblemRule : uint8_t {
    // Errors
    RuleNoTarget,
    RuleNoObject,
    RuleNoRoute,
    RuleObjectOutside,
    RulePointOutside,
    RuleCheckpointOutside,
    RuleTargetNamesNoObject,
    RuleUnitRouteMissing,
    RuleCellOverfull,
    RuleUnknownType,
    // Warnings
    RuleRouteTooShort,
    RuleRouteUnused,
    RuleRepeatedPoint,
    RuleSameTargets,
    RuleNoUnits,
    RuleExtraCommando,
    RuleFirstNotCommando,
    RuleTargetNamesCommando,
    RuleManyUnits,
    RuleTooManyObjects,
    RuleTooManyRoutes,
    RuleTooManyPoints,
    RuleTooManyTargets,
    RuleTooManyCells,
    RuleCount
};

// A short name of each rule ("object-outside-map"), for JSON.
extern const char* const problemRuleNames[RuleCount];

// More units than this are more than the game moves (the help's own limit).
constexpr int MaxMovingUnits = 80;

struct MissionProblem {
    uint8_t severity;
    uint8_t rule;
    char text[64];   // capitals only, as the editor's font draws them
    int16_t column;  // the map cell it concerns, zero-based; -1 when none
    int16_t row;
    int16_t route;   // the route it concerns (index), or -1
    int16_t target;  // the target it concerns (index), or -1
};

// The problems kept for showing; a mission far out of shape has more, which
// are counted all the same.
constexpr int ProblemListCapacity = 400;

struct ProblemList {
    MissionProblem items[ProblemListCapacity];
    int count;     // kept in items, errors first
    int total;     // found, kept or not
    int errors;
    int warnings;
};

// Every rule on m. Reads only what the counts cover (bounded by the storage).
void checkMission(const Mission& m, ProblemList& out);
// The errors alone, without the texts: what Save asks about.
int countMissionErrors(const Mission& m);

// Things standing outside the map: objects, route points and CHECKPOINT targets.
struct OutsideCount {
    int objects;
    int points;
    int targets;
};
OutsideCount countOutsideMap(const Mission& m);
// "2 OBJECTS NOW OUTSIDE THE MAP" and the like; false (text untouched)
// when after holds nothing more outside than before.
bool outsideNote(const OutsideCount& before, const OutsideCount& after, char* text, int size);

// Mends what can be mended without guessing, as the editor's own clicks
// would; says each change (in capitals) through report, and each error it
// leaves as it is. Returns the number of changes.
using FixReport = void (*)(void* context, bool changed, const char* text);
int fixMission(Mission& m, FixReport report, void* context);

// The cell printed for a person: one-based, column then row, "(12, 5)".
void formatCell(char* text, int size, int column, int row);
