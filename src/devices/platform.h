// The one seam between the editor and the machine it runs on.
//
// The editor was laid out for a PC: a 320x200 256-colour video mode, VGA colour
// registers, a mouse driver, a keyboard interrupt, a programmable timer and the
// BIOS keyboard service. This table of plain functions stands in for all of
// them. Two implementations fill it: the SDL2 window (platform_sdl.cpp) and a
// scripted headless machine for tests (platform_headless.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

struct PlatformOps {
    const char* name;
    // Video: open the 320x200 picture (the window); false when no display exists.
    bool (*videoOpen)();
    // Back to "text mode": close the picture. Safe to call when never opened.
    void (*videoClose)();
    // True while the 320x200 picture is open (the BIOS "current mode is 13h").
    bool (*videoIsOpen)();
    // Show a whole 64000-byte frame with the 6-bit palette of vgaDac.
    void (*present)(const uint8_t* frame);
    // Mouse driver: reset (false = no mouse), ranges, read, move.
    bool (*mouseReset)();
    void (*mouseSetRange)(int maxX, int maxY);
    void (*mouseRead)(int* x, int* y, int* buttons);
    void (*mouseSetPosition)(int x, int y);
    // Handle pending window/input events. Called from every loop that waits
    // for input; the real platform may sleep briefly here.
    void (*pump)();
    // Start or stop calling platformTimerInterrupt() 1193182/divisor times a second.
    void (*timerStart)(uint32_t divisor);
    void (*timerStop)();
    // The BIOS time-of-day count, 18.2065 per second.
    uint32_t (*biosTicks)();
    // The window's title (the mission's name and its unsaved mark).
    void (*setTitle)(const char* title);
    // Sleeps until input is waiting to be read or timeoutMs has passed,
    // whichever comes first; returns at once when input is already waiting.
    // WaitNoLimit sleeps until input comes. A quit request from a signal
    // wakes it too. True when input (or any window event) is waiting.
    bool (*waitInput)(int timeoutMs);
    // The desktop clipboard as text: set it (false when it could not be), or
    // read it (false when it holds no text).
    bool (*clipboardSet)(const char* text);
    bool (*clipboardGet)(std::string& text);
};

// waitInput's timeout when nothing but input (or a quit request) is awaited.
constexpr int WaitNoLimit = -1;

// The implementation in force. Tests install the headless one; main the SDL one.
extern const PlatformOps* platform;

// ---- Colour registers (ports 3C8h/3C9h), shared by both implementations ----
// vgaDac holds 256 x (r, g, b) 6-bit components, as the VGA DAC does.
extern uint8_t vgaDac[768];

// The rows y0..y1 and columns x0..x1 in which two 320 x 200 frames differ;
// false when they do not.
constexpr int FrameWidthPixels = 320, FrameHeightPixels = 200;
bool changedBox(const uint8_t* a, const uint8_t* b, int& x0, int& y0, int& x1, int& y1);
void vgaSetWriteIndex(uint8_t index);   // port 3C8h
void vgaWriteData(uint8_t value);       // port 3C9h (advances after every third byte)
extern uint32_t vgaDataWriteCount;      // bytes written to the data port, for tests

// ---- Keyboard routing ----
// While the program's keyboard handler is installed, every key press and
// release is handed to it as the set-1 bytes a PC keyboard controller sends
// (E0h prefix before extended keys). While it is out, presses go to the
// console key queue instead (releases are dropped), as DOS would buffer them.
extern void (*platformKeyboardHandler)(uint8_t byte);
void platformKeyEvent(uint8_t scanCode, bool extended, bool pressed, uint8_t character);
// While set, presses reach the console queue even with the handler in: a
// dialog that watches held keys and takes typed characters as well.
extern bool platformConsoleEcho;
// Console input without echo: the character code, or 0 followed by the scan
// code on the next call for keys without a character. Blocks (pumping events).
int consoleReadKey();
// BIOS INT 16h function 00h: scan code in the low byte, character in the high
// byte. Reads the same queue. Blocks (pumping events).
int biosReadKey();
bool consoleKeyWaiting();
void consoleQueueClear();

