// A scripted machine for tests: every mouse poll takes the next step of a
// script, a step may carry key events and timer ticks, and every flip is
// captured so that tests can look at the frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScriptKey {
    uint8_t scanCode;
    bool pressed;
    uint8_t character;  // code page 437 character for console input, 0 for none
    bool extended;
    // The layout's label of the key for shortcuts (see platform.h); 0 takes
    // the label a US layout gives the scan code. A press of a key already held
    // is reported as an auto-repeat.
    uint16_t label = 0;
};

struct ScriptStep {
    int16_t x = 0;
    int16_t y = 0;
    uint16_t buttons = 0;
    int ticks = 0;                // timer interrupts delivered before this step
    std::vector<ScriptKey> keys;  // key events delivered before this step
    int wheel = 0;                // wheel notches turned before this step (+ up)
    // No input arrived: the mouse stayed as it was. A loop asleep waiting for
    // input takes such a step as time passing with nothing to read.
    bool quiet = false;
    bool closeWindow = false;     // the window is closed before this step
    bool outside = false;         // the pointer is outside the window (x, y where it left)
};

// Installs the headless platform and resets it: empty script, no frames,
// display and mouse available, pointer at (0, 0).
void headlessInstall();
void headlessScript(const std::vector<ScriptStep>& steps);
void headlessAppend(const ScriptStep& step);
size_t headlessStepsLeft();
// Options for failure tests.
void headlessSetDisplayAvailable(bool available);
void headlessSetMouseAvailable(bool available);
// Once the script is used up, every further step presses and releases Escape
// (so that any loop waiting for a key or for Escape ends); after this many
// extra steps the test process aborts, since a loop that Escape cannot end
// would otherwise run forever.
void headlessSetOverrunLimit(int steps);
// Called whenever the script is used up, before the Escape presses above: it
// may append steps (input made up as it goes, for the soak and the fuzzing).
// Null for none.
void headlessSetRefill(void (*refill)());
// Whether presents are kept as captured frames (on after headlessInstall);
// long runs that never look at them turn it off.
void headlessSetFrameCapture(bool capture);

// Helpers to build scripts.
ScriptStep stepAt(int16_t x, int16_t y, uint16_t buttons = 0, int ticks = 0);
ScriptKey keyPress(uint8_t scanCode, uint8_t character = 0, bool extended = false);
ScriptKey keyRelease(uint8_t scanCode, bool extended = false);
// Press-and-release of a typed character (scan code looked up for common keys).
std::vector<ScriptKey> typeText(const std::string& text);

// Frames captured at every present, with the palette in force then.
struct CapturedFrame {
    std::vector<uint8_t> pixels;   // 64000
    std::vector<uint8_t> palette;  // 768, 6-bit
};
const std::vector<CapturedFrame>& headlessFrames();
void headlessClearFrames();
int headlessMousePolls();
uint32_t headlessTimerDivisor();  // 0 while the timer is stopped
const std::string& headlessTitle();
int headlessInputWaits();  // times a loop went to sleep waiting for input  // the last window title set, "" before any
int headlessLastWaitTimeout();  // the timeout of the last such sleep (ms, or WaitNoLimit)

// The desktop clipboard of the scripted machine: emptied by headlessInstall.
void headlessSetClipboard(const std::string& text);
const std::string& headlessClipboard();

// Writes a frame as an 8-bit RGB PNG, scaling 6-bit palette values to 8 bits.
bool writeFramePng(const char* path, const uint8_t* pixels, const uint8_t* palette6, int scale = 1);
