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

const char* panelNoteText() { return note; }
