// Where the mission doctor's problems are shown on the map: the view taken
// to a problem's cell, which is marked for a moment, and the size arrows'
// note of what they left outside the map.
#pragma once

#include <cstdint>

#include "mission/doctor.h"

// How long a problem's cell stays marked, in timer ticks (about two seconds).
constexpr uint32_t ProblemMarkTicks = 73;

// Centres the view on the problem's cell and marks it; a route or target
// problem also selects it in its list (and shows that list). A problem with
// neither changes nothing.
void goToProblem(const MissionProblem& problem);
// Draws the mark over the map view while it lasts; false once it has gone.
bool drawProblemMark(int16_t originColumn, int16_t originRow);
// True while a mark is up (its going changes the frame).
bool problemMarkShowing();
// Milliseconds until the mark goes (0 when due now), or -1 while none is up.
int problemMarkMsLeft();
void clearProblemMark();

// After the size arrows: when they left more outside the map than before,
// the panel says so ("2 OBJECTS NOW OUTSIDE THE MAP").
void noteDroppedOutside(const OutsideCount& before);
