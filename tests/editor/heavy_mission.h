// The heaviest mission the editor lets a designer make: a 100 x 25 map full of
// terrain and walls, 199 objects crowded into the starting view, 49 routes of
// 98 points and 29 targets of all kinds. Shared by the screen tests and the
// benchmark.
#pragma once

#include "mission/mission.h"

inline void buildHeavyMission(Mission& m) {
    resetMission(m);
    m.width = 100;
    m.height = 25;
    for (int c = 0; c < m.width * m.height; c++) {
        m.terrainPlane[c] = static_cast<uint8_t>(c % TerrainKinds);
        m.bottomWallPlane[c] = static_cast<uint8_t>(c * 7 % WallKinds + 1);
        m.rightWallPlane[c] = static_cast<uint8_t>(c * 11 % WallKinds + 1);
    }
    // 35 cells of the first view with five or six objects each, every slot in use.
    for (int n = 0; n < MaxObjects; n++) {
        const int cell = n % 35;
        m.objects[n] = {static_cast<uint8_t>(cell % 7 * 2), static_cast<uint8_t>(cell / 7 * 2),
                        objectTypeCodes[n % ObjectKinds]};
        m.routeNumbers[n] = static_cast<uint8_t>(n % MaxRoutes + 1);
    }
    m.objectCount = MaxObjects;
    for (int r = 0; r < MaxRoutes; r++) {
        Route& route = m.routes[r];
        route.pointCount = MaxRoutePoints;
        for (int p = 0; p < MaxRoutePoints; p++) {
            route.x[p] = static_cast<int16_t>((r * 2 + p) % 30);
            route.y[p] = static_cast<int16_t>((r + p * 3) % 25);
        }
    }
    m.routeCount = MaxRoutes;
    for (int t = 0; t < MaxTargets; t++) {
        const uint8_t kind = static_cast<uint8_t>(t % 3);
        const int16_t reference =
            kind == TargetGo ? static_cast<int16_t>((t % 14) * 256 + t % 10) : static_cast<int16_t>(t * 6 % MaxObjects);
        m.targets[t] = {kind, reference, static_cast<uint8_t>(kind == TargetGo ? 1 : 0)};
    }
    m.targetCount = MaxTargets;
}
