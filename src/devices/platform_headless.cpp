#include "devices/platform_headless.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <deque>
#include <iterator>

#include "devices/platform.h"

namespace {

std::deque<ScriptStep> script;
std::vector<CapturedFrame> frames;
bool displayAvailable = true;
bool mouseAvailable = true;
bool videoOpen = false;
int curX = 0, curY = 0, curButtons = 0;
int maxX = 640, maxY = 200;
uint32_t divisor = 0;       // 0: timer stopped
// Each delivered tick adds the divisor, and the BIOS clock is this sum divided by 65536: at
// divisor 32768 two interrupts make one BIOS tick, while a stopped timer adds 65536, so one script
// tick is one BIOS tick.
uint64_t biosTickScaled = 0;  // timer ticks x divisor, for the BIOS clock
int overrun = 0;
int overrunLimit = 2000;
int polls = 0;
void (*refillScript)() = nullptr;
bool captureFrames = true;
std::string title;
// Tracked apart from the platform layer so that a second press of a held key can be marked as an
// auto-repeat.
bool held[256];     // keys down in the script, by scan code (+128 extended)
uint8_t heldMods = 0;

// Called with the scan code stripped of its extended flag, so the right-hand Ctrl and Alt
// (E0h-prefixed 1Dh and 38h) count as modifiers too.
uint8_t modifierOf(uint8_t scan) {
    switch (scan) {
        case 0x1D: return KeyModCtrl;
        case 0x2A: case 0x36: return KeyModShift;
        case 0x38: return KeyModAlt;
        default: return 0;
    }
}

// The labels a US layout prints on each key: the letter and digit rows run in scan-code order from
// their start codes, so 10h gives 'q' and 21h (1Eh + 3) gives 'f'. Keys without a label give 0,
// which platformLabelledKey drops.
uint16_t usLabel(uint8_t scan, bool extended) {
    if (extended) {
        switch (scan) {
            case 0x48: return KeyLabelUp;
            case 0x50: return KeyLabelDown;
            case 0x4B: return KeyLabelLeft;
            case 0x4D: return KeyLabelRight;
            case 0x47: return KeyLabelHome;
            case 0x4F: return KeyLabelEnd;
            case 0x49: return KeyLabelPageUp;
            case 0x51: return KeyLabelPageDown;
            case 0x53: return KeyLabelDelete;
            default: return 0;
        }
    }
    static const char* rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const uint8_t starts[] = {0x02, 0x10, 0x1E, 0x2C};
    for (int r = 0; r < 4; r++)
        for (int i = 0; rows[r][i]; i++)
            if (scan == starts[r] + i) return static_cast<uint16_t>(rows[r][i]);
    return scan == 0x0F ? KeyLabelTab : 0;
}

// What a real keyboard reports beside the set-1 bytes: modifiers held, and
// the labelled press of every other key, auto-repeats marked.
void labelKey(const ScriptKey& k) {
    const uint8_t scan = k.scanCode & 0x7F;
    bool& down = held[scan + (k.extended ? 128 : 0)];
    // A press while the same key is already held is an auto-repeat; a release clears the flag.
    const bool repeat = k.pressed && down;
    down = k.pressed;
    // Modifiers only change the held set and produce no labelled press of their own.
    if (uint8_t m = modifierOf(scan)) {
        heldMods = static_cast<uint8_t>(k.pressed ? heldMods | m : heldMods & ~m);
        return;
    }
    if (!k.pressed) return;
    // A label given in the step overrides the US layout, to stand for other keyboard layouts.
    platformLabelledKey(k.label ? k.label : usLabel(scan, k.extended),
                        static_cast<uint8_t>(heldMods | (repeat ? KeyModRepeat : 0)));
}

void deliverTicks(int n) {
    for (int i = 0; i < n; i++) {
        // Only a running timer calls the program's handler; time still passes for the BIOS clock
        // either way.
        if (divisor != 0) {
            platformTimerInterrupt();
            biosTickScaled += divisor;
        } else {
            biosTickScaled += 65536;
        }
    }
}

void advance() {
    if (script.empty() && refillScript) refillScript();
    if (script.empty()) {
        // The script is used up: keep pressing Escape so waiting loops end.
        if (++overrun > overrunLimit) {
            std::fprintf(stderr, "headless platform: script overrun; a loop does not end\n");
            std::abort();
        }
        // Odd overrun steps press Escape (character 27) and even ones release it, so each pair
        // looks like one keystroke.
        bool press = (overrun % 2) == 1;
        platformKeyEvent(0x01, false, press, press ? 27 : 0);
        // Buttons are let go too, so a loop waiting for a release ends as well.
        curButtons = 0;
        deliverTicks(1);
        return;
    }
    ScriptStep s = script.front();
    script.pop_front();
    // A quiet step is time without input, so it leaves the input count unchanged.
    if (!s.quiet) platformInputSerial++;
    deliverTicks(s.ticks);
    for (const ScriptKey& k : s.keys) {
        platformKeyEvent(k.scanCode, k.extended, k.pressed, k.character);
        labelKey(k);
    }
    if (s.wheel != 0) platformWheel(s.wheel);
    if (s.closeWindow) platformWindowClosed();
    // Positions are clamped to the range last given to hMouseSetRange (640 x 200 after install).
    curX = s.x < 0 ? 0 : (s.x > maxX ? maxX : s.x);
    curY = s.y < 0 ? 0 : (s.y > maxY ? maxY : s.y);
    curButtons = s.buttons & 7;
    // Quiet steps leave the outside flag as it was; a held button keeps the pointer counted as
    // inside.
    if (!s.quiet) platformPointerOutside = s.outside && curButtons == 0;
}

bool hVideoOpen() {
    if (!displayAvailable) return false;
    videoOpen = true;
    return true;
}
void hVideoClose() { videoOpen = false; }
bool hVideoIsOpen() { return videoOpen; }
void hPresent(const uint8_t* frame) {
    if (!captureFrames) return;
    CapturedFrame f;
    // Pixels and palette are both copied, since the program goes on changing its frame and vgaDac
    // after presenting.
    f.pixels.assign(frame, frame + 64000);
    f.palette.assign(vgaDac, vgaDac + 768);
    frames.push_back(std::move(f));
}
bool hMouseReset() { return mouseAvailable; }
void hMouseSetRange(int x, int y) {
    maxX = x;
    maxY = y;
}
void hMouseRead(int* x, int* y, int* b) {
    polls++;
    // Every mouse read takes one script step, so the number of reads decides how far the script
    // has run.
    advance();
    *x = curX;
    *y = curY;
    *b = curButtons;
}
void hMouseSetPosition(int x, int y) {
    curX = x;
    curY = y;
}
void hPump() { advance(); }
void hTimerStart(uint32_t d) { divisor = d; }
void hTimerStop() { divisor = 0; }
uint32_t hBiosTicks() { return static_cast<uint32_t>(biosTickScaled / 65536); }
void hSetTitle(const char* t) { title = t ? t : ""; }
int inputWaits = 0;
int lastWaitTimeout = 0;
// The script is the input: the next step is always waiting, so nothing sleeps.
// A quiet step is time in which no input came: a wait takes it (with its
// ticks) and finds nothing; any other step is input already waiting.
bool hWaitInput(int timeoutMs) {
    inputWaits++;
    lastWaitTimeout = timeoutMs;
    // A waiting non-quiet step, or an empty script (whose next advance presses Escape), counts as
    // input already waiting.
    if (script.empty() || !script.front().quiet) return true;
    deliverTicks(script.front().ticks);
    script.pop_front();
    return false;
}

std::string clipboardText;
bool clipboardHolds = false;

bool hClipboardSet(const char* text) {
    clipboardText = text;
    clipboardHolds = true;
    return true;
}

bool hClipboardGet(std::string& text) {
    // An empty text counts as no text, as it would for a desktop clipboard.
    if (!clipboardHolds || clipboardText.empty()) return false;
    text = clipboardText;
    return true;
}

// The initialiser is positional, so its order must follow the fields of PlatformOps.
const PlatformOps headlessOps = {
    "headless", hVideoOpen, hVideoClose, hVideoIsOpen, hPresent, hMouseReset, hMouseSetRange,
    hMouseRead, hMouseSetPosition, hPump, hTimerStart, hTimerStop, hBiosTicks, hSetTitle, hWaitInput,
    hClipboardSet, hClipboardGet,
};

}  // namespace

