// The mission doctor on the heaviest mission the editor lets a designer make
// (199 objects, 49 routes of 98 points, 29 targets): all rules with their
// texts, the error count Save asks about, and the outside count the size
// arrows' note takes before and after each step.
#include <benchmark/benchmark.h>

#include "../tests/editor/heavy_mission.h"
#include "mission/doctor.h"

namespace {

Mission heavy;
ProblemList problems;

void prepare() {
    buildHeavyMission(heavy);
    heavy.objects[0].type = 0;  // the first object plays the commando, as the editor keeps it
}

void BM_CheckAllRules(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        checkMission(heavy, problems);
        benchmark::DoNotOptimize(problems.total);
    }
    state.counters["problems"] = problems.total;
}
BENCHMARK(BM_CheckAllRules);

// The same mission with a third of it pushed off the map: many texts to write.
void BM_CheckAllRulesMuchOutside(benchmark::State& state) {
    prepare();
    heavy.width = 20;
    for (auto _ : state) {
        checkMission(heavy, problems);
        benchmark::DoNotOptimize(problems.total);
    }
    state.counters["problems"] = problems.total;
}
BENCHMARK(BM_CheckAllRulesMuchOutside);

void BM_CountErrors(benchmark::State& state) {
    prepare();
    for (auto _ : state) benchmark::DoNotOptimize(countMissionErrors(heavy));
}
BENCHMARK(BM_CountErrors);

void BM_CountOutsideMap(benchmark::State& state) {
    prepare();
    for (auto _ : state) benchmark::DoNotOptimize(countOutsideMap(heavy));
}
BENCHMARK(BM_CountOutsideMap);

}  // namespace
