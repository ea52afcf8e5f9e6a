#include "devices/keyboard.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "devices/platform.h"

uint8_t KeyBits[16];
int16_t lastScanCode = 0x80;
std::atomic<int32_t> TickCounter{0};
std::atomic<uint32_t> ElapsedTicks{0};

static uint8_t previousByte = 0;
static bool keyboardSaved = false;  // a previous handler was saved (and is never forgotten)
static bool keyboardInstalled = false;

void keyboardHandler(uint8_t b) {
    // The extra Shift code that keyboards send around extended keys changes nothing.
    if (previousByte == 0xE0 && (b & 0x7F) == 0x2A) {
        previousByte = b;
        return;
    }
    lastScanCode = b;
    uint8_t k = b & 0x7F;
    if (b >= 0x01 && b <= 0x7F)
        KeyBits[k >> 3] |= static_cast<uint8_t>(1u << (k & 7));
    else
        KeyBits[k >> 3] &= static_cast<uint8_t>(~(1u << (k & 7)));
    previousByte = b;
}

void installKeyboardHandler() {
    keyboardSaved = true;
    keyboardInstalled = true;
    platformKeyboardHandler = keyboardHandler;
    std::fill(KeyBits, KeyBits + 16, 0);
    lastScanCode = 0x80;
}

void removeKeyboardHandler() {
    if (keyboardSaved) platformKeyboardHandler = nullptr;
    keyboardInstalled = false;
    // Nothing marks Shift, Ctrl, Alt or Caps Lock as held on this platform, so
    // there are no keyboard flags to clear.
}

bool keyboardHandlerInstalled() { return keyboardInstalled; }

int isKeyDown(const uint8_t* table, uint8_t scanCode) {
    scanCode &= 0x7F;
    return (table[scanCode >> 3] >> (scanCode & 7)) & 1;
}

void releaseKey(uint8_t* table, uint8_t scanCode) {
    scanCode &= 0x7F;
    table[scanCode >> 3] &= static_cast<uint8_t>(~(1u << (scanCode & 7)));
}

int waitForKey(uint16_t timeOut) {
    // Scan code in the low byte, the character in the high byte.
    if (!keyboardSaved) return biosReadKey();
    uint32_t start = platform->biosTicks();
    // A key still held when the wait begins must be released first.
    while (lastScanCode < 0x80) {
        platform->pump();
        platformCheckQuit();
    }
    for (;;) {
        if (lastScanCode <= 0x7F) {
            int code = lastScanCode;
            lastScanCode = 0x80;
            return code;
        }
        if (timeOut != 0 && platform->biosTicks() - start >= static_cast<uint32_t>(timeOut / 5)) return 0;
        platform->pump();
        platformCheckQuit();
    }
}

// ---- Timer ----

static int16_t installedRate = 0;
// Shared with the timer thread, which runs the handler.
static std::atomic<uint32_t> divisorInForce{65536};
static std::atomic<uint32_t> chainAccumulator{0};
// The handler found in place when ours went in; called at the standard rate.
static std::atomic<TimerHandler> savedTimerHandler{nullptr};

void timerHandler() {
    TickCounter.fetch_add(1);
    ElapsedTicks.fetch_add(1);
    uint32_t chained = chainAccumulator.load() + divisorInForce.load();
    if (chained >= 65536) {
        chainAccumulator = chained - 65536;
        TimerHandler previous = savedTimerHandler.load();
        if (previous) previous();
    } else {
        chainAccumulator = chained;
    }
}

void setTimerRate(int16_t rate) {
    if (rate >= 100) {
        uint32_t divisor = 6553600u / static_cast<uint32_t>(rate);
        TickCounter = 0;
        chainAccumulator = 0;
        // A second call must not save our own handler as the previous one.
        if (installedRate == 0) savedTimerHandler = platformTimerHandler.load();
        platformTimerHandler = timerHandler;
        installedRate = rate;
        divisorInForce = divisor;
        if (platform) platform->timerStart(divisor);
    } else {
        divisorInForce = 65536;
        if (installedRate != 0) {
            TimerHandler previous = savedTimerHandler.load();
            // The standard rate goes on only where a previous handler needs it.
            if (platform) {
                if (previous)
                    platform->timerStart(65536);
                else
                    platform->timerStop();
            }
            platformTimerHandler = previous;
        }
        installedRate = 0;
    }
}

uint32_t timerDivisor() { return divisorInForce; }

int timerTicksToMs(uint32_t ticks) {
    return static_cast<int>((uint64_t{ticks} * divisorInForce * 1000 + 1193181) / 1193182);
}
int16_t installedTimerRate() { return installedRate; }

// ---- Exit hooks ----

struct ExitHook {
    int priority;
    void (*hook)();
};
static ExitHook exitHooks[8];
static int exitHookCount = 0;
static int exitHooksStarted = 0;  // a way out taken inside a hook runs only the ones after it
static bool atexitRegistered = false;

void addExitHook(int priority, void (*hook)()) {
    for (int i = 0; i < exitHookCount; i++)
        if (exitHooks[i].hook == hook) return;
    if (exitHookCount < 8) exitHooks[exitHookCount++] = {priority, hook};
    std::stable_sort(exitHooks, exitHooks + exitHookCount,
                     [](const ExitHook& a, const ExitHook& b) { return a.priority > b.priority; });
    if (!atexitRegistered) {
        atexitRegistered = true;
        std::atexit(runExitHooks);
    }
}

void runExitHooks() {
    while (exitHooksStarted < exitHookCount) exitHooks[exitHooksStarted++].hook();
}

void restoreTimer() { setTimerRate(0); }

void restoreVideo() {
    if (platform && platform->videoIsOpen()) platform->videoClose();
}

void installExitHooks() {
    addExitHook(100, removeKeyboardHandler);
    addExitHook(80, restoreTimer);
    addExitHook(65, restoreVideo);
}

void fatalError(const char* message) {
    // The way out's duties (the unsaved work first) come before anything is
    // said: an output nobody reads any more must not stop them.
    runExitHooks();
    if (platform && platform->videoIsOpen()) platform->videoClose();
    std::printf("%s\n", message);
    std::fflush(stdout);
    std::exit(1);
}
