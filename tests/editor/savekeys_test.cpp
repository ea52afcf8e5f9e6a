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

// Places of the main screen and its dialogs.
constexpr int NewX = 224, NewY = 190, SettingsX = 224, SettingsY = 178;
constexpr int OpenX = 263, OpenY = 178, SaveX = 263, SaveY = 190;
constexpr int EraseAllX = 100, EraseAllY = 82, SaveMapX = 100, SaveMapY = 96, ScreenOkX = 200, ScreenOkY = 120;
constexpr int SelectorOkX = 70, SelectorOkY = 140;

// Keys typed with the pointer wherever it is, one step each.
void typeAt(std::vector<ScriptStep>& s, const std::string& text, int16_t x = 160, int16_t y = 100) {
    for (const ScriptKey& k : typeText(text)) {
        ScriptStep step = stepAt(x, y);
        step.keys = {k};
        s.push_back(step);
    }
}
void clickAt(std::vector<ScriptStep>& s, int x, int y) {
    s.push_back(stepAt(static_cast<int16_t>(x), static_cast<int16_t>(y), MouseLeft));
    s.push_back(stepAt(static_cast<int16_t>(x), static_cast<int16_t>(y)));
}

// NEW leaves no way for a save to land on the file the old mission came from.
TEST_F(SaveKeysTest, NewStartsAnUntitledMissionWhoseSaveAsksForAName) {
    const struct {
        const char* choice;
        int x, y;
        bool newMission;
    } cases[] = {{"ERASE ALL", EraseAllX, EraseAllY, true},
                 {"SAVE MAP", SaveMapX, SaveMapY, true},
                 {"OK", ScreenOkX, ScreenOkY, false}};
    for (const auto& c : cases) {
        for (auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());
        saveableMission();
        mission.terrainPlane[0] = 4;
        ASSERT_EQ(saveMission("DESERT.MAP"), MissionOk);
        const std::string desert = readFile("DESERT.MAP");
        std::strcpy(missionFileName, "DESERT.MAP");
        historyReset();

        std::vector<ScriptStep> s;
        clickAt(s, NewX, NewY);
        clickAt(s, c.x, c.y);
        s.push_back(stepAt(160, 100));
        s.push_back(stepAt(160, 100));
        headlessScript(s);
        passes();
        EXPECT_FALSE(missionModified()) << c.choice;
        if (c.newMission) {
            EXPECT_STREQ(missionFileName, "_TEMP.MIS") << c.choice;
            EXPECT_EQ(headlessTitle(), "Untitled - Mission editor") << c.choice;
            EXPECT_EQ(historyUndoCount(), 0) << c.choice << ": a history of its own";
        } else {
            EXPECT_STREQ(missionFileName, "DESERT.MAP") << "OK changes nothing, the name included";
            EXPECT_EQ(mission.objectCount, 1);
            EXPECT_EQ(mission.terrainPlane[0], 4);
        }

        // A small mission built, then Ctrl+S: typed keys name it in the dialog.
        saveableMission();
        s.clear();
        s.push_back(ctrlPress(ScanS));
        typeAt(s, "fresh");
        clickAt(s, SelectorOkX, SelectorOkY);
        s.push_back(stepAt(160, 100));
        headlessScript(s);
        passes();
        if (c.newMission) {
            EXPECT_TRUE(readFile("DESERT.MAP") == desert) << c.choice << ": the old file as it was";
            EXPECT_STREQ(missionFileName, "FRESH.MAP") << c.choice;
            EXPECT_FALSE(readFile("FRESH.MAP").empty()) << c.choice;
        }
    }
}

TEST_F(SaveKeysTest, NewAsksFirstWhenUnsavedChangesWouldBeLost) {
    for (const bool yes : {false, true}) {
        saveableMission();
        std::strcpy(missionFileName, "DESERT.MAP");
        historyReset();
        mission.terrainPlane[0] = 4;  // unsaved
        std::vector<ScriptStep> s;
        clickAt(s, NewX, NewY);
        tap(s, yes ? 0x15 : ScanN, yes ? 'y' : 'n');
        clickAt(s, EraseAllX, EraseAllY);  // the new-mission screen's, after a yes
        s.push_back(stepAt(160, 100));
        s.push_back(stepAt(160, 100));
        headlessScript(s);
        passes();
        EXPECT_TRUE(anyFrameShowsABox()) << yes;
        if (yes) {
            EXPECT_EQ(mission.objectCount, 0);
            EXPECT_STREQ(missionFileName, "_TEMP.MIS");
            EXPECT_FALSE(missionModified());
        } else {
            EXPECT_EQ(mission.objectCount, 1) << "no answers NO: the screen never came";
            EXPECT_EQ(mission.terrainPlane[0], 4);
            EXPECT_STREQ(missionFileName, "DESERT.MAP");
            EXPECT_TRUE(missionModified());
        }
    }
}

