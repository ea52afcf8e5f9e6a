// Frames of the bottom panel and of the save and open screens with the real
// art, written as PNG for a person to look at, and the layout rules they rely on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "dialogs/dialogs.h"
#include "editor/history.h"
#include "editor/panelnote.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "loop_fixture.h"
#include "mission/missionfile.h"

namespace {

// The width of a name as the panel shows it, in capitals ("2x2" as "2X2").
int16_t labelWidth(const char* text) {
    std::string shown = text;
    for (char& c : shown) {
        uint16_t key = static_cast<uint8_t>(c);
        toFontCase(key);
        c = static_cast<char>(key);
    }
    int16_t width = 0;
    uint8_t unused = 0;
    measureText(editorFont, shown.c_str(), static_cast<int>(shown.size()), 1, width, unused);
    return width;
}

class PanelFramesTest : public LoopTest {
protected:
    std::filesystem::path oldDir, dir;
    std::string framesDir = std::string(BUILD_DIR) + "/frames";
    void SetUp() override {
        LoopTest::SetUp();
        mkdir(framesDir.c_str(), 0755);
        oldDir = std::filesystem::current_path();
        char pattern[] = "/tmp/panel-frames-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        std::filesystem::current_path(dir);
    }
    void TearDown() override {
        std::filesystem::current_path(oldDir);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void write(const CapturedFrame& f, const char* name) {
        const std::string path = framesDir + "/" + name;
        EXPECT_TRUE(writeFramePng(path.c_str(), f.pixels.data(), f.palette.data(), 3)) << path;
    }
    // The terrain whose tile is darkest on average, over the whole map.
    static void darkestTerrainEverywhere() {
        int darkest = 0;
        double lowest = 1e9;
        for (int t = 0; t < TerrainKinds; t++) {
            const uint8_t* tile = terrainTiles[t];
            const int n = spriteWidth(tile) * spriteHeight(tile);
            double sum = 0;
            for (int i = 0; i < n; i++) {
                const uint8_t c = tile[3 + i];
                sum += 0.3 * vgaDac[3 * c] + 0.59 * vgaDac[3 * c + 1] + 0.11 * vgaDac[3 * c + 2];
            }
            if (sum / n < lowest) lowest = sum / n, darkest = t;
        }
        for (int c = 0; c < MapCapacity; c++) mission.terrainPlane[c] = static_cast<uint8_t>(darkest);
    }
};

// Every name of the three lists fits the strip between x 146 and the side panel.
TEST_F(PanelFramesTest, EveryItemNameFitsItsStrip) {
    for (const char* const* names : {terrainNames, wallNames, objectNames}) {
        const int count = names == terrainNames ? TerrainKinds : names == wallNames ? WallKinds : ObjectKinds;
        for (int i = 0; i < count; i++) EXPECT_LE(146 + labelWidth(names[i]), 286) << names[i];
    }
}

TEST_F(PanelFramesTest, LongestNamesOfEveryListAndTheDialogsAreWritten) {
    // The longest name of each list, the widest readouts.
    mission.width = 100;
    mission.height = 25;
    mission.objectCount = 199;
    for (int i = 0; i < 199; i++) mission.objects[i] = {static_cast<uint8_t>(i % 100), 40, 21};
    const struct {
        int16_t mode;
        const char* const* names;
        int count;
        const char* file;
    } lists[] = {{ModeTerrain, terrainNames, TerrainKinds, "panel-terrain.png"},
                 {ModeWalls, wallNames, WallKinds, "panel-walls.png"},
                 {ModeObjects, objectNames, ObjectKinds, "panel-objects.png"}};
    for (const auto& l : lists) {
        int longest = 0;
        for (int i = 0; i < l.count; i++)
            if (labelWidth(l.names[i]) > labelWidth(l.names[longest])) longest = i;
        currentMode = l.mode;
        listSelection[l.mode] = static_cast<int8_t>(longest);
        targetKind = 2;
        headlessScript({stepAt(cellX(12), cellY(2))});
        mainLoopPass();
        write(headlessFrames().back(), l.file);
    }

    // The quick save's note in the name's place.
    currentMode = ModeTargets;
    showPanelNote("SAVED AS QUARTERS.MAP");
    headlessScript({stepAt(cellX(12), cellY(2))});
    mainLoopPass();
    write(headlessFrames().back(), "panel-note.png");
    clearPanelNote();

    // The dialogs over the darkest terrain.
    resetMission(mission);
    darkestTerrainEverywhere();
    mission.objectCount = mission.routeCount = mission.targetCount = 1;
    mission.routes[0].pointCount = 1;
    mission.targets[0] = {TargetGo, 0, 0};
    ASSERT_EQ(saveMission("QUARTERS.MAP"), MissionOk);
    ASSERT_EQ(saveMission("b.map"), MissionOk);
    ASSERT_EQ(saveMission("B.MAP"), MissionOk);
    std::strcpy(missionFileName, "QUARTERS.MAP");
    historyReset();
    currentMode = ModeTerrain;
    headlessScript({stepAt(160, 120)});
    mainLoopPass();

    headlessClearFrames();
    headlessScript({stepAt(100, 65), stepAt(80, 65, MouseLeft), stepAt(80, 65), stepAt(110, 140, MouseLeft),
                    stepAt(110, 140)});
    openMissionDialog();
    write(headlessFrames()[headlessFrames().size() - 2], "open-dark.png");

    headlessClearFrames();
    headlessScript({stepAt(100, 100), stepAt(110, 140, MouseLeft), stepAt(110, 140)});
    saveMissionDialog();
    write(headlessFrames()[headlessFrames().size() - 2], "save-dark.png");

    // The name box opened on the mission's own name: selected, ready to be replaced.
    headlessClearFrames();
    ScriptStep escape = stepAt(100, 100);
    escape.keys = {keyPress(0x01, 27), keyRelease(0x01)};
    headlessScript({stepAt(80, 130, MouseLeft), stepAt(100, 100), escape, stepAt(100, 100),
                    stepAt(110, 140, MouseLeft), stepAt(110, 140)});
    saveMissionDialog();
    write(headlessFrames()[1], "save-name-selected.png");

    // The replace question over the file selector, and a message box.
    headlessClearFrames();
    std::vector<ScriptStep> s = {stepAt(80, 58, MouseLeft), stepAt(80, 58), stepAt(70, 140, MouseLeft),
                                 stepAt(70, 140), stepAt(140, 96)};
    ScriptStep no = stepAt(140, 96);
    no.keys = {keyPress(0x31, 'n')};
    s.push_back(no);
    no.keys = {keyRelease(0x31)};
    s.push_back(no);
    headlessScript(s);
    saveMissionDialog();
    write(headlessFrames()[headlessFrames().size() - 3], "question-replace.png");

    mission.terrainPlane[0] = 1;
    headlessScript({stepAt(160, 120)});
    mainLoopPass();
    headlessClearFrames();
    headlessScript({stepAt(230, 100), stepAt(200, 85, MouseLeft), stepAt(200, 85)});
    openMissionDialog();
    write(headlessFrames()[headlessFrames().size() - 3], "question-open.png");

    headlessScript({stepAt(160, 120)});
    mainLoopPass();
    headlessClearFrames();
    headlessScript({stepAt(200, 100), stepAt(200, 100, MouseLeft), stepAt(200, 100)});
    showMessage(MessageNameTooLong);
    write(headlessFrames()[headlessFrames().size() - 3], "message.png");
}

}  // namespace
