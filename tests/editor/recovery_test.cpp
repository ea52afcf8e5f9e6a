// The recovery file: written on every way out with unsaved work, refreshed
// while editing, gone once the work is saved, and told of at the next start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <set>
#include <string>

#include "dialogs/dialogs.h"
#include "editor/closing.h"
#include "editor/history.h"
#include "editor/panelnote.h"
#include "editor/recovery.h"
#include "editor/recoverylist.h"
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
// with Space; with a list of earlier copies, Escape keeps them; the steps
// follow, then Escape.
int runProgram(const Script& after, bool copiesListed = false) {
    headlessInstall();
    setResourceFile(TEST_RES_PATH);
    resetMission(mission);
    installKeyboardHandler();
    std::vector<ScriptStep> steps = {stepAt(160, 100), press(0x39, true), press(0x39, false)};
    if (copiesListed) {
        steps.push_back(press(ScanEscape, true));
        steps.push_back(press(ScanEscape, false));
    }
    steps.insert(steps.end(), after.steps.begin(), after.steps.end());
    steps.push_back(press(ScanEscape, true));
    headlessScript(steps);
    return editorMain(0, nullptr);
}

std::string keptLine(const char* name = "RECOVER.MAP") {
    return "Unsaved changes were kept in " + std::filesystem::current_path().string() + "/" + name + "\n";
}

// The three lines of a recovery file's companion.
std::string infoOf(const std::string& map) {
    char info[4200];
    recoveryInfoPathOf(map.c_str(), info, sizeof info);
    return fileContents(info);
}

class RecoveryTest : public LoopTest {
protected:
    ScratchDirectory scratch;
    std::string state;  // XDG_STATE_HOME of the test

    void SetUp() override {
        char pattern[] = "/tmp/editor-state-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        state = pattern;
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        LoopTest::SetUp();
        closingReset();
    }
    void TearDown() override {
        recoveryStop();
        closingReset();
        platformDialogDuty = nullptr;
        platformDialogDutyDueMs = nullptr;
        platformWindowCloseHandler = nullptr;
        unsetenv("XDG_STATE_HOME");
        std::error_code ec;
        std::filesystem::remove_all(state, ec);
    }
    std::string stateFile(const char* name) const { return state + "/mission-editor/" + name; }
    static void removeAll() {
        for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
    }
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
        EXPECT_EQ(fileExists("RECOVER.INF"), c.kept);
        if (c.kept) {
            EXPECT_EQ(fileContents("RECOVER.MAP"), imageOf(painted()));
            EXPECT_EQ(said, keptLine());
            // What the copy is: an untitled mission, the folder, the time.
            const std::string info = infoOf("RECOVER.MAP");
            EXPECT_EQ(info.substr(0, info.rfind('\n', info.size() - 2) + 1),
                      "UNTITLED\n" + std::filesystem::current_path().string() + "\n");
const std::string when = info.substr(info.rfind('\n', info.size() - 2) + 1);
            EXPECT_TRUE(when.size() == 21 && when[4] == '-' && when[10] == 'T' && when[19] == 'Z') << when;
        } else {
            EXPECT_EQ(said, "");
        }
        std::filesystem::remove("RECOVER.MAP");
        std::filesystem::remove("RECOVER.INF");
        EXPECT_TRUE(std::filesystem::is_empty(".")) << "no temporary file left behind";
    }
}

// In a process of its own: the work done, then the way out.
void workThenLeave(const char* way) {
    recoveryStart();
    quitRequested = false;
    headlessScript(paint().steps);
    runMainLoop();
    if (std::strcmp(way, "closed window twice") == 0) {
        // The first close asks; a second one while it asks ends at once.
        closingInstall();
        ScriptStep closing = stepAt(160, 100);
        closing.closeWindow = true;
        headlessScript({closing, stepAt(160, 100), closing, stepAt(160, 100), stepAt(160, 100)});
        quitRequested = false;
        platformKeyEvent(ScanEscape, false, false, 0);  // the Escape that ended the work goes up
        runMainLoop();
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
    for (const char* way : {"closed window twice", "SIGINT", "SIGTERM", "SIGHUP", "fatal error"}) {
        SCOPED_TRACE(way);
        EXPECT_EXIT(workThenLeave(way), ::testing::ExitedWithCode(1),
                    "^Unsaved changes were kept in [^\n]*/RECOVER.MAP\n$");
        EXPECT_EQ(fileContents("RECOVER.MAP"), imageOf(painted()));
        removeAll();
    }
}

// A standard error whose reader has gone must not stop the way out: the work
// is written first, and the broken pipe does not end the program.
TEST_F(RecoveryTest, AClosedStandardErrorDoesNotStopTheWayOut) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int fds[2];
        if (pipe(fds) != 0) std::_Exit(4);
        close(fds[0]);
        dup2(fds[1], 2);
        platformInstallSignalHandlers();
        workThenLeave("SIGTERM");
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 1);
    }
    EXPECT_EQ(fileContents("RECOVER.MAP"), imageOf(painted()));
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
         "Unsaved changes could not be written to DIR: No space left on device\n"},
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
        EXPECT_FALSE(fileExists(stateFile("RECOVER.MAP")));
    }
}

