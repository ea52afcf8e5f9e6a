// What must hold after every pass of the main loop, whatever the clicks were.
#pragma once

#include <cstdint>
#include <string>

// The counts of the mission as it was loaded (or started from). A loaded
// mission may already exceed what the editor lets a designer make (the reader
// takes up to 1000 objects, 100 routes of 100 points, 100 targets): such a
// count must then never grow past what was loaded; every other count must
// stay within the editor's limits.
struct MissionBaseline {
    int objects = 0;
    int routes = 0;
    int targets = 0;
    int cells = 0;
    int longestRoute = 0;      // points of the longest route
    int routesOverLimit = 0;   // routes of more than 98 points
    int fullestCell = 0;       // objects in the most crowded map cell
    int cellsOverLimit = 0;    // cells of more than 7 objects
    bool targetsSound = true;  // every ELIMINATE or TAKE target named an existing object
    uint32_t loads = 0;        // missionLoadCount when it was taken
};

// Takes the baseline from the mission in memory.
void takeBaseline(MissionBaseline& base);

// Checks the editor's state after a pass; a mission loaded since the baseline
// was taken renews it first. False with why filled when something is wrong.
bool checkEditorInvariants(MissionBaseline& base, std::string& why);
