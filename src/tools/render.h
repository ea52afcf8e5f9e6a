// The whole map drawn as the editor's map view draws its 14 x 10 cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A picture of palette indices of any size, row-major.
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

void canvasInit(Canvas& c, int width, int height, uint8_t colour);
// A Sprite (height byte, 16-bit little-endian width, pixels) at (x, y),
// clipped to the canvas, colour 0 transparent; a null sprite draws nothing.
void canvasDrawSprite(Canvas& c, const uint8_t* sprite, int x, int y);
// Every pixel of the w x h box at (x, y) inside the canvas through table.
void canvasTint(Canvas& c, int x, int y, int w, int h, const uint8_t* table);

struct RenderOptions {
    bool routes = true;
    int selectedRoute = 0;  // drawn as the routes list's selection; -1 for none
};

// Loads the editor's map sprites, font and palette from the resource archive
// in use (setResourceFile) and builds the two tint tables. False, with error
// filled, when the archive cannot be read or has no palette.
bool loadRenderResources(uint8_t palette[768], std::string& error);

// The global mission, 21 x 17 pixels a cell, layered as the editor's map view:
// terrain, walls, objects in their slots, target markers with their numbers,
// then the routes through the tint tables.
void renderMission(Canvas& c, const RenderOptions& options);

// An indexed PNG of the canvas scaled by a whole factor, in memory; colour 0
// see-through when transparentZero.
bool encodePng(const Canvas& c, const uint8_t palette[768], int scale, std::vector<uint8_t>& png, std::string& error,
               bool transparentZero = false);
