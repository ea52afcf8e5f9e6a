// The real machine: an SDL2 window showing the 320x200 frame scaled by the
// largest whole factor that fits, letterboxed, with the mouse, keyboard and a
// timer thread standing in for the PC's driver, controller and timer chip.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <thread>

#include "devices/keyboard.h"
#include "devices/platform.h"

namespace {

constexpr int FrameW = 320;
constexpr int FrameH = 200;
constexpr int DefaultScale = 3;
constexpr int MaxFramesPerSecond = 70;  // the refresh rate of a 320x200 VGA mode

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
bool fullscreen = false;

int mouseMaxX = 320, mouseMaxY = 200;
int mouseFrameX = 0, mouseFrameY = 0;
int buttons = 0;

std::chrono::steady_clock::time_point lastPresent;
uint8_t lastFrame[FrameW * FrameH];
bool haveFrame = false;

std::thread timerThread;
std::atomic<bool> timerRunning{false};
std::atomic<uint32_t> timerDivisorValue{65536};

// ---- Geometry ----

struct Viewport {
    int x, y, scale;
};

// Window (mouse) coordinates of the letterboxed frame.
Viewport windowViewport() {
    int w = FrameW, h = FrameH;
    if (window) SDL_GetWindowSize(window, &w, &h);
    int scale = std::max(1, std::min(w / FrameW, h / FrameH));
    return {(w - FrameW * scale) / 2, (h - FrameH * scale) / 2, scale};
}

int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

void setMouseFromWindow(int wx, int wy) {
    Viewport v = windowViewport();
    // Floor division, so that positions left of or above the frame clamp to 0.
    int fx = wx - v.x, fy = wy - v.y;
    fx = fx < 0 ? -1 : fx / v.scale;
    fy = fy < 0 ? -1 : fy / v.scale;
    mouseFrameX = clampInt(fx, 0, mouseMaxX);
    mouseFrameY = clampInt(fy, 0, mouseMaxY);
}

// ---- Keys ----

// Set-1 scan code of an SDL scancode; extended keys carry the E0h prefix.
bool setOneCode(SDL_Scancode sc, uint8_t& code, bool& extended) {
    static const uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                        0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                        0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    extended = false;
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        code = letters[sc - SDL_SCANCODE_A];
        return true;
    }
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) {
        code = static_cast<uint8_t>(0x02 + (sc - SDL_SCANCODE_1));
        return true;
    }
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) {
        code = static_cast<uint8_t>(0x3B + (sc - SDL_SCANCODE_F1));
        return true;
    }
    struct Entry {
        SDL_Scancode sdl;
        uint8_t code;
        bool extended;
    };
    static const Entry table[] = {
        {SDL_SCANCODE_RETURN, 0x1C, false},     {SDL_SCANCODE_ESCAPE, 0x01, false},
        {SDL_SCANCODE_BACKSPACE, 0x0E, false},  {SDL_SCANCODE_TAB, 0x0F, false},
        {SDL_SCANCODE_SPACE, 0x39, false},      {SDL_SCANCODE_MINUS, 0x0C, false},
        {SDL_SCANCODE_EQUALS, 0x0D, false},     {SDL_SCANCODE_LEFTBRACKET, 0x1A, false},
        {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false}, {SDL_SCANCODE_BACKSLASH, 0x2B, false},
        {SDL_SCANCODE_NONUSHASH, 0x2B, false},  {SDL_SCANCODE_SEMICOLON, 0x27, false},
        {SDL_SCANCODE_APOSTROPHE, 0x28, false}, {SDL_SCANCODE_GRAVE, 0x29, false},
        {SDL_SCANCODE_COMMA, 0x33, false},      {SDL_SCANCODE_PERIOD, 0x34, false},
        {SDL_SCANCODE_SLASH, 0x35, false},      {SDL_SCANCODE_CAPSLOCK, 0x3A, false},
        {SDL_SCANCODE_F11, 0x57, false},        {SDL_SCANCODE_F12, 0x58, false},
        {SDL_SCANCODE_SCROLLLOCK, 0x46, false}, {SDL_SCANCODE_INSERT, 0x52, true},
        {SDL_SCANCODE_HOME, 0x47, true},        {SDL_SCANCODE_PAGEUP, 0x49, true},
        {SDL_SCANCODE_DELETE, 0x53, true},      {SDL_SCANCODE_END, 0x4F, true},
        {SDL_SCANCODE_PAGEDOWN, 0x51, true},    {SDL_SCANCODE_RIGHT, 0x4D, true},
        {SDL_SCANCODE_LEFT, 0x4B, true},        {SDL_SCANCODE_DOWN, 0x50, true},
        {SDL_SCANCODE_UP, 0x48, true},          {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, false},
        {SDL_SCANCODE_KP_DIVIDE, 0x35, true},   {SDL_SCANCODE_KP_MULTIPLY, 0x37, false},
        {SDL_SCANCODE_KP_MINUS, 0x4A, false},   {SDL_SCANCODE_KP_PLUS, 0x4E, false},
        {SDL_SCANCODE_KP_ENTER, 0x1C, true},    {SDL_SCANCODE_KP_1, 0x4F, false},
        {SDL_SCANCODE_KP_2, 0x50, false},       {SDL_SCANCODE_KP_3, 0x51, false},
        {SDL_SCANCODE_KP_4, 0x4B, false},       {SDL_SCANCODE_KP_5, 0x4C, false},
        {SDL_SCANCODE_KP_6, 0x4D, false},       {SDL_SCANCODE_KP_7, 0x47, false},
        {SDL_SCANCODE_KP_8, 0x48, false},       {SDL_SCANCODE_KP_9, 0x49, false},
        {SDL_SCANCODE_KP_0, 0x52, false},       {SDL_SCANCODE_KP_PERIOD, 0x53, false},
        {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false}, {SDL_SCANCODE_LCTRL, 0x1D, false},
        {SDL_SCANCODE_LSHIFT, 0x2A, false},     {SDL_SCANCODE_LALT, 0x38, false},
        {SDL_SCANCODE_LGUI, 0x5B, true},        {SDL_SCANCODE_RCTRL, 0x1D, true},
        {SDL_SCANCODE_RSHIFT, 0x36, false},     {SDL_SCANCODE_RALT, 0x38, true},
        {SDL_SCANCODE_RGUI, 0x5C, true},
    };
    for (const Entry& e : table) {
        if (e.sdl == sc) {
            code = e.code;
            extended = e.extended;
            return true;
        }
    }
    return false;
}

