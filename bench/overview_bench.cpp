// The whole-map overview beside the normal pass on the heaviest mission, and
// flood fill of the largest maps.
#include <benchmark/benchmark.h>

#include "../tests/editor/heavy_mission.h"
#include "devices/keyboard.h"
#include "devices/platform.h"
#include "devices/platform_headless.h"
#include "editor/editor.h"
#include "editor/overview.h"
#include "mission/terrainfill.h"
#include "resources/archive.h"

namespace {

ScriptStep restingPointer() { return stepAt(95, 60); }

void startWithHeavyMission() {
    headlessInstall();
    setResourceFile(TEST_RES_PATH);
    resetMission(mission);
    installKeyboardHandler();
    ScriptStep key = restingPointer();
    key.keys = {keyPress(0x39, ' ')};
    headlessScript({restingPointer(), key});
    startEditor();
    headlessClearFrames();
    buildHeavyMission(mission);
    listSelection[ModeRoutes] = 3;
}

// A whole pass of the main loop with the overview in place of the view; the
// label names the map's shape: the heavy mission's 100 x 25, the same cells
// as 50 x 50, and the 100 x 100 a file may hold.
void BM_MainLoopPassOverview(benchmark::State& state) {
    startWithHeavyMission();
    mission.width = static_cast<int16_t>(state.range(0));
    mission.height = static_cast<int16_t>(state.range(1));
    for (int c = 0; c < MapCapacity; c++) {
        mission.terrainPlane[c] = static_cast<uint8_t>(c % TerrainKinds);
        mission.bottomWallPlane[c] = static_cast<uint8_t>(c * 7 % WallKinds + 1);
        mission.rightWallPlane[c] = static_cast<uint8_t>(c * 11 % WallKinds + 1);
    }
    overviewActive = true;
    currentMode = ModeRoutes;
    for (auto _ : state) {
        headlessAppend(restingPointer());
        mainLoopPass();
        headlessClearFrames();
        benchmark::ClobberMemory();
    }
    overviewActive = false;
}
BENCHMARK(BM_MainLoopPassOverview)->Args({100, 25})->Args({50, 50})->Args({100, 100});

// The fill of a whole map, every cell changed: the kinds alternate so that
// each run does the full work.
void BM_FillWholeMap(benchmark::State& state) {
    resetMission(mission);
    mission.width = static_cast<int16_t>(state.range(0));
    mission.height = static_cast<int16_t>(state.range(1));
    uint8_t kind = 1;
    int32_t cells = 0;
    for (auto _ : state) {
        cells = fillTerrain(mission, 0, 0, kind);
        kind = kind == 1 ? 2 : 1;
        benchmark::DoNotOptimize(cells);
    }
    state.counters["cells"] = cells;
}
BENCHMARK(BM_FillWholeMap)->Args({100, 25})->Args({50, 50})->Args({100, 100})->Unit(benchmark::kMicrosecond);

// A winding corridor through half of a 100 x 25 map: walls of another kind
// every second row, open at alternate ends.
void BM_FillWindingCorridor(benchmark::State& state) {
    resetMission(mission);
    mission.width = 100;
    mission.height = 25;
    auto build = [] {
        for (int r = 0; r < 25; r++)
            for (int c = 0; c < 100; c++) {
                const bool wall = r % 2 == 1 && c != ((r / 2) % 2 == 0 ? 99 : 0);
                mission.terrainPlane[r * 100 + c] = wall ? 9 : 1;
            }
    };
    int32_t cells = 0;
    for (auto _ : state) {
        state.PauseTiming();
        build();
        state.ResumeTiming();
        cells = fillTerrain(mission, 0, 0, 2);
        benchmark::DoNotOptimize(cells);
    }
    state.counters["cells"] = cells;
}
BENCHMARK(BM_FillWindingCorridor)->Unit(benchmark::kMicrosecond);

}  // namespace
