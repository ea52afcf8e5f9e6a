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
// Milliseconds until the note goes (0 when it is due now), or -1 while none is
// up: how long an idle editor may sleep before the note must be taken away.
int panelNoteMsLeft();

// A note that must be read: it stays, on a plate over the foot of the map, in
// as many lines as it needs, until the next click (a press begun after it
// appeared). One at a time; a new one replaces it.
void showPanelNoteUntilClick(const char* text);
// Drawn by the screen after the map; ends the note on a new press.
void drawLastingPanelNote();
bool lastingPanelNoteShowing();
// Its lines as drawn (tests).
int lastingPanelNoteLines(char (*lines)[64], int capacity);

// Shows the note and paints it on the frame at once, for a dialog's loop
// that keeps the main screen (and so the panel below the dialog) from being
// drawn again meanwhile.
void showPanelNoteNow(const char* text);
// The note's text while it is up, "" otherwise.
const char* panelNoteText();