// The console character of a key press (code page 437), or 0 for none.
uint8_t consoleCharacter(const SDL_Keysym& key) {
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    const bool caps = (key.mod & KMOD_CAPS) != 0;
    const SDL_Keycode sym = key.sym;
    if (key.mod & (KMOD_CTRL | KMOD_ALT)) return 0;
    if (sym >= 'a' && sym <= 'z') return static_cast<uint8_t>((shift != caps) ? sym - 32 : sym);
    switch (sym) {
        case 0xE4: return (shift != caps) ? 142 : 132;  // a with diaeresis
        case 0xE5: return (shift != caps) ? 143 : 134;  // a with ring
        case 0xF6: return (shift != caps) ? 153 : 148;  // o with diaeresis
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return 13;
        case SDLK_ESCAPE: return 27;
        case SDLK_BACKSPACE: return 8;
        case SDLK_TAB: return 9;
        case SDLK_SPACE: return 32;
        default: break;
    }
    static const char plain[] = "1234567890-=[]\\;',./`";
    static const char shifted[] = "!@#$%^&*()_+{}|:\"<>?~";
    if (sym > 0 && sym < 128) {
        for (int i = 0; plain[i]; i++)
            if (plain[i] == sym) return static_cast<uint8_t>(shift ? shifted[i] : plain[i]);
    }
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_0 && (key.mod & KMOD_NUM))
        return static_cast<uint8_t>(sym == SDLK_KP_0 ? '0' : '1' + (sym - SDLK_KP_1));
    return 0;
}

