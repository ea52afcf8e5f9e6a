// Pictures, sprites and the font from the archive.
#pragma once

#include <cstdint>

uint8_t drawPicture(const char* name, uint8_t* frame, int16_t x, int16_t y, bool opaque);
uint16_t loadSprite(const char* name, uint8_t** slot);
uint8_t loadFont(uint8_t** slot, const char* name);
