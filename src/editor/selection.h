// Whole areas at once: the selected rectangle of cells, the editor's own
// clipboard, cut, copy, delete, and the floating stamp a paste makes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "devices/platform.h"
#include "mission/area.h"

struct CellRect {
    int16_t column, row, width, height;
};

bool selectionActive();
CellRect selectionRect();
void selectionEnd();
void selectAll();
// A Ctrl drag between two cells; the selection changes only when it ends.
void selectionDragBegin(int column, int row);
void selectionDragTo(int column, int row);
void selectionDragFinish(int column, int row);
void selectionDragCancel();

// Ctrl+C: the selection to the clipboard, and as JSON text to the desktop's.
bool copySelection();
// Ctrl+X and Delete: clear the selected area (copying it first for a cut).
// Every edge of it goes, the terrain becomes the GROUND list's, and its
// objects are removed (the commando stays) with the targets naming them.
void cutSelection();
void deleteSelection();
// Ctrl+V: the desktop clipboard's area, else the editor's own copy, floats
// as a stamp; false (and a note) when neither holds one.
bool pasteBegin();
bool stampFloating();
const Area& stampArea();
void stampDrop();
// Places the stamp with its top-left cell under the pointer, or says why not.
// True when it was placed.
bool stampPlace();

// Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V and Delete; false for every other key.
bool handleSelectionKey(const LabelledKey& key);
// Once a pass: a map of another size or another mission ends the selection.
void selectionPass();
// A New mission replaced the one in memory: the copy's routes no longer apply.
void selectionMissionReplaced();
// Draws the selection (or the one being dragged) and the floating stamp over
// the map view at the given origin, and the selection's size on the panel.
void drawSelectionMarks(int16_t originColumn, int16_t originRow);
// The same in the overview, over the blocks of the selected cells.
void drawSelectionOverview(int16_t originColumn, int16_t originRow);
// The size of the selection (or of the one being dragged) as the panel shows
// it ("12 X 7"); false when there is none.
bool selectionReadout(char* text, size_t size);
// Forgets the selection, the stamp and the clipboard (a new start-up, a test).
void selectionReset();
