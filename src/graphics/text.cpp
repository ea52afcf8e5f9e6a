// Text with the proportional font, and the one-line text entry field.
#include "graphics/text.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/platform.h"
#include "graphics/frame.h"

const uint8_t fontAlphabet[63] = {
    ' ', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T',
    'U', 'V', 'W', 'X', 'Y', 'Z', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '!', '"', '#', '%', '/',
    '(', ')', '=', '+', '-', '<', '>', ',', '.', ':', ';', '\'', '\\', '?', 142, 143, 153, '~', '&', '@', '$',
};

uint8_t* editorFont = nullptr;

namespace {

// Glyph k of a font in the Sprite layout, or null when the font has no such glyph.
const uint8_t* glyph(const uint8_t* font, int k) {
    if (!font || k < 0 || k >= font[0]) return nullptr;
    const int count = font[0];
    const int offset = (font[1 + 2 * k] << 8) | font[2 + 2 * k];
    return font + 1 + 2 * count + offset;
}

const uint8_t* glyphOf(const uint8_t* font, uint8_t character) {
    return glyph(font, glyphIndex(character) - 1);
}

int advance(const uint8_t* g, int spacing) { return spriteWidth(g) + spacing; }

}  // namespace

uint8_t glyphIndex(uint8_t character) {
    for (int p = 0; p < 63; p++)
        if (fontAlphabet[p] == character) return static_cast<uint8_t>(p + 1);
    return 0;
}

void toFontCase(uint16_t& key) {
    if (key >= 'a' && key <= 'z')
        key = static_cast<uint16_t>(key - 32);
    else if (key == 132)
        key = 142;
    else if (key == 134)
        key = 143;
    else if (key == 148)
        key = 153;
}

void measureText(const uint8_t* font, const char* text, int n, int16_t spacing, int16_t& width,
                 uint8_t& nextAdvance) {
    int w = 0;
    int i = 0;
    for (; i < n && text[i] != 0; i++)
        if (const uint8_t* g = glyphOf(font, static_cast<uint8_t>(text[i]))) w += advance(g, spacing);
    width = static_cast<int16_t>(w);
    // Past the end of the text there is no character, so no next advance.
    if (i == n)
        if (const uint8_t* g = glyphOf(font, static_cast<uint8_t>(text[n])))
            nextAdvance = static_cast<uint8_t>(advance(g, spacing));
}

void drawText(int16_t x, int16_t y, uint8_t* frame, const uint8_t* font, const char* text, uint8_t align,
              int16_t spacing) {
    int pen = x;
    if (align != 0) {
        int16_t w = 0;
        uint8_t unused = 0;
        measureText(font, text, static_cast<int>(std::strlen(text)), spacing, w, unused);
        // Half the width rounded down, also for a negative width (negative spacing).
        pen = align == 1 ? x - (w >> 1) : x - w;
    }
    for (const char* c = text; *c; c++) {
        const uint8_t* g = glyphOf(font, static_cast<uint8_t>(*c));
        if (!g) continue;
        drawSprite(g, frame, static_cast<int16_t>(pen), y);
        pen += advance(g, spacing);
    }
}

void drawTextClipped(int16_t x, int16_t y, uint8_t* frame, const uint8_t* font, const char* text, int16_t spacing,
                     int16_t right) {
    int pen = x;
    for (const char* c = text; *c; c++) {
        const uint8_t* g = glyphOf(font, static_cast<uint8_t>(*c));
        if (!g) continue;
        if (pen + spriteWidth(g) - 1 > right) break;
        drawSprite(g, frame, static_cast<int16_t>(pen), y);
        pen += advance(g, spacing);
    }
}

void numberReach(const uint8_t* font, int digits, int16_t spacing, int16_t& width, int16_t& height) {
    int widest = 0, tallest = 0, step = 0;
    for (int d = 0; d < 10; d++) {
        const uint8_t* g = glyph(font, 27 + d);
        if (!g) continue;
        widest = std::max(widest, spriteWidth(g));
        tallest = std::max(tallest, spriteHeight(g));
        step = std::max(step, advance(g, spacing));
    }
    width = static_cast<int16_t>(std::max(0, (digits - 1) * step) + widest);
    height = static_cast<int16_t>(tallest);
}

void drawNumber(int16_t x, int16_t y, uint8_t* frame, const uint8_t* font, int16_t n, int16_t spacing) {
    if (n < 0) n = 0;  // no sign: the numbers shown are counts and sizes
    int digits[5];
    int count = 0;
    do {
        digits[count++] = n % 10;
        n = static_cast<int16_t>(n / 10);
    } while (n > 0);
    int pen = x;
    while (count > 0) {
        const uint8_t* g = glyph(font, 27 + digits[--count]);
        if (!g) continue;  // a font without digit glyphs draws nothing
        drawSprite(g, frame, static_cast<int16_t>(pen), y);
        pen += advance(g, spacing);
    }
}

