// The cost of one pass of the main loop on the heaviest mission, in each of the
// five modes, at rest and while the view moves, beside the floor every pass
// pays anyway: clearing the 64000-byte frame and copying it out once. Also the
// start-up up to the first frames.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "../tests/editor/heavy_mission.h"
#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/platform.h"
#include "devices/platform_headless.h"
#include "editor/editor.h"
#include "editor/problemmark.h"
#include "editor/routeboxes.h"
#include "editor/selection.h"
#include "editor/strokes.h"
#include "graphics/frame.h"
#include "resources/archive.h"

namespace {

// The pointer rests over the crowded part of the map with no button down.
ScriptStep restingPointer() { return stepAt(95, 60); }

void startHeadless() {
    headlessInstall();
    setResourceFile(TEST_RES_PATH);
    resetMission(mission);
    installKeyboardHandler();
    ScriptStep key = restingPointer();
    key.keys = {keyPress(0x39, ' ')};
    headlessScript({restingPointer(), key});
    startEditor();
    headlessClearFrames();
}

// The heaviest mission, its fourth route and fifth target selected.
void startHeavy() {
    startHeadless();
    buildHeavyMission(mission);
    listSelection[ModeRoutes] = 3;
    listSelection[ModeTargets] = 4;
}

// One pass of the main loop with the pointer at step.
void onePass(const ScriptStep& step) {
    headlessAppend(step);
    mainLoopPass();
    headlessClearFrames();
    benchmark::ClobberMemory();
}

const char* modeName(int64_t mode) {
    static const char* names[5] = {"terrain", "walls", "objects", "routes", "targets"};
    return mode >= 0 && mode < 5 ? names[mode] : "?";
}

void BM_FloorClearAndCopy(benchmark::State& state) {
    startHeadless();
    for (auto _ : state) {
        clearFrame(BackBuffer, 100);
        flipFrame(BackBuffer);  // the headless present copies the frame
        headlessClearFrames();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloorClearAndCopy);

// The view moves by (columns, rows) every pass and back the next: by a cell,
// the picture kept from the pass before is shifted and what it does not
// cover drawn again (what scrolling costs); by more than the view shows,
// the map is drawn in full.
void heavyMissionPasses(benchmark::State& state, int columns, int rows) {
    startHeavy();
    currentMode = static_cast<int16_t>(state.range(0));
    const int16_t row = scrollRow;  // the view's first row is the map's
    int n = 0;
    for (auto _ : state) {
        const bool there = n++ & 1;
        scrollColumn = static_cast<int16_t>(12 + (there ? columns : 0));
        scrollRow = static_cast<int16_t>(row + (there ? rows : 0));
        onePass(restingPointer());
    }
    state.SetLabel(modeName(state.range(0)));
}

void BM_MainLoopPass(benchmark::State& state) { heavyMissionPasses(state, 0, 0); }
BENCHMARK(BM_MainLoopPass)->DenseRange(0, 4);

void BM_MainLoopPassRedraw(benchmark::State& state) { heavyMissionPasses(state, 1, 0); }
BENCHMARK(BM_MainLoopPassRedraw)->DenseRange(0, 4);

void BM_MainLoopPassRedrawRows(benchmark::State& state) { heavyMissionPasses(state, 0, 1); }
BENCHMARK(BM_MainLoopPassRedrawRows)->DenseRange(0, 4);

// A pass after an edit at the pointer, each mode's own, undone and done in
// turn: a cell painted, a wall set, an object moved to the next cell, a
// point of the selected route moved, a GO target moved. Only the part of
// the map the edit reaches is drawn again.
void BM_MainLoopPassEdit(benchmark::State& state) {
    startHeavy();
    const int16_t mode = static_cast<int16_t>(state.range(0));
    currentMode = mode;
    scrollColumn = 12;
    const int cell = 4 * mission.width + 6;  // in view
    int n = 0;
    for (auto _ : state) {
        const bool on = n++ & 1;
        switch (mode) {
            case ModeTerrain: mission.terrainPlane[cell] = static_cast<uint8_t>(on ? 3 : 4); break;
            case ModeWalls: mission.bottomWallPlane[cell] = static_cast<uint8_t>(on ? 0 : 2); break;
            case ModeObjects: mission.objects[150].x = static_cast<uint8_t>(on ? 8 : 9); break;
            case ModeRoutes: mission.routes[3].x[6] = static_cast<int16_t>(on ? 5 : 6); break;
            default: mission.targets[2].reference = static_cast<int16_t>(on ? 0x0604 : 0x0704); break;
        }
        onePass(restingPointer());
    }
    state.SetLabel(modeName(state.range(0)));
}
BENCHMARK(BM_MainLoopPassEdit)->DenseRange(0, 4);

// Painting with the button held, as a designer drags over the map: the
// pointer moves a cell along a row every pass, so each pass paints a cell
// through the tools and the edit history; at the row's end the row is put
// back as it was (one pass in 13 draws the whole row again).
void BM_PaintDrag(benchmark::State& state) {
    startHeadless();
    buildHeavyMission(mission);
    currentMode = ModeTerrain;
    listSelection[ModeTerrain] = 5;
    scrollColumn = 12;
    uint8_t row[14];
    const int first = 3 * mission.width;  // the view's row 3, from column 1
    std::memcpy(row, mission.terrainPlane + first + 1, sizeof row);
    int n = 0;
    for (auto _ : state) {
        const int i = n++ % 13;
        if (i == 0) std::memcpy(mission.terrainPlane + first + 1, row, sizeof row);
        onePass(stepAt(static_cast<int16_t>(i * 21 + 10), 3 * 17 + 8, 1));
    }
    int painted = 0;
    for (int c = 1; c <= 13; c++) painted += mission.terrainPlane[first + c] == 5;
    state.counters["painted"] = painted;
}
BENCHMARK(BM_PaintDrag);

// Another terrain chosen every pass: its name under the map changes, and
// only what of the map reaches that strip is drawn again.
void BM_MainLoopPassNameChanges(benchmark::State& state) {
    startHeadless();
    buildHeavyMission(mission);
    currentMode = ModeTerrain;
    int n = 0;
    for (auto _ : state) {
        listSelection[ModeTerrain] = static_cast<int8_t>(n++ & 1 ? 2 : 5);
        onePass(restingPointer());
    }
}
BENCHMARK(BM_MainLoopPassNameChanges);

// A map drawn again in full, the view having jumped further than it shows
// (as a jump of the view, opening a mission, or a change of the selected
// route or into or out of the routes mode costs).
void BM_MainLoopPassFull(benchmark::State& state) { heavyMissionPasses(state, 15, 0); }
BENCHMARK(BM_MainLoopPassFull)->DenseRange(0, 4);

// Walking the routes' boxes for the passes that shift the picture, once
// after each change of the routes: the first scroll after a route is edited.
void BM_RouteBoxesWalk(benchmark::State& state) {
    startHeadless();
    buildHeavyMission(mission);
    listSelection[ModeRoutes] = 3;
    currentMode = ModeRoutes;
    const MapRect keep{8, 0, 273, 170};
    int n = 0;
    for (auto _ : state) {
        listSelection[ModeRoutes] = static_cast<int8_t>(3 + (n++ & 1));  // the boxes are walked again
        routeBoxesAround(1, 0, ModeRoutes, keep, BackBuffer);
        benchmark::ClobberMemory();
    }
    state.counters["boxes"] = routeBoxesKept();
}
BENCHMARK(BM_RouteBoxesWalk)->Unit(benchmark::kMicrosecond);

// The view moving a column every pass under each thing drawn over the map:
// a selection frame, a floating stamp, a stroke's preview, the doctor's mark
// on a cell; in the terrain and the routes mode.
void BM_MainLoopPassRedrawUnder(benchmark::State& state) {
    startHeadless();
    buildHeavyMission(mission);
    listSelection[ModeRoutes] = 3;
    currentMode = static_cast<int16_t>(state.range(1));
    const int64_t over = state.range(0);
    if (over == 0 || over == 1) {
        selectionDragBegin(14, 2);
        selectionDragTo(19, 6);
        selectionDragFinish(19, 6);
        if (over == 1 && !(copySelection() && pasteBegin())) state.SkipWithError("no stamp");
    } else if (over == 2) {
        if (!strokeBegin(14, 3, true)) state.SkipWithError("no stroke");
        strokeDragTo(20, 7);
    } else {
        MissionProblem problem{};
        problem.column = 16;
        problem.row = 4;
        problem.route = problem.target = -1;
        goToProblem(problem);
        currentMode = static_cast<int16_t>(state.range(1));
    }
    int n = 0;
    for (auto _ : state) {
        scrollColumn = static_cast<int16_t>(24 + (n++ & 1));
        onePass(restingPointer());
    }
    const bool on[4] = {selectionActive(), stampFloating(), strokeUnderWay(), problemMarkShowing()};
    if (!on[over]) state.SkipWithError("the overlay went");
    static const char* names[4] = {"selection", "stamp", "stroke", "doctor"};
    state.SetLabel(std::string(names[over]) + (state.range(1) == ModeRoutes ? " routes" : " terrain"));
}
// Strokes are drawn in the terrain and walls modes only.
BENCHMARK(BM_MainLoopPassRedrawUnder)
    ->Args({0, ModeTerrain})
    ->Args({1, ModeTerrain})
    ->Args({2, ModeTerrain})
    ->Args({3, ModeTerrain})
    ->Args({0, ModeRoutes})
    ->Args({1, ModeRoutes})
    ->Args({3, ModeRoutes});

// A floating stamp following the pointer a cell each pass, the map at rest:
// inside the view its picture is drawn once; along the right edge the view
// cuts it anew at every cell, so its picture is drawn again every pass.
void BM_StampFollowsThePointer(benchmark::State& state) {
    startHeadless();
    buildHeavyMission(mission);
    selectionDragBegin(14, 2);
    selectionDragTo(19, 6);
    selectionDragFinish(19, 6);
    if (!(copySelection() && pasteBegin())) state.SkipWithError("no stamp");
    const bool edge = state.range(0) == 1;
    int n = 0;
    for (auto _ : state) {
        const int column = edge ? 9 + (n++ & 1) : 2 + (n++ & 1);
        onePass(stepAt(static_cast<int16_t>(column * 21 + 5), 60));
    }
    if (!stampFloating()) state.SkipWithError("the stamp went");
    state.SetLabel(edge ? "cut by the edge" : "inside the view");
}
BENCHMARK(BM_StampFollowsThePointer)->Arg(0)->Arg(1);

// From the program's start to its first frame and the help picture's, with
// every sprite and the font read from the archive.
void BM_StartUpToFirstFrames(benchmark::State& state) {
    for (auto _ : state) {
        startHeadless();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StartUpToFirstFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
