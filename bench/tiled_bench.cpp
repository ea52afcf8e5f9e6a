// The Tiled bridge and the diff on the largest mission a file holds: the map's
// text written and read back (the atlas picture aside), and a dump and a diff.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "mission/mission.h"
#include "resources/archive.h"
#include "tools/missiondiff.h"
#include "tools/tiled_map.h"

namespace {

// A 100 x 100 map with every count at what the editor allows.
void fillLargest(Mission& m) {
    resetMission(m);
    m.width = 100;
    m.height = 100;
    for (int i = 0; i < MapCapacity; i++) {
        m.terrainPlane[i] = uint8_t(i % TerrainKinds);
        m.bottomWallPlane[i] = uint8_t(i % 7 == 0 ? 1 + i % WallKinds : 0);
        m.rightWallPlane[i] = uint8_t(i % 5 == 0 ? 1 + i % WallKinds : 0);
    }
    m.routeCount = MaxRoutes;
    for (int r = 0; r < MaxRoutes; r++) {
        m.routes[r].pointCount = MaxRoutePoints;
        for (int p = 0; p < MaxRoutePoints; p++) {
            m.routes[r].x[p] = int16_t(p);
            m.routes[r].y[p] = int16_t(r);
        }
    }
    m.objectCount = MaxObjects;
    for (int i = 0; i < MaxObjects; i++) {
        m.objects[i] = {uint8_t(i % 100), uint8_t(i / 2), objectTypeCodes[i % ObjectKinds]};
        m.routeNumbers[i] = isUnit(m.objects[i].type) ? uint8_t(i % (MaxRoutes + 1)) : 0;
    }
    m.targetCount = MaxTargets;
    for (int t = 0; t < MaxTargets; t++) m.targets[t] = {uint8_t(t % 3), int16_t(t), 0};
    std::memset(m.briefingLine1, 'A', MaxBriefingTyped);
    m.briefingLine1[MaxBriefingTyped] = '\0';
}

void loadSprites() {
    static bool loaded = false;
    if (loaded) return;
    setResourceFile(TEST_RES_PATH);
    uint8_t palette[768];
    std::string error;
    loaded = loadRenderResources(palette, error);
}

void BM_TiledExportLargest(benchmark::State& state) {
    loadSprites();
    static Mission m;
    fillLargest(m);
    std::string text, error;
    for (auto _ : state) {
        if (!tiledMapText(m, text, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_TiledExportLargest)->Unit(benchmark::kMillisecond);

// The atlas picture, the same for every map: drawn and encoded once per export.
void BM_TiledAtlas(benchmark::State& state) {
    loadSprites();
    uint8_t palette[768] = {};
    std::vector<uint8_t> png;
    std::string error;
    for (auto _ : state) {
        Canvas atlas;
        buildTileAtlas(atlas);
        if (!encodePng(atlas, palette, 1, png, error, true)) state.SkipWithError(error.c_str());
    }
    state.counters["bytes"] = double(png.size());
}
BENCHMARK(BM_TiledAtlas)->Unit(benchmark::kMillisecond);

void BM_TiledImportLargest(benchmark::State& state) {
    loadSprites();
    static Mission m, back;
    fillLargest(m);
    std::string text, error;
    tiledMapText(m, text, error);
    for (auto _ : state) {
        JsonReport report;
        if (!missionFromTiledText(text, false, back, report)) state.SkipWithError("import refused");
    }
}
BENCHMARK(BM_TiledImportLargest)->Unit(benchmark::kMillisecond);

void BM_DiffLargest(benchmark::State& state) {
    static Mission a, b;
    fillLargest(a);
    fillLargest(b);
    // Every object shuffled as a save does, a few moved, a cell and a route point changed.
    std::reverse(b.objects, b.objects + b.objectCount);
    std::reverse(b.routeNumbers, b.routeNumbers + b.objectCount);
    for (int i = 0; i < 10; i++) b.objects[i * 7].x = uint8_t((b.objects[i * 7].x + 3) % 100);
    b.terrainPlane[4321] = uint8_t((b.terrainPlane[4321] + 1) % TerrainKinds);
    b.routes[3].x[5] = 77;
    size_t lines = 0;
    for (auto _ : state) lines = missionDiff(a, b).size();
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_DiffLargest)->Unit(benchmark::kMillisecond);

void BM_DumpLargest(benchmark::State& state) {
    static Mission m;
    fillLargest(m);
    for (auto _ : state) benchmark::DoNotOptimize(missionDump(m).size());
}
BENCHMARK(BM_DumpLargest)->Unit(benchmark::kMillisecond);

}  // namespace
