#include "editor/panelnote.h"

#include <cstdio>

#include "devices/keyboard.h"
#include "graphics/text.h"

namespace {
char note[48];
uint32_t shownAt = 0;
}  // namespace

void showPanelNote(const char* text) {
    std::snprintf(note, sizeof note, "%s", text);
    shownAt = ElapsedTicks;
}

bool drawPanelNote() {
    if (note[0] == 0) return false;
    if (ElapsedTicks - shownAt >= PanelNoteTicks) {
        note[0] = 0;
        return false;
    }
    drawLabel(146, 171, note);
    return true;
}

void clearPanelNote() { note[0] = 0; }

bool panelNoteShowing() { return note[0] != 0; }

int panelNoteMsLeft() {
    if (note[0] == 0) return -1;
    const uint32_t shown = ElapsedTicks - shownAt;
    if (shown >= PanelNoteTicks) return 0;
    // Rounded up: waking a little late is harmless, a little early costs a pass.
    const uint64_t ticks = PanelNoteTicks - shown;
    return static_cast<int>((ticks * timerDivisor() * 1000 + 1193181) / 1193182);
}