// ---- Shortcut keys ----
// Every key press, auto-repeats included, is also reported by the label the
// user's keyboard layout gives the key, whatever the routing above: Ctrl+Z is
// the key marked Z on any layout, while the set-1 codes stay positional.
// Labels: 'a'..'z' and '0'..'9' as marked, KeyLabelTab, and the keys below.
enum : uint16_t {
    KeyLabelTab = 9,
    KeyLabelUp = 0x100, KeyLabelDown, KeyLabelLeft, KeyLabelRight,
    KeyLabelHome, KeyLabelEnd, KeyLabelPageUp, KeyLabelPageDown, KeyLabelDelete,
};
enum : uint8_t { KeyModCtrl = 1, KeyModShift = 2, KeyModAlt = 4, KeyModRepeat = 8 };
struct LabelledKey {
    uint16_t label;
    uint8_t mods;
};
void platformLabelledKey(uint16_t label, uint8_t mods);
// The oldest press not yet taken; false when none is waiting.
bool takeLabelledKey(LabelledKey& key);
// Drops every waiting press (keys a dialog consumed must not act afterwards).
void labelledKeysClear();

// ---- Input arriving ----
// Counts every input event handed to the program (key, mouse move, button,
// wheel): a loop that saw the same count before and after reading its input
// knows that nothing arrived.
extern uint32_t platformInputSerial;

// ---- Pointer outside the window ----
// Set while the pointer is outside the window with no button held (left, or
// let go out there); it then touches no edge of the screen.
extern bool platformPointerOutside;

// ---- Mouse wheel ----
// Notches turned since the last take: positive away from the user (up).
void platformWheel(int notches);
int takeWheelNotches();

// ---- Timer ----
// The program's timer interrupt handler; the platform's timer calls it through
// platformTimerInterrupt(). Null when none is installed.
using TimerHandler = void (*)();
extern std::atomic<TimerHandler> platformTimerHandler;  // set by the main thread, read by the timer's
void platformTimerInterrupt();

// ---- Ending the program from outside ----
// A closed window or SIGINT/SIGTERM/SIGHUP sets this; the next pump ends the
// program with status 1 through the normal exit path (exit hooks included).
// A lost display ends it at once from the display's error handler: the exit
// hooks run, nothing touches the display again, and the status is 1 too.
extern std::atomic<bool> platformQuitRequested;
void platformCheckQuit();
void platformInstallSignalHandlers();
// A signal also writes a byte to this pipe (its read end, made on the first
// call), so that a platform whose wait cannot be interrupted by the signal
// itself can watch it and wake the wait; -1 when no pipe could be made.
int platformQuitWakeFd();
// The window's close button (the window manager's request, not a signal):
// handed to the program's handler, which may ask first; without one the
// program ends as for a signal.
extern void (*platformWindowCloseHandler)();
void platformWindowClosed();

// ---- Duties while a dialog waits ----
// Every loop that waits for the user outside the main screen (messages,
// questions, the file selector, settings, help, text fields) calls this on
// each of its turns: the program keeps its unsaved work there and answers a
// closed window. Null for none.
extern void (*platformDialogDuty)();
inline void runDialogDuty() {
    if (platformDialogDuty) platformDialogDuty();
}
// How long such a loop may sleep waiting for input before that duty is due
// again: milliseconds (0: the next turn must come at once), or WaitNoLimit.
// Installed beside the duty; null for nothing timed.
extern int (*platformDialogDutyDueMs)();
inline int dialogWaitTimeout() { return platformDialogDutyDueMs ? platformDialogDutyDueMs() : WaitNoLimit; }

// ---- Where the program's own files are ----
// Directory of the running executable, with a trailing '/': the one the
// platform set (the SDL window asks SDL), else taken from the executable's
// real path (the command-line tool).
const char* executableDirectory();
void setExecutableDirectory(const char* directory);
