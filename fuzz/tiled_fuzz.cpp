// Tiled map import on any text, TMX or (starting with "{") Tiled's JSON. What
// it accepts must export as a Tiled map and import back to the same mission,
// and must be a mission the editor's writer saves and its reader takes back.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mission/missionfile.h"
#include "support/scratch.h"
#include "tools/mission_json.h"
#include "tools/tiled_map.h"
#include "tools/tool_io.h"

namespace {

Mission first, second, reread;

void fail(const char* what, const JsonReport* report = nullptr) {
    std::fprintf(stderr, "tiled round trip: %s\n", what);
    if (report)
        for (const std::string& e : report->errors) std::fprintf(stderr, "  %s\n", e.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    scratchFolder();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool json = !text.empty() && text[0] == '{';
    JsonReport report;
    if (!missionFromTiledText(text, json, first, report)) {
        if (report.errors.empty()) fail("a refusal without a reason");
        return 0;
    }
    std::string exported, error;
    // Only what no tile shows (a type code the editor never places) may stay out of a map.
    if (!tiledMapText(first, exported, error)) {
        if (error.find("no tile shows") == std::string::npos) fail(("the export is refused: " + error).c_str());
        return 0;
    }
    JsonReport again;
    if (!missionFromTiledText(exported, false, second, again)) fail("the export of an accepted map is refused", &again);
    if (missionToJson(second) != missionToJson(first)) fail("export and import again give another mission");

    mission = first;
    if (saveMission("tiled.map") != MissionOk) fail("an accepted mission does not save");
    if (!readMissionFile("tiled.map", reread, error)) fail(("the saved mission does not read back: " + error).c_str());
    return 0;
}
