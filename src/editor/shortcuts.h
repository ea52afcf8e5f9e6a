// Keyboard shortcuts of the main screen, by the labels of the user's layout.
#pragma once

#include "devices/platform.h"

// Acts on the shortcut presses waiting since the last pass. A press that ran
// a dialog ends the handling: what was typed inside the dialog belongs to it.
void handleShortcutKeys();
// One press; true when it ran a dialog.
bool handleShortcutKey(const LabelledKey& key);
// Drops keys and wheel turns that arrived while a dialog had the input.
void dropDialogInput();
