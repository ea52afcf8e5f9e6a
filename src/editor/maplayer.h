// The map part of the editor screen (terrain, walls, objects, targets, routes)
// drawn once and shown again while nothing it depends on changes: most passes
// only move the pointer, and the heaviest mission's routes alone take far
// longer to draw than the rest of a pass. A view moved by whole cells shifts
// the kept picture and draws again only what lies near the uncovered side and
// the edges.
#pragma once

#include <cstdint>

// Before drawing the map: when the frame so far, the mission, the view, the
// mode, the selected route, the sprites, the tint tables and the object slots
// are all as they were when the kept picture was drawn, the frame gets that
// picture (and the slots are left as drawing would leave them) and this
// returns true. Otherwise the caller draws the map and calls mapLayerKeep.
bool mapLayerReuse(int16_t originColumn, int16_t originRow, int16_t mode);

// A part of the frame, [x0, x1) x [y0, y1).
struct MapRect {
    int16_t x0, y0, x1, y1;
};
// Right after mapLayerReuse returned false: true when the kept picture can
// be shifted instead, the view having moved by whole cells (columns, rows)
// and nothing else changed, and when the ground under the map's part
// [0, 300) x [0, 170) is of one colour. The caller then works out the part
// the shifted picture gives, draws only what reaches outside it, and calls
// mapLayerShiftFill.
bool mapLayerShift(int16_t& columns, int16_t& rows);
// Fills keep from the kept picture shifted by the view's move. Returns true
// when the caller should draw the map in full again on the ground it had
// (checking: mapLayerKeep then compares the two pictures).
bool mapLayerShiftFill(const MapRect& keep);
// Right after mapLayerReuse returned false: true when only the mission (and
// with it the object slots, which count its objects) or the frame under the
// map changed since the kept picture. The caller then works out from
// mapLayerKeptMission() and the mission the part of the frame the change can
// reach, adds mapLayerGroundChange() to it, calls mapLayerPatchFill with it,
// draws only what reaches into it, and calls mapLayerPatchDone with the part
// and how far that drawing spilled around it.
bool mapLayerPatchable();
// The box of the frame under the map that changed (x1 = x0 when none).
MapRect mapLayerGroundChange();
// The mission the kept picture shows (until mapLayerKeep).
struct Mission;
const Mission& mapLayerKeptMission();
// Fills the frame from the kept picture but for part, which keeps the ground
// it has.
void mapLayerPatchFill(const MapRect& part);
// Puts the kept picture back over spill outside part. Returns true when the
// caller should draw the map in full again on the ground it had (checking:
// mapLayerKeep then compares the two pictures).
bool mapLayerPatchDone(const MapRect& part, const MapRect& spill);
// After drawing the map: keeps the picture for the passes that follow.
void mapLayerKeep();
// Drops the kept picture: the sprites were loaded or replaced, and a new
// sprite may sit where an old one was.
void mapLayerForget();
// How many times mapLayerForget was called: other pictures kept from the
// sprites compare it to know they are still good.
uint32_t mapLayerSpriteGeneration();

// When set, a picture that could be reused or shifted is drawn again in full
// and compared with the reused or shifted one; a difference ends the program with a message.
// On in debug builds, so every test that draws the screen checks the reuse.
extern bool mapLayerChecking;