void toggleFullscreen() {
    fullscreen = !fullscreen;
    SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void drawLastFrame();

void handleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            platformQuitRequested = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) platformQuitRequested = true;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                drawLastFrame();
            break;
        case SDL_MOUSEMOTION:
            setMouseFromWindow(e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int bit = e.button.button == SDL_BUTTON_LEFT ? 1 : (e.button.button == SDL_BUTTON_RIGHT ? 2 : 0);
            if (e.type == SDL_MOUSEBUTTONDOWN)
                buttons |= bit;
            else
                buttons &= ~bit;
            setMouseFromWindow(e.button.x, e.button.y);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keysym& k = e.key.keysym;
            const bool pressed = e.type == SDL_KEYDOWN;
            if (pressed && (k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT)) {
                if (!e.key.repeat) toggleFullscreen();
                break;
            }
            uint8_t code = 0;
            bool extended = false;
            if (!setOneCode(k.scancode, code, extended)) break;
            platformKeyEvent(code, extended, pressed, pressed ? consoleCharacter(k) : 0);
            break;
        }
        default:
            break;
    }
}

// The program looks at keys and buttons once per frame. A tap whose press and
// release both arrive before it looks would go unseen, so a release is held
// back until the program has passed a frame (or a key wait) since the press.
std::deque<SDL_Event> heldBack;
uint64_t lookCount = 0;                       // frames presented and key waits so far
uint64_t keyDownAt[SDL_NUM_SCANCODES];        // lookCount when each key last went down
uint64_t buttonDownAt[8];

bool isRelease(const SDL_Event& e) { return e.type == SDL_KEYUP || e.type == SDL_MOUSEBUTTONUP; }
bool isPressOrRelease(const SDL_Event& e) {
    return e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_MOUSEBUTTONDOWN ||
           e.type == SDL_MOUSEBUTTONUP;
}
bool seenSincePress(const SDL_Event& e) {
    if (e.type == SDL_KEYUP) return keyDownAt[e.key.keysym.scancode] < lookCount;
    if (e.type == SDL_MOUSEBUTTONUP) return buttonDownAt[e.button.button & 7] < lookCount;
    return true;
}

void deliver(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN) keyDownAt[e.key.keysym.scancode] = lookCount;
    if (e.type == SDL_MOUSEBUTTONDOWN) buttonDownAt[e.button.button & 7] = lookCount;
    handleEvent(e);
}

void drainEvents() {
    while (!heldBack.empty() && (!isRelease(heldBack.front()) || seenSincePress(heldBack.front()))) {
        deliver(heldBack.front());
        heldBack.pop_front();
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Once something is held back, later presses and releases queue behind it.
        if (isPressOrRelease(e) && (!heldBack.empty() || !seenSincePress(e)))
            heldBack.push_back(e);
        else
            deliver(e);
    }
}

// ---- Video ----

bool sdlVideoOpen() {
    if (window) return true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    window = SDL_CreateWindow("Mission editor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, FrameW * DefaultScale,
                              FrameH * DefaultScale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) return false;
    SDL_SetWindowMinimumSize(window, FrameW, FrameH);
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer)
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, FrameW, FrameH);
    if (!renderer || !texture) {
        if (renderer) SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        renderer = nullptr;
        window = nullptr;
        return false;
    }
    SDL_ShowCursor(SDL_DISABLE);  // the program draws its own pointer
    lastPresent = std::chrono::steady_clock::now();
    drainEvents();
    return true;
}

void sdlVideoClose() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    haveFrame = false;
}

bool sdlVideoIsOpen() { return window != nullptr; }

void drawLastFrame() {
    if (!renderer || !haveFrame) return;
    uint32_t lut[256];
    for (int i = 0; i < 256; i++) {
        uint32_t rgb = 0;
        for (int k = 0; k < 3; k++) {
            uint32_t v = vgaDac[i * 3 + k] & 63;
            rgb = (rgb << 8) | ((v << 2) | (v >> 4));
        }
        lut[i] = 0xFF000000u | rgb;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < FrameH; y++) {
            uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
            const uint8_t* src = lastFrame + y * FrameW;
            for (int x = 0; x < FrameW; x++) row[x] = lut[src[x]];
        }
        SDL_UnlockTexture(texture);
    }
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
    int scale = std::max(1, std::min(outW / FrameW, outH / FrameH));
    SDL_Rect dst = {(outW - FrameW * scale) / 2, (outH - FrameH * scale) / 2, FrameW * scale, FrameH * scale};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &dst);
    SDL_RenderPresent(renderer);
}

