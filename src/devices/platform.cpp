// The parts of the platform layer that do not depend on the implementation:
// the emulated colour registers, key routing and the console key queue.
#include "devices/platform.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include <fcntl.h>
#include <unistd.h>

const PlatformOps* platform = nullptr;

uint8_t vgaDac[768];
uint32_t vgaDataWriteCount = 0;
static int dacIndex = 0;  // byte position 0..767 of the next data write

bool changedBox(const uint8_t* a, const uint8_t* b, int& x0, int& y0, int& x1, int& y1) {
    constexpr int W = FrameWidthPixels, H = FrameHeightPixels;
    y0 = 0;
    while (y0 < H && std::memcmp(a + y0 * W, b + y0 * W, W) == 0) y0++;
    if (y0 == H) return false;
    y1 = H - 1;
    while (std::memcmp(a + y1 * W, b + y1 * W, W) == 0) y1--;
    x0 = W;
    x1 = -1;
    for (int y = y0; y <= y1; y++) {
        const uint8_t* ra = a + y * W;
        const uint8_t* rb = b + y * W;
        int l = 0;
        while (l < x0 && ra[l] == rb[l]) l++;
        x0 = std::min(x0, l);
        int r = W - 1;
        while (r > x1 && ra[r] == rb[r]) r--;
        x1 = std::max(x1, r);
    }
    return true;
}

void vgaSetWriteIndex(uint8_t index) { dacIndex = index * 3; }

void vgaWriteData(uint8_t value) {
    vgaDac[dacIndex] = value & 63;  // the DAC keeps 6 bits
    dacIndex = (dacIndex + 1) % 768;
    vgaDataWriteCount++;
}

void (*platformKeyboardHandler)(uint8_t byte) = nullptr;

struct ConsoleKey {
    uint8_t scan;
    uint8_t character;
};
static std::deque<ConsoleKey> consoleQueue;
static bool pendingExtendedScan = false;  // consoleReadKey returned 0; scan code next
static uint8_t pendingScan = 0;

// Shift, Ctrl, Alt, the GUI (logo) keys and the lock keys only change the BIOS
// keyboard flags; the console gets no entry for them.
static bool isShiftOrLockKey(uint8_t scanCode) {
    switch (scanCode) {
        case 0x1D: case 0x2A: case 0x36: case 0x38: case 0x3A: case 0x45: case 0x46: case 0x5B: case 0x5C:
            return true;
        default:
            return false;
    }
}

uint32_t platformInputSerial = 0;
bool platformConsoleEcho = false;
bool platformPointerOutside = false;

void platformKeyEvent(uint8_t scanCode, bool extended, bool pressed, uint8_t character) {
    platformInputSerial++;
    scanCode &= 0x7F;
    if (platformKeyboardHandler) {
        if (extended) platformKeyboardHandler(0xE0);
        platformKeyboardHandler(pressed ? scanCode : static_cast<uint8_t>(scanCode | 0x80));
        if (!platformConsoleEcho) return;
    }
    if (!pressed || isShiftOrLockKey(scanCode)) return;
    if (consoleQueue.size() < 64) consoleQueue.push_back({scanCode, character});
}

bool consoleKeyWaiting() { return pendingExtendedScan || !consoleQueue.empty(); }

void consoleQueueClear() {
    consoleQueue.clear();
    pendingExtendedScan = false;
}

static ConsoleKey takeKey() {
    while (consoleQueue.empty()) {
        runDialogDuty();
        platform->waitInput(dialogWaitTimeout());  // a text field redraws only on a key
        platform->pump();
        platformCheckQuit();
    }
    ConsoleKey k = consoleQueue.front();
    consoleQueue.pop_front();
    return k;
}

int consoleReadKey() {
    if (pendingExtendedScan) {
        pendingExtendedScan = false;
        return pendingScan;
    }
    ConsoleKey k = takeKey();
    if (k.character != 0) return k.character;
    pendingExtendedScan = true;
    pendingScan = k.scan;
    return 0;
}

int biosReadKey() {
    ConsoleKey k = takeKey();
    return (k.character << 8) | k.scan;
}

// A bounded queue: a program that does not look for a while loses the oldest
// presses rather than memory.
static std::deque<LabelledKey> labelledQueue;
static int wheelNotches = 0;

void platformLabelledKey(uint16_t label, uint8_t mods) {
    if (label == 0) return;
    if (labelledQueue.size() >= 32) labelledQueue.pop_front();
    labelledQueue.push_back({label, mods});
}

bool takeLabelledKey(LabelledKey& key) {
    if (labelledQueue.empty()) return false;
    key = labelledQueue.front();
    labelledQueue.pop_front();
    return true;
}

void labelledKeysClear() { labelledQueue.clear(); }

void platformWheel(int notches) {
    platformInputSerial++;
    // Bounded, so that a wheel spun for minutes cannot overflow the count.
    const long sum = static_cast<long>(wheelNotches) + notches;
    wheelNotches = static_cast<int>(sum > 1000 ? 1000 : sum < -1000 ? -1000 : sum);
}

int takeWheelNotches() {
    int n = wheelNotches;
    wheelNotches = 0;
    return n;
}

std::atomic<TimerHandler> platformTimerHandler{nullptr};

void platformTimerInterrupt() {
    TimerHandler handler = platformTimerHandler.load();
    if (handler) handler();
}

std::atomic<bool> platformQuitRequested{false};

void platformCheckQuit() {
    if (platformQuitRequested.load()) {
        platformQuitRequested = false;
        std::exit(1);  // runs the exit hooks, as a quit with Escape does
    }
}

// The write end of the quit pipe; the handler only writes to it, which is
// safe in a signal handler.
static std::atomic<int> quitPipeWriteEnd{-1};
static int quitPipeReadEnd = -1;

int platformQuitWakeFd() {
    if (quitPipeReadEnd >= 0) return quitPipeReadEnd;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return -1;
    // A burst of signals must never block the handler on a full pipe.
    fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    quitPipeReadEnd = ends[0];
    quitPipeWriteEnd = ends[1];
    return quitPipeReadEnd;
}

static void onSignal(int) {
    platformQuitRequested = true;
    const int fd = quitPipeWriteEnd.load();
    if (fd >= 0) {
        const int saved = errno;  // the interrupted code may be reading it
        const char byte = 'q';
        [[maybe_unused]] const ssize_t n = write(fd, &byte, 1);
        errno = saved;
    }
}

void platformInstallSignalHandlers() {
    platformQuitWakeFd();
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGHUP, onSignal);  // the terminal went away
    // A closed pipe behind standard error must never stop the way out.
    std::signal(SIGPIPE, SIG_IGN);
}

void (*platformWindowCloseHandler)() = nullptr;

void platformWindowClosed() {
    platformInputSerial++;  // something to answer: a waiting loop runs its next turn
    if (platformWindowCloseHandler)
        platformWindowCloseHandler();
    else
        platformQuitRequested = true;
}

void (*platformDialogDuty)() = nullptr;
int (*platformDialogDutyDueMs)() = nullptr;

static std::string executableDir;

void setExecutableDirectory(const char* directory) {
    executableDir = directory ? directory : "";
    if (!executableDir.empty() && executableDir.back() != '/') executableDir += '/';
}

const char* executableDirectory() {
    std::string& dir = executableDir;
    if (dir.empty()) {
        char buf[4096];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n > 0) {
            buf[n] = 0;
            dir = buf;
            size_t slash = dir.rfind('/');
            dir = slash == std::string::npos ? std::string("./") : dir.substr(0, slash + 1);
        } else {
            dir = "./";
        }
    }
    return dir.c_str();
}
