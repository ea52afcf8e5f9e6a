// Made-up user input for the editor's main loop: the soak draws it from a
// seeded random stream, the main-loop fuzz target from its input bytes. Both
// go through the one table of input kinds in editor_input.cpp, so a new key or
// a new kind of event is one line there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/platform_headless.h"

// Where the choices come from: bytes (used up at the end) or a random stream.
struct InputSource {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    bool random = false;
    uint64_t state = 0;
};
InputSource bytesSource(const uint8_t* data, size_t size);
InputSource randomSource(uint64_t seed);
bool sourceUsedUp(const InputSource& in);
// A choice in 0..n-1 (0 once bytes are used up).
uint32_t choose(InputSource& in, uint32_t n);

// The pointer and buttons the script has reached, so that input continues
// from there (a drag keeps its button, a move keeps what is held).
struct PointerState {
    int16_t x = 160;
    int16_t y = 100;
    uint16_t buttons = 0;
};

// Appends the steps of one input of a kind chosen from the source; returns
// the kind's name (for traces).
const char* generateInput(InputSource& in, PointerState& pointer, std::vector<ScriptStep>& out);

// Steps that close whatever is open (text field, message, help, settings,
// new mission, file selector) and then end the main loop with Escape.
void windDownSteps(std::vector<ScriptStep>& out);
