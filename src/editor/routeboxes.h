// The boxes of the route legs drawn, kept in map pixels for the passes that
// shift the kept map picture. The heaviest routes cross the uncovered strips
// with a thousand legs, and walking each of them again costs far more than
// tinting their few boxes there; a view moved by whole cells moves every box
// by the same amount, so the boxes are walked once, while the routes, the
// mode and the selected route stay as they were, and found again through a
// grid of 8 x 8 tiles.
#pragma once

#include <cstdint>

#include "editor/maplayer.h"

// Tints into frame, in the order the legs draw them, the route boxes the map
// drawn at this view and mode shows that do not lie wholly inside keep. False
// when the boxes cannot be kept (routes spread too far for the grid, or a
// point too far from the view); the caller then walks the legs.
bool routeBoxesAround(int16_t originColumn, int16_t originRow, int16_t mode, const MapRect& keep, uint8_t* frame);

// How many boxes are kept now (none before the first shifted pass).
int routeBoxesKept();