// Ctrl+S writes only a name Save itself would write; any other goes through
// the dialog, whose typed name is then the mission's.
TEST_F(SaveKeysTest, CtrlSWritesOnlyANameSaveAccepts) {
    const struct {
        const char* name;
        bool atOnce;
    } cases[] = {{"desert.json", false}, {"CAMPAIGN01.MAP", false}, {"desert", false},
                 {"A B.MAP", true},      {"abcdefgh.map", true}};
    for (const auto& c : cases) {
        for (auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());
        std::ofstream(c.name) << "old";
        saveableMission();
        std::strcpy(missionFileName, c.name);
        historyReset();
        mission.terrainPlane[0] = 4;
        std::vector<ScriptStep> s = {ctrlPress(ScanS)};
        typeAt(s, "other");
        clickAt(s, SelectorOkX, SelectorOkY);
        s.push_back(stepAt(160, 100));
        headlessScript(s);
        passes();
        EXPECT_FALSE(missionModified()) << c.name;
        if (c.atOnce) {
            EXPECT_NE(readFile(c.name), "old") << c.name;
            EXPECT_STREQ(missionFileName, c.name);
            EXPECT_FALSE(std::filesystem::exists("OTHER.MAP"));
        } else {
            EXPECT_EQ(readFile(c.name), "old") << c.name;
            EXPECT_STREQ(missionFileName, "OTHER.MAP") << c.name;
            EXPECT_FALSE(readFile("OTHER.MAP").empty()) << c.name;
        }
    }
}

// Escape in any dialog closes it (as OK for the screens, as Cancel for the
// file selector) and never ends the editor: the next click acts on the map.
TEST_F(SaveKeysTest, EscapeClosesEveryDialogAndNeverEndsTheEditor) {
    const struct {
        const char* dialog;
        int x, y;  // 0: Ctrl+S
        bool typed;
    } cases[] = {{"settings", SettingsX, SettingsY, false}, {"new mission", NewX, NewY, false},
                 {"open", OpenX, OpenY, false},             {"open, typed", OpenX, OpenY, true},
                 {"save", SaveX, SaveY, false},             {"save, typed", SaveX, SaveY, true},
                 {"ctrl+s, typed", 0, 0, true}};
    for (const auto& c : cases) {
        for (auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());
        saveableMission();
        mission.timeLimit = 7;
        historyReset();
        listSelection[ModeTerrain] = 4;
        quitRequested = false;
        std::vector<ScriptStep> s;
        if (c.x == 0)
            s.push_back(ctrlPress(ScanS));
        else
            clickAt(s, c.x, c.y);
        if (c.typed) typeAt(s, "abc");
        tap(s, ScanEscape, 27);
        s.push_back(stepAt(160, 100));  // a pass with the buttons up: the dialog's press is over
        clickAt(s, cellX(3), cellY(3));
        s.push_back(stepAt(160, 100));
        headlessScript(s);
        const int n = passes();
        EXPECT_FALSE(quitRequested) << c.dialog;
        EXPECT_LT(n, 400) << c.dialog;
        EXPECT_EQ(int(mission.terrainPlane[3 * 50 + 3]), 4) << c.dialog << ": the click after Escape painted";
        EXPECT_EQ(mission.objectCount, 1) << c.dialog;
        EXPECT_EQ(mission.timeLimit, 7) << c.dialog;
        EXPECT_TRUE(std::filesystem::is_empty(".")) << c.dialog;
        EXPECT_STREQ(missionFileName, "_TEMP.MIS") << c.dialog;
    }
}

// A refused name is told and the dialog stays open with it, for mending.
TEST_F(SaveKeysTest, ARefusedNameKeepsTheSaveDialogOpenWithTheTypedName) {
    saveableMission();
    historyReset();
    std::vector<ScriptStep> s;
    clickAt(s, SaveX, SaveY);
    typeAt(s, "abcdefghi");
    clickAt(s, SelectorOkX, SelectorOkY);  // too long: the message
    tap(s, ScanEscape, 27);                 // closes it, and only it
    tap(s, 0x0E, 8);                        // Backspace: ABCDEFGH
    clickAt(s, SelectorOkX, SelectorOkY);
    s.push_back(stepAt(160, 100));
    headlessScript(s);
    passes();
    EXPECT_TRUE(anyFrameShowsABox());
    EXPECT_FALSE(quitRequested);
    EXPECT_STREQ(missionFileName, "ABCDEFGH.MAP");
    EXPECT_FALSE(readFile("ABCDEFGH.MAP").empty());
}

}  // namespace
