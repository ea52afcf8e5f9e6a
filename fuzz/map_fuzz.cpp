// The .MAP reader on any bytes. What it accepts must save, load and save
// again to the same bytes: the writer and the reader agree on every mission
// the reader lets in (one of more than 255 units aside, which saving refuses).
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "mission/missionfile.h"
#include "support/scratch.h"

namespace {

Mission parsed;

void fail(const char* what) {
    std::fprintf(stderr, "map round trip: %s\n", what);
    std::abort();
}

int units(const Mission& m) {
    int n = 0;
    for (int i = 0; i < m.objectCount; i++) n += isUnit(m.objects[i].type) ? 1 : 0;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    scratchFolder();
    resetMission(parsed);
    size_t stop = 0;
    const char* problem = nullptr;
    if (readMissionBytes(data, size, parsed, stop, problem) != MissionOk) {
        if (problem == nullptr || problem[0] == 0 || stop > size) fail("a refusal without its reason or place");
        return 0;
    }
    if (stop > size) fail("read past the end");

    mission = parsed;
    const uint8_t first = saveMission("first.map");
    if (first != MissionOk) {
        if (first == MissionMalformed && units(parsed) > 255) return 0;
        fail("an accepted mission does not save");
    }
    if (loadMission("first.map") != MissionOk) fail("a saved mission does not load");
    if (saveMission("second.map") != MissionOk) fail("a loaded mission does not save again");
    std::vector<uint8_t> a, b;
    if (!readBytes("first.map", a) || !readBytes("second.map", b)) fail("cannot read the saved files");
    if (a != b) fail("saving what was loaded gives other bytes");
    return 0;
}
