// The recovery files an earlier run left for a folder, found at start and
// offered to the designer: open one, delete one, or keep them for later.
#pragma once

#include <cstdint>
#include <ctime>

struct FoundRecovery {
    char path[4112];     // the copy, a full path
    char mission[4112];  // the mission's full path, or "UNTITLED"
    char name[13];       // the copy's own file name
    bool inStateFolder;
    time_t written;
};

// The copies for folder: its own RECOVER*.MAP and RECOV*.MAP files and the
// state folder's whose .INF names folder, leaving out those a running editor
// holds (locked) and empty ones; newest first. Returns how many were found
// (at most capacity are filled).
int findRecoveries(const char* folder, FoundRecovery* out, int capacity);

// The start-up screen listing them (nothing when none is found). Escape or
// LATER keeps them all; DELETE removes the marked one (after asking); OPEN
// loads it as this run's own recovery, the mission keeping its file name.
void offerFoundRecoveries(const char* folder);

// Where the list's columns start (mission, time kept, copy) and where the
// rows end.
constexpr int16_t RecoveryColumnMission = 22, RecoveryColumnTime = 112, RecoveryColumnCopy = 206,
                  RecoveryRowEnd = 294;

extern const char* const RecoveryListTitle;
extern const char* const QuestionDeleteCopy;
