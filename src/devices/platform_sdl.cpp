// The real machine: an SDL2 window showing the 320x200 frame scaled by the
// largest whole factor that fits, letterboxed, with the mouse, keyboard and a
// timer thread standing in for the PC's driver, controller and timer chip.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "devices/keyboard.h"
#include "devices/platform.h"
#include "devices/sdl_icon.h"
#include "devices/sdl_input.h"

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

// The connection to the X server broke: nothing may call into it any more.
std::atomic<bool> displayLost{false};

std::thread timerThread;
std::atomic<bool> timerRunning{false};
std::atomic<uint32_t> timerDivisorValue{65536};

// ---- Geometry ----

WindowGeometry windowGeometry() {
    WindowGeometry g = {FrameW, FrameH, FrameW, FrameH};
    if (window) SDL_GetWindowSize(window, &g.winW, &g.winH);
    g.outW = g.winW;
    g.outH = g.winH;
    if (renderer)
        SDL_GetRendererOutputSize(renderer, &g.outW, &g.outH);
    else if (window)
        SDL_GetWindowSizeInPixels(window, &g.outW, &g.outH);
    return g;
}

void setMouseFromWindow(int wx, int wy) {
    frameFromWindow(windowGeometry(), wx, wy, mouseMaxX, mouseMaxY, mouseFrameX, mouseFrameY);
}

void drawLastFrame();
void drawWithRenderer();
void forgetSurface();

// ---- The size the picture is drawn into ----
// A change to full screen is carried out by the window manager. Without one,
// SDL believes the window has the screen's size while the window keeps its
// own, and a picture laid out for the believed size is cut off. So where no
// manager runs, the editor moves and sizes its window itself (the screen in
// full screen, its old place and size after), and at every present the scale
// and the letterbox come from the size the window really has.
Display* x11Display = nullptr;
Window x11Window = 0;
bool unmanaged = false;  // no window manager was running at the last toggle
SDL_Rect windowed = {0, 0, 0, 0};  // the window before full screen

void findX11Window() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    x11Display = nullptr;
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        x11Display = info.info.x11.display;
        x11Window = info.info.x11.window;
    }
}

// A manager that follows the desktop conventions names its check window on the root.
bool windowManagerRunning() {
    const Atom check = XInternAtom(x11Display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(x11Display, DefaultRootWindow(x11Display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &items, &after, &data);
    if (data) XFree(data);
    return status == Success && type == XA_WINDOW && items == 1;
}

// Without a manager: the window where full screen (or leaving it) puts it.
// SDL learns of the new size from the server before this returns.
void placeUnmanagedWindow() {
    SDL_Rect target = windowed;
    if (fullscreen) SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &target);
    if (target.w <= 0 || target.h <= 0) return;
    XMoveResizeWindow(x11Display, x11Window, target.x, target.y, static_cast<unsigned>(target.w),
                      static_cast<unsigned>(target.h));
    XSync(x11Display, False);
    SDL_PumpEvents();  // SDL takes the new size; the events wait in its queue
}

// The size the frame is scaled and letterboxed for, given the size SDL draws
// into (the renderer's output, or the window's surface).
void presentSize(int& w, int& h) {
    if (!unmanaged || !x11Display || displayLost) return;
    XWindowAttributes real;
    if (!XGetWindowAttributes(x11Display, x11Window, &real)) return;
    if (real.width != w || real.height != h) {
        if (fullscreen) placeUnmanagedWindow();
        SDL_PumpEvents();
        if (!XGetWindowAttributes(x11Display, x11Window, &real)) return;
    }
    w = real.width;
    h = real.height;
}

void toggleFullscreen() {
    if (!fullscreen) {
        SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
        SDL_GetWindowSize(window, &windowed.w, &windowed.h);
    }
    fullscreen = !fullscreen;
    unmanaged = x11Display && !windowManagerRunning();
    SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (unmanaged) placeUnmanagedWindow();
    forgetSurface();  // what the window showed is no guide at the new size
    drawLastFrame();  // at the new size, whether or not the window tells of it
}

// ---- How the frame reaches the window ----
//
// Measured under X (bench/present_probe.sh, bench/idle_probe.sh): scaling the
// 320x200 frame ourselves into the window's own surface and sending only the
// box that changed loads no OpenGL and costs about a millisecond for a whole
// frame, a fraction of one for a cell; SDL's accelerated renderer on a
// software OpenGL driver holds some 85 MB more, shows its first picture later
// and presents a changed frame several times slower. The user may ask for
// SDL's renderer through SDL's own hints: SDL_RENDER_DRIVER (any driver but
// "software") or SDL_FRAMEBUFFER_ACCELERATION=1.
bool hintSaysYes(const char* value) {
    return value && *value && std::strcmp(value, "0") != 0 && SDL_strcasecmp(value, "false") != 0 &&
           SDL_strcasecmp(value, "software") != 0;
}

bool acceleratedPathAsked() {
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (driver && *driver && SDL_strcasecmp(driver, "software") != 0) return true;
    return hintSaysYes(SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION));
}

