// The one mission held in memory, its vocabulary and its standalone edits.
#pragma once

#include <cstdint>

constexpr int MapCapacity = 10000;
constexpr int ObjectCapacity = 1000;
constexpr int RouteCapacity = 100;
constexpr int RoutePointCapacity = 100;
constexpr int TargetCapacity = 100;
constexpr int BriefingCapacity = 100;  // 99 characters and the terminator

// What the editor itself lets a designer make.
constexpr int MaxMapCells = 2500;
constexpr int MaxObjects = 199;
constexpr int MaxObjectsPerCell = 7;
constexpr int MaxRoutes = 49;
constexpr int MaxRoutePoints = 98;
constexpr int MaxTargets = 29;
constexpr int MaxBriefingTyped = 45;

constexpr int TerrainKinds = 19;
constexpr int WallKinds = 29;
constexpr int ObjectKinds = 22;
constexpr int ObjectTypeCodeCount = 38;  // sprite table by type code 0..37

enum : uint8_t { WallEarth = 27, WallInvisible = 28, WallSand = 29 };
enum : uint8_t { TargetEliminate = 0, TargetTake = 1, TargetGo = 2 };

struct ObjectEntry {
    uint8_t x;
    uint8_t y;
    uint8_t type;
};

struct Route {
    int16_t pointCount;
    int16_t x[RoutePointCapacity];
    int16_t y[RoutePointCapacity];
};

struct Target {
    uint8_t kind;
    int16_t reference;
    uint8_t flag;
};

struct Mission {
    char briefingLine1[BriefingCapacity];
    char briefingLine2[BriefingCapacity];
    int16_t timeLimit;
    int16_t derivedTimeLimit;
    int16_t width;
    int16_t height;
    uint8_t terrainPlane[MapCapacity];
    uint8_t bottomWallPlane[MapCapacity];
    uint8_t rightWallPlane[MapCapacity];
    ObjectEntry objects[ObjectCapacity];
    int16_t objectCount;
    uint8_t routeNumbers[ObjectCapacity];
    Route routes[RouteCapacity];
    int16_t routeCount;
    Target targets[TargetCapacity];
    int16_t targetCount;
};

extern Mission mission;

extern const char* const terrainNames[TerrainKinds];
extern const char* const wallNames[WallKinds];
extern const char* const objectNames[ObjectKinds];
extern const uint8_t objectTypeCodes[ObjectKinds];
extern const char* const targetKindNames[3];
// The bottom panel's button that makes each kind (TAKE is TOUCH, GO is CHECKPOINT there).
extern const char* const targetKindButtons[3];

// Start values: a 50 x 50 empty map, everything zero, derived time limit 18.
void resetMission(Mission& m);
inline bool isUnit(uint8_t typeCode) { return typeCode < 20; }
// A count as a file may hold it, kept to what the storage has room for.
inline int boundedCount(int count, int capacity) { return count < 0 ? 0 : (count > capacity ? capacity : count); }
// Plane entries that belong to the map (width x height), never more than the planes hold.
int32_t mapCellCount(const Mission& m);

void clearMission();
void removeLastColumn();
void addColumn();
void toggleWall(int16_t column, int16_t row, uint8_t bottomEdge);
void normaliseWalls();
void normaliseWalls(Mission& m);  // the same on another copy of a mission
void deleteRoute(int16_t route);
void deleteTarget(int16_t target);
// The same on another copy of a mission.
void deleteRoute(Mission& m, int16_t route);
void deleteTarget(Mission& m, int16_t target);
