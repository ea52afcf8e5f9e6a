// Editor state shared by the main loop, the screen drawing, the side panel,
// the object slots and the tools.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mission/mission.h"

enum EditMode : int16_t { ModeTerrain = 0, ModeWalls = 1, ModeObjects = 2, ModeRoutes = 3, ModeTargets = 4 };
enum PressState : uint8_t { PressIdle = 0, PressHandled = 1, PressAfterDialog = 2 };

extern const int16_t modeButtonX[5];
extern const int16_t modeButtonY[5];
extern const int16_t kindButtonY[3];
// The map width's readout sits below the selected item's name, which runs
// across the panel's top row.
constexpr int16_t WidthReadoutX = 181, WidthReadoutY = 177;
static_assert(WidthReadoutY >= 171 + 5 + 1, "a free row between the name (rows 171..175) and the width");
// The help button below the list's down arrow.
constexpr int16_t HelpButtonLeft = 288, HelpButtonRight = 318, HelpButtonTop = 194, HelpButtonBottom = 199;
// The CHECK button (the mission doctor's list, as F2) beside the object count.
constexpr int16_t CheckButtonLeft = 75, CheckButtonRight = 100, CheckButtonTop = 186, CheckButtonBottom = 195;
constexpr uint8_t ScanF2 = 0x3C;

extern int16_t currentMode;
extern int16_t targetKind;
extern uint8_t pressState;
extern bool quitRequested;
extern int16_t scrollColumn, scrollRow;
extern int16_t viewOriginColumn, viewOriginRow;
extern int16_t hoverColumn, hoverRow;
extern int8_t listScroll[5];
extern int8_t listSelection[5];
extern int8_t listLength[5];
// As the file is called, whatever its length (a name given on the command line).
extern char missionFileName[256];
// The name of a mission never opened or saved: no file selector can give it
// (it is no "*.MAP" name, and "_" cannot be typed).
constexpr char UnnamedMissionFile[] = "_TEMP.MIS";
extern char fileNameArea[100][13];

// Sprite tables (null = empty slot, drawn as nothing).
extern uint8_t* terrainTiles[TerrainKinds];
extern uint8_t* wallSprites[WallKinds][2];  // [kind][0 horizontal, 1 vertical]
extern uint8_t* objectSprites[ObjectTypeCodeCount];
extern uint8_t* targetMarkers[3];
extern uint8_t* menuSprite;
extern uint8_t* pntsSprite;
extern uint8_t* menu2Sprite;
extern uint8_t* cursorSprite;
extern uint8_t* modebtnSprite;
extern uint8_t* uusimenuSprite;
extern uint8_t* setmenuSprite;
extern uint8_t* tarbtnSprite;

// Object slots of a view cell.
extern int8_t cellObjectCount[14][10];
extern const int8_t slotOffsetX[7];
extern const int8_t slotOffsetY[7];

// Resets every piece of editor state above to its start value (for tests and start-up).
void resetEditorState();

void loadMapSprites();
void countObjectsPerCell(int16_t originColumn, int16_t originRow);
int16_t findObjectInCell(int16_t column, int16_t row, int16_t n);
int16_t pickObjectAt(int16_t column, int16_t row, int16_t px, int16_t py);
// The slot (0..6) of the next object of view cell (i, j), taken in array order
// after countObjectsPerCell; uses up one count of the cell. A cell of more than
// seven objects puts its first six in slots 6..1 and all the rest in slot 0, the
// last of them on top.
int16_t takeObjectSlot(int16_t i, int16_t j);
// Everything the slot counting keeps, so a picture of the map drawn earlier can
// stand in for drawing it again, leaving the slots as the drawing would have.
struct ObjectSlotState {
    int16_t total[14][10];
    int16_t taken[14][10];
    int8_t shown[14][10];
};
void saveObjectSlots(ObjectSlotState& s);
void restoreObjectSlots(const ObjectSlotState& s);
// The view cell (i, j) of an object when it stands inside the 14 x 10 view.
bool objectViewCell(const ObjectEntry& o, int16_t originColumn, int16_t originRow, int16_t& i, int16_t& j);

// Bounded lookups. A loaded mission may hold counts, values and references that
// the editor never makes; they draw nothing rather than read past a table.
inline int16_t placedObjects() { return static_cast<int16_t>(boundedCount(mission.objectCount, ObjectCapacity)); }
// Where the view at origin draws a route point: the middle of its cell, in
// frame pixels. A leg with an end farther out than RouteFarAway either way is
// not drawn, which also keeps its pixels within 16 bits.
inline int routePointX(int column, int originColumn) { return (column - originColumn) * 21 + 10; }
inline int routePointY(int row, int originRow) { return (row - originRow) * 17 + 8; }
constexpr int RouteFarAway = 8000;
inline const uint8_t* terrainTileOf(uint8_t kind) { return kind < TerrainKinds ? terrainTiles[kind] : nullptr; }
// piece 0 horizontal (bottom edge), 1 vertical (right edge); wall 0 is no wall.
inline const uint8_t* wallPieceOf(uint8_t wall, int piece) {
    return wall >= 1 && wall <= WallKinds ? wallSprites[wall - 1][piece & 1] : nullptr;
}
inline const uint8_t* objectSpriteOf(uint8_t typeCode) {
    return typeCode < ObjectTypeCodeCount ? objectSprites[typeCode] : nullptr;
}
inline const uint8_t* targetMarkerOf(uint8_t kind) { return kind < 3 ? targetMarkers[kind] : nullptr; }
// The placed object an ELIMINATE or TAKE target names, or null when it names none.
inline const ObjectEntry* targetObject(const Target& t) {
    if (t.kind > TargetTake || t.reference < 0 || t.reference >= placedObjects()) return nullptr;
    return &mission.objects[t.reference];
}
// The map cell a target marks in mission m: a GO target's own cell, or the
// cell of the object an ELIMINATE or TAKE target names (as signed bytes, as
// the view tests read objects). False when it marks none.
inline bool targetCellIn(const Mission& m, const Target& t, int& column, int& row) {
    if (t.kind == TargetGo) {
        const uint16_t cell = static_cast<uint16_t>(t.reference);
        column = cell >> 8;
        row = cell & 0xFF;
        return true;
    }
    if (t.kind > TargetTake || t.reference < 0 || t.reference >= boundedCount(m.objectCount, ObjectCapacity))
        return false;
    column = static_cast<int8_t>(m.objects[t.reference].x);
    row = static_cast<int8_t>(m.objects[t.reference].y);
    return true;
}
inline bool targetCell(const Target& t, int& column, int& row) { return targetCellIn(mission, t, column, row); }

void drawEditorScreen(int16_t originColumn, int16_t originRow, int16_t mode, int16_t kind);
void drawSidePanel(int16_t first, int16_t mode);

// Tools of one main-loop pass.
void leftClickMapTool();
void rightClickMapTool();
void leftClickList();
void rightClickList();
void removeObject(int16_t index);

// Start-up, the main loop, and the whole program.
void startEditor();      // start-up steps up to the main loop
void mainLoopPass();     // one pass of the main loop
void runMainLoop();      // passes until Escape has been seen
int editorMain(int argc, char** argv);
// Where the frame's 64000 bytes come from; tests make it fail.
extern void* (*backBufferAllocator)(size_t size);
