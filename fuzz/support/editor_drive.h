// The editor started on the scripted headless platform, driven pass by pass
// with made-up input and checked after every pass. Shared by the soak and the
// main-loop fuzz target.
#pragma once

#include <cstdint>
#include <string>

#include "support/editor_input.h"

// Starts the editor once per process in the scratch folder, with the sample
// missions and an over-limit mission there for the Open dialog to find.
void startDrivenEditor();

// The missions a run can start from: 0 empty, then the samples and the
// over-limit mission.
constexpr int StartMissions = 5;
const char* startMissionName(int which);

struct DriveResult {
    bool ok = true;
    uint64_t passes = 0;
    std::string why;  // the broken invariant
};

// Starts from a fresh editor state on the chosen mission and runs passes
// until maxPasses (0: until the source is used up and the wind-down has ended
// the loop), checking the invariants after each one. An Escape from the input
// ends the loop; the run then carries on with the state as it is, as the
// main-loop tests do between their scripts.
// traceFrom prints the input kinds from that pass on (UINT64_MAX: none).
DriveResult driveEditor(InputSource& in, int startMission, uint64_t maxPasses, uint64_t traceFrom = UINT64_MAX);
