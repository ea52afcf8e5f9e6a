// The file list of Open and Save with many files: reading and sorting the
// folder's mission names (done once as the dialog opens), and one pass of the
// dialog over a list of 4000 names, scrolled by the wheel.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devices/mouse.h"
#include "devices/platform.h"
#include "devices/platform_headless.h"
#include "dialogs/dialogs.h"
#include "editor/editor.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "resources/archive.h"
#include "resources/pictures.h"

namespace {

// A scratch folder of n mission names (and as many other files), made once
// per size; the benchmark works in it.
struct Folder {
    std::filesystem::path old, dir;
    explicit Folder(int n) {
        old = std::filesystem::current_path();
        char pattern[] = "/tmp/filelist-bench-XXXXXX";
        dir = mkdtemp(pattern);
        std::filesystem::current_path(dir);
        for (int i = 0; i < n; i++) {
            char name[16];
            std::snprintf(name, sizeof name, "%c%06d.MAP", 'A' + i % 26, (i * 7919) % 1000000);
            std::ofstream(name) << "x";
            std::snprintf(name, sizeof name, "N%06d.TXT", i);
            std::ofstream(name) << "x";
        }
    }
    ~Folder() {
        std::filesystem::current_path(old);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_ListMissionFiles(benchmark::State& state) {
    Folder folder(static_cast<int>(state.range(0)));
    std::vector<ListedName> names;
    for (auto _ : state) {
        listMissionFiles(names);
        benchmark::DoNotOptimize(names.data());
    }
    state.counters["names"] = static_cast<double>(names.size());
}
BENCHMARK(BM_ListMissionFiles)->Arg(40)->Arg(400)->Arg(4000)->Unit(benchmark::kMicrosecond);

// Passes of the open dialog itself: each a wheel notch down, the list and its
// bar drawn again, the frame shown (the headless platform keeps no frames).
void BM_FileSelectorPass(benchmark::State& state) {
    Folder folder(4000);
    headlessInstall();
    headlessSetFrameCapture(false);
    setResourceFile(TEST_RES_PATH);
    std::vector<uint8_t> frame(FrameSize, 0), save(PointerSaveSize, 0);
    uint8_t* font = nullptr;
    loadFont(&font, "font");
    uint8_t* cursor = nullptr;
    loadSprite("cursor", &cursor);
    initMouse(320, 200);
    constexpr int Passes = 1000;
    for (auto _ : state) {
        std::vector<ScriptStep> s;
        for (int i = 0; i < Passes; i++) {
            ScriptStep step = stepAt(80, 80);
            step.wheel = i < Passes / 2 ? -1 : 1;
            s.push_back(step);
        }
        s.push_back(stepAt(110, 140, MouseLeft));  // Cancel
        s.push_back(stepAt(110, 140));
        headlessScript(s);
        fileSelector("filemenu", 50, 50, frame.data(), cursor, save.data(), fileNameArea, 100, font, 0);
    }
    state.counters["per_pass"] = benchmark::Counter(static_cast<double>(Passes) * state.iterations(),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    std::free(font);
    std::free(cursor);
}
BENCHMARK(BM_FileSelectorPass)->Unit(benchmark::kMillisecond);

}  // namespace
