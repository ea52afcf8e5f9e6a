// Each step keeps the whole mission as it stood. The record is plain data of
// about 75 KB, so 200 steps stay near 15 MB, and a whole copy restores even
// what no count shows (a row dropped by the size arrows comes back with the
// map's growth, so undo must bring back the hidden cells as well).
#include "editor/history.h"

#include <cstdlib>
#include <cstring>
#include <deque>

#include "mission/mission.h"

namespace {

struct State {
    Mission* mission;
    unsigned long serial;  // tells states apart, so the saved one is known
};

std::deque<State> undoStack;  // oldest first
std::deque<State> redoStack;  // next redo last
State current = {nullptr, 0};  // the mission as the last action left it
unsigned long nextSerial = 1;
unsigned long savedSerial = 0;

Mission* copyOfMission() {
    Mission* m = static_cast<Mission*>(std::malloc(sizeof(Mission)));
    if (m) std::memcpy(m, &mission, sizeof(Mission));
    return m;
}

void release(std::deque<State>& stack) {
    for (State& s : stack) std::free(s.mission);
    stack.clear();
}

bool missionEqualsCurrent() {
    return current.mission && std::memcmp(current.mission, &mission, sizeof(Mission)) == 0;
}

// The stacks' own storage goes at exit; the steps they hold go with it
// instead of being left unreachable. Defined after the stacks, so it runs first.
struct FreeStepsAtExit {
    ~FreeStepsAtExit() {
        release(undoStack);
        release(redoStack);
        std::free(current.mission);
        current.mission = nullptr;
    }
} freeStepsAtExit;

}  // namespace

void historyReset() {
    release(undoStack);
    release(redoStack);
    std::free(current.mission);
    current = {copyOfMission(), nextSerial++};
    savedSerial = current.serial;
}

void historyCommit() {
    if (!current.mission) historyReset();
    if (missionEqualsCurrent()) return;
    Mission* now = copyOfMission();
    if (!now) return;  // no memory: the change stays pending, nothing is lost
    release(redoStack);
    undoStack.push_back(current);
    if (static_cast<int>(undoStack.size()) > HistorySteps) {
        std::free(undoStack.front().mission);
        undoStack.pop_front();
    }
    current = {now, nextSerial++};
}

bool historyUndo() {
    historyCommit();
    if (undoStack.empty()) return false;
    redoStack.push_back(current);
    current = undoStack.back();
    undoStack.pop_back();
    std::memcpy(&mission, current.mission, sizeof(Mission));
    return true;
}

bool historyRedo() {
    historyCommit();
    if (redoStack.empty()) return false;
    undoStack.push_back(current);
    current = redoStack.back();
    redoStack.pop_back();
    std::memcpy(&mission, current.mission, sizeof(Mission));
    return true;
}

void historyMarkSaved() {
    if (!current.mission) historyReset();
    std::memcpy(current.mission, &mission, sizeof(Mission));
    savedSerial = current.serial;
}

bool missionModified() {
    if (!current.mission) return false;
    return current.serial != savedSerial || !missionEqualsCurrent();
}

int historyUndoCount() { return static_cast<int>(undoStack.size()); }
int historyRedoCount() { return static_cast<int>(redoStack.size()); }

size_t historyMemoryBytes() {
    const size_t states = undoStack.size() + redoStack.size() + (current.mission ? 1 : 0);
    return states * sizeof(Mission);
}
