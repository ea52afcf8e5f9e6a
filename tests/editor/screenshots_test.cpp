// Frames of the bottom panel and of the save and open screens with the real
// art, written as PNG for a person to look at, and the layout rules they rely on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "dialogs/dialogs.h"
#include "editor/history.h"
#include "editor/limitnotes.h"
#include "editor/panelnote.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "loop_fixture.h"
#include "mission/missionfile.h"

namespace {

// The width of a name as the panel shows it, in capitals ("2x2" as "2X2").
int16_t labelWidth(const char* text) {
    // The width is measured on the copy after toFontCase has rewritten each character, so it
    // matches what the panel draws and not the raw spelling.
    std::string shown = text;
    for (char& c : shown) {
        // Going through uint8_t first stops bytes above 127 from sign-extending into the 16-bit
        // key.
        uint16_t key = static_cast<uint8_t>(c);
        toFontCase(key);
        c = static_cast<char>(key);
    }
    int16_t width = 0;
    uint8_t unused = 0;
    // The width comes back through the reference; the second output is not needed here.
    measureText(editorFont, shown.c_str(), static_cast<int>(shown.size()), 1, width, unused);
    return width;
}

// Each test runs in a fresh directory under /tmp, so the maps it saves and the files the dialogs
// list start empty. Frames go to BUILD_DIR/frames, which outlives that directory.
class PanelFramesTest : public LoopTest {
protected:
    std::filesystem::path oldDir, dir;
    std::string framesDir = std::string(BUILD_DIR) + "/frames";
    void SetUp() override {
        LoopTest::SetUp();
        // The result is ignored, so a frames directory left by an earlier run is reused.
        mkdir(framesDir.c_str(), 0755);
        oldDir = std::filesystem::current_path();
        // mkdtemp rewrites the XXXXXX in place, which is why the pattern is a writable array and
        // not a literal pointer.
        char pattern[] = "/tmp/panel-frames-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // From here on, relative names such as "QUARTERS.MAP" are created in the temporary
        // directory, and the file dialogs list its contents.
        std::filesystem::current_path(dir);
    }
    void TearDown() override {
        // The old directory is restored before the temporary one is removed, so the process is not
        // left inside a deleted directory.
        std::filesystem::current_path(oldDir);
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing during teardown.
        std::filesystem::remove_all(dir, ec);
    }
    void write(const CapturedFrame& f, const char* name) {
        const std::string path = framesDir + "/" + name;
        EXPECT_TRUE(writeFramePng(path.c_str(), f.pixels.data(), f.palette.data(), 3)) << path;
    }
    // The terrain whose tile is darkest on average, over the whole map.
    static void darkestTerrainEverywhere() {
        // The starting value of 1e9 is above any average, so terrain 0 is replaced by the first
        // darker tile.
        int darkest = 0;
        double lowest = 1e9;
        for (int t = 0; t < TerrainKinds; t++) {
            const uint8_t* tile = terrainTiles[t];
            // Pixels follow a three-byte header, hence tile[3 + i] below; n is the pixel count
            // from the sprite's width and height.
            const int n = spriteWidth(tile) * spriteHeight(tile);
            double sum = 0;
            for (int i = 0; i < n; i++) {
                const uint8_t c = tile[3 + i];
                // Each pixel's palette index selects three DAC components, weighted 0.3, 0.59 and
                // 0.11 into one brightness.
                sum += 0.3 * vgaDac[3 * c] + 0.59 * vgaDac[3 * c + 1] + 0.11 * vgaDac[3 * c + 2];
            }
            // The strict comparison keeps the earlier terrain when two averages tie.
            if (sum / n < lowest) lowest = sum / n, darkest = t;
        }
        // Every cell up to MapCapacity is filled, not just the visible ones, so whatever part of
        // the map lies behind a dialog is that terrain.
        for (int c = 0; c < MapCapacity; c++) mission.terrainPlane[c] = static_cast<uint8_t>(darkest);
    }
};

// Every name of the three lists fits the strip between x 146 and the side panel.
TEST_F(PanelFramesTest, EveryItemNameFitsItsStrip) {
    for (const char* const* names : {terrainNames, wallNames, objectNames}) {
        // The list is recognised by comparing pointers, which gives its count.
        const int count = names == terrainNames ? TerrainKinds : names == wallNames ? WallKinds : ObjectKinds;
        // Each name starts at x 146 and must end by 286. A name 141 pixels wide would end at 287
        // and fail with its name printed.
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
        // One pass with the pointer over a map cell paints the panel; back() is the frame that
        // pass produced.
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
    // The note is cleared so it does not carry into the later frames.
    clearPanelNote();

    // The dialogs over the darkest terrain.
    resetMission(mission);
    darkestTerrainEverywhere();
    // One object, route and target are enough for saveMission to return MissionOk, as the
    // assertions below require.
    mission.objectCount = mission.routeCount = mission.targetCount = 1;
    mission.routes[0].pointCount = 1;
    mission.targets[0] = {TargetGo, 0, 0};
    ASSERT_EQ(saveMission("QUARTERS.MAP"), MissionOk);
    // b.map and B.MAP both exist, so the open list shows two names that differ only in case.
    ASSERT_EQ(saveMission("b.map"), MissionOk);
    ASSERT_EQ(saveMission("B.MAP"), MissionOk);
    // The save dialog starts from this name.
    std::strcpy(missionFileName, "QUARTERS.MAP");
    // With nothing unsaved, Open shows its list at once.
    historyReset();
    currentMode = ModeTerrain;
    // This pass paints the main screen that the dialogs are drawn over.
    headlessScript({stepAt(160, 120)});
    mainLoopPass();

    // Clearing the captured frames makes the indices below count only frames of the next dialog.
    headlessClearFrames();
    headlessScript({stepAt(100, 65), stepAt(80, 65, MouseLeft), stepAt(80, 65), stepAt(110, 140, MouseLeft),
                    stepAt(110, 140)});
    openMissionDialog();
    // The frame before the last one is written; the last one belongs to the final click and
    // release.
    write(headlessFrames()[headlessFrames().size() - 2], "open-dark.png");

    headlessClearFrames();
    headlessScript({stepAt(100, 100), stepAt(110, 140, MouseLeft), stepAt(110, 140)});
    saveMissionDialog();
    write(headlessFrames()[headlessFrames().size() - 2], "save-dark.png");

    // The name box opened on the mission's own name: selected, ready to be replaced.
    headlessClearFrames();
    ScriptStep escape = stepAt(100, 100);
    // The press and its release travel in one step, so the name box sees a single key.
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
    // Picking an existing file and confirming raises the replace question, which the typed 'n'
    // then answers; the frame three from the end still shows the question.
    write(headlessFrames()[headlessFrames().size() - 3], "question-replace.png");

    // Changing a cell leaves unsaved work, so this time Open asks before listing.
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
    // showMessage runs its own loop over the scripted steps, and the click at (200, 100) is the
    // one that ends it.
    showMessage(MessageNameTooLong);
    write(headlessFrames()[headlessFrames().size() - 3], "message.png");
}

// The long file list with its thumb, every limit note, the messages with
// their second lines and a briefing line cut at its field, written for a
// person to look at.
TEST_F(PanelFramesTest, ScreensThatExplainThemselvesAreWritten) {
    resetMission(mission);
    darkestTerrainEverywhere();
    historyReset();  // nothing unsaved: Open asks nothing first
    headlessScript({stepAt(160, 120)});
    mainLoopPass();
    // Files are created one by one, so the open list can be captured when the directory holds 40
    // files (i equal to 39) and again at 400.
    for (int i = 0; i < 400; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "M%03d.MAP", i);
        // Only the name matters for the list, so each file holds a single byte.
        std::ofstream(name) << "x";
        if (i == 39) {
            headlessClearFrames();
            ScriptStep wheel = stepAt(80, 80);
            // A negative wheel value is scrolled through the 40-entry list before the frame is
            // taken.
            wheel.wheel = -4;
            headlessScript({stepAt(80, 80), wheel, stepAt(80, 80), stepAt(110, 140, MouseLeft), stepAt(110, 140)});
            openMissionDialog();
            write(headlessFrames()[headlessFrames().size() - 3], "list-40.png");
        }
    }
    headlessClearFrames();
    headlessScript({stepAt(125, 120, MouseLeft), stepAt(125, 120), stepAt(125, 120, MouseLeft), stepAt(125, 120),
                    stepAt(110, 140, MouseLeft), stepAt(110, 140)});
    openMissionDialog();
    write(headlessFrames()[headlessFrames().size() - 3], "list-400.png");
    // The directory is emptied so the open and save dialogs below start without these 400 files.
    for (auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());

    const struct {
        const char* note;
        const char* file;
    } notes[] = {
        {NoteObjectsFull, "note-objects.png"},     {NoteCellFull, "note-cell.png"},
        {NoteRoutesFull, "note-routes.png"},       {NoteRoutePointsFull, "note-points.png"},
        {NoteTargetsFull, "note-targets.png"},     {NoteMapCellsFull, "note-cells.png"},
        {NoteMapColumnsFull, "note-columns.png"},  {NoteMapRowsFull, "note-rows.png"},
        {NoteLeastColumns, "note-least-columns.png"}, {NoteLeastRows, "note-least-rows.png"},
        {NoteLineFull, "note-line.png"},           {NoteNameFull, "note-name.png"},
        {NoteNoSuchLetter, "note-letter.png"},     {NoteTimeMost, "note-time-most.png"},
        {NoteTimeLeast, "note-time-least.png"},
    };
    currentMode = ModeObjects;
    for (const auto& n : notes) {
        showPanelNote(n.note);
        headlessScript({stepAt(cellX(12), cellY(2))});
        mainLoopPass();
        write(headlessFrames().back(), n.file);
    }
    clearPanelNote();

    // For each case the main screen is painted, the frames are cleared, a click at (200, 100) is
    // scripted to close the message, the given call is run, and the frame three from the end is
    // written.
    const auto messageFrame = [&](const std::function<void()>& show, const char* file) {
        headlessScript({stepAt(160, 120)});
        mainLoopPass();
        headlessClearFrames();
        headlessScript({stepAt(200, 100), stepAt(200, 100, MouseLeft), stepAt(200, 100)});
        show();
        write(headlessFrames()[headlessFrames().size() - 3], file);
    };
    // After resetMission the counts are zero, so the save dialog stops at its checks message.
    messageFrame([] { saveMissionDialog(); }, "message-save-checks.png");
    // A three-byte file is too short to be read as a mission.
    std::ofstream("SHORT.MAP") << "MAP";
    messageFrame([] { openMissionFile("SHORT.MAP"); }, "message-not-sound.png");
    // A directory with a map's name cannot be read as a file.
    std::filesystem::create_directory("FOLDER.MAP");
    messageFrame([] { openMissionFile("FOLDER.MAP"); }, "message-cannot-read.png");
    messageFrame([] { showMessageWithDetail(MessageNotSaved, "QUARTERS.MAP: no room on the disk"); },
                 "message-not-saved.png");
    // The five bytes are read as a mission and answered with the second not-sound message.
    std::ofstream("WIDE.MAP") << std::string("\x05\x65\x02\x00\x00", 5);
    messageFrame([] { openMissionFile("WIDE.MAP"); }, "message-not-sound-2.png");

    // A name box that is full, the note painted at once below the dialog.
    mission.objectCount = mission.routeCount = mission.targetCount = 1;
    mission.routes[0].pointCount = 1;
    mission.targets[0] = {TargetGo, 0, 0};
    headlessScript({stepAt(160, 120)});
    mainLoopPass();
    headlessClearFrames();
    ScriptStep typing = stepAt(80, 130);
    // Thirteen letters fill the name box, which brings up the full-name note.
    typing.keys = typeText("ABCDEFGHIJKLM");
    headlessScript({stepAt(80, 130, MouseLeft), typing, stepAt(80, 130), stepAt(100, 100), stepAt(110, 140, MouseLeft),
                    stepAt(110, 140)});
    saveMissionDialog();
    write(headlessFrames()[headlessFrames().size() - 3], "save-name-full.png");
    // The counts go back to zero, so the settings frame below starts from the reset mission.
    mission.objectCount = mission.routeCount = mission.targetCount = 0;
    clearPanelNote();

    // snprintf cuts the 99 letters to the size of briefingLine1 and keeps the terminator, so the
    // field receives as much as it holds.
    std::string line(99, 'W');
    std::snprintf(mission.briefingLine1, sizeof mission.briefingLine1, "%s", line.c_str());
    std::snprintf(mission.briefingLine2, sizeof mission.briefingLine2, "%s", "HOLD THE BRIDGE 0O 1I 39 56 J");
    headlessScript({stepAt(160, 120)});
    mainLoopPass();
    headlessClearFrames();
    headlessScript({stepAt(150, 140), stepAt(200, 120, MouseLeft), stepAt(200, 120)});
    settingsScreen();
    // front() is the first frame of the settings screen, before the scripted click has any effect.
    write(headlessFrames().front(), "settings-long-line.png");
}

}  // namespace
