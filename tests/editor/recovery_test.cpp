// The recovery file: written on every way out with unsaved work, refreshed
// while editing, gone once the work is saved, and told of at the next start.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

#include "dialogs/dialogs.h"
#include "editor/history.h"
#include "editor/recovery.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "loop_fixture.h"
#include "mission/missionfile.h"
#include "scratch_directory.h"

namespace {

// The bytes a save of m gives, as the file must hold them.
std::string imageOf(const Mission& m) {
    static Mission copy;
    static uint8_t bytes[MissionFileCapacity + 1];
    copy = m;
    const size_t size = missionFileImage(copy, bytes, sizeof bytes);
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

// Terrain kind 3 on a cell of the first view: one step of work.
Script paint(int vc = 1, int vr = 1) { return Script().listRow(3).clickCell(vc, vr).move(160, 100); }

Mission painted(int column = 1, int row = 1) {
    Mission m;
    resetMission(m);
    m.terrainPlane[row * m.width + column] = 3;
    return m;
}

ScriptStep press(uint8_t scan, bool down) {
    ScriptStep s = stepAt(160, 100);
    s.keys = {down ? keyPress(scan, scan == 0x39 ? ' ' : 0) : keyRelease(scan)};
    return s;
}

// The whole program through the scripted platform, the help picture closed
// with Space; the steps follow, then Escape.
int runProgram(const Script& after, bool messageBox = false) {
    headlessInstall();
    setResourceFile(TEST_RES_PATH);
    resetMission(mission);
    installKeyboardHandler();
    std::vector<ScriptStep> steps = {stepAt(160, 100), press(0x39, true), press(0x39, false)};
    if (messageBox) {
        steps.push_back(press(0x39, true));
        steps.push_back(press(0x39, false));
    }
    steps.insert(steps.end(), after.steps.begin(), after.steps.end());
    steps.push_back(press(ScanEscape, true));
    headlessScript(steps);
    return editorMain(0, nullptr);
}

std::string keptLine(const char* name = "RECOVER.MAP") {
    return "Unsaved changes were kept in " + std::filesystem::current_path().string() + "/" + name + "\n";
}

class RecoveryTest : public LoopTest {
protected:
    ScratchDirectory scratch;

    void TearDown() override { recoveryStop(); }
};

TEST_F(RecoveryTest, EscapeKeepsUnsavedWorkAndACleanEndLeavesNone) {
    const struct Case {
        const char* name;
        Script work;
        bool kept;
    } cases[] = {
        {"a cell painted", paint(), true},
        {"nothing changed", Script().listRow(3).move(160, 100), false},
        {"a change taken back", [] {
             Script s = paint();
             ScriptStep undo = stepAt(160, 100);
             undo.keys = {keyPress(0x1D), keyPress(0x2C), keyRelease(0x2C), keyRelease(0x1D)};
             s.steps.push_back(undo);
             return s.move(160, 100);
         }(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        EXPECT_EQ(runProgram(c.work), 1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(fileExists("RECOVER.MAP"), c.kept);
        if (c.kept) {
            EXPECT_EQ(fileContents("RECOVER.MAP"), imageOf(painted()));
            EXPECT_EQ(said, keptLine());
        } else {
            EXPECT_EQ(said, "");
        }
        std::filesystem::remove("RECOVER.MAP");
        EXPECT_TRUE(std::filesystem::is_empty(".")) << "no temporary file left behind";
    }
}

// In a process of its own: the work done, then the way out.
void workThenLeave(const char* way) {
    recoveryStart();
    quitRequested = false;
    headlessScript(paint().steps);
    runMainLoop();
    if (std::strcmp(way, "closed window") == 0) {
        ScriptStep closing = stepAt(160, 100);
        closing.closeWindow = true;
        headlessScript({closing});
        mainLoopPass();
    } else if (std::strcmp(way, "fatal error") == 0) {
        fatalError("ERROR: Not enough conventional memory");
    } else {
        std::raise(std::strcmp(way, "SIGINT") == 0 ? SIGINT : std::strcmp(way, "SIGTERM") == 0 ? SIGTERM : SIGHUP);
        headlessScript({stepAt(160, 100)});
        mainLoopPass();
    }
    std::fprintf(stderr, "not ended\n");
    std::_Exit(3);
}

TEST_F(RecoveryTest, EveryOtherWayOutKeepsUnsavedWork) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child writes where the test looks
    for (const char* way : {"closed window", "SIGINT", "SIGTERM", "SIGHUP", "fatal error"}) {
        SCOPED_TRACE(way);
        EXPECT_EXIT(workThenLeave(way), ::testing::ExitedWithCode(1),
                    "^Unsaved changes were kept in [^\n]*/RECOVER.MAP\n$");
        EXPECT_EQ(fileContents("RECOVER.MAP"), imageOf(painted()));
        std::filesystem::remove("RECOVER.MAP");
    }
}

TEST_F(RecoveryTest, RefreshedWhileEditingAndRemovedBackAtTheSavedState) {
    recoveryStart();
    testing::internal::CaptureStderr();
    run(paint(1, 1));  // the first change is kept at once
    recoveryWaitForRefresh();
    EXPECT_EQ(fileContents("RECOVER.MAP"), imageOf(painted(1, 1)));
    const Mission first = mission;

    // Not yet due: what the file holds stays.
    Script soon = paint(2, 1);
    soon.move(160, 100, 0, 2 * RecoveryRefreshTicks - 20);
    run(soon);
    recoveryWaitForRefresh();
    EXPECT_EQ(fileContents("RECOVER.MAP"), imageOf(first));
    // Due: the file catches up.
    run(Script().move(160, 100, 0, 20).move(160, 100));
    recoveryWaitForRefresh();
    EXPECT_EQ(fileContents("RECOVER.MAP"), imageOf(mission));
    EXPECT_NE(imageOf(mission), imageOf(first));

    // Both steps taken back: nothing unsaved, no file.
    Script undo;
    for (int i = 0; i < 2; i++) {
        ScriptStep s = stepAt(160, 100);
        s.keys = {keyPress(0x1D), keyPress(0x2C), keyRelease(0x2C), keyRelease(0x1D)};
        undo.steps.push_back(s);
    }
    run(undo.move(160, 100));
    EXPECT_FALSE(missionModified());
    EXPECT_FALSE(fileExists("RECOVER.MAP"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// NEW (asked, then ERASE ALL) starts a mission with nothing unsaved: the
// run's recovery file of the old work goes.
TEST_F(RecoveryTest, ANewMissionRemovesIt) {
    mission.terrainPlane[0] = 5;  // as opened: unlike the empty mission NEW makes
    historyReset();
    recoveryStart();
    run(paint(1, 1));
    recoveryWaitForRefresh();
    ASSERT_TRUE(fileExists("RECOVER.MAP"));
    run(Script().move(220, 190, MouseLeft).move(220, 190).key(0x15, true).key(0x15, false).click(150, 82).move(160,
                                                                                                             100));
    EXPECT_FALSE(missionModified());
    EXPECT_FALSE(fileExists("RECOVER.MAP"));
    EXPECT_FALSE(recoveryFileWritten());
}

TEST_F(RecoveryTest, SavingRemovesItButNotAMissionSavedUnderItsName) {
    mission.objects[0] = {1, 1, 0};
    mission.objectCount = 1;
    mission.routes[0].pointCount = 1;
    mission.routeCount = 1;
    mission.targets[0] = {TargetGo, 3, 1};
    mission.targetCount = 1;
    historyReset();
    recoveryStart();
    for (const char* name : {"saved", "recover"}) {
        SCOPED_TRACE(name);
        run(paint(4, 4));
        recoveryWaitForRefresh();
        ASSERT_TRUE(recoveryFileWritten());
        const std::string kept = recoveryFilePath();
        ASSERT_TRUE(fileExists(kept));
        // Save, a name typed into its file selector.
        Script save;
        save.move(263, 190, MouseLeft).move(263, 190).move(80, 130, MouseLeft);
        ScriptStep typed = stepAt(80, 130);
        typed.keys = typeText(std::string(name) + "\r");
        save.steps.push_back(typed);
        save.click(70, 140);
        // The recovery file is there: saving over it asks first, answered yes.
        if (std::string(name) == "recover") save.key(0x15, true).key(0x15, false);
        save.move(160, 100).move(160, 100);
        run(save);
        EXPECT_FALSE(missionModified());
        const std::string saved = std::string(name) == "saved" ? "SAVED.MAP" : "RECOVER.MAP";
        EXPECT_EQ(fileContents(saved), imageOf(mission));
        EXPECT_FALSE(recoveryFileWritten());
        if (saved != "RECOVER.MAP") {
            EXPECT_FALSE(fileExists(kept));
        }
        mission.terrainPlane[0]++;  // the next round's change differs from this one's
    }
    // The designer's RECOVER.MAP is left alone; the work goes elsewhere.
    run(paint(5, 5));
    recoveryWaitForRefresh();
    EXPECT_STREQ(std::filesystem::path(recoveryFilePath()).filename().c_str(), "RECOVER1.MAP");
    EXPECT_TRUE(fileExists("RECOVER1.MAP"));
}

FILE* failingStream(int fd) {
    close(fd);
    return std::fopen("/dev/full", "wb");
}

TEST_F(RecoveryTest, WhatCannotBeKeptIsSaid) {
    const struct Case {
        const char* name;
        void (*prepare)();
        const char* said;  // the line, after the working directory where it names the file
    } cases[] = {
        {"more than 255 units",
         [] {
             for (int n = 0; n < 256; n++) mission.objects[n] = {static_cast<uint8_t>(n % 50), 0, 1};
             mission.objectCount = 256;
         },
         "Unsaved changes could not be kept: a mission of more than 255 units cannot be stored as a file\n"},
        {"a full disk",
         [] {
             mission.timeLimit = 5;
             missionTempStreamOpener = failingStream;
         },
         "Unsaved changes could not be written to DIR/RECOVER.MAP: No space left on device\n"},
    };
    FILE* (*opener)(int) = missionTempStreamOpener;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetMission(mission);
        historyReset();
        recoveryStart();
        c.prepare();
        testing::internal::CaptureStderr();
        recoveryOnExit();
        std::string said = testing::internal::GetCapturedStderr();
        missionTempStreamOpener = opener;
        std::string expected = c.said;
        const size_t dir = expected.find("DIR");
        if (dir != std::string::npos) expected.replace(dir, 3, std::filesystem::current_path().string());
        EXPECT_EQ(said, expected);
        EXPECT_TRUE(std::filesystem::is_empty("."));
    }
}

// The message box as the editor draws it over the frame before it.
bool showsMessage(const std::vector<uint8_t>& before, const std::vector<uint8_t>& shown, const char* text) {
    std::vector<uint8_t> expect(before);
    fillRect(expect.data(), 50, 55, 270, 90, 12);
    fillRect(expect.data(), 50, 55, 270, 56, 26);
    fillRect(expect.data(), 50, 89, 270, 90, 27);
    fillRect(expect.data(), 50, 55, 51, 90, 26);
    fillRect(expect.data(), 269, 55, 270, 90, 27);
    drawText(160, 70, expect.data(), editorFont, text, 1, 1);
    drawText(160, 80, expect.data(), editorFont, MessageHowToGoOn, 1, 1);
    // The box only: the pointer the box keeps drawing lies elsewhere.
    for (int y = 55; y < 90; y++)
        for (int x = 50; x < 270; x++)
            if (expect[y * 320 + x] != shown[y * 320 + x]) return false;
    return true;
}

bool anyFrameShowsMessage(const char* text) {
    const auto& frames = headlessFrames();
    for (size_t i = 1; i < frames.size(); i++)
        if (showsMessage(frames[i - 1].pixels, frames[i].pixels, text)) return true;
    return false;
}

TEST_F(RecoveryTest, AFileFoundAtStartIsToldAndNeverOverwritten) {
    const struct Case {
        std::vector<std::string> found;
        const char* message;
        const char* kept;
    } cases[] = {
        {{"RECOVER.MAP"}, "UNSAVED WORK FOUND: OPEN RECOVER.MAP", "RECOVER1.MAP"},
        {{"RECOVER.MAP", "RECOVER1.MAP", "RECOVER3.MAP"}, "UNSAVED WORK FOUND: RECOVER.MAP AND 2 MORE",
         "RECOVER2.MAP"},
        {{"RECOVER1.MAP"}, "UNSAVED WORK FOUND: OPEN RECOVER1.MAP", "RECOVER.MAP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        for (const std::string& name : c.found) std::ofstream(name) << "earlier work";
        testing::internal::CaptureStderr();
        EXPECT_EQ(runProgram(paint(), true), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), keptLine(c.kept));
        EXPECT_TRUE(anyFrameShowsMessage(c.message));
        for (const std::string& name : c.found) EXPECT_EQ(fileContents(name), "earlier work") << name;
        EXPECT_EQ(fileContents(c.kept), imageOf(painted()));
        for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());
    }
    // The message box, for a person to look at.
    std::ofstream("RECOVER.MAP") << "earlier work";
    runProgram(Script(), true);
    const auto& frames = headlessFrames();
    for (size_t i = 1; i < frames.size(); i++)
        if (showsMessage(frames[i - 1].pixels, frames[i].pixels, "UNSAVED WORK FOUND: OPEN RECOVER.MAP")) {
            const std::string dir = std::string(BUILD_DIR) + "/frames";
            std::filesystem::create_directories(dir);
            EXPECT_TRUE(writeFramePng((dir + "/recovery-found.png").c_str(), frames[i].pixels.data(),
                                      frames[i].palette.data(), 2));
        }
}

}  // namespace