void sdlPresent(const uint8_t* frame) {
    // An unchanged picture is not sent again: an idle editor then costs little
    // more than composing its frame. The palette only changes at start-up.
    static uint8_t lastDac[768];
    const bool changed = !haveFrame || std::memcmp(lastFrame, frame, sizeof lastFrame) != 0 ||
                         std::memcmp(lastDac, vgaDac, sizeof lastDac) != 0;
    if (changed) {
        std::memcpy(lastFrame, frame, sizeof lastFrame);
        std::memcpy(lastDac, vgaDac, sizeof lastDac);
        haveFrame = true;
    }
    drainEvents();
    if (changed) drawLastFrame();
    // The loop never waits by design; pacing here keeps it from using a whole core.
    auto next = lastPresent + std::chrono::microseconds(1000000 / MaxFramesPerSecond);
    auto now = std::chrono::steady_clock::now();
    if (next > now) {
        std::this_thread::sleep_until(next);
        lastPresent = next;
    } else {
        lastPresent = now;
    }
    lookCount++;
}

// ---- Mouse ----

bool sdlMouseReset() { return true; }

void sdlMouseSetRange(int maxX, int maxY) {
    mouseMaxX = maxX;
    mouseMaxY = maxY;
}

void sdlMouseRead(int* x, int* y, int* b) {
    drainEvents();
    *x = mouseFrameX;
    *y = mouseFrameY;
    *b = buttons & 3;
}

void sdlMouseSetPosition(int x, int y) {
    mouseFrameX = clampInt(x, 0, mouseMaxX);
    mouseFrameY = clampInt(y, 0, mouseMaxY);
    if (window && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS)) {
        Viewport v = windowViewport();
        SDL_WarpMouseInWindow(window, v.x + mouseFrameX * v.scale + v.scale / 2,
                              v.y + mouseFrameY * v.scale + v.scale / 2);
    }
}

void sdlPump() {
    // Waiting for a key: block briefly instead of spinning.
    lookCount++;
    SDL_WaitEventTimeout(nullptr, 10);
    drainEvents();
}

// ---- Timer ----

void timerLoop() {
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    while (timerRunning.load()) {
        const double period = timerDivisorValue.load() / 1193182.0;
        next += std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(period));
        auto now = clock::now();
        if (next < now - std::chrono::milliseconds(250)) next = now;  // after a stall, don't burst
        std::this_thread::sleep_until(next);
        if (timerRunning.load()) platformTimerInterrupt();
    }
}

void sdlTimerStop() {
    timerRunning = false;
    if (timerThread.joinable()) timerThread.join();
}

void sdlTimerStart(uint32_t divisor) {
    timerDivisorValue = divisor == 0 ? 65536 : divisor;
    if (timerRunning.load()) return;
    timerRunning = true;
    timerThread = std::thread(timerLoop);
}

uint32_t sdlBiosTicks() { return static_cast<uint32_t>(SDL_GetTicks64() * 182065ull / 10000000ull); }

const PlatformOps sdlOps = {
    "sdl2",        sdlVideoOpen, sdlVideoClose, sdlVideoIsOpen, sdlPresent, sdlMouseReset, sdlMouseSetRange,
    sdlMouseRead,  sdlMouseSetPosition, sdlPump, sdlTimerStart, sdlTimerStop, sdlBiosTicks,
};

void sdlShutdown() {
    sdlTimerStop();
    sdlVideoClose();
    SDL_Quit();
}

}  // namespace

// Called first thing in main: without a display nothing else is started.
void installSdlPlatform() {
    setenv("SDL_VIDEO_X11_WMCLASS", "mission-editor", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::string message = std::string("ERROR: No display available: ") + SDL_GetError();
        fatalError(message.c_str());
    }
    platform = &sdlOps;
    // Runs after the program's own exit hooks, which are registered later.
    std::atexit(sdlShutdown);
}
