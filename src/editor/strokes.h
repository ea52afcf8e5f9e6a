// Drawing in strokes: a rectangle of terrain, runs and outlines of walls,
// the eyedropper and replacing one terrain across the map. A stroke is
// previewed while it is dragged and acts when the button goes up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "devices/platform.h"

// A Shift press on map cell (column, row) with the left (or right) button:
// true when the mode has a stroke for it (GROUND: the rectangle, or the
// flood fill when released in the same cell; WALL: a run from an edge strip,
// an outline from inside a cell; the right button clears walls).
bool strokeBegin(int column, int row, bool left);
void strokeDragTo(int column, int row);
void strokeFinish(int column, int row);
void strokeCancel();
bool strokeUnderWay();

// Ctrl+Shift+click in GROUND mode: every cell of the clicked cell's terrain
// takes the selected terrain; the panel says how many changed.
int replaceAllTerrain(int column, int row);
// A middle click or P over the map: what lies under the pointer becomes the
// list's selection (terrain, the wall of the edge strip, the object's kind).
void eyedropperPick();
// P; false for every other key.
bool handleStrokeKey(const LabelledKey& key);

void drawStrokeMarks(int16_t originColumn, int16_t originRow);
// The stroke's size as the panel shows it ("6 X 4", or a run's edges); false when none is drawn.
bool strokeReadout(char* text, size_t size);
void strokesReset();
