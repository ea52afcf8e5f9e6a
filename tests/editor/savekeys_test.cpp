// Ctrl+S, Ctrl+O and the panel's help button, through whole passes of the main loop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "dialogs/dialogs.h"
#include "editor/history.h"
#include "editor/panelnote.h"
#include "graphics/frame.h"
#include "loop_fixture.h"
#include "mission/missionfile.h"

namespace {

std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A press of a labelled key with Ctrl held, as the next pass sees it.
ScriptStep ctrlPress(uint8_t scan) {
    ScriptStep s = stepAt(160, 100);
    s.keys = {keyPress(0x1D), keyPress(scan), keyRelease(scan), keyRelease(0x1D)};
    return s;
}
constexpr uint8_t ScanS = 0x1F, ScanO = 0x18, ScanN = 0x31;

// A key pressed in one step and let go in the next.
void tap(std::vector<ScriptStep>& s, uint8_t scan, uint8_t character) {
    ScriptStep press = stepAt(160, 100);
    press.keys = {keyPress(scan, character)};
    ScriptStep release = stepAt(160, 100);
    release.keys = {keyRelease(scan)};
    s.push_back(press);
    s.push_back(release);
}

bool anyFrameShowsABox() {
    for (const CapturedFrame& f : headlessFrames()) {
        const auto px = [&](int x, int y) { return f.pixels[y * 320 + x]; };
        if (px(55, 60) == 12 && px(265, 85) == 12 && px(53, 88) == 12) return true;
    }
    return false;
}

// One unit on a route of one point and a GO target: a mission Save accepts.
void saveableMission() {
    resetMission(mission);
    mission.objectCount = 1;
    mission.objects[0] = {3, 3, 0};
    mission.routeNumbers[0] = 1;
    mission.routeCount = 1;
    mission.routes[0].pointCount = 1;
    mission.targetCount = 1;
    mission.targets[0] = {TargetGo, 5 * 256 + 5, 0};
}

// The name strip of the bottom panel, where the selected name or a note goes.
std::vector<uint8_t> nameStrip(const CapturedFrame& f) {
    std::vector<uint8_t> r;
    for (int y = 171; y < 177; y++)
        for (int x = 146; x < 286; x++) r.push_back(f.pixels[y * 320 + x]);
    return r;
}

class SaveKeysTest : public LoopTest {
protected:
    std::filesystem::path oldDir, dir;
    void SetUp() override {
        LoopTest::SetUp();
        oldDir = std::filesystem::current_path();
        char pattern[] = "/tmp/savekeys-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        std::filesystem::current_path(dir);
    }
    void TearDown() override {
        std::filesystem::current_path(oldDir);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Passes until the script is used up.
    static int passes() {
        int n = 0;
        while (headlessStepsLeft() > 0 && n < 400) {
            mainLoopPass();
            n++;
        }
        return n;
    }
};

TEST_F(SaveKeysTest, CtrlSSavesToTheOwnFileAtOnceAndNotesItForTwoSeconds) {
    saveableMission();
    std::strcpy(missionFileName, "mine.map");
    historyReset();
    mission.terrainPlane[3] = 2;  // a change since the file was opened
    ASSERT_TRUE(missionModified());

    headlessScript({stepAt(160, 100)});
    passes();
    const std::vector<uint8_t> before = nameStrip(headlessFrames().back());
    headlessClearFrames();
    ScriptStep later = stepAt(160, 100, 0, PanelNoteTicks - 1);
    ScriptStep gone = stepAt(160, 100, 0, 1);
    headlessScript({ctrlPress(ScanS), stepAt(160, 100), later, gone, stepAt(160, 100)});
    const int n = passes();

    EXPECT_EQ(headlessFrames().size(), static_cast<size_t>(n)) << "no dialog, no message: one frame a pass";
    EXPECT_FALSE(missionModified());
    EXPECT_STREQ(missionFileName, "mine.map");
    ASSERT_EQ(saveMission("CHECK.MAP"), MissionOk);
    EXPECT_EQ(readFile("mine.map"), readFile("CHECK.MAP"));
    // The note takes the name's place while it lasts, then the name is back.
    const auto& frames = headlessFrames();
    EXPECT_NE(nameStrip(frames[1]), before) << "the note shows on the pass after Ctrl+S";
    EXPECT_NE(nameStrip(frames[n - 2]), before) << "and still after " << PanelNoteTicks - 1 << " ticks";
    EXPECT_EQ(nameStrip(frames[n - 1]), before) << "and is gone after " << PanelNoteTicks << " ticks";
}

TEST_F(SaveKeysTest, CtrlSWithoutAFileRunsTheSaveDialog) {
    saveableMission();
    historyReset();
    Script s;
    s.steps.push_back(ctrlPress(ScanS));
    s.move(80, 130, MouseLeft);  // the selector's name box
    ScriptStep typing = stepAt(80, 130);
    typing.keys = typeText("quick\r");
    s.steps.push_back(typing);
    s.move(80, 130).move(70, 140, MouseLeft);  // OK, held on into the map
    s.move(cellX(3), cellY(3), MouseLeft).move(cellX(3), cellY(3)).move(160, 100);
    headlessScript(s.steps);
    listSelection[ModeTerrain] = 4;
    passes();
    EXPECT_STREQ(missionFileName, "QUICK.MAP");
    EXPECT_FALSE(readFile("QUICK.MAP").empty());
    EXPECT_FALSE(missionModified());
    EXPECT_EQ(mission.terrainPlane[3 * 50 + 3], 0) << "the click that ended the dialog painted";
}

TEST_F(SaveKeysTest, CtrlSChecksFirst) {
    resetMission(mission);  // no target: the Save button's first message, nothing written
    historyReset();
    std::vector<ScriptStep> s = {ctrlPress(ScanS), stepAt(160, 100)};
    tap(s, ScanEscape, 27);
    s.push_back(stepAt(160, 100));
    s.push_back(stepAt(160, 100));
    headlessScript(s);
    passes();
    EXPECT_TRUE(anyFrameShowsABox());
    EXPECT_FALSE(quitRequested) << "the Escape that closed the message";
    EXPECT_TRUE(std::filesystem::is_empty("."));
    EXPECT_STREQ(missionFileName, "_TEMP.MIS");
}

TEST_F(SaveKeysTest, CtrlORunsOpenAskingFirstWhenChangesWouldBeLost) {
    saveableMission();
    ASSERT_EQ(saveMission("small.map"), MissionOk);
    resetMission(mission);
    historyReset();
    Script s;
    s.steps.push_back(ctrlPress(ScanO));
    s.click(80, 58).click(70, 140).move(160, 100).move(160, 100);
    headlessScript(s.steps);
    passes();
    EXPECT_STREQ(missionFileName, "small.map");
    EXPECT_EQ(mission.objectCount, 1);
    EXPECT_FALSE(anyFrameShowsABox()) << "nothing to lose: no question";

    // With a change: the question, and N keeps the mission.
    mission.terrainPlane[0] = 3;
    headlessClearFrames();
    std::vector<ScriptStep> steps = {ctrlPress(ScanO), stepAt(160, 100)};
    tap(steps, ScanN, 'n');
    steps.push_back(stepAt(160, 100));
    steps.push_back(stepAt(160, 100));
    headlessScript(steps);
    passes();
    EXPECT_TRUE(anyFrameShowsABox());
    EXPECT_EQ(mission.terrainPlane[0], 3);
    EXPECT_TRUE(missionModified());
    EXPECT_EQ(currentMode, ModeTerrain) << "the N answered the question and went no further";
}

// The panel's F1-HELP is a button: a new press shows the help, as F1 does.
TEST_F(SaveKeysTest, HelpButtonShowsTheHelp) {
    const struct {
        int x, y;
        bool shows;
    } cases[] = {{HelpButtonLeft, HelpButtonTop, true}, {HelpButtonRight, HelpButtonBottom, true},
                 {HelpButtonLeft - 1, 197, false}, {303, HelpButtonTop - 1, false}};
    for (const auto& c : cases) {
        headlessClearFrames();
        const ScriptStep held = stepAt(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), MouseLeft);
        std::vector<ScriptStep> s = {held, held, held, held};
        if (c.shows) {  // Escape closes the help; the button is still held
            s[2].keys = {keyPress(ScanEscape, 27)};
            s[3].keys = {keyRelease(ScanEscape)};
        }
        s.push_back(stepAt(160, 100));
        s.push_back(stepAt(160, 100));
        headlessScript(s);
        const int n = passes();
        // Every pass flips its frame; the help adds one picture, once per press.
        EXPECT_EQ(headlessFrames().size(), static_cast<size_t>(n + (c.shows ? 1 : 0))) << c.x << ", " << c.y;
        EXPECT_FALSE(quitRequested);
    }
}

}  // namespace
