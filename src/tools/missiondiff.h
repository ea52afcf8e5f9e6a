// Missions as text for people and for git: a dump of one, and what changed between two.
#pragma once

#include <string>
#include <vector>

#include "mission/mission.h"

// Stable lines, one fact a line, the same for the same mission however its
// objects are ordered in the file: size, limits, briefing, terrain and walls
// in runs along the rows, objects by cell, routes, targets by what they name.
// Cells one-based, column then row.
std::vector<std::string> missionDump(const Mission& m);

// What changed from a to b, in the mission's terms; empty when they are equal.
// Objects have no identity in the file: they are paired by kind and cell
// first, then the rest of a kind by nearest cell. Targets are compared by what
// they name.
std::vector<std::string> missionDiff(const Mission& a, const Mission& b);
