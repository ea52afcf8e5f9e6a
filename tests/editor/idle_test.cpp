// The main loop sleeps only when a pass could not change the frame.
#include <gtest/gtest.h>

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