namespace {

struct Field {
    int16_t x, y;
    int pad, height;
    uint8_t* frame;
    const uint8_t* font;
    char* text;
    int maxLength, maxWidth;
    uint8_t background, cursorColour;
    int16_t spacing;
    int cursor;
    // The whole text is selected: the first character typed replaces it.
    bool selected;
    // The last column of the field's background: a text longer than the
    // field (a loaded one) is drawn cut there.
    int16_t right() const { return static_cast<int16_t>(x + maxWidth + 2 * pad - 1); }
};

// The selected text: the background's colour on a bar of the cursor's.
void redrawSelection(const Field& f) {
    int16_t w = 0;
    uint8_t unused = 0;
    measureText(f.font, f.text, static_cast<int>(std::strlen(f.text)), f.spacing, w, unused);
    fillRect(f.frame, f.x, f.y, std::min<int16_t>(static_cast<int16_t>(f.x + w), f.right()),
             static_cast<int16_t>(f.y + f.height - 1), f.cursorColour);
    int pen = f.x;
    for (const char* c = f.text; *c; c++) {
        const uint8_t* g = glyphOf(f.font, static_cast<uint8_t>(*c));
        if (!g) continue;
        const int gw = spriteWidth(g), gh = spriteHeight(g);
        if (pen + gw - 1 > f.right()) break;
        for (int yy = 0; yy < gh; yy++)
            for (int xx = 0; xx < gw; xx++) {
                const int px = pen + xx, py = f.y + yy;
                if (g[3 + yy * gw + xx] != 0 && px >= 0 && px < FrameWidth && py >= 0 && py < FrameHeight)
                    f.frame[py * FrameWidth + px] = f.background;
            }
        pen += advance(g, f.spacing);
    }
}

void redrawField(const Field& f, bool flip) {
    if (f.selected && f.text[0] != 0) {
        fillRect(f.frame, static_cast<int16_t>(f.x - 1), static_cast<int16_t>(f.y - 1),
                 static_cast<int16_t>(f.x + f.maxWidth + 2 * f.pad), static_cast<int16_t>(f.y + f.height),
                 f.background);
        redrawSelection(f);
        if (flip) flipFrame(f.frame);
        return;
    }
    const uint8_t* space = glyph(f.font, 0);
    uint8_t cursorWidth = space ? static_cast<uint8_t>(spriteWidth(space)) : 4;
    fillRect(f.frame, static_cast<int16_t>(f.x - 1), static_cast<int16_t>(f.y - 1),
             static_cast<int16_t>(f.x + f.maxWidth + 2 * f.pad), static_cast<int16_t>(f.y + f.height), f.background);
    int16_t w = 0;
    measureText(f.font, f.text, f.cursor, f.spacing, w, cursorWidth);
    // A cursor past the field's edge stands at the edge.
    const int cursorX = std::min(f.x + w, f.right() + 1 - cursorWidth);
    fillRect(f.frame, static_cast<int16_t>(cursorX), f.y, static_cast<int16_t>(cursorX + cursorWidth),
             static_cast<int16_t>(f.y + f.height - 1), f.cursorColour);
    drawTextClipped(f.x, f.y, f.frame, f.font, f.text, f.spacing, f.right());
    if (flip) flipFrame(f.frame);
}

// Reads one key from the console and applies it. True when it ends the
// field; escape tells Escape from Enter.
bool fieldTakeKey(Field& f, bool& escape) {
    char* text = f.text;
    int& cursor = f.cursor;
    uint16_t key = static_cast<uint16_t>(consoleReadKey());
    toFontCase(key);
    if (f.selected) {
        // A selected text goes as a whole: a character or Backspace replaces
        // it; Enter keeps it; a key that moves the cursor starts editing it.
        f.selected = false;
        if (key == 8 || (key >= 32 && key < 256 && key != 127 && glyphIndex(static_cast<uint8_t>(key)) != 0)) {
            text[0] = 0;
            cursor = 0;
        } else if (key == 0 && consoleKeyWaiting()) {
            const int scan = consoleReadKey();
            if (scan == 83) {  // Delete
                text[0] = 0;
                cursor = 0;
                return false;
            }
            // The other keys without a character act on the text as ever.
            if (scan == 71 || scan == 75) cursor = 0;
            return false;
        }
    }
    const int len = static_cast<int>(std::strlen(text));
    if (key == 0) {
        // A key without a character: its scan code follows. Such keys never
        // end the field, even where the scan code equals 13 or 27.
        int scan = consoleReadKey();
        int16_t before = 0;
        uint8_t unused = 0;
        switch (scan) {
            case 71:  // Home
                cursor = 0;
                break;
            case 75:  // Left
                if (cursor > 0) cursor--;
                break;
            case 77:  // Right
                measureText(f.font, text, cursor, f.spacing, before, unused);
                if (cursor < len && before < f.maxWidth) cursor++;
                break;
            case 79:  // End
                cursor = len;
                break;
            case 83:  // Delete
                if (cursor < len) std::memmove(text + cursor, text + cursor + 1, len - cursor);
                break;
            default:
                break;
        }
        return false;
    }
    if (key == 8) {  // Backspace
        if (cursor > 0) {
            cursor--;
            std::memmove(text + cursor, text + cursor + 1, len - cursor);
        }
        return false;
    }
    int16_t whole = 0;
    uint8_t unused = 0;
    measureText(f.font, text, len, f.spacing, whole, unused);
    // The width is tested before the character goes in, so the text may
    // pass maxWidth by one glyph; maxLength is a hard limit.
    if (key < 256 && len < f.maxLength && glyphIndex(static_cast<uint8_t>(key)) != 0 && whole < f.maxWidth) {
        std::memmove(text + cursor + 1, text + cursor, len - cursor + 1);
        text[cursor] = static_cast<char>(key);
        cursor++;
    } else if (key >= 32 && key != 127 && textFieldRefused) {
        textFieldRefused(key >= 256 || glyphIndex(static_cast<uint8_t>(key)) == 0 ? FieldNoGlyph : FieldFull,
                         f.maxLength);
    }
    escape = key == 27;
    return key == 13 || key == 27;
}

}  // namespace