TEST_F(RecoveryTest, CopiesFoundAtStartAreListedAndNeverOverwritten) {
    const struct Case {
        std::vector<std::string> found;
        const char* kept;
    } cases[] = {
        {{"RECOVER.MAP"}, "RECOVER1.MAP"},
        {{"RECOVER.MAP", "RECOVER1.MAP", "RECOVER3.MAP"}, "RECOVER2.MAP"},
        {{"RECOVER1.MAP"}, "RECOVER.MAP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        for (const std::string& name : c.found) std::ofstream(name) << "earlier work";
        testing::internal::CaptureStderr();
        EXPECT_EQ(runProgram(paint(), true), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), keptLine(c.kept));
        for (const std::string& name : c.found) EXPECT_EQ(fileContents(name), "earlier work") << name;
        EXPECT_EQ(fileContents(c.kept), imageOf(painted()));
        removeAll();
    }
}

TEST(RecoveryNames, TenShortNamesThenNinetyMoreThatOpenStillLists) {
    const struct {
        int n;
        const char* name;
    } cases[] = {{0, "RECOVER.MAP"}, {1, "RECOVER1.MAP"}, {9, "RECOVER9.MAP"}, {10, "RECOV10.MAP"}, {99, "RECOV99.MAP"}};
    for (const auto& c : cases) {
        char name[13];
        recoveryNameOf(c.n, name);
        EXPECT_STREQ(name, c.name);
    }
    std::set<std::string> all;
    for (int n = 0; n < RecoveryNameCount; n++) {
        char name[13];
        recoveryNameOf(n, name);
        EXPECT_LE(std::strlen(name), MaxListedNameLength);
        all.insert(name);
    }
    EXPECT_EQ(all.size(), size_t(RecoveryNameCount));
}

// Another run's file, there before this run's first write or put in place of
// this run's own afterwards, is never written over nor removed.
TEST_F(RecoveryTest, AFileThisRunDidNotWriteIsNeverOverwrittenNorRemoved) {
    for (const bool replacedLater : {false, true}) {
        SCOPED_TRACE(replacedLater ? "put in place of this run's file" : "there before the first write");
        recoveryStart();  // no file yet: nothing chosen at start any more
        if (!replacedLater) std::ofstream("RECOVER.MAP") << "other run's work";
        run(paint(1, 1));
        recoveryWaitForRefresh();
        if (replacedLater) {
            ASSERT_EQ(std::filesystem::path(recoveryFilePath()).filename(), "RECOVER.MAP");
            std::ofstream("OTHER.TMP") << "other run's work";
            std::filesystem::rename("OTHER.TMP", "RECOVER.MAP");
            run(Script().move(160, 100, 0, 2 * RecoveryRefreshTicks).move(160, 100));
            recoveryWaitForRefresh();
        }
        EXPECT_EQ(fileContents("RECOVER.MAP"), "other run's work");
        EXPECT_EQ(std::filesystem::path(recoveryFilePath()).filename(), "RECOVER1.MAP");
        EXPECT_EQ(fileContents("RECOVER1.MAP"), imageOf(mission));
        // Back at the saved state: this run's own file goes, the other stays.
        historyMarkSaved();
        run(Script().move(160, 100));
        EXPECT_FALSE(fileExists("RECOVER1.MAP"));
        EXPECT_FALSE(fileExists("RECOVER1.INF"));
        EXPECT_EQ(fileContents("RECOVER.MAP"), "other run's work");
        recoveryStop();
        removeAll();
        resetMission(mission);
        historyReset();
    }
}

