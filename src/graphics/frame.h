// The off-screen frame and the primitives that draw into it.
#pragma once

#include <cstdint>

constexpr int FrameWidth = 320;
constexpr int FrameHeight = 200;
constexpr int FrameSize = FrameWidth * FrameHeight;

// The one frame the program draws into and flips; allocated at start-up.
extern uint8_t* BackBuffer;

// A Sprite: height byte, 16-bit little-endian width, then the pixels.
inline int spriteHeight(const uint8_t* s) { return s[0]; }
inline int spriteWidth(const uint8_t* s) { return s[1] | (s[2] << 8); }

// Draw with the plain pixel-by-pixel loops instead of the fast paths, which
// must give the same picture byte for byte (tests compare the two).
extern bool plainDrawing;

void clearFrame(uint8_t* frame, uint8_t colour);
void fillRect(uint8_t* frame, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
void flipFrame(const uint8_t* frame);
// Draws nothing for a null (empty) sprite slot.
void drawSprite(const uint8_t* sprite, uint8_t* frame, int16_t x, int16_t y);
void tintRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* frame, const uint8_t* table);
void tintBox(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t* frame, const uint8_t* table);
void drawRouteLeg(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t* frame, const uint8_t* table);
// The same leg less every box that lies wholly inside [left, right) x [top,
// bottom): a part of the frame that something else fills afterwards.
void drawRouteLegAround(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t* frame, const uint8_t* table,
                        int16_t left, int16_t top, int16_t right, int16_t bottom);
// The same leg's boxes that reach into [left, right) x [top, bottom) only:
// what a part of the frame drawn again needs.
void drawRouteLegWithin(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t* frame, const uint8_t* table,
                        int16_t left, int16_t top, int16_t right, int16_t bottom);
// Every box of a leg in the order drawRouteLeg tints them, whether it would
// show or not: box(context, x, y, size) for the 8 x 8 start box and then a
// 4 x 4 box every 8 steps. A leg's boxes move with its ends.
void forEachRouteLegBox(int16_t x0, int16_t y0, int16_t x1, int16_t y1, void (*box)(void*, int, int, int),
                        void* context);
// One such box, tinted when drawRouteLeg would show it (its corner within
// 1..299 x 1..169).
void tintRouteBox(int x, int y, int size, uint8_t* frame, const uint8_t* table);