// What the window's surface shows: the frame as last drawn there, and where.
uint8_t surfaceFrame[FrameW * FrameH];
uint8_t surfaceDac[768];
SDL_Surface* surfaceDrawn = nullptr;  // null: nothing of it can be trusted
int surfaceW = 0, surfaceH = 0, surfaceScale = 0;
uint32_t surfaceLut[256];

void forgetSurface() { surfaceDrawn = nullptr; }

bool openSurfacePath() {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    surfaceDrawn = nullptr;
    // Four bytes a pixel is what every X visual SDL offers here gives; anything
    // else goes through the renderer.
    return s && s->format->BytesPerPixel == 4;
}


// One frame row widened n times; n known to the compiler for the usual
// scales, so that the stores of a pixel go out together.
template <int N>
void widenRow(uint32_t* out, const uint8_t* in, int count, int) {
    for (int x = 0; x < count; x++, out += N) {
        const uint32_t c = surfaceLut[in[x]];
        for (int k = 0; k < N; k++) out[k] = c;
    }
}

template <>
void widenRow<0>(uint32_t* out, const uint8_t* in, int count, int n) {
    for (int x = 0; x < count; x++) {
        const uint32_t c = surfaceLut[in[x]];
        for (int k = 0; k < n; k++) *out++ = c;
    }
}

using WidenFn = void (*)(uint32_t*, const uint8_t*, int, int);
constexpr WidenFn widenFor[] = {widenRow<0>, widenRow<1>, widenRow<2>, widenRow<3>, widenRow<4>,
                                widenRow<5>, widenRow<6>, widenRow<7>, widenRow<8>};

// Scales the frame's box [x0, x1] x [y0, y1] into the surface: each frame
// pixel a square of scale x scale, each frame row built once and copied down.
void scaleBox(SDL_Surface* s, const FrameViewport& v, int x0, int y0, int x1, int y1) {
    const int n = v.scale;
    const WidenFn widen = n < 9 ? widenFor[n] : widenFor[0];
    const size_t rowBytes = static_cast<size_t>(x1 - x0 + 1) * n * 4;
    for (int y = y0; y <= y1; y++) {
        uint8_t* first = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(v.y + y * n) * s->pitch +
                         static_cast<size_t>(v.x + x0 * n) * 4;
        widen(reinterpret_cast<uint32_t*>(first), lastFrame + y * FrameW + x0, x1 - x0 + 1, n);
        for (int k = 1; k < n; k++) std::memcpy(first + static_cast<size_t>(k) * s->pitch, first, rowBytes);
    }
}

