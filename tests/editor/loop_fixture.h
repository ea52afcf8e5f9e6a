// The editor started through the scripted headless platform, ready for passes
// of the main loop driven as a user would drive them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/platform.h"
#include "devices/platform_headless.h"
#include "editor/editor.h"
#include "editor/maplayer.h"
#include "resources/archive.h"

// Screen positions of the controls and the map cells.
inline int cellX(int vc, int dx = 10) { return 21 * vc + dx; }
inline int cellY(int vr, int dy = 8) { return 17 * vr + dy; }
inline int listRowY(int row) { return 18 * row + 30; }
constexpr int ListX = 305;
constexpr int ModeX[5] = {20, 20, 20, 60, 110};
constexpr int ModeY[5] = {178, 186, 194, 178, 178};
constexpr int KindX = 120;
constexpr int KindY[3] = {187, 192, 197};

// A user's input as steps of the headless platform. A pass of the main loop
// acts on the mouse state read at the end of the pass before, so each step is
// seen by the pass after the one that read it.
struct Script {
    std::vector<ScriptStep> steps;

    Script& move(int x, int y, uint16_t buttons = 0, int ticks = 0) {
        steps.push_back(stepAt(static_cast<int16_t>(x), static_cast<int16_t>(y), buttons, ticks));
        return *this;
    }
    Script& click(int x, int y, uint16_t buttons = MouseLeft) { return move(x, y, buttons).move(x, y, 0); }
    Script& hold(int x, int y, int steps, uint16_t buttons = MouseLeft, int ticksEach = 0) {
        for (int i = 0; i < steps; i++) move(x, y, buttons, ticksEach);
        return *this;
    }
    Script& mode(int m) { return click(ModeX[m], ModeY[m]); }
    Script& kind(int k) { return click(KindX, KindY[k]); }
    Script& listRow(int row, uint16_t buttons = MouseLeft) { return click(ListX, listRowY(row), buttons); }
    Script& clickCell(int vc, int vr, int dx = 10, int dy = 8, uint16_t buttons = MouseLeft) {
        return click(cellX(vc, dx), cellY(vr, dy), buttons);
    }
    Script& key(uint8_t scanCode, bool pressed) {
        ScriptStep s = steps.empty() ? stepAt(160, 100) : steps.back();
        s.buttons = 0;
        s.ticks = 0;
        s.keys = {pressed ? keyPress(scanCode) : keyRelease(scanCode)};
        steps.push_back(s);
        return *this;
    }
};

// Sprite slots are malloc'd, as the loaders fill them, so a later start-up frees them.
inline uint8_t* solidSprite(int w, int h, uint8_t colour) {
    uint8_t* s = static_cast<uint8_t*>(std::malloc(3 + w * h));
    s[0] = static_cast<uint8_t>(h);
    s[1] = static_cast<uint8_t>(w & 0xFF);
    s[2] = static_cast<uint8_t>(w >> 8);
    for (int i = 0; i < w * h; i++) s[3 + i] = colour;
    return s;
}
inline void replaceSprite(uint8_t*& slot, uint8_t* sprite) {
    std::free(slot);
    slot = sprite;
    mapLayerForget();  // the new sprite may land where the old one was
}

class LoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        headlessInstall();
        setResourceFile(TEST_RES_PATH);
        resetMission(mission);
        // The same keyboard state whatever ran before in this process.
        installKeyboardHandler();
        // The first frame reads the mouse once; the help picture waits for a key.
        headlessScript({stepAt(160, 100), Script().key(0x39, true).steps.back()});
        startEditor();
        ASSERT_EQ(headlessStepsLeft(), 0u);
        platformKeyEvent(0x39, false, false, 0);  // and the key that closed it goes up
        headlessClearFrames();
        TickCounter = 0;
    }

    // Runs passes until the script is used up and the Escape the headless
    // platform then presses has ended the loop.
    static void run(const Script& script) {
        quitRequested = false;
        // The Escape that ended the last run goes up, as a real key would.
        platformKeyEvent(ScanEscape, false, false, 0);
        releaseKey(KeyBits, ScanEscape);
        headlessScript(script.steps);
        runMainLoop();
    }
};
