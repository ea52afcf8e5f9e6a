// Reading and writing the largest missions: the reader on bytes in memory, and
// a whole save, which waits for the disk before it replaces the old file.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "mission/mission.h"
#include "mission/missionfile.h"

namespace {

// Every count at what the editor allows, on the largest map a file may hold.
void fillLargestMission() {
    resetMission(mission);
    mission.width = 100;
    mission.height = 100;
    // Every cell of the capacity gets a terrain kind cycling through TerrainKinds, and every
    // seventh cell a bottom wall of kind 1 + i % WallKinds, while the other cells get 0.
    for (int i = 0; i < MapCapacity; i++) {
        mission.terrainPlane[i] = uint8_t(i % TerrainKinds);
        mission.bottomWallPlane[i] = uint8_t(i % 7 == 0 ? 1 + i % WallKinds : 0);
    }
    mission.routeCount = MaxRoutes;
    for (int r = 0; r < MaxRoutes; r++) {
        mission.routes[r].pointCount = MaxRoutePoints;
        for (int p = 0; p < MaxRoutePoints; p++) {
            mission.routes[r].x[p] = int16_t(p);
            mission.routes[r].y[p] = int16_t(r);
        }
    }
    mission.objectCount = MaxObjects;
    for (int i = 0; i < MaxObjects; i++) {
        // Objects take x from 0 to 99 and y as i / 2, their types cycling through objectTypeCodes;
        // route numbers run from 0 to MaxRoutes, since the modulus is MaxRoutes + 1.
        mission.objects[i] = {uint8_t(i % 100), uint8_t(i / 2), objectTypeCodes[i % ObjectKinds]};
        mission.routeNumbers[i] = uint8_t(i % (MaxRoutes + 1));
    }
    mission.targetCount = MaxTargets;
    for (int t = 0; t < MaxTargets; t++) mission.targets[t] = {uint8_t(t % 3), int16_t(t), 0};
    // MaxBriefingTyped letters and then the terminator, so the line is as long as typing allows.
    std::memset(mission.briefingLine1, 'A', MaxBriefingTyped);
    mission.briefingLine1[MaxBriefingTyped] = '\0';
}

std::string scratchDirectory() {
    char pattern[] = "/tmp/mission-bench-XXXXXX";
    // mkdtemp fills in the pattern in place; if it fails, the file is written into /tmp itself.
    return mkdtemp(pattern) ? pattern : "/tmp";
}

void BM_SaveLargestMission(benchmark::State& state) {
    fillLargestMission();
    const std::string file = scratchDirectory() + "/BIG.MAP";
    for (auto _ : state)
        if (saveMission(file.c_str()) != MissionOk) state.SkipWithError("save failed");
    unlink(file.c_str());
    rmdir(file.substr(0, file.rfind('/')).c_str());
}
BENCHMARK(BM_SaveLargestMission)->Unit(benchmark::kMillisecond);

void BM_ReadLargestMission(benchmark::State& state) {
    fillLargestMission();
    const std::string file = scratchDirectory() + "/BIG.MAP";
    saveMission(file.c_str());
    std::vector<uint8_t> bytes(64 * 1024);
    FILE* in = std::fopen(file.c_str(), "rb");
    // The buffer is cut down to the bytes actually read; if the file cannot be opened it ends up
    // empty and every read reports failure.
    bytes.resize(in ? std::fread(bytes.data(), 1, bytes.size(), in) : 0);
    if (in) std::fclose(in);
    unlink(file.c_str());
    rmdir(file.substr(0, file.rfind('/')).c_str());

    // Static, so the Mission is not in the function's stack frame.
    static Mission out;
    size_t stop = 0;
    const char* problem = nullptr;
    for (auto _ : state) {
        if (readMissionBytes(bytes.data(), bytes.size(), out, stop, problem) != MissionOk)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(out.objectCount);
    }
    // This reports the file's bytes per iteration, so the reader's throughput is shown.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ReadLargestMission)->Unit(benchmark::kMicrosecond);

}  // namespace