// The mission's own file name is never claimed, even while no file of that
// name is on disk (a mission named RECOVER.MAP whose file was moved away).
TEST_F(RecoveryTest, TheMissionsOwnNameIsNeverClaimed) {
    std::strcpy(missionFileName, "RECOVER.MAP");
    recoveryStart();
    run(paint(1, 1));
    recoveryWaitForRefresh();
    EXPECT_EQ(std::filesystem::path(recoveryFilePath()).filename(), "RECOVER1.MAP");
    EXPECT_FALSE(fileExists("RECOVER.MAP"));
    EXPECT_EQ(infoOf("RECOVER1.MAP").substr(0, infoOf("RECOVER1.MAP").find('\n')),
              std::filesystem::current_path().string() + "/RECOVER.MAP");
}

// The temporary files of the work folder's writes fail as on a full disk; the
// state folder's succeed.
FILE* fullWorkFolder(int fd) {
    char link[64], target[4200];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    target[n > 0 ? n : 0] = 0;
    const std::string here = std::filesystem::current_path().string() + "/";
    if (std::strncmp(target, here.c_str(), here.size()) == 0 && !std::strchr(target + here.size(), '/')) {
        close(fd);
        return std::fopen("/dev/full", "wb");
    }
    return fdopen(fd, "wb");
}

TEST_F(RecoveryTest, WhereTheFolderCannotTakeItTheWorkGoesToTheStateFolderAndTheWindowSaysWhere) {
    const struct Case {
        const char* name;
        void (*prepare)();
        void (*undo)();
    } cases[] = {
        {"a full disk", [] { missionTempStreamOpener = fullWorkFolder; },
         [] { missionTempStreamOpener = [](int fd) { return fdopen(fd, "wb"); }; }},
        {"every name taken",
         [] {
             for (int n = 0; n < RecoveryNameCount; n++) {
                 char name[13];
                 recoveryNameOf(n, name);
                 std::ofstream(name) << "taken";
             }
         },
         [] {}},
        {"a read-only folder", [] { chmod(".", 0555); }, [] { chmod(".", 0755); }},
    };
    FILE* (*opener)(int) = missionTempStreamOpener;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::strcmp(c.name, "a read-only folder") == 0 && geteuid() == 0) continue;  // root writes anyway
        c.prepare();
        recoveryStart();
        testing::internal::CaptureStderr();
        run(paint(1, 1));
        recoveryWaitForRefresh();
        run(Script().move(160, 100));  // the pass after the write tells of it
        c.undo();
        missionTempStreamOpener = opener;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        const std::string kept = stateFile("RECOVER.MAP");
        EXPECT_EQ(recoveryFilePath(), kept);
        EXPECT_EQ(fileContents(kept), imageOf(painted(1, 1)));
        EXPECT_EQ(infoOf(kept).substr(0, 9), "UNTITLED\n");
        EXPECT_NE(infoOf(kept).find("\n" + std::filesystem::current_path().string() + "\n"), std::string::npos);
        // The note names the file's full path, and stays until the next click.
        char lines[6][64];
        std::string note;
        for (int i = 0, n = lastingPanelNoteLines(lines, 6); i < n; i++) note += lines[i];
        std::string upper = kept;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_NE(note.find(upper), std::string::npos) << note;
        run(Script().move(160, 100, 0, 2 * PanelNoteTicks).move(160, 100));
        EXPECT_TRUE(lastingPanelNoteShowing());
        run(Script().click(305, 100));
        EXPECT_FALSE(lastingPanelNoteShowing());
        // The next start in this folder finds it there.
        recoveryStop();
        static FoundRecovery found[2 * RecoveryNameCount];
        const int count = findRecoveries(std::filesystem::current_path().c_str(), found, 2 * RecoveryNameCount);
        int inState = 0;
        for (int i = 0; i < count; i++)
            if (found[i].inStateFolder) inState += std::string(found[i].path) == kept ? 1 : 100;
        EXPECT_EQ(inState, 1);
        removeAll();
        std::filesystem::remove_all(state + "/mission-editor");
        resetMission(mission);
        historyReset();
    }
}

