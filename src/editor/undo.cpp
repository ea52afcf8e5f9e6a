// Undo and redo keys. The history keeps the mission only; the view, the mode
// and the selections stay as they are, fitted to the mission brought back
// (the main loop clamps the view in the same pass).
#include "editor/undo.h"

#include <algorithm>

#include "devices/keyboard.h"
#include "editor/editor.h"
#include "editor/history.h"

namespace {

uint32_t lastStepAt = 0;

void fitList(int mode, int count, int capacity) {
    const int items = std::clamp(count, 0, capacity);
    const int length = items + 1;  // and "NEW.."
    listLength[mode] = static_cast<int8_t>(length);
    listSelection[mode] = static_cast<int8_t>(std::clamp<int>(listSelection[mode], 0, items));
    // As the arrows scroll: no further than length - 7.
    listScroll[mode] = static_cast<int8_t>(std::clamp<int>(listScroll[mode], 0, std::max(0, length - 7)));
}

}  // namespace

void fitListsToMission() {
    fitList(ModeRoutes, mission.routeCount, RouteCapacity);
    fitList(ModeTargets, mission.targetCount, TargetCapacity);
}

bool undoStep() {
    if (!historyUndo()) return false;
    fitListsToMission();
    return true;
}

bool redoStep() {
    if (!historyRedo()) return false;
    fitListsToMission();
    return true;
}

bool handleUndoKey(const LabelledKey& key) {
    const uint8_t mods = key.mods & (KeyModCtrl | KeyModShift | KeyModAlt);
    const bool undo = mods == KeyModCtrl && key.label == 'z';
    const bool redo = (mods == KeyModCtrl && key.label == 'y') || (mods == (KeyModCtrl | KeyModShift) && key.label == 'z');
    if (!undo && !redo) return false;
    const uint32_t now = ElapsedTicks;
    if ((key.mods & KeyModRepeat) && now - lastStepAt < static_cast<uint32_t>(UndoRepeatTicks)) return true;
    lastStepAt = now;
    if (undo)
        undoStep();
    else
        redoStep();
    return true;
}