void drawToSurface() {
    SDL_Surface* s = SDL_GetWindowSurface(window);  // a new one after a resize
    if (!s) return;
    int w = s->w, h = s->h;
    presentSize(w, h);
    // Setting the window right may have told SDL of a new size, and so made
    // the surface new; the picture never goes past the surface.
    s = SDL_GetWindowSurface(window);
    if (!s || s->format->BytesPerPixel != 4) return;
    w = std::min(w, s->w);
    h = std::min(h, s->h);
    const FrameViewport v = frameViewport(w, h);
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
    const bool whole = s != surfaceDrawn || w != surfaceW || h != surfaceH || v.scale != surfaceScale ||
                       std::memcmp(surfaceDac, vgaDac, sizeof surfaceDac) != 0;
    SDL_Rect box = {0, 0, s->w, s->h};
    int x0 = 0, y0 = 0, x1 = FrameW - 1, y1 = FrameH - 1;
    if (whole) {
        for (int i = 0; i < 256; i++) {
            const uint8_t* c = vgaDac + i * 3;
            surfaceLut[i] = SDL_MapRGB(s->format, static_cast<uint8_t>((c[0] << 2) | (c[0] >> 4)),
                                       static_cast<uint8_t>((c[1] << 2) | (c[1] >> 4)),
                                       static_cast<uint8_t>((c[2] << 2) | (c[2] >> 4)));
        }
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));  // the letterbox
    } else if (!changedBox(surfaceFrame, lastFrame, x0, y0, x1, y1)) {
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        return;
    } else {
        box = {v.x + x0 * v.scale, v.y + y0 * v.scale, (x1 - x0 + 1) * v.scale, (y1 - y0 + 1) * v.scale};
    }
    // A window smaller than the picture (a window manager may ignore the least
    // size) shows its middle part at scale 1, as the renderer's clipping does.
    x0 = std::max(x0, -v.x);
    y0 = std::max(y0, -v.y);
    x1 = std::min(x1, w - v.x - 1);
    y1 = std::min(y1, h - v.y - 1);
    if (x0 <= x1 && y0 <= y1) scaleBox(s, v, x0, y0, x1, y1);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    std::memcpy(surfaceFrame, lastFrame, sizeof surfaceFrame);
    std::memcpy(surfaceDac, vgaDac, sizeof surfaceDac);
    surfaceDrawn = s;
    surfaceW = w;
    surfaceH = h;
    surfaceScale = v.scale;
    SDL_UpdateWindowSurfaceRects(window, &box, 1);
}

void handleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            platformQuitRequested = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) platformWindowClosed();
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                forgetSurface();  // what the window showed may be gone
                drawLastFrame();
            }
            // Gone with no button held, the pointer touches no edge (with one
            // held, the window keeps it and its moves).
            if (e.window.event == SDL_WINDOWEVENT_LEAVE && buttons == 0) {
                platformInputSerial++;
                platformPointerOutside = true;
            }
            if (e.window.event == SDL_WINDOWEVENT_ENTER) platformPointerOutside = false;
            break;
        case SDL_MOUSEMOTION:
            platformInputSerial++;
            platformPointerOutside = false;
            setMouseFromWindow(e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            platformInputSerial++;
            const int bit = e.button.button == SDL_BUTTON_LEFT     ? 1
                            : e.button.button == SDL_BUTTON_RIGHT  ? 2
                            : e.button.button == SDL_BUTTON_MIDDLE ? 4
                                                                   : 0;
            if (e.type == SDL_MOUSEBUTTONDOWN)
                buttons |= bit;
            else
                buttons &= ~bit;
            setMouseFromWindow(e.button.x, e.button.y);
            // Let go outside the window: the pointer is out there now.
            const WindowGeometry g = windowGeometry();
            platformPointerOutside = buttons == 0 && (e.button.x < 0 || e.button.y < 0 || e.button.x >= g.winW ||
                                                      e.button.y >= g.winH);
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
            if (pressed) {
                const uint8_t repeat = e.key.repeat ? KeyModRepeat : 0;
                platformLabelledKey(keyLabel(k.sym, k.scancode), static_cast<uint8_t>(keyLabelMods(k.mod) | repeat));
            }
            uint8_t code = 0;
            bool extended = false;
            if (!setOneCode(k.scancode, code, extended)) break;
            platformKeyEvent(code, extended, pressed, pressed ? consoleCharacter(k.sym, k.mod) : 0);
            break;
        }
        case SDL_MOUSEWHEEL: {
            int notches = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            platformWheel(notches);
            break;
        }
        default:
            break;
    }
}

