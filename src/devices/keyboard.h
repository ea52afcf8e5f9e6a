// Keyboard handler with its key table, the sped-up timer with its tick
// counter, the exit hooks and the fatal-error exit.
#pragma once

#include <atomic>
#include <cstdint>

// Scan codes the editor tests.
enum : uint8_t { ScanEscape = 0x01, ScanF1 = 0x3B };

extern uint8_t KeyBits[16];        // bit (k & 7) of byte k >> 3: key k held
extern int16_t lastScanCode;       // last raw byte, or 0x80: nothing new
// Advanced by the timer thread, read and reset by the main thread.
extern std::atomic<int32_t> TickCounter;
// Every timer interrupt since start; never reset, so that pacing which must
// not disturb TickCounter (edge scrolling resets it) can measure time too.
extern std::atomic<uint32_t> ElapsedTicks;

void keyboardHandler(uint8_t byte);  // one byte from the keyboard controller
void installKeyboardHandler();
void removeKeyboardHandler();
bool keyboardHandlerInstalled();
int isKeyDown(const uint8_t* table, uint8_t scanCode);
void releaseKey(uint8_t* table, uint8_t scanCode);
// A new key press: its scan code, or 0 when timeOut (units of a fifth of a
// BIOS tick) runs out. 0 waits without limit. Before the handler was ever
// installed the BIOS is asked instead: scan code low, character high byte.
int waitForKey(uint16_t timeOut);

void timerHandler();
void setTimerRate(int16_t rate);   // percent of the standard 18.2065 Hz
uint32_t timerDivisor();           // the count the timer runs with (65536 standard)
// The milliseconds that many timer ticks take at the rate in force, rounded
// up: a sleep that long finds them passed.
int timerTicksToMs(uint32_t ticks);
int16_t installedTimerRate();

// Exit hooks, run highest priority first on every way out of the program.
// Each runs once: a way out taken while they run (a lost display, say) goes
// on with the hooks not yet started.
void addExitHook(int priority, void (*hook)());
void runExitHooks();
// Registers removeKeyboardHandler (100), restoreTimer (80), restoreVideo (65).
void installExitHooks();
void restoreTimer();
void restoreVideo();

// Text mode, the message and a newline on standard output, exit status 1.
[[noreturn]] void fatalError(const char* message);
