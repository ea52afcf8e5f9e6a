// Text drawing with the proportional font, and the one-line text field.
#pragma once

#include <cstdint>

// The 63 characters the font covers, in glyph order (code page 437).
extern const uint8_t fontAlphabet[63];

// The editor's font, loaded at start-up.
extern uint8_t* editorFont;

uint8_t glyphIndex(uint8_t character);  // 1..63, or 0
void toFontCase(uint16_t& key);
void drawText(int16_t x, int16_t y, uint8_t* frame, const uint8_t* font, const char* text, uint8_t align,
              int16_t spacing);
void measureText(const uint8_t* font, const char* text, int n, int16_t spacing, int16_t& width,
                 uint8_t& nextAdvance);
// Left-aligned text that stops before the first glyph that would pass
// column right (inclusive): a text longer than its box is cut at the box's edge.
void drawTextClipped(int16_t x, int16_t y, uint8_t* frame, const uint8_t* font, const char* text, int16_t spacing,
                     int16_t right);
void drawNumber(int16_t x, int16_t y, uint8_t* frame, const uint8_t* font, int16_t n, int16_t spacing);
// How far right of and below (x, y) drawNumber can draw a number of at most
// the given digits: a bound, not the exact size.
void numberReach(const uint8_t* font, int digits, int16_t spacing, int16_t& width, int16_t& height);
int editTextField(int16_t x, int16_t y, int8_t pad, uint8_t height, uint8_t* frame, const uint8_t* font,
                  char* text, int maxLength, int maxWidth, uint8_t background, uint8_t cursorColour,
                  int16_t spacing);
// As editTextField, with the pointer drawn and moving while the field is
// open: a new press of the left button inside one of the stop areas ends the
// field as Enter does. The result is that area's number (1..stopCount), 0
// when Enter ended it or -1 when Escape did (the text then as it was); the
// mouse state is then the press's. With
// selectAll the text starts selected: a first character (or Backspace or
// Delete) replaces the whole of it, Enter keeps it, Home, End and the arrows
// start editing it.
struct FieldStopArea {
    int16_t x1, y1, x2, y2;  // inclusive
};
int editTextFieldWithPointer(int16_t x, int16_t y, int8_t pad, uint8_t height, uint8_t* frame, const uint8_t* font,
                             char* text, int maxLength, int maxWidth, uint8_t background, uint8_t cursorColour,
                             int16_t spacing, const uint8_t* pointerSprite, uint8_t* pointerSave,
                             const FieldStopArea* stops, int stopCount, bool selectAll = false);
// Told when a text field refuses a typed character: the field is full (its
// length or its width), or the font has no glyph for it. Null: nobody is told.
enum : uint8_t { FieldFull = 1, FieldNoGlyph = 2 };
extern void (*textFieldRefused)(uint8_t why, int maxLength);
void drawLabel(int16_t x, int16_t y, const char* text);
void drawValue(int16_t x, int16_t y, int16_t n);
char* promptText(int16_t x, int16_t y, int maxLength, char* text);
