#include "editor/shortcuts.h"

#include "editor/editor.h"
#include "editor/navigation.h"
#include "editor/undo.h"

bool handleShortcutKey(const LabelledKey& key) {
    if (handleUndoKey(key)) return false;
    const uint8_t mods = key.mods & (KeyModCtrl | KeyModShift | KeyModAlt);
    // The number keys choose the modes, as the mode buttons do.
    if (mods == 0 && key.label >= '1' && key.label <= '5') {
        currentMode = static_cast<int16_t>(key.label - '1');
        return false;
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
