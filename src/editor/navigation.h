// Moving the view from the keyboard and the mouse wheel.
#pragma once

#include "devices/platform.h"

// Either Shift key held. The set-1 table keeps modifiers by position, which is
// all a click needs.
bool shiftHeld();
// The arrow keys (Shift: a whole view), Home and Tab of the main screen;
// false for every other key.
bool handleNavigationKey(const LabelledKey& key);
// Once a pass, before the scroll position is clamped: a held arrow key goes
// on at the edge-scrolling pace, and the wheel turns since the last pass act.
void navigationPass();
// Forgets a held arrow key.
void resetNavigation();
