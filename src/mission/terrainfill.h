// Filling a connected area of one terrain kind with another.
#pragma once

#include <cstdint>

#include "mission/mission.h"

// Gives the terrain kind to the cell (column, row) and to every cell joined to
// it through edges (not corners) by cells of its terrain. Returns the number
// of cells changed: 0 when the cell is off the map or already of that kind.
int32_t fillTerrain(Mission& m, int16_t column, int16_t row, uint8_t kind);