int editTextField(int16_t x, int16_t y, int8_t pad, uint8_t height, uint8_t* frame, const uint8_t* font,
                  char* text, int maxLength, int maxWidth, uint8_t background, uint8_t cursorColour,
                  int16_t spacing) {
    const std::string saved = text;
    Field f = {x, y, pad, height, frame, font, text, maxLength, maxWidth, background, cursorColour, spacing,
               static_cast<int>(std::strlen(text)), false};
    removeKeyboardHandler();
    redrawField(f, true);
    bool escape = false;
    for (;;) {
        const bool done = fieldTakeKey(f, escape);
        redrawField(f, true);
        if (done) break;
    }
    if (escape) std::memcpy(text, saved.c_str(), saved.size() + 1);
    installKeyboardHandler();
    return 0;
}

int editTextFieldWithPointer(int16_t x, int16_t y, int8_t pad, uint8_t height, uint8_t* frame, const uint8_t* font,
                             char* text, int maxLength, int maxWidth, uint8_t background, uint8_t cursorColour,
                             int16_t spacing, const uint8_t* pointerSprite, uint8_t* pointerSave,
                             const FieldStopArea* stops, int stopCount, bool selectAll) {
    const std::string saved = text;
    Field f = {x, y, pad, height, frame, font, text, maxLength, maxWidth, background, cursorColour, spacing,
               static_cast<int>(std::strlen(text)), selectAll};
    removeKeyboardHandler();
    erasePointer(frame, pointerSave);
    redrawField(f, false);
    bool escape = false;
    int stoppedBy = 0;
    // The press that opened the field is not one that ends it.
    bool armed = (mouseButtons & MouseLeft) == 0;
    uint32_t seen = idleWatchStart();
    for (;;) {
        // Nothing to draw until a key or the mouse moves: sleep meanwhile.
        if (!consoleKeyWaiting()) idleUntilInput(seen);
        if (consoleKeyWaiting()) {
            const bool done = fieldTakeKey(f, escape);
            erasePointer(frame, pointerSave);
            redrawField(f, done);
            if (done) break;
            continue;
        }
        runDialogDuty();
        drawPointer(pointerSprite, frame, pointerSave);
        flipFrame(frame);
        if ((mouseButtons & MouseLeft) == 0) {
            armed = true;
        } else if (armed) {
            armed = false;
            for (int i = 0; i < stopCount && stoppedBy == 0; i++)
                if (mouseX >= stops[i].x1 && mouseX <= stops[i].x2 && mouseY >= stops[i].y1 && mouseY <= stops[i].y2)
                    stoppedBy = i + 1;
            if (stoppedBy != 0) {
                // As Enter: the edited text stays.
                erasePointer(frame, pointerSave);
                redrawField(f, true);
                break;
            }
        }
    }
    if (escape) std::memcpy(text, saved.c_str(), saved.size() + 1);
    installKeyboardHandler();
    return escape ? -1 : stoppedBy;
}

void (*textFieldRefused)(uint8_t why, int maxLength) = nullptr;

void drawLabel(int16_t x, int16_t y, const char* text) { drawText(x, y, BackBuffer, editorFont, text, 0, 1); }

void drawValue(int16_t x, int16_t y, int16_t n) { drawNumber(x, y, BackBuffer, editorFont, n, 1); }

char* promptText(int16_t x, int16_t y, int maxLength, char* text) {
    if (PointerSave) erasePointer(BackBuffer, PointerSave);
    editTextField(x, y, 4, 7, BackBuffer, editorFont, text, maxLength, 4 * maxLength, 90, 190, 1);
    return text;
}
