// The main loop sleeps only when a pass could not change the frame.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "dialogs/dialogs.h"
#include "editor/idle.h"
#include "editor/panelnote.h"
#include "editor/problemmark.h"
#include "editor/recovery.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "loop_fixture.h"
#include "scratch_directory.h"

namespace {

ScriptStep quietAt(int x, int y, uint16_t buttons = 0) {
    ScriptStep s = stepAt(static_cast<int16_t>(x), static_cast<int16_t>(y), buttons);
    s.quiet = true;
    return s;
}

TEST_F(LoopTest, SleepsOnlyWhenNothingCanChange) {
    struct Case {
        const char* what;
        std::vector<ScriptStep> steps;
        int waits;
    };
    ScriptStep shiftHeld = quietAt(100, 100);
    shiftHeld.keys = {keyPress(0x2A)};
    ScriptStep stillHeld = quietAt(100, 100);
    const Case cases[] = {
        // The move is acted on by the pass after the one that read it; then
        // each quiet poll lets the loop sleep once before its pass.
        {"resting pointer", {stepAt(100, 100), quietAt(100, 100), quietAt(100, 100), quietAt(100, 100)}, 3},
        {"button held", {stepAt(100, 100, MouseLeft), quietAt(100, 100, MouseLeft), quietAt(100, 100, MouseLeft)}, 0},
        {"pointer on an edge", {stepAt(0, 100), quietAt(0, 100), quietAt(0, 100)}, 0},
        {"key held", {stepAt(100, 100), shiftHeld, stillHeld, stillHeld}, 0},
    };
    for (const Case& c : cases) {
        headlessInstall();
        installKeyboardHandler();
        run(Script{c.steps});
        EXPECT_EQ(headlessInputWaits(), c.waits) << c.what;
    }
}

// A pointer that left the window touches no edge: the map stays and the loop
// sleeps. With a button held the window keeps the pointer, edges and all.
TEST_F(LoopTest, APointerOutsideTheWindowTouchesNoEdge) {
    const struct {
        const char* what;
        bool outside;
        uint16_t buttons;
        bool scrolls;
    } cases[] = {{"on the edge", false, 0, true},
                 {"gone past the edge", true, 0, false},
                 {"gone with the right button held", true, MouseRight, true}};
    for (const auto& c : cases) {
        headlessInstall();
        setTimerRate(200);  // the ticks reach the tick count again
        installKeyboardHandler();
        scrollColumn = 12;
        std::vector<ScriptStep> steps = {stepAt(100, 100)};
        for (int i = 0; i < 12; i++) {
            ScriptStep step = stepAt(319, 100, c.buttons, 1);
            step.outside = c.outside;
            steps.push_back(step);
        }
        for (int i = 0; i < 3; i++) {
            ScriptStep step = quietAt(319, 100, c.buttons);
            step.outside = c.outside;
            steps.push_back(step);
        }
        run(Script{steps});
        EXPECT_EQ(scrollColumn > 12, c.scrolls) << c.what;
        EXPECT_EQ(headlessInputWaits() > 0, !c.scrolls) << c.what << ": the loop sleeps while nothing can change";
    }
}

// A quit asked for by a signal wakes no wait and no frame is drawn while
// asleep: the sleeping loop still ends the program.
TEST_F(LoopTest, AsleepAQuitRequestStillEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            headlessScript({stepAt(100, 100), quietAt(100, 100), quietAt(100, 100), quietAt(100, 100),
                            quietAt(100, 100)});
            mainLoopPass();
            mainLoopPass();
            addExitHook(200, [] { std::fprintf(stderr, "steps left %zu\n", headlessStepsLeft()); });
            platformQuitRequested = true;
            runMainLoop();
            std::exit(7);  // not reached when the quit is seen
        },
        ::testing::ExitedWithCode(1), "steps left 2\n");  // at the first sleep, not at a later frame
}

