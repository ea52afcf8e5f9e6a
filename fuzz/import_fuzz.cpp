// JSON import on any text. What it accepts must export and import back to
// the same JSON, and must be a mission the editor's writer saves and its
// reader takes back (the import promises to refuse everything else).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mission/missionfile.h"
#include "support/scratch.h"
#include "tools/mission_json.h"
#include "tools/tool_io.h"

namespace {

Mission first, second, reread;

void fail(const char* what, const JsonReport* report = nullptr) {
    std::fprintf(stderr, "json round trip: %s\n", what);
    if (report)
        for (const std::string& e : report->errors) std::fprintf(stderr, "  %s\n", e.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    scratchFolder();
    const std::string text(reinterpret_cast<const char*>(data), size);
    JsonReport report;
    if (!missionFromJson(text, first, report)) {
        if (report.errors.empty()) fail("a refusal without a reason");
        return 0;
    }
    const std::string exported = missionToJson(first);
    JsonReport again;
    if (!missionFromJson(exported, second, again)) fail("the export of an accepted mission is refused", &again);
    if (missionToJson(second) != exported) fail("export, import and export again differ");

    mission = first;
    if (saveMission("import.map") != MissionOk) fail("an accepted mission does not save");
    std::string error;
    if (!readMissionFile("import.map", reread, error)) fail(("the saved mission does not read back: " + error).c_str());
    return 0;
}