// Nowhere to keep it: Escape asks before the work is lost.
TEST_F(RecoveryTest, EscapeAsksWhenTheWorkCouldNotBeKeptAnywhere) {
    FILE* (*opener)(int) = missionTempStreamOpener;
    missionTempStreamOpener = failingStream;
    recoveryStart();
    testing::internal::CaptureStderr();
    // Escape, answered no: the editor stays; Escape again, answered yes: it ends.
    Script s = paint(1, 1);
    for (const uint8_t answer : {0x31, 0x15}) {
        s.key(ScanEscape, true).key(ScanEscape, false).move(160, 100);
        s.key(answer, true).key(answer, false);
        s.move(160, 100).move(160, 100);
    }
    const size_t afterYes = 2;
    run(s);
    missionTempStreamOpener = opener;
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(headlessStepsLeft(), afterYes);  // ended by the yes, not by the no before it
    int asked = 0;
    const auto& frames = headlessFrames();
    for (size_t i = 1; i < frames.size(); i++) {
        // A question's box appearing over the map.
        const bool box = frames[i].pixels[55 * 320 + 100] == 26 && frames[i].pixels[104 * 320 + 100] == 27;
        const bool before = frames[i - 1].pixels[55 * 320 + 100] == 26 && frames[i - 1].pixels[104 * 320 + 100] == 27;
        if (box && !before) asked++;
    }
    EXPECT_EQ(asked, 2);
}