InputGate<SDL_Event> gate;

InputTag tagOf(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN: return {InputKind::KeyDown, e.key.keysym.scancode};
        case SDL_KEYUP: return {InputKind::KeyUp, e.key.keysym.scancode};
        case SDL_MOUSEBUTTONDOWN: return {InputKind::ButtonDown, e.button.button};
        case SDL_MOUSEBUTTONUP: return {InputKind::ButtonUp, e.button.button};
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL: return {InputKind::Motion, 0};
        default: return {InputKind::Other, 0};
    }
}

// Window events and quit requests are handled at once; input goes through the
// gate (see sdl_input.h). With holdInput (where the program is not about to
// look) nothing held is handed on and all new input waits too.
void drainEvents(bool holdInput = false) {
    if (!holdInput) gateFlush(gate, handleEvent);
    SDL_Event e;
    while (SDL_PollEvent(&e)) gateOffer(gate, tagOf(e), e, handleEvent, holdInput);
}

// ---- Video ----

bool openWindow();
bool openRendererPath();

// A window the display refuses once (seen under a freshly started virtual X
// server) is asked for again before the editor gives up.
bool sdlVideoOpen() {
    for (int attempt = 0; attempt < 5; attempt++) {
        if (openWindow()) return true;
        SDL_Delay(200);
    }
    // Beside the one-line error the program gives: what the display said.
    std::fprintf(stderr, "The display refused a window: %s\n", SDL_GetError());
    return false;
}

bool openWindow() {
    if (window) return true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    const bool accelerated = acceleratedPathAsked();
    // The window's own surface is drawn by SDL's X11 code without OpenGL,
    // unless the user asked for SDL's accelerated framebuffer.
    if (!accelerated) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window = SDL_CreateWindow("Mission editor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, FrameW * DefaultScale,
                              FrameH * DefaultScale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) return false;
    setWindowIcon(window);
    SDL_SetWindowMinimumSize(window, FrameW, FrameH);
    if (accelerated || !openSurfacePath()) {
        if (!openRendererPath()) {
            SDL_DestroyWindow(window);
            window = nullptr;
            return false;
        }
    }
    SDL_ShowCursor(SDL_DISABLE);  // the program draws its own pointer
    findX11Window();
    lastPresent = std::chrono::steady_clock::now();
    drainEvents();
    return true;
}

// The renderer SDL picks (OpenGL where it can, else its software one) with a
// streaming texture it scales into the window.
bool openRendererPath() {
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer)
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, FrameW, FrameH);
    if (renderer && texture) return true;
    if (renderer) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    texture = nullptr;
    return false;
}

void sdlVideoClose() {
    if (displayLost) {
        // Freeing them would talk to the dead connection, which never answers.
        texture = nullptr;
        renderer = nullptr;
        window = nullptr;
        haveFrame = false;
        x11Display = nullptr;
        forgetSurface();
        return;
    }
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    haveFrame = false;
    x11Display = nullptr;
    forgetSurface();
}

bool sdlVideoIsOpen() { return window != nullptr; }

void drawLastFrame() {
    if (!haveFrame) return;
    if (renderer)
        drawWithRenderer();
    else if (window)
        drawToSurface();
}

void drawWithRenderer() {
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
    presentSize(outW, outH);
    const FrameViewport v = frameViewport(outW, outH);
    SDL_Rect dst = {v.x, v.y, FrameW * v.scale, FrameH * v.scale};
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
    // The program does not look at the input here, so input only queues up;
    // a closed window is still noticed.
    drainEvents(true);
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
    *b = buttons & 7;
    gateLook(gate);
}

