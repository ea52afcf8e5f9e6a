// The palette and the two tint tables derived from it.
#pragma once

#include <cstdint>

extern uint8_t tintTableA[256];  // 12 percent toward (60, 4, 10)
extern uint8_t tintTableB[256];  // 6 percent toward the same colour

void loadPalette(const char* name);
void buildTintTable(const char* name, uint8_t* work, uint8_t* table, int16_t percent, int16_t red,
                    int16_t green, int16_t blue);
