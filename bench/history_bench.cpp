// The edit history and the recovery file on the heaviest mission: the time to
// record a step and to take one back, the memory 200 steps hold, and the main
// loop's passes while the recovery file is refreshed (the longest one too).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/editor/heavy_mission.h"
#include "devices/keyboard.h"
#include "devices/platform.h"
#include "devices/platform_headless.h"
#include "editor/closing.h"
#include "editor/editor.h"
#include "editor/history.h"
#include "editor/recovery.h"
#include "editor/undo.h"
#include "resources/archive.h"

namespace {

// One edit of the kind a click makes: a terrain cell of the map changed.
void editCell(int i) {
    const int cell = i % (mission.width * mission.height);
    mission.terrainPlane[cell] = static_cast<uint8_t>((mission.terrainPlane[cell] + 1) % TerrainKinds);
}

void heavyHistory(int steps) {
    buildHeavyMission(mission);
    historyReset();
    for (int i = 0; i < steps; i++) {
        editCell(i);
        historyCommit();
    }
}

// The main loop's commit after a click: one step recorded (the history is
// full, so the oldest goes at the same time).
void BM_RecordAStep(benchmark::State& state) {
    heavyHistory(HistorySteps);
    int i = 0;
    for (auto _ : state) {
        editCell(i++);
        historyCommit();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RecordAStep);

// The pass with no button down and nothing changed: the commit finds no step.
void BM_CommitNothingChanged(benchmark::State& state) {
    heavyHistory(HistorySteps);
    for (auto _ : state) {
        historyCommit();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CommitNothingChanged);

// Ctrl+Z: one step taken back, the lists fitted. Every 200 steps the history
// is walked forward again, outside the timing.
void BM_UndoAStep(benchmark::State& state) {
    heavyHistory(HistorySteps);
    for (auto _ : state) {
        if (historyUndoCount() == 0) {
            state.PauseTiming();
            while (historyRedo()) {
            }
            state.ResumeTiming();
        }
        undoStep();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_UndoAStep);

size_t residentBytes() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// What 200 steps of the heavy mission hold: the history's own count, the
// heap in use and the process's resident memory, each as it grew.
void BM_MemoryOfTwoHundredSteps(benchmark::State& state) {
    for (auto _ : state) {
        buildHeavyMission(mission);
        historyReset();
        malloc_trim(0);
        const size_t heapBefore = mallinfo2().uordblks, residentBefore = residentBytes();
        heavyHistory(HistorySteps);
        state.counters["history_MB"] = static_cast<double>(historyMemoryBytes()) / 1e6;
        state.counters["heap_MB"] = static_cast<double>(mallinfo2().uordblks - heapBefore) / 1e6;
        state.counters["resident_MB"] = static_cast<double>(residentBytes() - residentBefore) / 1e6;
        state.counters["steps"] = historyUndoCount();
    }
}
BENCHMARK(BM_MemoryOfTwoHundredSteps)->Iterations(1)->Unit(benchmark::kMillisecond);

// Main-loop passes on the heavy mission while the recovery file is due on
// every one of them (the mission changes each pass, so every pass writes):
// the mean and the longest pass, beside the same passes with no refresh.
void mainLoopPasses(benchmark::State& state, bool refresh) {
    const std::filesystem::path previous = std::filesystem::current_path();
    char pattern[] = "/tmp/editor-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no scratch directory");
        return;
    }
    std::filesystem::current_path(pattern);
    headlessInstall();
    setResourceFile(TEST_RES_PATH);
    resetMission(mission);
    installKeyboardHandler();
    ScriptStep key = stepAt(95, 60);
    key.keys = {keyPress(0x39, ' ')};
    headlessScript({stepAt(95, 60), key});
    startEditor();
    buildHeavyMission(mission);
    historyReset();
    if (refresh) recoveryStart();
    const int ticksEach = refresh ? static_cast<int>(2 * RecoveryRefreshTicks) : 0;  // two timer ticks a BIOS tick
    std::vector<double> passes;
    passes.reserve(100000);
    int i = 0;
    for (auto _ : state) {
        editCell(i++);
        headlessAppend(stepAt(95, 60, 0, ticksEach));
        const auto start = std::chrono::steady_clock::now();
        mainLoopPass();
        passes.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        headlessClearFrames();
        benchmark::ClobberMemory();
    }
    if (refresh) {
        recoveryWaitForRefresh();
        state.counters["file_written"] = recoveryFileWritten() ? 1 : 0;
        recoveryStop();
    }
    std::sort(passes.begin(), passes.end());
    if (!passes.empty()) {
        state.counters["median_pass_ms"] = passes[passes.size() / 2];
        state.counters["p99_pass_ms"] = passes[passes.size() * 99 / 100];
        state.counters["longest_pass_ms"] = passes.back();
    }
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(pattern);
}

// The main thread's share of a refresh: the mission copied, imaged and
// handed to the writer thread (whose write and fsync are waited for outside
// the timing).
void BM_RefreshStart(benchmark::State& state) {
    const std::filesystem::path previous = std::filesystem::current_path();
    char pattern[] = "/tmp/editor-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no scratch directory");
        return;
    }
    std::filesystem::current_path(pattern);
    headlessInstall();
    buildHeavyMission(mission);
    historyReset();
    recoveryStart();
    int i = 0;
    for (auto _ : state) {
        editCell(i++);
        headlessScript({stepAt(0, 0, 0, 2 * RecoveryRefreshTicks)});
        platform->pump();  // the ticks: a refresh is due
        recoveryPass();
        state.PauseTiming();
        recoveryWaitForRefresh();
        state.ResumeTiming();
    }
    state.counters["file_written"] = recoveryFileWritten() ? 1 : 0;
    recoveryStop();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_RefreshStart)->Unit(benchmark::kMicrosecond);

// What every turn of a dialog now adds: the recovery duty when no refresh is
// due (the file already holds the work), on the heavy mission.
void BM_DialogTurnRecoveryDuty(benchmark::State& state) {
    const std::filesystem::path previous = std::filesystem::current_path();
    char pattern[] = "/tmp/editor-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no scratch directory");
        return;
    }
    std::filesystem::current_path(pattern);
    headlessInstall();
    buildHeavyMission(mission);
    historyReset();
    recoveryStart();
    closingInstall();  // the dialogs' duty, as the program installs it
    editCell(0);
    recoveryPass();  // the first change is kept at once
    recoveryWaitForRefresh();
    for (auto _ : state) runDialogDuty();
    state.counters["file_written"] = recoveryFileWritten() ? 1 : 0;
    recoveryStop();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_DialogTurnRecoveryDuty)->Unit(benchmark::kMicrosecond);

void BM_PassWithoutRefresh(benchmark::State& state) { mainLoopPasses(state, false); }
BENCHMARK(BM_PassWithoutRefresh)->Unit(benchmark::kMicrosecond);
void BM_PassWithRefreshDue(benchmark::State& state) { mainLoopPasses(state, true); }
BENCHMARK(BM_PassWithRefreshDue)->Unit(benchmark::kMicrosecond);

}  // namespace
