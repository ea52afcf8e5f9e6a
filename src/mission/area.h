// A rectangle of the map taken as one thing: its terrain, the four sides of
// each of its cells, and the objects standing in it. GO targets and route
// points belong to the mission, not to an area: they are never copied,
// cleared or moved with one.
#pragma once

#include <cstdint>
#include <string>

#include "mission/mission.h"

constexpr int AreaSideCapacity = 100;  // a map is at most 100 cells a side

struct AreaObject {
    uint8_t column, row;  // relative to the area's top-left cell
    uint8_t type;
    uint8_t route;  // units only; items carry 0
};

struct Area {
    int16_t width = 0, height = 0;  // 0 x 0: no area
    // The bottom edges of the row above and the right edges of the column to
    // the left; absent when the area lay against the map's top or left side.
    bool hasTop = false, hasLeft = false;
    uint8_t top[AreaSideCapacity];
    uint8_t left[AreaSideCapacity];
    uint8_t terrain[MapCapacity];  // width x height, row by row
    uint8_t bottom[MapCapacity];
    uint8_t right[MapCapacity];
    int16_t objectCount = 0;
    AreaObject objects[ObjectCapacity];
};

// The rectangle of cells with its top-left cell at (column, row), clipped to
// the map. False (and out emptied) when nothing of it lies on the map.
bool copyArea(const Mission& m, int column, int row, int width, int height, Area& out);

// Why a paste cannot be made, or PasteFits.
enum PasteStatus : uint8_t { PasteFits, PasteEmpty, PasteOffMap, PasteTooManyObjects, PasteFullCell, PasteNoCommando };
struct PasteCheck {
    PasteStatus status;
    int objectsOver;  // objects more than fit, for PasteTooManyObjects
};
// Objects a paste adds: the area's, without a COMMANDO.
int pastedObjectCount(const Area& a);
PasteCheck checkPaste(const Mission& m, const Area& a, int column, int row);
// The panel's words for a refusal, in the font's capitals.
std::string pasteRefusalText(const PasteCheck& check);
// Places the area with its top-left cell at (column, row) after checkPaste
// said it fits: terrain and every edge the area holds are overwritten (an
// empty edge clears the wall beneath), its objects are added after those
// already in their cells. Units take their own route when keepRoutes, else
// unitRoute; items take 0.
void pasteArea(Mission& m, const Area& a, int column, int row, bool keepRoutes, uint8_t unitRoute);

// The area as JSON text, with the keys and values of a mission's export; the
// objects' x and y count from the area's top-left cell.
std::string areaToJson(const Area& a);
// Reads such a text; false (out untouched) when it is not a sound area.
bool areaFromJson(const std::string& text, Area& out);