// Every dialog keeps the work while it waits: no main-loop pass runs here.
TEST_F(RecoveryTest, EveryDialogKeepsTheWorkWhileItWaits) {
    const struct Case {
        const char* name;
        void (*open)();
        Script close;
    } cases[] = {
        {"message", [] { showMessage("A MESSAGE"); }, Script().key(0x39, true).key(0x39, false)},
        {"question", [] { askQuestion("A QUESTION?"); }, Script().key(0x31, true).key(0x31, false)},
        {"help", [] { showHelp(); }, Script().key(0x39, true).key(0x39, false)},
        {"settings", [] { settingsScreen(); }, Script().click(200, 120)},
        {"new mission", [] { newMissionScreen(); }, Script().click(200, 120)},
        {"file selector",
         [] {
             fileSelector("filemenu", 50, 50, BackBuffer, cursorSprite, PointerSave, fileNameArea, 100, editorFont, 0);
         },
         Script().click(110, 140)},
        {"text field", [] { promptText(60, 79, 20, mission.briefingLine1); },
         Script().key(0x1C, true).key(0x1C, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recoveryStart();
        closingInstall();  // as the program does: the dialogs' duties
        mission.terrainPlane[5] = 3;  // unsaved work
        Script s;
        s.move(160, 100, 0, 1).move(160, 100, 0, 1);
        s.steps.insert(s.steps.end(), c.close.steps.begin(), c.close.steps.end());
        headlessScript(s.steps);
        c.open();
        recoveryWaitForRefresh();
        EXPECT_TRUE(recoveryFileWritten());
        EXPECT_TRUE(fileExists("RECOVER.MAP"));
        recoveryStop();
        removeAll();
        resetMission(mission);
        historyReset();
    }
}

// A dialog sleeps until input, or while there is unsaved work until the next
// refresh is due; after a window close its next two turns (the Escape that
// cancels it, pressed and let go) come without sleeping.
TEST_F(RecoveryTest, ADialogSleepsUntilItsDutyIsDue) {
    recoveryStart();
    closingInstall();
    EXPECT_EQ(dialogWaitTimeout(), WaitNoLimit) << "nothing unsaved";
    run(paint());  // the first change is kept at once
    recoveryWaitForRefresh();
    const int refreshMs = static_cast<int>((uint64_t{RecoveryRefreshTicks} * 10000000 + 182064) / 182065);
    const int unsaved = dialogWaitTimeout();
    EXPECT_LE(unsaved, refreshMs) << "unsaved: the next refresh";
    EXPECT_GT(unsaved, refreshMs - 200);
    platformWindowClosed();
    EXPECT_EQ(dialogWaitTimeout(), 0) << "the close's Escape is due";
    runDialogDuty();
    EXPECT_TRUE(isKeyDown(KeyBits, ScanEscape));
    EXPECT_EQ(dialogWaitTimeout(), 0) << "the Escape goes up at the next turn";
    runDialogDuty();
    EXPECT_FALSE(isKeyDown(KeyBits, ScanEscape));
    EXPECT_EQ(dialogWaitTimeout(), unsaved) << "answered: the refresh again";
}

TEST(LeftoverFiles, OnlyTheWritersOwnOlderThanAMinuteGo) {
    ScratchDirectory scratch;
    const time_t now = std::time(nullptr);
    const struct {
        const char* name;
        int age;
        bool removed;
    } cases[] = {
        {"DESERT.MAP.a1B2c3", 120, true},
        {"RECOVER.MAP.ZZZZZZ", 61 + 5, true},
        {"desert.map.x9y8z7", 3600, true},
        {"DESERT.MAP.a1B2c3d", 3600, false},  // not the writer's pattern
        {"DESERT.MAP.a1B2c", 3600, false},
        {"DESERT.JSON.a1B2c3", 3600, false},
        {"NOTES.TXT", 3600, false},
        {"DESERT.MAP.q1w2e3", 30, false},  // a save under way
        {"DESERT.MAP", 3600, false},
    };
    for (const auto& c : cases) {
        std::ofstream(c.name) << "x";
        struct timespec times[2] = {{now - c.age, 0}, {now - c.age, 0}};
        utimensat(AT_FDCWD, c.name, times, 0);
    }
    int removed = 0;
    for (const auto& c : cases) removed += c.removed;
    EXPECT_EQ(removeLeftoverTemporaryFiles(".", now), removed);
    for (const auto& c : cases) EXPECT_EQ(fileExists(c.name), !c.removed) << c.name;
}

// A copy left by an earlier run (its .INF unlocked), a running editor's copy
// (locked), and the state folder's copies for this folder and another one.
TEST_F(RecoveryTest, TheListHoldsOnlyCopiesNoRunHoldsForThisFolderNewestFirst) {
    const std::string here = std::filesystem::current_path().string();
    auto copy = [&](const std::string& map, const std::string& missionPath, const std::string& folder,
                    const char* when) {
        std::ofstream(map) << "a copy";
        char info[4200];
        recoveryInfoPathOf(map.c_str(), info, sizeof info);
        std::ofstream(info) << missionPath << "\n" << folder << "\n" << when << "\n";
        return std::string(info);
    };
    std::filesystem::create_directories(state + "/mission-editor");
    copy("RECOVER.MAP", here + "/DESERT.MAP", here, "2026-01-02T10:00:00Z");
    const std::string held = copy("RECOVER1.MAP", "UNTITLED", here, "2026-01-03T10:00:00Z");
    copy("RECOVER2.MAP", "UNTITLED", here, "2026-01-01T10:00:00Z");
    copy(stateFile("RECOVER.MAP"), here + "/HARBOUR.MAP", here, "2026-01-04T10:00:00Z");
    copy(stateFile("RECOVER1.MAP"), "/elsewhere/X.MAP", "/elsewhere", "2026-01-05T10:00:00Z");
    std::ofstream("RECOVER3.MAP");  // empty: a claim cut short, nothing to offer
    const int fd = open(held.c_str(), O_RDWR);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);  // as a running editor holds it
    FoundRecovery found[8];
    ASSERT_EQ(findRecoveries(here.c_str(), found, 8), 3);
    close(fd);
    EXPECT_EQ(std::string(found[0].path), stateFile("RECOVER.MAP"));
    EXPECT_EQ(std::string(found[0].mission), here + "/HARBOUR.MAP");
    EXPECT_STREQ(found[1].name, "RECOVER.MAP");
    EXPECT_STREQ(found[2].name, "RECOVER2.MAP");
    EXPECT_EQ(findRecoveries(here.c_str(), found, 8), 4);  // the lock gone
}

// Start-up with one earlier copy of DESERT.MAP: each answer of the list.
TEST_F(RecoveryTest, AListedCopyIsOpenedAsThisRunsOwnDeletedOrKeptForLater) {
    const std::string here = std::filesystem::current_path().string();
    Mission saved;
    resetMission(saved);
    saved.objects[0] = {1, 1, 0};
    saved.objectCount = 1;
    saved.routes[0].pointCount = 1;
    saved.routeCount = 1;
    saved.targets[0] = {TargetGo, 3, 1};
    saved.targetCount = 1;
    Mission copied = saved;
    copied.terrainPlane[7] = 4;
    enum Answer { Later, Delete, Open, OpenNewer };
    for (const Answer answer : {Later, Delete, Open, OpenNewer}) {
        SCOPED_TRACE(int(answer));
        const std::string own = imageOf(saved), work = imageOf(copied);
        std::ofstream("DESERT.MAP", std::ios::binary) << own;
        std::ofstream("RECOVER.MAP", std::ios::binary) << work;
        std::ofstream("RECOVER.INF") << here << "/DESERT.MAP\n" << here << "\n" << "2026-01-02T10:00:00Z\n";
        // DESERT.MAP older than the copy, or (OpenNewer) changed after it.
        const time_t fileTime = answer == OpenNewer ? std::time(nullptr) : 1767268800;  // 2026-01-01
        struct timespec times[2] = {{fileTime, 0}, {fileTime, 0}};
        utimensat(AT_FDCWD, "DESERT.MAP", times, 0);

        Script s;
        uint8_t first = answer == Later ? ScanEscape : answer == Delete ? 0x53 : 0x1C;
        s.key(first, true).key(first, false);
        if (answer == Delete) s.key(0x15, true).key(0x15, false);  // yes, delete it
        if (answer >= Open) {
            // Ctrl+S: the first save under the mission's name asks; no, then
            // Ctrl+S again, yes.
            ScriptStep ctrlS = stepAt(160, 100);
            ctrlS.keys = {keyPress(0x1D), keyPress(0x1F), keyRelease(0x1F), keyRelease(0x1D)};
            s.move(160, 100).move(160, 100);
            for (const uint8_t reply : {0x31, 0x15}) {
                s.steps.push_back(ctrlS);
                s.move(160, 100).key(reply, true).key(reply, false).move(160, 100).move(160, 100);
            }
        }
        headlessInstall();
        setResourceFile(TEST_RES_PATH);
        resetMission(mission);
        installKeyboardHandler();
        std::vector<ScriptStep> steps = {stepAt(160, 100), press(0x39, true), press(0x39, false)};
        steps.insert(steps.end(), s.steps.begin(), s.steps.end());
        steps.push_back(press(ScanEscape, true));
        headlessScript(steps);
        testing::internal::CaptureStderr();
        editorMain(0, nullptr);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "");
        switch (answer) {
            case Later:
                EXPECT_EQ(fileContents("RECOVER.MAP"), work);
                EXPECT_TRUE(fileExists("RECOVER.INF"));
                EXPECT_EQ(fileContents("DESERT.MAP"), own);
                break;
            case Delete:
                EXPECT_FALSE(fileExists("RECOVER.MAP"));
                EXPECT_FALSE(fileExists("RECOVER.INF"));
                EXPECT_EQ(fileContents("DESERT.MAP"), own);
                break;
            case Open:
            case OpenNewer: {
                // Saved under its own name; once saved, its copy goes.
                EXPECT_STREQ(missionFileName, "DESERT.MAP");
                EXPECT_EQ(fileContents("DESERT.MAP"), work);
                EXPECT_FALSE(fileExists("RECOVER.MAP"));
                EXPECT_FALSE(fileExists("RECOVER.INF"));
                // Asked twice; a second line when the file changed after the copy.
                int asked = 0, secondLine = 0;
                const auto& frames = headlessFrames();
                for (size_t i = 1; i < frames.size(); i++) {
                    const auto& p = frames[i].pixels;
                    const bool box = p[55 * 320 + 100] == 26 && p[104 * 320 + 100] == 27;
                    if (!box || (frames[i - 1].pixels[55 * 320 + 100] == 26)) continue;
                    asked++;
                    for (int y = 74; y <= 76; y++)
                        for (int x = 55; x < 265; x++) secondLine += p[y * 320 + x] != 12;
                }
                EXPECT_EQ(asked, 2);
                EXPECT_EQ(secondLine > 0, answer == OpenNewer);
                break;
            }
        }
        removeAll();
    }
}

