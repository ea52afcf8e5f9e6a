// The mouse and the pointer the program draws itself.
#pragma once

#include <cstdint>

extern int16_t mouseX;        // 0..320
extern int16_t mouseY;        // 0..200
extern uint16_t mouseButtons; // bit 0 left, bit 1 right, bit 2 middle

enum : uint16_t { MouseLeft = 1, MouseRight = 2, MouseMiddle = 4 };

// 200-byte area holding the frame pixels under the pointer (Sprite layout).
extern uint8_t* PointerSave;
constexpr int PointerSaveSize = 200;

int initMouse(int16_t w, int16_t h);  // 1 when a mouse answered, else 0
void pollMouse();
void setMousePosition(int16_t x, int16_t y);

// For loops that draw the same picture until something happens: when no
// input arrived since the last call (seen holds the input count then) and no
// button is down, sleeps until input comes. Start seen with idleWatchStart().
uint32_t idleWatchStart();
void idleUntilInput(uint32_t& seen);

void saveFrameArea(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const uint8_t* frame, uint8_t* save);
void restoreFrameArea(int16_t x, int16_t y, const uint8_t* save, uint8_t* frame);
void drawPointer(const uint8_t* sprite, uint8_t* frame, uint8_t* save);
void erasePointer(uint8_t* frame, uint8_t* save);
