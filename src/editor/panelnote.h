// A short note on the bottom panel ("SAVED AS X.MAP") that goes by itself:
// it confirms without stopping the user as a message box would.
#pragma once

#include <cstdint>

constexpr uint32_t PanelNoteTicks = 73;  // about two seconds of timer ticks

void showPanelNote(const char* text);
// Draws the note where the selected item's name goes while it lasts; false
// (and nothing drawn) once it has gone.
bool drawPanelNote();
void clearPanelNote();
// True while a note is up (its going changes the frame).
bool panelNoteShowing();
// The note's text, "" when none is up.
const char* panelNoteText();
