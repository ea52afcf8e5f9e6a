#include "editor/shortcuts.h"

#include "dialogs/dialogs.h"
#include "editor/editor.h"
#include "editor/navigation.h"
#include "editor/selection.h"
#include "editor/strokes.h"
#include "editor/undo.h"

bool handleShortcutKey(const LabelledKey& key) {
    if (handleUndoKey(key)) {
        selectionEnd();  // the selected cells may no longer hold what was selected
        return false;
    }
    if (handleSelectionKey(key) || handleStrokeKey(key)) return false;
    const uint8_t mods = key.mods & (KeyModCtrl | KeyModShift | KeyModAlt);
    // The number keys choose the modes, as the mode buttons do.
    if (mods == 0 && key.label >= '1' && key.label <= '5') {
        currentMode = static_cast<int16_t>(key.label - '1');
        return false;
    }
    // Ctrl+S saves to the mission's own file, Ctrl+O opens; held keys do
    // not save or open again.
    if (mods == KeyModCtrl && !(key.mods & KeyModRepeat) && (key.label == 's' || key.label == 'o')) {
        const bool shown = key.label == 's' ? quickSaveMission() : openMissionDialog();
        // A click that ended a dialog must not go on into the map.
        if (shown) pressState = PressAfterDialog;
        return shown;
    }
    // The arrows, Home and Tab move about the map.
    if (handleNavigationKey(key)) return false;
    return false;
}

void handleShortcutKeys() {
    LabelledKey key;
    while (takeLabelledKey(key)) {
        if (handleShortcutKey(key)) {
            dropDialogInput();
            return;
        }
    }
}

void dropDialogInput() {
    labelledKeysClear();
    takeWheelNotches();
}
