#include "support/editor_drive.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/platform.h"
#include "devices/platform_headless.h"
#include "editor/editor.h"
#include "editor/maplayer.h"
#include "editor/history.h"
#include "mission/missionfile.h"
#include "resources/archive.h"
#include "support/editor_invariants.h"
#include "support/scratch.h"

namespace {

const char* const startNames[StartMissions] = {"", "DESERT.MAP", "HARBOUR.MAP", "VILLAGE.MAP", "OVER.MAP"};
Mission startMissions[StartMissions];

InputSource* source = nullptr;
PointerState pointer;
uint64_t currentPass = 0;
uint64_t tracePass = UINT64_MAX;
int windDowns = 0;

// Hands the headless platform the next input whenever its script runs out,
// inside dialogs too; once the bytes are used up, steps that close everything.
void refill() {
    std::vector<ScriptStep> steps;
    if (source && !sourceUsedUp(*source)) {
        const char* kind = generateInput(*source, pointer, steps);
        if (currentPass >= tracePass) {
            std::fprintf(stderr, "pass %llu: %s", (unsigned long long)currentPass, kind);
            for (const ScriptStep& s : steps) {
                std::fprintf(stderr, " (%d,%d%s%s", s.x, s.y, s.buttons & 1 ? " L" : "", s.buttons & 2 ? " R" : "");
                for (const ScriptKey& k : s.keys) std::fprintf(stderr, " %s%02X", k.pressed ? "+" : "-", k.scanCode);
                std::fprintf(stderr, s.ticks ? " t%d)" : ")", s.ticks);
            }
            std::fprintf(stderr, "\n");
        }
    } else if (windDowns++ < 40) {
        windDownSteps(steps);
    }
    for (const ScriptStep& s : steps) headlessAppend(s);
}

// Beyond every limit the clicks respect, within what the file holds.
void buildOverLimitMission(Mission& m) {
    resetMission(m);
    m.width = 60;
    m.height = 50;  // 3000 cells
    for (int c = 0; c < m.width * m.height; c++) m.terrainPlane[c] = static_cast<uint8_t>(c % TerrainKinds);
    m.objectCount = 230;
    for (int n = 0; n < m.objectCount; n++) {
        // Ten in cell (3, 3), the rest spread over the first view.
        const int cell = n < 10 ? 3 * 14 + 3 : n % 140;
        m.objects[n] = {static_cast<uint8_t>(cell % 14), static_cast<uint8_t>(cell / 14),
                        objectTypeCodes[n % ObjectKinds]};
        m.routeNumbers[n] = static_cast<uint8_t>(n % 55 + 1);
    }
    m.routeCount = 55;
    for (int r = 0; r < m.routeCount; r++) {
        Route& route = m.routes[r];
        route.pointCount = static_cast<int16_t>(r == 0 ? 100 : r == 1 ? 99 : 1 + r % 10);
        for (int p = 0; p < route.pointCount; p++) {
            route.x[p] = static_cast<int16_t>((r + p) % 14);
            route.y[p] = static_cast<int16_t>((r * 3 + p) % 10);
        }
    }
    m.targetCount = 35;
    for (int t = 0; t < m.targetCount; t++) {
        const uint8_t kind = static_cast<uint8_t>(t % 3);
        m.targets[t] = {kind, static_cast<int16_t>(kind == TargetGo ? (t % 14) * 256 + t % 10 : t * 5 % 230),
                        static_cast<uint8_t>(kind == TargetGo ? 1 : 0)};
    }
}

void copySamples() {
    for (int k = 1; k <= 3; k++) {
        std::vector<uint8_t> bytes;
        if (!readBytes(sourcePath(std::string("missions/") + startNames[k]), bytes) ||
            !writeBytes(startNames[k], bytes.data(), bytes.size())) {
            std::fprintf(stderr, "cannot copy the sample mission %s\n", startNames[k]);
            std::abort();
        }
    }
    mission = startMissions[4];
    if (saveMission(startNames[4]) != MissionOk) {
        std::fprintf(stderr, "cannot write %s\n", startNames[4]);
        std::abort();
    }
}

}  // namespace

const char* startMissionName(int which) { return which > 0 && which < StartMissions ? startNames[which] : "(empty)"; }

void startDrivenEditor() {
    static bool started = false;
    if (started) return;
    started = true;
    // Any input a fuzzer finds that leaves the kept map picture behind what
    // the map shows should stop the run, as it does in debug builds.
    mapLayerChecking = true;
    scratchFolder();
    headlessInstall();
    setResourceFile(resourceArchivePath());
    resetMission(mission);
    installKeyboardHandler();
    // The first frame reads the mouse once; the help picture waits for a key.
    ScriptStep anyKey = stepAt(160, 100);
    anyKey.keys = {keyPress(0x39), keyRelease(0x39)};
    headlessScript({stepAt(160, 100), anyKey});
    startEditor();
    headlessSetFrameCapture(false);
    headlessSetRefill(refill);

    resetMission(startMissions[0]);
    for (int k = 1; k <= 3; k++) {
        std::vector<uint8_t> bytes;
        size_t stop;
        const char* problem;
        resetMission(startMissions[k]);
        if (!readBytes(sourcePath(std::string("missions/") + startNames[k]), bytes) ||
            readMissionBytes(bytes.data(), bytes.size(), startMissions[k], stop, problem) != MissionOk) {
            std::fprintf(stderr, "cannot read the sample mission %s\n", startNames[k]);
            std::abort();
        }
    }
    buildOverLimitMission(startMissions[4]);
}

DriveResult driveEditor(InputSource& in, int startMission, uint64_t maxPasses, uint64_t traceFrom) {
    startDrivenEditor();
    // The folder as a fresh start finds it: the samples, nothing saved before.
    clearScratchFolder();
    copySamples();

    resetEditorState();
    mission = startMissions[startMission >= 0 && startMission < StartMissions ? startMission : 0];
    historyReset();  // no undo back into an earlier run
    std::memset(KeyBits, 0, sizeof KeyBits);
    consoleQueueClear();
    TickCounter = 0;
    headlessScript({});
    mouseButtons = 0;
    source = &in;
    pointer = PointerState{};
    tracePass = traceFrom;
    windDowns = 0;

    MissionBaseline base;
    takeBaseline(base);
    DriveResult result;
    for (;;) {
        if (quitRequested) {
            if (maxPasses == 0 && sourceUsedUp(in)) break;
            // Escape ended the editor: the user starts it again where it was.
            quitRequested = false;
            releaseKey(KeyBits, ScanEscape);
        }
        currentPass = result.passes;
        mainLoopPass();
        result.passes++;
        if (!checkEditorInvariants(base, result.why)) {
            result.ok = false;
            break;
        }
        if (maxPasses != 0 && result.passes >= maxPasses) break;
    }
    source = nullptr;
    return result;
}
