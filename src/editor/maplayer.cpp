#include "editor/maplayer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "devices/platform.h"
#include "editor/editor.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "mission/mission.h"
#include "resources/palette.h"

#ifdef NDEBUG
bool mapLayerChecking = false;
#else
bool mapLayerChecking = true;
#endif

namespace {

// Everything besides the mission and the frame that the map's drawing reads.
// Compared as bytes, so it is always built from a zeroed record.
struct Inputs {
    int16_t originColumn, originRow, mode, selectedRoute;
    const uint8_t* terrain[TerrainKinds];
    const uint8_t* walls[WallKinds][2];
    const uint8_t* objects[ObjectTypeCodeCount];
    const uint8_t* markers[3];
    const uint8_t* font;
    uint8_t tintA[256], tintB[256];
    ObjectSlotState slots;
};

Inputs kept, fresh;
Mission keptMission;
uint8_t before[FrameSize];   // the frame the map was drawn onto
uint8_t after[FrameSize];    // the frame once it was drawn
ObjectSlotState slotsAfter;  // the slots as the drawing left them
bool valid = false;          // before, after and the inputs belong together
bool drawing = false;        // the caller is drawing the map now
bool comparing = false;      // ... and its picture should equal the kept one
bool shiftable = false;      // only the view moved since the kept picture
bool groundPlain = false;    // before holds one colour under the map's part
int16_t shiftColumns, shiftRows;
uint8_t shifted[FrameSize];  // checking: the frame as shifting made it
ObjectSlotState slotsShifted;
bool comparingShift = false;  // ... and the full drawing is compared with it
bool patchable = false;       // only the mission (and with it the slots) changed since the kept picture
bool patched = false;         // the frame differs from the kept picture only inside patchSpill
MapRect patchSpill;
bool missionPending = false;  // keptMission is the old mission until the pass keeps its picture
const char* madeBy = "shifted";  // which way the picture compared was made

constexpr int MapPartWidth = 300, MapPartHeight = 170;

// The mission compared and taken in chunks: an edit changes a few bytes, so
// only the chunks it touched are copied.
constexpr size_t MissionChunk = 2048;
constexpr size_t MissionChunks = (sizeof(Mission) + MissionChunk - 1) / MissionChunk;
bool chunkChanged[MissionChunks];

size_t chunkSize(size_t k) { return std::min(MissionChunk, sizeof(Mission) - k * MissionChunk); }

// Whether the mission equals the kept one, marking the chunks that differ.
bool compareMission() {
    const auto* now = reinterpret_cast<const uint8_t*>(&mission);
    const auto* then = reinterpret_cast<const uint8_t*>(&keptMission);
    bool same = true;
    for (size_t k = 0; k < MissionChunks; k++) {
        chunkChanged[k] = std::memcmp(now + k * MissionChunk, then + k * MissionChunk, chunkSize(k)) != 0;
        same = same && !chunkChanged[k];
    }
    return same;
}

// Takes the chunks compareMission found changed.
void takeMission() {
    const auto* now = reinterpret_cast<const uint8_t*>(&mission);
    auto* then = reinterpret_cast<uint8_t*>(&keptMission);
    for (size_t k = 0; k < MissionChunks; k++)
        if (chunkChanged[k]) std::memcpy(then + k * MissionChunk, now + k * MissionChunk, chunkSize(k));
}

// The box of the frame under the map that differs from before (empty when
// none).
MapRect groundBox{0, 0, 0, 0};

bool compareGround() {
    int x0, y0, x1, y1;
    groundBox = MapRect{0, 0, 0, 0};
    if (!changedBox(BackBuffer, before, x0, y0, x1, y1)) return true;
    groundBox = MapRect{static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(x1 + 1),
                        static_cast<int16_t>(y1 + 1)};
    return false;
}

bool plainGround(const uint8_t* frame) {
    uint8_t plain[MapPartWidth];
    std::memset(plain, frame[0], sizeof plain);
    for (int y = 0; y < MapPartHeight; y++)
        if (std::memcmp(frame + y * FrameWidth, plain, sizeof plain) != 0) return false;
    return true;
}

void takeInputs(Inputs& in, int16_t originColumn, int16_t originRow, int16_t mode) {
    std::memset(&in, 0, sizeof in);
    in.originColumn = originColumn;
    in.originRow = originRow;
    // The map looks the same in the terrain and walls modes (no routes), and
    // in the objects and targets modes (the selected route): a change
    // between those keeps the picture.
    in.mode = mode == ModeWalls ? int16_t{ModeTerrain} : mode == ModeTargets ? int16_t{ModeObjects} : mode;
    in.selectedRoute = listSelection[ModeRoutes];
    std::memcpy(in.terrain, terrainTiles, sizeof in.terrain);
    std::memcpy(in.walls, wallSprites, sizeof in.walls);
    std::memcpy(in.objects, objectSprites, sizeof in.objects);
    std::memcpy(in.markers, targetMarkers, sizeof in.markers);
    in.font = editorFont;
    std::memcpy(in.tintA, tintTableA, sizeof in.tintA);
    std::memcpy(in.tintB, tintTableB, sizeof in.tintB);
    saveObjectSlots(in.slots);
}

}  // namespace

