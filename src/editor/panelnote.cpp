#include "editor/panelnote.h"

#include <cstdio>

#include "devices/keyboard.h"
#include "graphics/frame.h"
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

void showPanelNoteNow(const char* text) {
    showPanelNote(text);
    if (!BackBuffer || !editorFont) return;
    // The strip's own colour, left of where its text starts.
    const uint8_t strip = BackBuffer[171 * FrameWidth + 144];
    fillRect(BackBuffer, 144, 171, 286, 176, strip);
    drawLabel(146, 171, note);
}

const char* panelNoteText() { return note; }
