// A mission as a Tiled map, both ways: the .tmx (or Tiled's JSON .tmj), its
// tileset file and one atlas picture of the editor's own map sprites.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mission/mission.h"
#include "tools/mission_json.h"
#include "tools/render.h"

// The tileset every exported map uses, written beside the map.
constexpr char TilesetFileName[] = "mission-tiles.tsx";
constexpr char AtlasFileName[] = "mission-tiles.png";
constexpr char TilesetName[] = "mission-tiles";

// Tiles of the tileset, 21 x 17 pixels each, in this order.
constexpr int TileWidth = 21;
constexpr int TileHeight = 17;
constexpr int TerrainTile0 = 0;                                    // terrain kinds 0..18
constexpr int BottomWallTile0 = TerrainTile0 + TerrainKinds;       // bottom walls 1..29
constexpr int RightWallTile0 = BottomWallTile0 + WallKinds;        // right walls 1..29
constexpr int ObjectTile0 = RightWallTile0 + WallKinds;            // object type codes 0..37
constexpr int MarkerTile0 = ObjectTile0 + ObjectTypeCodeCount;     // target markers by kind
constexpr int DigitTile0 = MarkerTile0 + 3;                        // target numbers' digits 0..9
constexpr int TileCount = DigitTile0 + 10;
constexpr int AtlasColumns = 16;

// The atlas of every tile from the map sprites loaded (loadRenderResources),
// colour 0 transparent.
void buildTileAtlas(Canvas& atlas);
// The tileset file's text.
std::string tilesetText();
// The map's text for m; false, with error filled, for what no tile can show
// (a terrain or wall value beyond the kinds, a type code beyond the sprites,
// a target naming no object).
bool tiledMapText(const Mission& m, std::string& text, std::string& error);

// A map read from TMX (XML) or Tiled's JSON into m, with the JSON import's
// checks. Errors and warnings name the layer and the cell (one-based, column
// then row) or the object. True when there is no error.
bool missionFromTiledText(const std::string& text, bool jsonFormat, Mission& m, JsonReport& report);

// The map, its tileset and the atlas written beside it (the tileset and the
// atlas only when what is there differs); needs the map sprites loaded.
bool exportTiledMap(const Mission& m, const std::string& tmxPath, const uint8_t palette[768], std::string& error);