bool mapLayerReuse(int16_t originColumn, int16_t originRow, int16_t mode) {
    drawing = comparing = comparingShift = shiftable = patchable = false;
    if (missionPending) {
        takeMission();
        missionPending = false;
    }
    // The plain primitives are the reference the fast paths are checked
    // against: they always draw.
    if (plainDrawing) return false;
    takeInputs(fresh, originColumn, originRow, mode);
    // Each part is compared before it is copied: a view that only moved
    // leaves the mission and the frame under the map as they were.
    const bool inputsSame = std::memcmp(&fresh, &kept, sizeof fresh) == 0;
    const bool missionSame = compareMission();
    const bool frameSame = compareGround();
    drawing = true;
    if (valid && inputsSame && missionSame && frameSame) {
        if (mapLayerChecking) {
            comparing = true;
            return false;
        }
        std::memcpy(BackBuffer, after, FrameSize);
        restoreObjectSlots(slotsAfter);
        drawing = false;
        return true;
    }
    // Only the view moved (the slots count the objects of the cells in view).
    if (valid && !inputsSame && missionSame && frameSame && groundPlain) {
        Inputs moved;
        std::memcpy(&moved, &fresh, sizeof moved);
        moved.originColumn = kept.originColumn;
        moved.originRow = kept.originRow;
        std::memcpy(&moved.slots, &kept.slots, sizeof moved.slots);
        shiftable = std::memcmp(&moved, &kept, sizeof moved) == 0;
        shiftColumns = static_cast<int16_t>(originColumn - kept.originColumn);
        shiftRows = static_cast<int16_t>(originRow - kept.originRow);
    }
    // Only the mission (the object slots count its objects) or the frame
    // under the map changed: what they reach is drawn again.
    if (valid && !(missionSame && frameSame)) {
        Inputs same;
        std::memcpy(&same, &fresh, sizeof same);
        std::memcpy(&same.slots, &kept.slots, sizeof same.slots);
        patchable = std::memcmp(&same, &kept, sizeof same) == 0;
    }
    valid = false;
    if (!inputsSame) std::memcpy(&kept, &fresh, sizeof kept);  // padding too, as compared
    // The caller may compare the old mission with the new one first.
    if (!missionSame && patchable) missionPending = true;
    if (!missionSame && !patchable) takeMission();
    if (!frameSame) {
        std::memcpy(before, BackBuffer, FrameSize);
        groundPlain = plainGround(before);
    }
    return false;
}

bool mapLayerShift(int16_t& columns, int16_t& rows) {
    if (!shiftable || !drawing || comparing) return false;
    columns = shiftColumns;
    rows = shiftRows;
    return true;
}