// The window's close button with each answer of its question.
TEST_F(RecoveryTest, ClosingTheWindowAsksWhatToDoWithUnsavedChanges) {
    enum Ends { Stays, EndsNow };
    const struct Case {
        const char* name;
        bool edited;
        bool dialogFirst;  // a dialog is open when the window is closed
        std::vector<ScriptKey> reply;
        int clickX;  // or a click on a button, 0 for none
        Ends ends;
        bool saved;
        bool recoveryKept;
        bool noTarget = false;  // the save is refused: a yes that saves nothing
    } cases[] = {
        {"no changes: ends at once", false, false, {}, 0, EndsNow, false, false},
        {"yes: saved, then ends", true, false, {keyPress(0x15), keyRelease(0x15)}, 0, EndsNow, true, false},
        {"yes by its button", true, false, {}, 97, EndsNow, true, false},
        {"no: ends without keeping", true, false, {keyPress(0x31), keyRelease(0x31)}, 0, EndsNow, false, false},
        {"no by its button", true, false, {}, 160, EndsNow, false, false},
        {"cancel by Escape: stays", true, false, {keyPress(ScanEscape), keyRelease(ScanEscape)}, 0, Stays, false, true},
        {"cancel by its button", true, false, {}, 223, Stays, false, true},
        {"yes but the save is refused: stays", true, false, {keyPress(0x15), keyRelease(0x15), keyPress(0x39),
         keyRelease(0x39)}, 0, Stays, false, true, true},
        {"an open dialog (the help) gives way first", true, true, {keyPress(0x31), keyRelease(0x31)}, 0, EndsNow, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetMission(mission);
        mission.objects[0] = {1, 1, 0};
        mission.objectCount = 1;
        mission.routes[0].pointCount = 1;
        mission.routeCount = 1;
        mission.targets[0] = {TargetGo, 3, 1};
        mission.targetCount = 1;
        ASSERT_EQ(saveMission("OWN.MAP"), MissionOk);
        if (c.noTarget) mission.targetCount = 0;
        const std::string before = fileContents("OWN.MAP");
        std::strcpy(missionFileName, "OWN.MAP");
        historyReset();
        recoveryStart();
        closingInstall();
        Script s;
        if (c.edited) {
            s = paint(4, 4);
            s.move(160, 100);
        }
        if (c.dialogFirst) s.move(300, 196, MouseLeft).move(300, 196);  // the help button
        ScriptStep closing = stepAt(160, 100);
        closing.closeWindow = true;
        s.steps.push_back(closing);
        s.move(160, 100).move(160, 100).move(160, 100);
        for (const ScriptKey& k : c.reply) {  // a step each, as a person presses and lets go
            ScriptStep r = stepAt(160, 100);
            r.keys = {k};
            s.steps.push_back(r);
        }
        if (c.clickX) s.click(c.clickX, 85);
        const size_t extra = 6;
        for (size_t i = 0; i < extra; i++) s.move(160, 100);
        testing::internal::CaptureStderr();
        run(s);
        const size_t left = headlessStepsLeft();
        recoveryOnExit();  // as the program's end does
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(left > 0, c.ends == EndsNow) << left;
        EXPECT_EQ(fileContents("OWN.MAP") != before, c.saved);
        EXPECT_EQ(fileExists("RECOVER.MAP"), c.recoveryKept);
        recoveryStop();
        closingReset();
        removeAll();
    }
}

int16_t textWidth(const char* text) {
    int16_t width = 0;
    uint8_t unused = 0;
    measureText(editorFont, text, static_cast<int>(std::strlen(text)), 1, width, unused);
    return width;
}

// The new screens with the real art, written as PNG for a person to look at,
// and the room their texts need.
TEST_F(RecoveryTest, TheNewScreensAreWrittenAndTheirTextsFit) {
    // The list's columns: the widest mission name, time and copy name.
    EXPECT_LT(RecoveryColumnMission + textWidth("WWWWWWWW.MAP"), RecoveryColumnTime);
    EXPECT_LT(RecoveryColumnTime + textWidth("2026-12-28 20:08"), RecoveryColumnCopy);
    for (const char* copy : {"~ RECOVER8.MAP", "~ RECOV88.MAP"}) EXPECT_LT(RecoveryColumnCopy + textWidth(copy), RecoveryRowEnd);
    EXPECT_LE(textWidth("ENTER: OPEN   DEL: DELETE   ESC: LATER"), 306 - 14 - 8);
    EXPECT_LE(textWidth("Y OR ENTER: YES   N: NO   ESC: CANCEL"), 270 - 50 - 8);
    for (const char* q : {QuestionSaveInMissions, QuestionQuitUnkept, QuestionSaveChanges, QuestionDeleteCopy,
                          "FILE EXISTS. REPLACE IT? IT CHANGED AFTER THIS COPY"}) {
        // The question box breaks a text once: each half fits its 208 pixels.
        const char* space = std::strrchr(q, ' ');
        int16_t best = textWidth(q);
        for (const char* c = q; (c = std::strchr(c, ' ')); c++) {
            const int16_t first = [&] {
                int16_t w = 0;
                uint8_t u = 0;
                measureText(editorFont, q, static_cast<int>(c - q), 1, w, u);
                return w;
            }();
            if (first <= 208) best = std::min<int16_t>(best, std::max(first, textWidth(c + 1)));
        }
        EXPECT_LE(best, 208) << q;
        (void)space;
    }

    const std::string dir = std::string(BUILD_DIR) + "/frames";
    std::filesystem::create_directories(dir);
    auto writeWhere = [&](const char* name, auto shows) {
        const auto& frames = headlessFrames();
        for (size_t i = frames.size(); i-- > 0;)
            if (shows(frames[i].pixels)) {
                EXPECT_TRUE(writeFramePng((dir + "/" + name).c_str(), frames[i].pixels.data(),
                                          frames[i].palette.data(), 3));
                return;
            }
        ADD_FAILURE() << "no frame shows " << name;
    };
    auto listShown = [](const std::vector<uint8_t>& p) { return p[22 * 320 + 100] == 26 && p[177 * 320 + 100] == 27; };
    auto questionShown = [](const std::vector<uint8_t>& p) {
        return p[55 * 320 + 100] == 26 && p[104 * 320 + 100] == 27;
    };

    // The list: three copies, one of them in the state folder.
    const std::string here = std::filesystem::current_path().string();
    std::filesystem::create_directories(state + "/mission-editor");
    const struct {
        std::string map, mission, when;
    } copies[] = {{"RECOVER.MAP", here + "/DESERT.MAP", "2026-12-12T18:05:00Z"},
                  {"RECOVER1.MAP", "UNTITLED", "2026-12-13T07:41:00Z"},
                  {stateFile("RECOVER.MAP"), here + "/HARBOUR.MAP", "2026-12-10T09:30:00Z"}};
    for (const auto& c : copies) {
        std::ofstream(c.map, std::ios::binary) << imageOf(painted());
        char info[4200];
        recoveryInfoPathOf(c.map.c_str(), info, sizeof info);
        std::ofstream(info) << c.mission << "\n" << here << "\n" << c.when << "\n";
    }
    Script s;
    s.key(0x50, true).key(0x50, false).key(0x53, true).key(0x53, false).move(160, 100);  // down, Delete: asks
    s.key(0x31, true).key(0x31, false).key(ScanEscape, true).key(ScanEscape, false);      // no; later
    runProgram(s);
    writeWhere("recovery-list.png", listShown);
    writeWhere("recovery-delete-question.png", questionShown);
    removeAll();
    std::filesystem::remove_all(state + "/mission-editor");

    // The note of a copy in the state folder, then the close question.
    FILE* (*opener)(int) = missionTempStreamOpener;
    missionTempStreamOpener = fullWorkFolder;
    recoveryStart();
    closingInstall();
    testing::internal::CaptureStderr();
    run(paint(1, 1));
    recoveryWaitForRefresh();
    headlessClearFrames();
    run(Script().move(160, 100).move(160, 100));
    missionTempStreamOpener = opener;
    writeWhere("recovery-state-folder-note.png", [](const std::vector<uint8_t>& p) { return p[166 * 320 + 150] == 12; });
    ScriptStep closing = stepAt(160, 100);
    closing.closeWindow = true;
    Script c;
    c.steps.push_back(closing);
    c.move(160, 100).move(160, 100).click(223, 85);
    run(c);
    writeWhere("close-question.png", questionShown);
    testing::internal::GetCapturedStderr();

    // The two-line questions, answered no.
    const struct {
        const char* text;
        const char* file;
    } questions[] = {{QuestionSaveInMissions, "save-in-missions-question.png"},
                     {QuestionQuitUnkept, "quit-unkept-question.png"},
                     {"FILE EXISTS. REPLACE IT? IT CHANGED AFTER THIS COPY", "first-save-changed-question.png"}};
    for (const auto& q : questions) {
        headlessClearFrames();
        headlessScript(Script().move(160, 100).key(0x31, true).key(0x31, false).steps);
        EXPECT_FALSE(askQuestion(q.text));
        writeWhere(q.file, questionShown);
    }
}

}  // namespace
