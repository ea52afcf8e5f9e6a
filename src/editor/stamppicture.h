// The floating stamp's sprites drawn once into a picture of their own, with
// the pixels they cover, and laid over the frame wherever the stamp floats:
// drawing its cells, walls and objects again on every pass cost more than
// the rest of a pass. The picture holds while the stamp, the part of it the
// view's edges leave and the sprites stay; where the stamp shows the map
// through every other pixel, those pixels are left as they are.
#pragma once

#include <cstdint>

// Draws the stamp's sprites into frame with its top-left cell at view cell
// (vc, vr): columns x rows cells, and the walls of the row above and the
// column to the left when top and left say so.
using StampSprites = void (*)(uint8_t* frame, int vc, int vr, int columns, int rows, bool top, bool left);

struct StampPlacement {
    uint32_t stamp;  // which stamp: changes whenever the stamp does
    int vc, vr, columns, rows;
    bool top, left;
    // The pixels x0..x1, y0..y1 (clipped to the view) that show the map on
    // the odd ones (x + y odd).
    int checkerX0, checkerY0, checkerX1, checkerY1;
};

// The same pixels as draw(BackBuffer, ...) followed by putting the map back
// on the odd pixels of the checker box. False, having drawn nothing, when the
// picture is not drawn yet because the stamp or its cut changed since the
// pass before: the caller then draws the stamp itself.
bool drawStampPicture(const StampPlacement& at, StampSprites draw);