TEST_F(LoopTest, AfterASleepTheTickCountIsWhereThePassesWouldHaveLeftIt) {
    ScriptStep ticking = quietAt(100, 100);
    ticking.ticks = 13;
    headlessScript({stepAt(100, 100), quietAt(100, 100), ticking});
    mainLoopPass();
    mainLoopPass();
    mainLoopPass();  // reads the 13 ticks
    ASSERT_TRUE(mainLoopMayIdle());
    mainLoopIdleWait();
    EXPECT_EQ(TickCounter.load(), 13 % 5);
}

}  // namespace

namespace {

// Each dialog sleeps while nothing comes, and never while a button is held.
TEST_F(LoopTest, DialogsSleepWhileNothingComes) {
    struct Case {
        const char* what;
        void (*open)();
        int closeX, closeY;
    };
    const Case cases[] = {
        {"message", [] { showMessage("A MESSAGE"); }, 100, 100},
        {"settings", [] { settingsScreen(); }, 200, 120},
        {"new mission", [] { newMissionScreen(); }, 200, 120},
        {"file selector", [] { openMissionDialog(); }, 100, 140},
    };
    for (const Case& c : cases) {
        for (uint16_t held : {uint16_t{0}, uint16_t{MouseRight}}) {
            headlessInstall();
            installKeyboardHandler();
            mission.targetCount = mission.objectCount = mission.routeCount = 0;
            std::vector<ScriptStep> steps(4, quietAt(150, 30, held));
            steps.push_back(stepAt(static_cast<int16_t>(c.closeX), static_cast<int16_t>(c.closeY), MouseLeft));
            steps.push_back(stepAt(static_cast<int16_t>(c.closeX), static_cast<int16_t>(c.closeY)));
            headlessScript(steps);
            c.open();
            if (held) {
                EXPECT_EQ(headlessInputWaits(), 0) << c.what << " with a button held";
            } else {
                EXPECT_GE(headlessInputWaits(), 2) << c.what;
                // Nothing timed goes on in a dialog: it sleeps until input comes.
                EXPECT_EQ(headlessLastWaitTimeout(), WaitNoLimit) << c.what;
            }
        }
    }
}

// A text field the pointer can end (the Save dialog's name box) sleeps while
// nothing comes, and still takes every key typed meanwhile.
TEST_F(LoopTest, ATextFieldWithAPointerSleepsWhileNothingComes) {
    const FieldStopArea ok = {10, 150, 40, 160};
    std::vector<ScriptStep> steps(3, quietAt(150, 30));
    ScriptStep typed = quietAt(150, 30);
    typed.quiet = false;
    typed.keys = typeText("AB");
    steps.push_back(typed);
    steps.push_back(quietAt(150, 30));
    steps.push_back(quietAt(150, 30));
    steps.push_back(stepAt(20, 155, MouseLeft));
    steps.push_back(stepAt(20, 155));
    headlessScript(steps);
    char text[13] = "";
    EXPECT_EQ(editTextFieldWithPointer(60, 79, 4, 7, BackBuffer, editorFont, text, 12, 48, 90, 190, 1, cursorSprite,
                                       PointerSave, &ok, 1, false),
              1);
    EXPECT_STREQ(text, "AB");
    EXPECT_GE(headlessInputWaits(), 4);
    EXPECT_EQ(headlessLastWaitTimeout(), WaitNoLimit);
}

// Asleep on the main screen, the loop wakes for input and for its timed
// duties only: a panel note's end and, while there are unsaved changes, the
// next refresh of the recovery file; with neither it sleeps until input.
class IdleDutiesTest : public LoopTest {
protected:
    ScratchDirectory scratch;
    void TearDown() override {
        clearPanelNote();
        clearProblemMark();
        recoveryStop();
    }
    // The loop left asleep once after the steps, with the timeout it chose.
    static int sleepAfter(const Script& work) {
        Script s = work;
        s.steps.push_back(quietAt(160, 100));
        s.steps.push_back(quietAt(160, 100));
        run(s);
        return headlessLastWaitTimeout();
    }
};

TEST_F(IdleDutiesTest, SleepsUntilTheNextTimedDuty) {
    // 73 ticks at twice the standard rate, rounded up to whole milliseconds.
    const int noteMs = static_cast<int>((uint64_t{PanelNoteTicks} * timerDivisor() * 1000 + 1193181) / 1193182);
    ASSERT_GT(noteMs, 1900);
    EXPECT_EQ(sleepAfter(Script().move(160, 100)), WaitNoLimit) << "nothing timed";

    showPanelNote("SAVED AS A.MAP");
    EXPECT_EQ(sleepAfter(Script().move(160, 100)), noteMs) << "a note just shown";
    showPanelNote("SAVED AS A.MAP");
    ElapsedTicks += PanelNoteTicks - 1;
    EXPECT_GT(panelNoteMsLeft(), 0);
    EXPECT_LE(panelNoteMsLeft(), noteMs / static_cast<int>(PanelNoteTicks) + 1) << "one tick left";
    ElapsedTicks += 1;
    EXPECT_EQ(panelNoteMsLeft(), 0) << "due";
    clearPanelNote();

    // A problem's mark on the map goes by itself too.
    const int markMs = static_cast<int>((uint64_t{ProblemMarkTicks} * timerDivisor() * 1000 + 1193181) / 1193182);
    goToProblem(MissionProblem{0, 0, "", 2, 2, -1, -1});
    EXPECT_EQ(sleepAfter(Script().move(160, 100)), markMs) << "a problem mark just shown";
    ElapsedTicks += ProblemMarkTicks;
    EXPECT_EQ(problemMarkMsLeft(), 0) << "due";
    clearProblemMark();

    recoveryStart();
    const int refreshMs = static_cast<int>((uint64_t{RecoveryRefreshTicks} * 10000000 + 182064) / 182065);
    EXPECT_EQ(sleepAfter(Script().move(160, 100)), WaitNoLimit) << "kept, but nothing unsaved";
    const int afterPaint = sleepAfter(Script().listRow(3).clickCell(1, 1).move(160, 100));
    EXPECT_LE(afterPaint, refreshMs) << "unsaved: the next refresh";
    EXPECT_GT(afterPaint, refreshMs - 200);
    showPanelNote("NOTE");
    EXPECT_EQ(sleepAfter(Script().move(160, 100)), noteMs) << "the earlier of the two";
    // The wait's ticks bring the refresh due: it is done at the wake.
    clearPanelNote();
    recoveryWaitForRefresh();
    ScriptStep asleep = quietAt(160, 100);
    asleep.ticks = 2 * static_cast<int>(RecoveryRefreshTicks);  // timer ticks run at twice the BIOS rate
    Script wait;
    wait.steps = {quietAt(160, 100), asleep};
    run(wait);
    EXPECT_GT(recoveryMsUntilDue(), refreshMs - 200) << "refreshed at the wake";
}

// A signal's quit request also wakes a platform's wait, through the pipe the
// handler writes to.
TEST(QuitSignal, WritesTheWakePipe) {
    platformInstallSignalHandlers();
    const int fd = platformQuitWakeFd();
    ASSERT_GE(fd, 0);
    pollfd p = {fd, POLLIN, 0};
    char byte;
    while (poll(&p, 1, 0) == 1) ASSERT_EQ(read(fd, &byte, 1), 1);  // what earlier tests' signals left
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        platformQuitRequested = false;
        std::raise(sig);
        EXPECT_TRUE(platformQuitRequested.load()) << sig;
        EXPECT_EQ(poll(&p, 1, 0), 1) << sig;
        EXPECT_EQ(read(fd, &byte, 1), 1);
    }
    platformQuitRequested = false;
}

}  // namespace
