// What a press of a mouse button on the map means. The modifiers held when
// the button goes down fix it for the whole press, matched exactly: none is
// the mode's plain tool, Ctrl selects an area, Shift draws a stroke (or fills,
// or is the plain tool where no stroke exists), Ctrl+Shift replaces all. A
// press this module takes never reaches the plain tools; the plain ones go on
// exactly as before.
#pragma once

#include <cstdint>

enum Gesture : uint8_t { GesturePlain, GestureSelect, GestureStroke, GestureReplace };

// The gesture the held Ctrl and Shift keys make (Alt plays no part).
Gesture gestureOfModifiers();
bool ctrlHeld();

// Once a pass, before the plain press handling: starts, follows and ends the
// presses that are this module's (a selection, a stroke, an eyedropper pick, a
// stamp placed or dropped). True while this pass's press is one of them. A
// selection or stroke drag scrolls the view one cell per 5 ticks while the
// pointer is at or beyond a screen edge.
bool gesturePress();
// A selection or stroke is being dragged (and was not cancelled).
bool gestureDragging();

// Once a pass where Escape used to end the editor: a new press of Escape (not
// a held or repeated one) does the first that applies: cancel the drag under
// way, drop the floating stamp, end the selection, end the editor.
void escapePass();
// The main loop starts: forget how Escape was.
void gestureStart();
// Forgets the press under way (a new start-up, a test).
void gestureReset();