void headlessInstall() {
    platform = &headlessOps;
    script.clear();
    frames.clear();
    displayAvailable = true;
    mouseAvailable = true;
    videoOpen = false;
    curX = curY = curButtons = 0;
    clipboardText.clear();
    clipboardHolds = false;
    maxX = 640;
    maxY = 200;
    divisor = 0;
    biosTickScaled = 0;
    overrun = 0;
    overrunLimit = 2000;
    polls = 0;
    refillScript = nullptr;
    captureFrames = true;
    title.clear();
    inputWaits = 0;
    lastWaitTimeout = 0;
    std::fill(std::begin(held), std::end(held), false);
    heldMods = 0;
    // The shared platform queues and flags are cleared here as well, so no key, wheel turn or quit
    // request carries over from an earlier test.
    consoleQueueClear();
    platformConsoleEcho = false;
    platformPointerOutside = false;
    labelledKeysClear();
    // Called only to discard any wheel notches still counted.
    takeWheelNotches();
    platformQuitRequested = false;
}

void headlessScript(const std::vector<ScriptStep>& steps) {
    script.assign(steps.begin(), steps.end());
    // Each new script gets the full overrun limit again.
    overrun = 0;
}
void headlessAppend(const ScriptStep& step) { script.push_back(step); }
size_t headlessStepsLeft() { return script.size(); }
void headlessSetDisplayAvailable(bool available) { displayAvailable = available; }
void headlessSetMouseAvailable(bool available) { mouseAvailable = available; }
void headlessSetOverrunLimit(int steps) { overrunLimit = steps; }
void headlessSetRefill(void (*refill)()) { refillScript = refill; }
void headlessSetFrameCapture(bool capture) { captureFrames = capture; }
const std::vector<CapturedFrame>& headlessFrames() { return frames; }
void headlessClearFrames() { frames.clear(); }
int headlessMousePolls() { return polls; }
uint32_t headlessTimerDivisor() { return divisor; }
const std::string& headlessTitle() { return title; }
int headlessInputWaits() { return inputWaits; }
int headlessLastWaitTimeout() { return lastWaitTimeout; }

