// The editor's state and sprite tables, alive for the whole run.
#include <cstring>

#include "editor/editor.h"
#include "editor/listfind.h"
#include "editor/panelnote.h"
#include "editor/problemmark.h"
#include "editor/navigation.h"
#include "editor/overview.h"
#include "editor/gesture.h"
#include "editor/selection.h"
#include "editor/strokes.h"

// Five mode buttons: the x and y of each share an index.
const int16_t modeButtonX[5] = {1, 1, 1, 43, 93};
const int16_t modeButtonY[5] = {175, 183, 191, 175, 175};
const int16_t kindButtonY[3] = {185, 190, 195};

int16_t currentMode = ModeTerrain;
int16_t targetKind = 0;
uint8_t pressState = PressIdle;
bool quitRequested = false;
int16_t scrollColumn = 12, scrollRow = 9;
int16_t viewOriginColumn = 0, viewOriginRow = 0;
int16_t hoverColumn = 0, hoverRow = 0;
// Indexed by mode, 0..4; listLength starts as resetEditorState restores it, and fitListsToMission
// refits the routes and targets lengths to the mission.
int8_t listScroll[5];
int8_t listSelection[5];
int8_t listLength[5] = {19, 29, 22, 0, 0};
char missionFileName[256] = "_TEMP.MIS";  // UnnamedMissionFile
char fileNameArea[100][13];

uint8_t* terrainTiles[TerrainKinds];
uint8_t* wallSprites[WallKinds][2];
uint8_t* objectSprites[ObjectTypeCodeCount];
uint8_t* targetMarkers[3];
uint8_t* menuSprite;
uint8_t* pntsSprite;
uint8_t* menu2Sprite;
uint8_t* cursorSprite;
uint8_t* modebtnSprite;
uint8_t* uusimenuSprite;
uint8_t* setmenuSprite;
uint8_t* tarbtnSprite;

// Indexed [view column][view row]: the map view's pixels 0..285 across and 0..169 down hold 14
// columns of 21 pixels and 10 rows of 17.
int8_t cellObjectCount[14][10];
const int8_t slotOffsetX[7] = {4, 7, 0, 0, 7, 0, 11};
const int8_t slotOffsetY[7] = {3, 0, 9, 0, 9, 3, 3};

// Puts every value above back to its starting value, so the two must be changed together; the
// other parts of the editor reset their own state.
void resetEditorState() {
    currentMode = ModeTerrain;
    targetKind = 0;
    pressState = PressIdle;
    quitRequested = false;
    scrollColumn = 12;
    scrollRow = 9;
    viewOriginColumn = viewOriginRow = 0;
    hoverColumn = hoverRow = 0;
    std::memset(listScroll, 0, sizeof listScroll);
    std::memset(listSelection, 0, sizeof listSelection);
    const int8_t lengths[5] = {19, 29, 22, 0, 0};
    std::memcpy(listLength, lengths, sizeof listLength);
    std::strcpy(missionFileName, UnnamedMissionFile);
    std::memset(fileNameArea, 0, sizeof fileNameArea);
    // Zeroed here, so the view must be counted again before the map tools read it.
    std::memset(cellObjectCount, 0, sizeof cellObjectCount);
    clearPanelNote();
    clearProblemMark();
    overviewActive = false;
    gestureReset();
    selectionReset();
    strokesReset();
    resetNavigation();
    resetListFind();
}