namespace {

// Checking: the picture made another way (how) is kept aside, and the caller
// draws the map in full on the same ground for mapLayerKeep to compare.
bool checkMadePicture(const char* how) {
    if (!mapLayerChecking) return false;
    std::memcpy(shifted, BackBuffer, FrameSize);
    saveObjectSlots(slotsShifted);
    std::memcpy(BackBuffer, before, FrameSize);
    restoreObjectSlots(fresh.slots);
    comparing = comparingShift = true;
    madeBy = how;
    return true;
}

}  // namespace

bool mapLayerShiftFill(const MapRect& keep) {
    if (!shiftable || !drawing || comparing) return false;
    shiftable = false;
    const int dx = shiftColumns * 21, dy = shiftRows * 17;
    for (int y = keep.y0; y < keep.y1; y++)
        std::memcpy(BackBuffer + y * FrameWidth + keep.x0, after + (y + dy) * FrameWidth + keep.x0 + dx,
                    static_cast<size_t>(keep.x1 - keep.x0));
    return checkMadePicture("shifted");
}

bool mapLayerPatchable() { return patchable && drawing && !comparing; }

const Mission& mapLayerKeptMission() { return keptMission; }

namespace {

// Copies the rows [y0, y1) of [x0, x1) from one frame to another.
void copyPart(uint8_t* to, const uint8_t* from, int x0, int y0, int x1, int y1) {
    if (x1 <= x0) return;
    for (int y = y0; y < y1; y++)
        std::memcpy(to + y * FrameWidth + x0, from + y * FrameWidth + x0, static_cast<size_t>(x1 - x0));
}

}  // namespace

MapRect mapLayerGroundChange() { return groundBox; }

void mapLayerPatchFill(const MapRect& part) {
    if (!mapLayerPatchable()) return;
    // Inside part the frame keeps the ground it has now.
    copyPart(BackBuffer, after, 0, 0, FrameWidth, part.y0);
    copyPart(BackBuffer, after, 0, part.y1, FrameWidth, FrameHeight);
    copyPart(BackBuffer, after, 0, part.y0, part.x0, part.y1);
    copyPart(BackBuffer, after, part.x1, part.y0, FrameWidth, part.y1);
}

bool mapLayerPatchDone(const MapRect& part, const MapRect& spill) {
    if (!mapLayerPatchable()) return false;
    patchable = false;
    patched = true;
    patchSpill = spill;
    // What was drawn into part reaches no further than spill: outside part
    // the kept picture holds.
    copyPart(BackBuffer, after, spill.x0, spill.y0, spill.x1, part.y0);
    copyPart(BackBuffer, after, spill.x0, part.y1, spill.x1, spill.y1);
    copyPart(BackBuffer, after, spill.x0, part.y0, part.x0, part.y1);
    copyPart(BackBuffer, after, part.x1, part.y0, spill.x1, part.y1);
    return checkMadePicture("patched");
}

void mapLayerKeep() {
    if (missionPending) {
        takeMission();
        missionPending = false;
    }
    if (!drawing) return;
    drawing = false;
    if (comparing) {
        ObjectSlotState slots;
        saveObjectSlots(slots);
        const uint8_t* picture = comparingShift ? shifted : after;
        const ObjectSlotState& left = comparingShift ? slotsShifted : slotsAfter;
        if (std::memcmp(BackBuffer, picture, FrameSize) != 0 || std::memcmp(&slots, &left, sizeof slots) != 0) {
            std::fprintf(stderr, "The %s map picture differs from the map drawn again.\n",
                         comparingShift ? madeBy : "kept");
            std::abort();
        }
        comparing = false;
        if (!comparingShift) return;
        comparingShift = false;
    }
    // A patched frame differs from the kept picture only inside its spill.
    if (patched)
        copyPart(after, BackBuffer, patchSpill.x0, patchSpill.y0, patchSpill.x1, patchSpill.y1);
    else
        std::memcpy(after, BackBuffer, FrameSize);
    patched = false;
    saveObjectSlots(slotsAfter);
    valid = true;
}

namespace {
uint32_t spriteGeneration = 0;
}

void mapLayerForget() {
    valid = drawing = comparing = comparingShift = shiftable = patchable = patched = false;
    spriteGeneration++;
}

uint32_t mapLayerSpriteGeneration() { return spriteGeneration; }
