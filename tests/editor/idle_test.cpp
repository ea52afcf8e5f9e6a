// The main loop sleeps only when a pass could not change the frame.
#include <gtest/gtest.h>

#include <cstdio>

#include "dialogs/dialogs.h"
#include "editor/idle.h"
#include "loop_fixture.h"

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
            if (held)
                EXPECT_EQ(headlessInputWaits(), 0) << c.what << " with a button held";
            else
                EXPECT_GE(headlessInputWaits(), 2) << c.what;
        }
    }
}

}  // namespace
