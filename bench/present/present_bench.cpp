// What presenting one changed frame costs on the way the platform sends it to
// the window, with the X server's share included (each present is followed by
// a round trip to the server). The window is 3x (960 x 600) or full screen
// (1920 x 1080);
// the change is the whole frame or one map cell. Needs an X display:
// bench/present_probe.sh runs it under a virtual X server once per path.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "devices/platform.h"

void installSdlPlatform();

namespace {

uint8_t frames[2][64000];
SDL_Window* window = nullptr;
Display* display = nullptr;

int residentKb() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    int kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %d", &kb) == 1) break;
    std::fclose(f);
    return kb;
}

void settle() {
    for (int i = 0; i < 8; i++) {
        platform->present(frames[i & 1]);
        SDL_Delay(25);
    }
}

bool openOnce() {
    if (window) return true;
    installSdlPlatform();
    if (!platform->videoOpen()) return false;
    for (Uint32 id = 1; id < 16 && !window; id++) window = SDL_GetWindowFromID(id);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        display = info.info.x11.display;
    for (int i = 0; i < 256; i++) {
        vgaDac[i * 3] = static_cast<uint8_t>(i >> 2);
        vgaDac[i * 3 + 1] = static_cast<uint8_t>((i * 7) & 63);
        vgaDac[i * 3 + 2] = static_cast<uint8_t>((255 - i) >> 2);
    }
    return window != nullptr;
}

// Frame 0 a pattern; frame 1 the same with every pixel changed, or with one
// map cell (21 x 17 pixels) changed.
void makeFrames(bool whole) {
    for (int i = 0; i < 64000; i++) frames[0][i] = static_cast<uint8_t>((i % 320) ^ (i / 320));
    std::memcpy(frames[1], frames[0], sizeof frames[1]);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            if (whole || (x >= 105 && x < 126 && y >= 51 && y < 68)) frames[1][y * 320 + x] ^= 0x55;
}

void present(benchmark::State& state, bool fullScreen, bool whole) {
    if (!openOnce()) {
        state.SkipWithError("no window");
        return;
    }
    // The virtual server has no window manager to make a window full
    // screen: a window as large as its 1920 x 1080 screen stands in.
    SDL_SetWindowPosition(window, 0, 0);
    SDL_SetWindowSize(window, fullScreen ? 1920 : 960, fullScreen ? 1080 : 600);
    makeFrames(whole);
    settle();
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    int n = 0;
    for (auto _ : state) {
        // The platform keeps to 70 frames a second: wait that out unmeasured.
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        const auto t0 = std::chrono::steady_clock::now();
        platform->present(frames[++n & 1]);
        if (display) XSync(display, False);
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["out_w"] = w;
    state.counters["out_h"] = h;
    state.counters["rss_MB"] = residentKb() / 1024.0;
}

void PresentChangedFrame3x(benchmark::State& s) { present(s, false, true); }
void PresentChangedCell3x(benchmark::State& s) { present(s, false, false); }
void PresentChangedFrameFullScreen(benchmark::State& s) { present(s, true, true); }
void PresentChangedCellFullScreen(benchmark::State& s) { present(s, true, false); }

}  // namespace

BENCHMARK(PresentChangedFrame3x)->UseManualTime()->Iterations(150)->Unit(benchmark::kMicrosecond);
BENCHMARK(PresentChangedCell3x)->UseManualTime()->Iterations(150)->Unit(benchmark::kMicrosecond);
BENCHMARK(PresentChangedFrameFullScreen)->UseManualTime()->Iterations(150)->Unit(benchmark::kMicrosecond);
BENCHMARK(PresentChangedCellFullScreen)->UseManualTime()->Iterations(150)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
