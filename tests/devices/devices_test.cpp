/*
 * Tests the device layer against the headless platform: the area saved under the mouse pointer,
 * the keyboard handler's scan-code bits, the console fallback without the handler, the timer's
 * rates and its previous handler, exit hooks and fatal errors. headlessScript queues steps that
 * carry a pointer position, buttons, keys and timer ticks. pollMouse, drawPointer and waitForKey
 * consume these steps. State a process has only once is tested in a child process, either through
 * EXPECT_EXIT or through runChild, which reruns the test binary on one disabled test.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/platform.h"
#include "devices/platform_headless.h"
#include "graphics/frame.h"

namespace {

// An 8 x 7 pointer of colour 5 with a transparent top-right pixel.
std::vector<uint8_t> pointerSprite() {
    // Byte 0 is the height (7), bytes 1 and 2 the little-endian width (8), then 56 pixels row by
    // row; index 3 + 7 is the last pixel of the top row, so 55 pixels are drawn.
    std::vector<uint8_t> s(3 + 56, 5);
    s[0] = 7;
    s[1] = 8;
    s[2] = 0;
    s[3 + 7] = 0;
    return s;
}

// A frame whose pixels all differ by position, colour 0 included.
std::vector<uint8_t> patternFrame() {
    std::vector<uint8_t> f(FrameSize);
    // For example, pixel 320 is (2240 + 1) & 0xFF = 193, so the rows do not repeat the same run of
    // colours.
    for (int i = 0; i < FrameSize; i++) f[i] = static_cast<uint8_t>((i * 7 + i / 320) & 0xFF);
    return f;
}

class PointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        headlessInstall();
        ASSERT_EQ(initMouse(320, 200), 1);
        // A zeroed save area has row count 0, which means nothing is saved.
        save.assign(PointerSaveSize, 0);
        mouseX = mouseY = 0;
    }
    std::vector<uint8_t> save;
    std::vector<uint8_t> sprite = pointerSprite();
};

TEST_F(PointerTest, SaveSizesAtTheEdges) {
    struct Case {
        int x, y, rows, columns, drawn;
    } cases[] = {
        {0, 0, 7, 8, 55}, {316, 100, 7, 4, 28}, {320, 100, 7, 0, 0}, {100, 195, 5, 8, 39}, {100, 200, 0, 8, 0},
    };
    for (auto& k : cases) {
        auto frame = patternFrame();
        auto before = frame;
        // Cleared each time so that a count left by an earlier case cannot pass.
        save[0] = 0;
        headlessScript({stepAt(static_cast<int16_t>(k.x), static_cast<int16_t>(k.y))});
        drawPointer(sprite.data(), frame.data(), save.data());
        EXPECT_EQ(save[0], k.rows) << k.x << "," << k.y;
        if (k.rows) {
            EXPECT_EQ(save[1] | (save[2] << 8), k.columns) << k.x << "," << k.y;
        }
        int changed = 0;
        // The pattern may already hold colour 5 under the pointer, so this count is an upper
        // bound.
        for (int i = 0; i < FrameSize; i++) changed += frame[i] != before[i] && frame[i] == 5;
        EXPECT_LE(changed, k.drawn) << k.x << "," << k.y;
        erasePointer(frame.data(), save.data());
        EXPECT_EQ(frame, before) << "erasing leaves a trace at " << k.x << "," << k.y;
        EXPECT_EQ(save[0], 0);
    }
}

TEST_F(PointerTest, SaveAndRestoreClampToTheFrame) {
    auto frame = patternFrame();
    // The top-left corner is clamped to (0, 0) on both sides, so a block saved
    // and restored at the same off-frame place goes back where it came from.
    saveFrameArea(-3, -2, 5, 4, frame.data(), save.data());
    // Clamped to (0, 0)-(5, 4): 4 rows of 5 columns; row 1 of the block starts with pixel 320.
    EXPECT_EQ(save[0], 4);
    EXPECT_EQ(save[1] | (save[2] << 8), 5);
    EXPECT_EQ(save[3], frame[0]);
    EXPECT_EQ(save[3 + 5], frame[320]);
    auto before = frame;
    // Every pixel is inverted, so any pixel the restore misses shows up.
    for (int i = 0; i < FrameSize; i++) frame[i] ^= 0xFF;
    restoreFrameArea(-3, -2, save.data(), frame.data());
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 5; x++) EXPECT_EQ(frame[y * 320 + x], before[y * 320 + x]);
    // Put back elsewhere (as after setMousePosition), it is cut at the frame's edges.
    frame = before;
    restoreFrameArea(317, 198, save.data(), frame.data());
    int changed = 0;
    for (int i = 0; i < FrameSize; i++) changed += frame[i] != before[i];
    // From (317, 198) only 3 columns and 2 rows fit on the frame.
    EXPECT_LE(changed, 3 * 2);
    EXPECT_EQ(frame[198 * 320 + 317], before[0]);
    // Wholly off the frame: nothing saved.
    for (auto [x1, y1] : {std::pair{321, 0}, std::pair{0, 201}}) {
        // Preset to 9 so the test sees saveFrameArea write the count 0.
        save[0] = 9;
        saveFrameArea(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x1 + 8),
                      static_cast<int16_t>(y1 + 7), frame.data(), save.data());
        EXPECT_EQ(save[0], 0) << x1 << "," << y1;
    }
}

TEST_F(PointerTest, SaveSizeComesFromTheSpritesLowWidthByteAsSigned) {
    struct Case {
        int width, height, columns, rows;
    } cases[] = {{0x108, 7, 8, 7}, {0xC8, 7, 0, 0}, {8, 0x90, 0, 0}};
    for (auto& k : cases) {
        // The pixel data holds the full width times height.
        std::vector<uint8_t> s(3 + static_cast<size_t>(k.width) * k.height, 5);
        s[0] = static_cast<uint8_t>(k.height);
        s[1] = static_cast<uint8_t>(k.width & 0xFF);
        s[2] = static_cast<uint8_t>(k.width >> 8);
        auto frame = patternFrame();
        save[0] = 0;
        headlessScript({stepAt(100, 20)});
        drawPointer(s.data(), frame.data(), save.data());
        const int rows = save[0], columns = save[1] | (save[2] << 8);
        EXPECT_EQ(rows * columns, k.rows * k.columns) << k.width << "x" << k.height;
        if (k.rows) {
            EXPECT_EQ(rows, k.rows);
            EXPECT_EQ(columns, k.columns);
        }
        erasePointer(frame.data(), save.data());
    }
}

TEST_F(PointerTest, MovingLeavesOnePointerAndNoTrace) {
    auto frame = patternFrame();
    auto before = frame;
    // The first drawPointer takes the first step and draws at (40, 40). The second takes the next
    // step, puts the old area back and draws at (200, 120).
    headlessScript({stepAt(40, 40), stepAt(200, 120)});
    drawPointer(sprite.data(), frame.data(), save.data());
    drawPointer(sprite.data(), frame.data(), save.data());
    EXPECT_EQ(mouseX, 200);
    EXPECT_EQ(mouseY, 120);
    for (int y = 40; y < 47; y++)
        for (int x = 40; x < 48; x++) EXPECT_EQ(frame[y * 320 + x], before[y * 320 + x]);
    EXPECT_EQ(frame[120 * 320 + 200], 5);
    erasePointer(frame.data(), save.data());
    EXPECT_EQ(frame, before);
}

TEST_F(PointerTest, EraseOnEmptyAreaChangesNothingAndBothButtonsRead) {
    auto frame = patternFrame();
    auto before = frame;
    // The save area is still empty from SetUp.
    erasePointer(frame.data(), save.data());
    EXPECT_EQ(frame, before);
    headlessScript({stepAt(10, 10, 3)});
    pollMouse();
    // Buttons 3 means both buttons, given together in one step.
    EXPECT_EQ(mouseButtons, 3);
}

TEST_F(PointerTest, MissingMouseIsReported) {
    headlessSetMouseAvailable(false);
    EXPECT_EQ(initMouse(320, 200), 0);
}

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        headlessInstall();
        installKeyboardHandler();
    }
    void TearDown() override { removeKeyboardHandler(); }
    // Bytes go straight to keyboardHandler, as the keyboard interrupt would pass them.
    static void feed(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) keyboardHandler(b);
    }
};

TEST_F(KeyboardTest, PressReleaseAndExtendedKeys) {
    // KeyBits is 16 bytes, one bit for each of the 128 scan codes.
    for (int k = 0; k < 128; k++) EXPECT_EQ(isKeyDown(KeyBits, static_cast<uint8_t>(k)), 0);
    feed({0x01});
    EXPECT_EQ(isKeyDown(KeyBits, 1), 1);
    feed({0x81});
    EXPECT_EQ(isKeyDown(KeyBits, 1), 0);
    // A byte with the high bit set (0x81) releases key 1, and lastScanCode keeps the raw byte.
    EXPECT_EQ(lastScanCode, 0x81);
    feed({0xE0, 0x48});
    EXPECT_EQ(isKeyDown(KeyBits, 0x48), 1);
    EXPECT_EQ(lastScanCode, 0x48);
    feed({0xE0, 0xC8});
    EXPECT_EQ(isKeyDown(KeyBits, 0x48), 0);
    feed({0x1E});
    uint8_t bitsBefore[16];
    std::copy(KeyBits, KeyBits + 16, bitsBefore);
    // The E0 2A pair must change no key bit, so A (0x1E), still down, has its bit unchanged.
    feed({0xE0, 0x2A});
    EXPECT_TRUE(std::equal(KeyBits, KeyBits + 16, bitsBefore));
    EXPECT_EQ(lastScanCode, 0xE0);
    // releaseKey clears the bit directly, with no byte through the handler.
    releaseKey(KeyBits, 0x1E);
    EXPECT_EQ(isKeyDown(KeyBits, 0x1E), 0);
}

TEST_F(KeyboardTest, PlatformKeyEventsReachTheHandlerAsSetOneBytes) {
    // With the handler in, the event sets and clears the key's bit and leaves nothing for the
    // console.
    platformKeyEvent(0x48, true, true, 0);
    EXPECT_EQ(isKeyDown(KeyBits, 0x48), 1);
    platformKeyEvent(0x48, true, false, 0);
    EXPECT_EQ(isKeyDown(KeyBits, 0x48), 0);
    EXPECT_FALSE(consoleKeyWaiting());
}

TEST_F(KeyboardTest, WaitForKeyNeedsAReleaseFirstAndIgnoresNoise) {
    feed({0x1C});  // Enter still held when the wait begins
    ScriptStep noise;
    noise.keys = {keyPress(0x2A, 0, true)};  // E0 2A: the extra Shift code
    ScriptStep release;
    release.keys = {keyRelease(0x1C)};
    ScriptStep press;
    press.keys = {keyPress(0x1C, 13)};
    // All five steps must be consumed: the key counts only after the held Enter is released and
    // pressed again, and the E0 2A step in between is skipped.
    headlessScript({stepAt(0, 0), noise, release, stepAt(0, 0), press});
    EXPECT_EQ(waitForKey(0), 0x1C);
    EXPECT_EQ(lastScanCode, 0x80);
    EXPECT_EQ(headlessStepsLeft(), 0u);
}

TEST_F(KeyboardTest, WaitForKeyTimesOut) {
    setTimerRate(200);
    // Each step gives one tick, so the number of steps used measures how long the wait lasted.
    std::vector<ScriptStep> steps(100, stepAt(0, 0, 0, 1));
    headlessScript(steps);
    EXPECT_EQ(waitForKey(50), 0);  // 50 / 5 = 10 BIOS ticks = 20 ticks at double rate
    EXPECT_NEAR(static_cast<double>(100 - headlessStepsLeft()), 20.0, 1.0);
    setTimerRate(0);
}

TEST(KeyboardConsole, KeysGoToTheConsoleWhileTheHandlerIsOut) {
    headlessInstall();
    installKeyboardHandler();
    removeKeyboardHandler();
    platformKeyEvent(0x2A, false, true, 0);  // Shift alone gives the console nothing
    platformKeyEvent(0x1E, false, true, 'a');
    platformKeyEvent(0x1E, false, false, 0);
    platformKeyEvent(0x38, true, true, 0);  // nor does Alt
    platformKeyEvent(0x4B, true, true, 0);
    EXPECT_EQ(consoleReadKey(), 'a');
    EXPECT_EQ(consoleReadKey(), 0);
    EXPECT_EQ(consoleReadKey(), 0x4B);
    EXPECT_FALSE(consoleKeyWaiting());
    platformKeyEvent(0x3B, false, true, 0);
    EXPECT_EQ(biosReadKey(), 0x3B);
}

int previousTimerCalls = 0;
void previousTimer() { previousTimerCalls++; }

TEST(Timer, PreviousHandlerIsKeptAndCalledAtTheStandardRate) {
    headlessInstall();
    setTimerRate(0);
    platformTimerHandler = previousTimer;
    previousTimerCalls = 0;
    // The first install keeps the handler set just before it.
    setTimerRate(200);
    setTimerRate(200);  // the second call must not save the program's own handler
    headlessScript({stepAt(0, 0, 0, 10)});
    pollMouse();
    EXPECT_EQ(TickCounter.load(), 10);
    // After the rate goes back to 0 the saved handler is back, and later ticks reach it directly:
    // 5 + 3 = 8 calls, with TickCounter left at 10.
    EXPECT_EQ(previousTimerCalls, 5);  // every second interrupt at double rate
    setTimerRate(0);
    EXPECT_EQ(platformTimerHandler.load(), previousTimer);
    EXPECT_EQ(headlessTimerDivisor(), 65536u);
    headlessScript({stepAt(0, 0, 0, 3)});
    pollMouse();
    EXPECT_EQ(previousTimerCalls, 8);
    EXPECT_EQ(TickCounter.load(), 10);
    platformTimerHandler = nullptr;
}

TEST(Timer, DivisorsAndHandlerInstallation) {
    headlessInstall();
    struct Case {
        int16_t rate;
        uint32_t divisor;
        bool running;
    } cases[] = {{200, 32768, true}, {100, 65536, true}, {99, 65536, false}, {0, 65536, false}};
    for (auto& k : cases) {
        setTimerRate(k.rate);
        EXPECT_EQ(timerDivisor(), k.divisor) << k.rate;
        EXPECT_EQ(headlessTimerDivisor() != 0, k.running) << k.rate;
    }
    setTimerRate(200);
    headlessScript({stepAt(0, 0, 0, 5)});
    pollMouse();
    EXPECT_EQ(TickCounter.load(), 5);
    setTimerRate(200);  // a second install restarts the count
    EXPECT_EQ(TickCounter.load(), 0);
    restoreTimer();
    EXPECT_EQ(installedTimerRate(), 0);
    headlessScript({stepAt(0, 0, 0, 5)});
    pollMouse();
    EXPECT_EQ(TickCounter.load(), 0);  // no handler, no ticks
}

std::string hookLog;
void hookA() { hookLog += "a"; }
void hookB() { hookLog += "b"; }
void hookC() { hookLog += "c"; }

TEST(ExitHooks, RunHighestPriorityFirst) {
    // Run in a child process, since hooks once added stay in the process; without the single
    // registration the order would read "aabc".
    EXPECT_EXIT(
        {
            addExitHook(65, hookC);
            addExitHook(100, hookA);
            addExitHook(80, hookB);
            addExitHook(100, hookA);  // registered once
            hookLog.clear();
            runExitHooks();
            std::fprintf(stderr, "order=%s\n", hookLog.c_str());
            std::exit(hookLog == "abc" ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "order=abc");
}

void hookLeavingAgain() {
    hookLog += "l";
    // A second run from inside a hook goes on with the hooks not yet run, and the outer run then
    // runs none again, which gives "albc".
    runExitHooks();  // as a lost display does from inside a hook
}

TEST(ExitHooks, AWayOutTakenInsideAHookRunsEachHookOnce) {
    EXPECT_EXIT(
        {
            addExitHook(100, hookA);
            addExitHook(90, hookLeavingAgain);
            addExitHook(80, hookB);
            addExitHook(70, hookC);
            hookLog.clear();
            runExitHooks();
            std::fprintf(stderr, "order=%s\n", hookLog.c_str());
            std::exit(hookLog == "albc" ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "order=albc");
}

void reportDevices() {
    // At priority 1 this hook runs after the others, so it shows what they left open.
    std::fprintf(stderr, "after hooks: keyboard=%d timer=%d video=%d\n", keyboardHandlerInstalled() ? 1 : 0,
                 installedTimerRate(), platform->videoIsOpen() ? 1 : 0);
}

TEST(ExitHooks, ClosedWindowAndSignalsEndThroughTheHooksWithStatusOne) {
    // Signal 0 means no signal: the test sets platformQuitRequested instead. pollMouse must then
    // end the process through the hooks with status 1 and with every device closed. Reaching
    // _Exit(3) fails the check.
    for (int sig : {0, SIGINT, SIGTERM, SIGHUP}) {
        EXPECT_EXIT(
            {
                headlessInstall();
                installExitHooks();
                addExitHook(1, reportDevices);  // runs after the three
                platformInstallSignalHandlers();
                platform->videoOpen();
                setTimerRate(200);
                installKeyboardHandler();
                if (sig)
                    std::raise(sig);
                else
                    platformQuitRequested = true;  // what a closed window does
                headlessScript({stepAt(0, 0)});
                pollMouse();
                std::fprintf(stderr, "not ended\n");
                std::_Exit(3);
            },
            ::testing::ExitedWithCode(1), "after hooks: keyboard=0 timer=0 video=0")
            << "signal " << sig;
    }
}

// Runs one of the DISABLED_ tests below in a process of its own, for state
// that a process has only once (the exit, the first keyboard install).
std::string runChild(const char* filter, int& status) {
    std::string out;
    // BUILD_DIR names the folder of the test binary; the child's standard error is thrown away,
    // and only its standard output comes back.
    FILE* p = popen((std::string(BUILD_DIR) + "/unit-tests --gtest_filter=" + filter +
                     " --gtest_also_run_disabled_tests 2>/dev/null")
                        .c_str(),
                    "r");
    if (!p) {
        // -1 when the child could not be started.
        status = -1;
        return out;
    }
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    // pclose gives a wait status, from which WEXITSTATUS takes the exit code.
    status = WEXITSTATUS(pclose(p));
    return out;
}

TEST(FatalError, TextModeMessageAndStatusOne) {
    EXPECT_EXIT(
        {
            headlessInstall();
            installExitHooks();
            platform->videoOpen();
            setTimerRate(200);
            installKeyboardHandler();
            fatalError("ERROR: Mouse driver not found");
        },
        ::testing::ExitedWithCode(1), "");
    // The message goes to standard output; check it through a pipe of our own.
    int status = 0;
    std::string out = runChild("FatalErrorChild.*", status);
    EXPECT_NE(out.find("ERROR: Not enough conventional memory\n"), std::string::npos) << out;
    EXPECT_EQ(status, 1);
}

// Run only as the child of the test above.
TEST(FatalErrorChild, DISABLED_Prints) {
    headlessInstall();
    installExitHooks();
    platform->videoOpen();
    fatalError("ERROR: Not enough conventional memory");
}

TEST(KeyboardBios, WaitBeforeTheHandlerReadsTheConsole) {
    int status = 0;
    std::string out = runChild("KeyboardBiosChild.*", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

// Run only as the child of the test above: no handler was ever installed.
TEST(KeyboardBiosChild, DISABLED_ScanCodeLowCharacterHigh) {
    // No keyboard handler is installed in this child, so waitForKey reads through the console.
    headlessInstall();
    ScriptStep step;
    step.keys = {keyPress(0x1E, 'a'), keyRelease(0x1E)};
    headlessScript({stepAt(0, 0), step});
    // The character 'a' is in the high byte and scan code 0x1E in the low byte.
    EXPECT_EQ(waitForKey(0), ('a' << 8) | 0x1E);
}

}  // namespace