// The remaining fields keep the defaults of ScriptStep.
ScriptStep stepAt(int16_t x, int16_t y, uint16_t buttons, int ticks) {
    ScriptStep s;
    s.x = x;
    s.y = y;
    s.buttons = buttons;
    s.ticks = ticks;
    return s;
}

ScriptKey keyPress(uint8_t scanCode, uint8_t character, bool extended) {
    return ScriptKey{scanCode, true, character, extended};
}
ScriptKey keyRelease(uint8_t scanCode, bool extended) { return ScriptKey{scanCode, false, 0, extended}; }

// The reverse of usLabel's rows, with capitals folded to lower case; characters with no entry fall
// back to scan code 29h.
static uint8_t scanCodeOf(char c) {
    static const char* rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const uint8_t starts[] = {0x02, 0x10, 0x1E, 0x2C};
    char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    for (int r = 0; r < 4; r++)
        for (int i = 0; rows[r][i]; i++)
            if (rows[r][i] == lower) return static_cast<uint8_t>(starts[r] + i);
    switch (c) {
        case ' ': return 0x39;
        case '.': return 0x34;
        case ',': return 0x33;
        case '-': return 0x0C;
        case '\r': return 0x1C;
        case 27: return 0x01;
        case 8: return 0x0E;
        default: return 0x29;
    }
}

// Each character becomes a press and a release; the character byte stays as typed, so capitals
// arrive without any Shift press.
std::vector<ScriptKey> typeText(const std::string& text) {
    std::vector<ScriptKey> keys;
    for (char c : text) {
        uint8_t sc = scanCodeOf(c);
        keys.push_back(keyPress(sc, static_cast<uint8_t>(c)));
        keys.push_back(keyRelease(sc));
    }
    return keys;
}

bool writeFramePng(const char* path, const uint8_t* pixels, const uint8_t* palette6, int scale) {
    if (scale < 1) scale = 1;
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const int w = 320 * scale, h = 200 * scale;
    std::vector<uint8_t> row(static_cast<size_t>(w) * 3);  // before setjmp: nothing to unwind
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // On any error libpng jumps back to this setjmp, which then frees the structs and closes the
    // file.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            // Each source pixel is repeated scale times across and down, so at scale 2 the picture
            // is 640 x 400.
            uint8_t c = pixels[(y / scale) * 320 + x / scale];
            for (int k = 0; k < 3; k++) {
                int v = palette6[c * 3 + k] & 63;
                // Widens 6-bit components to 8 bits by copying the top bits into the bottom ones,
                // so 63 becomes 255 and 32 becomes 130.
                row[x * 3 + k] = static_cast<uint8_t>((v << 2) | (v >> 4));
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // A failure to write buffered data shows up only when the file is closed, so the result of
    // fclose is the result.
    return std::fclose(f) == 0;
}

void headlessSetClipboard(const std::string& text) {
    clipboardText = text;
    clipboardHolds = true;
}

const std::string& headlessClipboard() { return clipboardText; }
