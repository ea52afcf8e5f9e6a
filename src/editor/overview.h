// The whole map at once in the map area, a square block of colour a cell, in
// place of the 14 x 10 view; the panels around it work as ever.
#pragma once

#include <cstdint>

extern bool overviewActive;

struct OverviewLayout {
    int block;                  // pixels a side of a cell's block, 0 for no map to show
    int left, top;              // screen position of the first cell shown
    int firstColumn, firstRow;  // the first cell shown
    int columns, rows;          // cells shown
};

// The largest whole block size at which a width x height map fits the map
// area, but at least 2; 0 for a map without cells.
int overviewBlockSize(int width, int height);
// Where the mission's map lies. A map too tall for 2-pixel blocks shows the
// rows around the view (origin as drawEditorScreen takes it).
OverviewLayout overviewLayout(int originColumn, int originRow);
void overviewToggle();
// Draws the overview into the BackBuffer's map area, within x 0..285, y 0..169.
void drawOverview(int16_t originColumn, int16_t originRow);
// The map cell drawn at screen (x, y) in the layout of the view origin; false off the blocks.
bool overviewCellAt(int originColumn, int originRow, int x, int y, int& column, int& row);
// A button down over the map area while the overview shows. A left click on a
// cell centres the view on it, a right click goes back as it was; the press is
// the overview's, so the map tools never see it. False when the press is not
// the overview's.
bool overviewPress();
