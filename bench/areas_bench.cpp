// Areas and strokes on the heaviest mission (a 100 x 25 map, 199 objects):
// a copy and a paste of the whole map, replace-all and a whole-map
// rectangle, and passes of the main loop with a 14 x 10 stamp floating or a
// stroke previewed, to set beside the plain passes of editor_bench.cpp.
#include <benchmark/benchmark.h>

#include "../tests/editor/heavy_mission.h"
#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/platform_headless.h"
#include "editor/editor.h"
#include "editor/selection.h"
#include "editor/strokes.h"
#include "mission/area.h"
#include "resources/archive.h"

namespace {

Area area;
Mission target;

void BM_CopyWholeMap(benchmark::State& state) {
    buildHeavyMission(mission);
    for (auto _ : state) {
        copyArea(mission, 0, 0, mission.width, mission.height, area);
        benchmark::DoNotOptimize(area.objectCount);
    }
    state.SetLabel(std::to_string(area.objectCount) + " objects");
}
BENCHMARK(BM_CopyWholeMap);

// Checked, then placed over a mission holding only its commando.
void BM_PasteWholeMap(benchmark::State& state) {
    buildHeavyMission(mission);
    copyArea(mission, 0, 0, mission.width, mission.height, area);
    resetMission(target);
    target.width = 100;
    target.height = 25;
    target.objects[0] = ObjectEntry{0, 0, 0};
    target.objectCount = 1;
    if (checkPaste(target, area, 0, 0).status != PasteFits) state.SkipWithError("the paste does not fit");
    for (auto _ : state) {
        target.objectCount = 1;
        const PasteCheck check = checkPaste(target, area, 0, 0);
        if (check.status == PasteFits) pasteArea(target, area, 0, 0, true, 0);
        benchmark::DoNotOptimize(target.objectCount);
    }
    state.SetLabel(std::to_string(target.objectCount - 1) + " objects pasted");
}
BENCHMARK(BM_PasteWholeMap);

void startHeadless() {
    headlessInstall();
    setResourceFile(TEST_RES_PATH);
    resetMission(mission);
    installKeyboardHandler();
    ScriptStep key = stepAt(95, 60);
    key.keys = {keyPress(0x39, ' ')};
    headlessScript({stepAt(95, 60), key});
    startEditor();
    headlessClearFrames();
    buildHeavyMission(mission);
}

// Every cell of one terrain (a fifth of the map's kinds) to another and back.
void BM_ReplaceAll(benchmark::State& state) {
    startHeadless();
    currentMode = ModeTerrain;
    int n = 0;
    for (auto _ : state) {
        listSelection[ModeTerrain] = int8_t(n++ & 1 ? 3 : 4);
        benchmark::DoNotOptimize(replaceAllTerrain(3, 0));
    }
}
BENCHMARK(BM_ReplaceAll);

void BM_WholeMapRectangle(benchmark::State& state) {
    startHeadless();
    currentMode = ModeTerrain;
    listSelection[ModeTerrain] = 5;
    for (auto _ : state) {
        strokeBegin(0, 0, true);
        strokeFinish(mission.width - 1, mission.height - 1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WholeMapRectangle);

// Passes with the pointer resting over the crowded view: 0 a stamp of
// 14 x 10 cells floats, 1 a terrain rectangle, 2 a wall outline and 3 a wall
// run are previewed (each drawn over the kept map picture every pass).
void BM_MainLoopPassMarked(benchmark::State& state) {
    startHeadless();
    const int what = int(state.range(0));
    currentMode = what == 0 || what == 1 ? ModeTerrain : ModeWalls;
    if (what == 0) {
        selectionDragBegin(0, 0);
        selectionDragFinish(13, 9);
        copySelection();
        pasteBegin();
    } else {
        mouseX = 95;
        mouseY = what == 3 ? 64 : 60;  // on a bottom strip for the run
        strokeBegin(1, 1, true);
        strokeDragTo(12, 9);
    }
    for (auto _ : state) {
        headlessAppend(stepAt(95, what == 3 ? 64 : 60));
        mainLoopPass();
        headlessClearFrames();
        benchmark::ClobberMemory();
    }
    static const char* names[4] = {"stamp 14 x 10", "rectangle", "outline", "run"};
    state.SetLabel(names[what]);
}
BENCHMARK(BM_MainLoopPassMarked)->DenseRange(0, 3);

}  // namespace
