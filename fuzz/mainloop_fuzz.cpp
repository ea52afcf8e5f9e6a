// The main loop driven by the input: its first byte picks the mission to
// start from, the rest is read as mouse moves, clicks, drags, keys and timer
// ticks (dialogs included), and the editor's limits are checked after every
// pass.
#include <cstdio>
#include <cstdlib>

#include "support/editor_drive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    InputSource in = bytesSource(data + 1, size - 1);
    const int start = data[0] % StartMissions;
    const DriveResult result = driveEditor(in, start, 0);
    if (!result.ok) {
        std::fprintf(stderr, "main loop from %s, after pass %llu: %s\n", startMissionName(start),
                     static_cast<unsigned long long>(result.passes), result.why.c_str());
        std::abort();
    }
    return 0;
}
