#include <gtest/gtest.h>

#include "loop_fixture.h"

namespace {

class ShortcutTest : public LoopTest {};

// A press of a labelled key in the main screen, as the next pass sees it.
ScriptStep labelledPress(uint8_t scan, uint16_t label = 0, bool ctrl = false) {
    ScriptStep s = stepAt(160, 100);
    ScriptKey k = keyPress(scan);
    k.label = label;
    if (ctrl) s.keys.push_back(keyPress(0x1D));
    s.keys.push_back(k);
    s.keys.push_back(keyRelease(scan));
    if (ctrl) s.keys.push_back(keyRelease(0x1D));
    return s;
}

TEST_F(ShortcutTest, NumberKeysChooseTheModes) {
    struct Case {
        int startMode;
        ScriptStep press;
        int mode;
    } cases[] = {
        {0, labelledPress(0x03), 1},            // 2 -> walls
        {0, labelledPress(0x06), 4},            // 5 -> targets
        {4, labelledPress(0x02), 0},            // 1 -> terrain
        {2, labelledPress(0x07), 2},            // 6 chooses nothing
        {2, labelledPress(0x04, 0, true), 2},   // Ctrl+3 is no mode key
        {0, labelledPress(0x10, '4'), 3},       // by the label, wherever the key sits
    };
    for (const Case& c : cases) {
        currentMode = static_cast<int16_t>(c.startMode);
        headlessScript({c.press, stepAt(160, 100)});
        mainLoopPass();
        mainLoopPass();
        EXPECT_EQ(currentMode, c.mode) << "from mode " << c.startMode;
    }
}

TEST_F(ShortcutTest, DigitsTypedIntoADialogDoNotActAfterIt) {
    // Settings, a click on the first briefing line, "3" and Enter, then OK.
    Script s;
    s.click(220, 180).move(100, 84, MouseLeft).move(100, 84);
    ScriptStep typed = s.steps.back();
    typed.keys = typeText("3\r");
    s.steps.push_back(typed);
    s.click(200, 120).move(160, 100).move(160, 100);
    run(s);
    EXPECT_STREQ(mission.briefingLine1, "3");
    EXPECT_EQ(currentMode, 0);
}

}  // namespace
