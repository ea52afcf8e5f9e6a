// Notes on the panel for a click or a key that a limit refuses, so that a
// refused action never looks like one that was not noticed.
#pragma once

#include <cstdint>

extern const char* const NoteObjectsFull;      // the 200th object
extern const char* const NoteCellFull;         // the 8th object in a cell
extern const char* const NoteRoutesFull;       // the 50th route
extern const char* const NoteRoutePointsFull;  // the 99th point of a route
extern const char* const NoteTargetsFull;      // the 30th target
extern const char* const NoteMapCellsFull;     // a size arrow at 2500 cells
extern const char* const NoteMapColumnsFull;   // a size arrow at 100 columns
extern const char* const NoteMapRowsFull;      // a size arrow at 100 rows
extern const char* const NoteLeastColumns;     // a size arrow at 2 columns
extern const char* const NoteLeastRows;        // a size arrow at 2 rows
extern const char* const NoteLineFull;         // a full briefing line
extern const char* const NoteNameFull;         // a full file name
extern const char* const NoteNoSuchLetter;     // a character the font cannot show
extern const char* const NoteTimeMost;         // the time limit's right arrow at 990 seconds
extern const char* const NoteTimeLeast;        // its left arrow at 0

// Shows the note in the panel for a moment.
void noteLimit(const char* note);
// The size arrows' note after a step of theirs: which limit stopped the map
// when the step changed nothing (widthBefore and heightBefore are the size
// before it).
void noteSizeLimit(int16_t widthBefore, int16_t heightBefore);
// Makes the text fields say why they refuse a key: the note is painted at
// once, since the dialog holding the field keeps the main screen from being
// drawn (its panel stays in view below the dialogs).
void installFieldRefusalNotes();
