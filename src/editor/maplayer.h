// The map part of the editor screen (terrain, walls, objects, targets, routes)
// drawn once and shown again while nothing it depends on changes: most passes
// only move the pointer, and the heaviest mission's routes alone take far
// longer to draw than the rest of a pass.
#pragma once

#include <cstdint>

// Before drawing the map: when the frame so far, the mission, the view, the
// mode, the selected route, the sprites, the tint tables and the object slots
// are all as they were when the kept picture was drawn, the frame gets that
// picture (and the slots are left as drawing would leave them) and this
// returns true. Otherwise the caller draws the map and calls mapLayerKeep.
bool mapLayerReuse(int16_t originColumn, int16_t originRow, int16_t mode);
// After drawing the map: keeps the picture for the passes that follow.
void mapLayerKeep();
// Drops the kept picture: the sprites were loaded or replaced, and a new
// sprite may sit where an old one was.
void mapLayerForget();

// When set, a picture that could be reused is drawn again instead and
// compared with the kept one; a difference ends the program with a message.
// On in debug builds, so every test that draws the screen checks the reuse.
extern bool mapLayerChecking;
