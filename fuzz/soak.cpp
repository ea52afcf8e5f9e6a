// The main loop under seeded random input for many passes, with the editor's
// limits checked after every one. A failure names its seed and pass; the
// same seed replays it, and --trace-from shows the input that led there.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/editor_drive.h"

namespace {

// Accepts only text that strtoull reads in full as a decimal number, so "12x" or an empty value is
// refused.
bool numberArgument(const char* text, unsigned long long& out) {
    char* end = nullptr;
    out = std::strtoull(text, &end, 10);
    return end != text && *end == '\0';
}

int usage() {
    std::fprintf(stderr, "usage: soak [--seed N] [--passes N] [--trace-from PASS]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long long seed = 1, passes = 1000000, traceFrom = UINT64_MAX;
    for (int i = 1; i < argc; i++) {
        unsigned long long* target = std::strcmp(argv[i], "--seed") == 0       ? &seed
                                     : std::strcmp(argv[i], "--passes") == 0     ? &passes
                                     : std::strcmp(argv[i], "--trace-from") == 0 ? &traceFrom
                                                                                 : nullptr;
        // An unknown flag, a flag with no value after it, or a value that is not a number all end
        // in the usage message.
        if (!target || i + 1 >= argc || !numberArgument(argv[++i], *target)) return usage();
    }
    // With 0 passes, driveEditor would stop only once the source is used up, and a random source
    // never is.
    if (passes == 0) return usage();

    // The seed also picks the start mission, so a seed of 7 starts from 7 % 5 = 2, HARBOUR.MAP,
    // and replaying that seed starts there again.
    const int start = static_cast<int>(seed % StartMissions);
    InputSource in = randomSource(seed);
    const auto began = std::chrono::steady_clock::now();
    const DriveResult result = driveEditor(in, start, passes, traceFrom);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    if (!result.ok) {
        // result.passes counts the pass that broke an invariant, so that pass's own number is one
        // less. The replay line reruns exactly that many passes and traces the last twenty: a
        // break at count 100 gives --passes 100 --trace-from 80.
        std::printf("soak: seed %llu, pass %llu (from %s): %s\n", seed,
                    static_cast<unsigned long long>(result.passes - 1), startMissionName(start), result.why.c_str());
        std::printf("replay: soak --seed %llu --passes %llu --trace-from %llu\n", seed,
                    static_cast<unsigned long long>(result.passes),
                    static_cast<unsigned long long>(result.passes > 20 ? result.passes - 20 : 0));
        return 1;
    }
    std::printf("soak: seed %llu, %llu passes from %s, every invariant held; %.1f s, %.0f passes a second\n", seed,
                static_cast<unsigned long long>(result.passes), startMissionName(start), seconds,
                seconds > 0 ? result.passes / seconds : 0.0);
    return 0;
}
