// Each step keeps the whole mission as it stood. The record is plain data of
// about 75 KB, so 200 steps stay near 15 MB, and a whole copy restores even
// what no count shows (a row dropped by the size arrows comes back with the
// map's growth, so undo must bring back the hidden cells as well).
#include "editor/history.h"

#include <cstdlib>
#include <cstring>

#include "mission/mission.h"

namespace {

struct State {
    Mission* mission;
    unsigned long serial;  // tells states apart, so the saved one is known
};

// Fixed tables: the undo steps as a ring, oldest first from undoFirst, and
// the redo steps as a stack, next redo last. Every step taken back moves from
// one to the other, so together they never hold more than HistorySteps.
// Nothing frees them at exit: the exit hooks that keep unsaved work still
// compare the mission with the current state then.
State undoSteps[HistorySteps];
int undoFirst = 0;
int undoCount = 0;
State redoSteps[HistorySteps];
int redoCount = 0;
State current = {nullptr, 0};  // the mission as the last action left it
unsigned long nextSerial = 1;
unsigned long savedSerial = 0;

State& undoAt(int i) { return undoSteps[(undoFirst + i) % HistorySteps]; }

Mission* copyOfMission() {
    Mission* m = static_cast<Mission*>(std::malloc(sizeof(Mission)));
    if (m) std::memcpy(m, &mission, sizeof(Mission));
    return m;
}

void releaseRedo() {
    while (redoCount > 0) std::free(redoSteps[--redoCount].mission);
}

void releaseUndo() {
    for (int i = 0; i < undoCount; i++) std::free(undoAt(i).mission);
    undoFirst = undoCount = 0;
}

void pushUndo(const State& s) {
    if (undoCount == HistorySteps) {  // the oldest step goes
        std::free(undoAt(0).mission);
        undoFirst = (undoFirst + 1) % HistorySteps;
        undoCount--;
    }
    undoAt(undoCount++) = s;
}

bool missionEqualsCurrent() {
    return current.mission && std::memcmp(current.mission, &mission, sizeof(Mission)) == 0;
}

}  // namespace

static uint32_t resets = 0;

uint32_t historyGeneration() { return resets; }

void historyReset() {
    resets++;
    releaseUndo();
    releaseRedo();
    std::free(current.mission);
    current = {copyOfMission(), nextSerial++};
    savedSerial = current.serial;
}

void historyCommit() {
    if (!current.mission) historyReset();
    if (missionEqualsCurrent()) return;
    Mission* now = copyOfMission();
    if (!now) return;  // no memory: the change stays pending, nothing is lost
    releaseRedo();
    pushUndo(current);
    current = {now, nextSerial++};
}

bool historyUndo() {
    historyCommit();
    if (undoCount == 0) return false;
    redoSteps[redoCount++] = current;
    current = undoAt(--undoCount);
    std::memcpy(&mission, current.mission, sizeof(Mission));
    return true;
}

bool historyRedo() {
    historyCommit();
    if (redoCount == 0) return false;
    pushUndo(current);
    current = redoSteps[--redoCount];
    std::memcpy(&mission, current.mission, sizeof(Mission));
    return true;
}

void historyMarkSaved() {
    if (!current.mission) historyReset();
    std::memcpy(current.mission, &mission, sizeof(Mission));
    savedSerial = current.serial;
}

void historyMarkUnsaved() {
    if (!current.mission) historyReset();
    savedSerial = 0;  // serials start above it, so no state of this history matches
}

bool missionModified() {
    if (!current.mission) return false;
    return current.serial != savedSerial || !missionEqualsCurrent();
}

int historyUndoCount() { return undoCount; }
int historyRedoCount() { return redoCount; }

size_t historyMemoryBytes() {
    const size_t states = static_cast<size_t>(undoCount + redoCount) + (current.mission ? 1 : 0);
    return states * sizeof(Mission);
}
