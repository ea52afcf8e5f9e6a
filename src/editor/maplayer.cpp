#include "editor/maplayer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

constexpr int MapPartWidth = 300, MapPartHeight = 170;

bool plainGround(const uint8_t* frame) {
    for (int y = 0; y < MapPartHeight; y++)
        for (int x = 0; x < MapPartWidth; x++)
            if (frame[y * FrameWidth + x] != frame[0]) return false;
    return true;
}

void takeInputs(Inputs& in, int16_t originColumn, int16_t originRow, int16_t mode) {
    std::memset(&in, 0, sizeof in);
    in.originColumn = originColumn;
    in.originRow = originRow;
    in.mode = mode;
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
    drawing = comparing = comparingShift = shiftable = false;
    // The plain primitives are the reference the fast paths are checked
    // against: they always draw.
    if (plainDrawing) return false;
    takeInputs(fresh, originColumn, originRow, mode);
    // Each part is compared before it is copied: a view that only moved
    // leaves the mission and the frame under the map as they were.
    const bool inputsSame = std::memcmp(&fresh, &kept, sizeof fresh) == 0;
    const bool missionSame = std::memcmp(&mission, &keptMission, sizeof(Mission)) == 0;
    const bool frameSame = std::memcmp(BackBuffer, before, FrameSize) == 0;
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
    valid = false;
    if (!inputsSame) std::memcpy(&kept, &fresh, sizeof kept);  // padding too, as compared
    if (!missionSame) std::memcpy(&keptMission, &mission, sizeof(Mission));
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

bool mapLayerShiftFill(const MapRect& keep) {
    if (!shiftable || !drawing || comparing) return false;
    shiftable = false;
    const int dx = shiftColumns * 21, dy = shiftRows * 17;
    for (int y = keep.y0; y < keep.y1; y++)
        std::memcpy(BackBuffer + y * FrameWidth + keep.x0, after + (y + dy) * FrameWidth + keep.x0 + dx,
                    static_cast<size_t>(keep.x1 - keep.x0));
    if (!mapLayerChecking) return false;
    // Kept aside, and the map drawn in full on the same ground to compare.
    std::memcpy(shifted, BackBuffer, FrameSize);
    saveObjectSlots(slotsShifted);
    std::memcpy(BackBuffer, before, FrameSize);
    restoreObjectSlots(fresh.slots);
    comparing = comparingShift = true;
    return true;
}

void mapLayerKeep() {
    if (!drawing) return;
    drawing = false;
    if (comparing) {
        ObjectSlotState slots;
        saveObjectSlots(slots);
        const uint8_t* picture = comparingShift ? shifted : after;
        const ObjectSlotState& left = comparingShift ? slotsShifted : slotsAfter;
        if (std::memcmp(BackBuffer, picture, FrameSize) != 0 || std::memcmp(&slots, &left, sizeof slots) != 0) {
            std::fprintf(stderr, "The %s map picture differs from the map drawn again.\n",
                         comparingShift ? "shifted" : "kept");
            std::abort();
        }
        comparing = false;
        if (!comparingShift) return;
        comparingShift = false;
    }
    std::memcpy(after, BackBuffer, FrameSize);
    saveObjectSlots(slotsAfter);
    valid = true;
}

namespace {
uint32_t spriteGeneration = 0;
}

void mapLayerForget() {
    valid = drawing = comparing = comparingShift = shiftable = false;
    spriteGeneration++;
}

uint32_t mapLayerSpriteGeneration() { return spriteGeneration; }