void sdlMouseSetPosition(int x, int y) {
    mouseFrameX = std::clamp(x, 0, mouseMaxX);
    mouseFrameY = std::clamp(y, 0, mouseMaxY);
    if (window && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS)) {
        int wx = 0, wy = 0;
        windowFromFrame(windowGeometry(), mouseFrameX, mouseFrameY, wx, wy);
        SDL_WarpMouseInWindow(window, wx, wy);
    }
}

void sdlPump() {
    // Waiting for a key: block briefly instead of spinning.
    gateLook(gate);
    SDL_WaitEventTimeout(nullptr, 10);
    drainEvents();
}

// ---- Timer ----

// While the program sleeps waiting for input the timer thread sleeps too, so
// an idle editor is not woken 36 times a second; the ticks that fell within
// the wait are delivered as it ends, and every count comes out as if the
// timer had run all along.
using TimerClock = std::chrono::steady_clock;
std::mutex timerMutex;
std::condition_variable timerWake;
bool timerHeld = false;
TimerClock::time_point timerLastTick;

TimerClock::duration timerPeriod() {
    return std::chrono::duration_cast<TimerClock::duration>(
        std::chrono::duration<double>(timerDivisorValue.load() / 1193182.0));
}

void timerLoop() {
    std::unique_lock<std::mutex> lock(timerMutex);
    timerLastTick = TimerClock::now();
    while (timerRunning.load()) {
        if (timerHeld) {
            timerWake.wait(lock);
            continue;
        }
        const auto due = timerLastTick + timerPeriod();
        const auto now = TimerClock::now();
        if (now < due) {
            timerWake.wait_until(lock, due);
            continue;
        }
        timerLastTick = due < now - std::chrono::milliseconds(250) ? now : due;  // after a stall, don't burst
        lock.unlock();
        platformTimerInterrupt();
        lock.lock();
    }
}

void holdTimer() {
    std::lock_guard<std::mutex> lock(timerMutex);
    timerHeld = true;
}

void releaseTimer() {
    long missed = 0;
    {
        std::lock_guard<std::mutex> lock(timerMutex);
        timerHeld = false;
        if (timerRunning.load()) {
            const auto period = timerPeriod();
            missed = static_cast<long>((TimerClock::now() - timerLastTick) / period);
            if (missed > 0) timerLastTick += missed * period;
        }
    }
    timerWake.notify_all();
    for (long i = 0; i < missed; i++) platformTimerInterrupt();
}

void sdlTimerStop() {
    {
        std::lock_guard<std::mutex> lock(timerMutex);
        timerRunning = false;
    }
    timerWake.notify_all();
    if (timerThread.joinable()) timerThread.join();
}

void sdlTimerStart(uint32_t divisor) {
    timerDivisorValue = divisor == 0 ? 65536 : divisor;
    if (timerRunning.load()) return;
    timerRunning = true;
    timerThread = std::thread(timerLoop);
}

bool sdlWaitInput(int timeoutMs) {
    // What the gate holds is input waiting already: what may go now goes at
    // the next drain, the rest once the program has looked, which every loop
    // does after its wait.
    if (!gate.held.empty()) return true;
    holdTimer();
    const bool input = SDL_WaitEventTimeout(nullptr, timeoutMs) == 1;
    releaseTimer();
    return input;
}

// ---- A quit signal wakes the wait ----

// SDL's wait for events does not end on a signal, so a thread of our own
// sleeps on the quit pipe the signal handler writes to and wakes the wait
// with an event of the editor's own (never a window close, which may ask a
// question). It sleeps until a signal comes: it costs an idle editor nothing.
Uint32 quitWakeEvent = 0;

