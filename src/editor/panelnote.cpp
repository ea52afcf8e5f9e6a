/*
 * Two notes are kept here. A short one in note is stamped with ElapsedTicks by showPanelNote and
 * drawn on the bottom panel until PanelNoteTicks have passed; drawPanelNote clears it once it is
 * due. A lasting one in lasting is stored in capitals and broken into lines when drawn. It stays
 * over the foot of the map until a press that begins after it appeared, which lastingArmed tracks
 * from pass to pass.
 */
#include "editor/panelnote.h"

#include <cstdio>

#include <cstring>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "editor/editor.h"
#include "graphics/frame.h"
#include "graphics/text.h"

namespace {
// Holds at most 47 characters, as snprintf cuts longer text; an empty string means no note is up.
char note[48];
uint32_t shownAt = 0;

char lasting[512];
bool lastingArmed = false;  // every button has been up since it appeared
constexpr int LastingLines = 4;
constexpr int16_t LastingRoom = 272;  // pixels a line may take

// Pixel width of the first n characters in the editor font.
int16_t widthOf(const char* text, int n) {
    int16_t width = 0;
    uint8_t unused = 0;
    measureText(editorFont, text, n, 1, width, unused);
    return width;
}

// Breaks the note into lines that fit: after a space, else after a "/" of a
// path, else wherever the room ends.
int breakLines(char (*lines)[64], int capacity) {
    int count = 0;
    const char* rest = lasting;
    while (*rest && count < capacity) {
        while (*rest == ' ') rest++;
        const int length = static_cast<int>(std::strlen(rest));
        int take = length;
        // The cap of 63 keeps each piece within a 64-byte line and its terminator. fit starts at
        // 1, so every pass takes at least one character and the loop always ends.
        if (take > 63 || widthOf(rest, take) > LastingRoom) {
            int fit = 1;
            while (fit < length && fit < 63 && widthOf(rest, fit + 1) <= LastingRoom) fit++;
            take = fit;
            // The break is looked for only in the back half: with fit 40, positions 40 down to 21.
            // A space is left for the next line, which skips it; a "/" stays on this line.
            for (int i = fit; i > fit / 2; i--)
                if (rest[i] == ' ' || rest[i - 1] == '/') {
                    take = i;
                    break;
                }
        }
        std::memcpy(lines[count], rest, size_t(take));
        lines[count][take] = 0;
        count++;
        rest += take;
    }
    return count;
}
}  // namespace

void showPanelNote(const char* text) {
    std::snprintf(note, sizeof note, "%s", text);
    shownAt = ElapsedTicks;
}

bool drawPanelNote() {
    if (note[0] == 0) return false;
    // Unsigned subtraction keeps this right when ElapsedTicks wraps.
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
    return timerTicksToMs(PanelNoteTicks - shown);
}

void showPanelNoteUntilClick(const char* text) {
    std::snprintf(lasting, sizeof lasting, "%s", text);
    for (char* c = lasting; *c; c++)  // the font has capitals only
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 32);
    // A button already held when the note appears does not end it.
    lastingArmed = (mouseButtons & (MouseLeft | MouseRight)) == 0;
}

int lastingPanelNoteLines(char (*lines)[64], int capacity) {
    if (!lasting[0]) return 0;
    return breakLines(lines, capacity);
}

void drawLastingPanelNote() {
    if (!lasting[0]) return;
    const bool pressed = (mouseButtons & (MouseLeft | MouseRight)) != 0;
    if (!lastingArmed) {
        lastingArmed = !pressed;
    } else if (pressed) {
        lasting[0] = 0;
        return;
    }
    char lines[LastingLines][64];
    const int count = breakLines(lines, LastingLines);
    const int16_t bottom = 168, top = static_cast<int16_t>(bottom - 4 - 8 * count);
    fillRect(BackBuffer, 2, top, 284, bottom, 12);
    fillRect(BackBuffer, 2, top, 284, top + 1, 26);
    fillRect(BackBuffer, 2, top, 3, bottom, 26);
    fillRect(BackBuffer, 2, bottom - 1, 284, bottom, 27);
    fillRect(BackBuffer, 283, top, 284, bottom, 27);
    for (int i = 0; i < count; i++) drawLabel(7, static_cast<int16_t>(top + 3 + 8 * i), lines[i]);
}

bool lastingPanelNoteShowing() { return lasting[0] != 0; }

void showPanelNoteNow(const char* text) {
    showPanelNote(text);
    if (!BackBuffer || !editorFont) return;
    // The strip's own colour, left of where its text starts.
    const uint8_t strip = BackBuffer[171 * FrameWidth + 144];
    // The strip is cleared first, so longer old text does not show past the new note.
    fillRect(BackBuffer, 144, 171, 286, 176, strip);
    drawLabel(146, 171, note);
}

const char* panelNoteText() { return note; }
