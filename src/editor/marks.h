// Marks drawn over the map view (x 0..285, y 0..169) that read on every
// terrain: dashes of the palette's darkest and lightest colours in turn.
#pragma once

#include <cstdint>

// The frame around pixels x0..x1, y0..y1, two pixels thick inside that box,
// clipped to the map view.
void drawMarkFrame(int x0, int y0, int x1, int y1);
// A filled box of dashes (an edge of a stroke), clipped to the map view.
void drawMarkBox(int x0, int y0, int x1, int y1);
// The view's pixels of a frame, kept so that a picture drawn over them can be
// shown on every other pixel only.
void keepMapPixels(int x0, int y0, int x1, int y1);
void checkerMapPixels(int x0, int y0, int x1, int y1);
// The box checkerMapPixels(x0, y0, x1, y1) takes pixels in, cut to the view.
void checkerBox(int x0, int y0, int x1, int y1, int& cx0, int& cy0, int& cx1, int& cy1);
// A cell-sized frame of a map rectangle (columns c0..c1, rows r0..r1) as the
// view at origin shows it; false when none of it is in view.
bool cellRectPixels(int c0, int r0, int c1, int r1, int originColumn, int originRow, int& x0, int& y0, int& x1,
                    int& y1);
