// Pictures, sprites and the font from the archive.
#pragma once

#include <cstdint>

uint8_t drawPicture(const char* name, uint8_t* frame, int16_t x, int16_t y, bool opaque);
// New Sprites and Fonts are allocated with std::malloc. A slot that already
// holds a Sprite is decoded into only when the picture fits the size its
// header gives; otherwise the result is 2 and the buffer is left as it was.
uint16_t loadSprite(const char* name, uint8_t** slot);
// The loaded Font's offset table always points at glyphs inside it, whatever
// the stored one said; for a well-formed font it is the stored one unchanged.
uint8_t loadFont(uint8_t** slot, const char* name);