void watchQuitPipe(int fd) {
    for (;;) {
        char byte = 0;
        const ssize_t n = read(fd, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        if (quitWakeEvent == 0 || !SDL_WasInit(SDL_INIT_EVENTS)) continue;
        SDL_Event e;
        SDL_zero(e);
        e.type = quitWakeEvent;
        SDL_PushEvent(&e);  // safe from any thread
    }
}

void startQuitWatcher() {
    const int fd = platformQuitWakeFd();
    if (fd < 0) return;  // a signal is then seen at the next input
    quitWakeEvent = SDL_RegisterEvents(1);
    if (quitWakeEvent == static_cast<Uint32>(-1)) {
        quitWakeEvent = 0;
        return;
    }
    std::thread(watchQuitPipe, fd).detach();
}

void sdlSetTitle(const char* title) {
    if (window) SDL_SetWindowTitle(window, title);
}

bool sdlClipboardSet(const char* text) { return SDL_SetClipboardText(text) == 0; }

bool sdlClipboardGet(std::string& text) {
    if (!SDL_HasClipboardText()) return false;
    char* got = SDL_GetClipboardText();
    if (!got) return false;
    text = got;
    SDL_free(got);
    return !text.empty();
}

uint32_t sdlBiosTicks() { return static_cast<uint32_t>(SDL_GetTicks64() * 182065ull / 10000000ull); }

const PlatformOps sdlOps = {
    "sdl2",        sdlVideoOpen, sdlVideoClose, sdlVideoIsOpen, sdlPresent, sdlMouseReset, sdlMouseSetRange,
    sdlMouseRead,  sdlMouseSetPosition, sdlPump, sdlTimerStart, sdlTimerStop, sdlBiosTicks, sdlSetTitle,
    sdlWaitInput,  sdlClipboardSet, sdlClipboardGet,
};

void sdlShutdown() {
    sdlTimerStop();
    sdlVideoClose();
    if (!displayLost) SDL_Quit();
}

// The display library calls this when the connection to the X server breaks
// (the server ended or was killed). Its own handler calls exit(), whose hooks
// would shut SDL down through the dead connection and wait for it for ever.
// Here the program's own hooks run (they keep the mission and no longer touch
// the display) and the program ends at once; returning would end it too.
int onDisplayLost(Display*) {
    displayLost = true;
    runExitHooks();  // the work is kept before anything is said
    std::fputs("ERROR: The connection to the display was lost\n", stderr);
    std::fflush(nullptr);
    _exit(1);
}

}  // namespace

// Called first thing in main: without a display nothing else is started.
void installSdlPlatform() {
    // Where the resource archive is looked for first (see datafind.h).
    if (char* base = SDL_GetBasePath()) {
        setExecutableDirectory(base);
        SDL_free(base);
    }
    setenv("SDL_VIDEO_X11_WMCLASS", "mission-editor", 0);
    // The close button is answered by the editor (it may ask first), so it
    // must not also arrive as a request to quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::string message = std::string("ERROR: No display available: ") + SDL_GetError();
        fatalError(message.c_str());
    }
    // Without a display SDL falls back to drawing into memory, where nobody
    // could see the editor or end it; only an explicit request gets that.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    auto drawsIntoMemory = [&] {
        return driver && (!requested || !*requested) &&
               (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    };
    // A display that is named but did not answer at once (a server still
    // starting) gets a few more tries before the editor gives up.
    const char* named = std::getenv("DISPLAY");
    for (int attempt = 0; attempt < 5 && drawsIntoMemory() && named && *named; attempt++) {
        SDL_Quit();
        SDL_Delay(200);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) break;
        driver = SDL_GetCurrentVideoDriver();
    }
    if (drawsIntoMemory()) {
        if (named && *named) std::fprintf(stderr, "The display %s did not answer.\n", named);
        SDL_Quit();
        fatalError("ERROR: No display available");
    }
    if (driver && std::strcmp(driver, "x11") == 0) XSetIOErrorHandler(onDisplayLost);
    startQuitWatcher();
    platform = &sdlOps;
    // Runs after the program's own exit hooks, which are registered later.
    std::atexit(sdlShutdown);
}
