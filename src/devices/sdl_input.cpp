/*
 * Turns SDL keyboard and mouse input into what the PC's devices gave: set-1 scan codes, shortcut
 * labels and modifier flags, console characters, and mouse positions in frame pixels. Every
 * function is stateless and needs no display. Both mouse mappings recompute the viewport with
 * frameViewport, so a window position and the pixel it maps to agree in both directions.
 */
#include "devices/sdl_input.h"

#include "devices/platform.h"

namespace {

// The frame's size in pixels; frameViewport scales and centres this size, and both mouse mappings
// rest on it.
constexpr int FrameW = 320;
constexpr int FrameH = 200;

// Division that rounds toward minus infinity, so that a position just left of
// or above the picture lands on -1 and clamps to 0 rather than rounding to 0.
long floorDiv(long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

long clampLong(long v, long lo, long hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// Letters, digits and F1-F10 are computed from SDL's contiguous scancode runs; every other key is
// found by a linear search of the table. extended is cleared first, so it stays false for every
// key the table does not mark.
bool setOneCode(SDL_Scancode sc, uint8_t& code, bool& extended) {
    // Indexed by the letter's place in SDL's A..Z run.
    static const uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                        0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                        0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    extended = false;
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        code = letters[sc - SDL_SCANCODE_A];
        return true;
    }
    // SDL orders the top row 1..9 then 0, so 1 gives 0x02 and 0 gives 0x02 + 9 = 0x0B.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) {
        code = static_cast<uint8_t>(0x02 + (sc - SDL_SCANCODE_1));
        return true;
    }
    // F1 gives 0x3B and F10 gives 0x44; F11 and F12 do not continue the run, so they sit in the
    // table.
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) {
        code = static_cast<uint8_t>(0x3B + (sc - SDL_SCANCODE_F1));
        return true;
    }
    struct Entry {
        SDL_Scancode sdl;
        uint8_t code;
        bool extended;
    };
    // The first match wins. Several SDL keys share a code (Backslash and NonUSHash), and only the
    // extended flag tells apart keys such as Return and keypad Enter, or left and right Ctrl.
    static const Entry table[] = {
        {SDL_SCANCODE_RETURN, 0x1C, false},     {SDL_SCANCODE_ESCAPE, 0x01, false},
        {SDL_SCANCODE_BACKSPACE, 0x0E, false},  {SDL_SCANCODE_TAB, 0x0F, false},
        {SDL_SCANCODE_SPACE, 0x39, false},      {SDL_SCANCODE_MINUS, 0x0C, false},
        {SDL_SCANCODE_EQUALS, 0x0D, false},     {SDL_SCANCODE_LEFTBRACKET, 0x1A, false},
        {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false}, {SDL_SCANCODE_BACKSLASH, 0x2B, false},
        {SDL_SCANCODE_NONUSHASH, 0x2B, false},  {SDL_SCANCODE_SEMICOLON, 0x27, false},
        {SDL_SCANCODE_APOSTROPHE, 0x28, false}, {SDL_SCANCODE_GRAVE, 0x29, false},
        {SDL_SCANCODE_COMMA, 0x33, false},      {SDL_SCANCODE_PERIOD, 0x34, false},
        {SDL_SCANCODE_SLASH, 0x35, false},      {SDL_SCANCODE_CAPSLOCK, 0x3A, false},
        {SDL_SCANCODE_F11, 0x57, false},        {SDL_SCANCODE_F12, 0x58, false},
        {SDL_SCANCODE_SCROLLLOCK, 0x46, false}, {SDL_SCANCODE_INSERT, 0x52, true},
        {SDL_SCANCODE_HOME, 0x47, true},        {SDL_SCANCODE_PAGEUP, 0x49, true},
        {SDL_SCANCODE_DELETE, 0x53, true},      {SDL_SCANCODE_END, 0x4F, true},
        {SDL_SCANCODE_PAGEDOWN, 0x51, true},    {SDL_SCANCODE_RIGHT, 0x4D, true},
        {SDL_SCANCODE_LEFT, 0x4B, true},        {SDL_SCANCODE_DOWN, 0x50, true},
        {SDL_SCANCODE_UP, 0x48, true},          {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, false},
        {SDL_SCANCODE_KP_DIVIDE, 0x35, true},   {SDL_SCANCODE_KP_MULTIPLY, 0x37, false},
        {SDL_SCANCODE_KP_MINUS, 0x4A, false},   {SDL_SCANCODE_KP_PLUS, 0x4E, false},
        {SDL_SCANCODE_KP_ENTER, 0x1C, true},    {SDL_SCANCODE_KP_1, 0x4F, false},
        {SDL_SCANCODE_KP_2, 0x50, false},       {SDL_SCANCODE_KP_3, 0x51, false},
        {SDL_SCANCODE_KP_4, 0x4B, false},       {SDL_SCANCODE_KP_5, 0x4C, false},
        {SDL_SCANCODE_KP_6, 0x4D, false},       {SDL_SCANCODE_KP_7, 0x47, false},
        {SDL_SCANCODE_KP_8, 0x48, false},       {SDL_SCANCODE_KP_9, 0x49, false},
        {SDL_SCANCODE_KP_0, 0x52, false},       {SDL_SCANCODE_KP_PERIOD, 0x53, false},
        {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false}, {SDL_SCANCODE_LCTRL, 0x1D, false},
        {SDL_SCANCODE_LSHIFT, 0x2A, false},     {SDL_SCANCODE_LALT, 0x38, false},
        {SDL_SCANCODE_LGUI, 0x5B, true},        {SDL_SCANCODE_RCTRL, 0x1D, true},
        {SDL_SCANCODE_RSHIFT, 0x36, false},     {SDL_SCANCODE_RALT, 0x38, true},
        {SDL_SCANCODE_RGUI, 0x5C, true},        {SDL_SCANCODE_APPLICATION, 0x5D, true},
        // Print Screen's own code; the keyboard's extra Shift codes around it
        // change nothing in the handler, so they are not sent.
        {SDL_SCANCODE_PRINTSCREEN, 0x37, true}, {SDL_SCANCODE_INTERNATIONAL1, 0x73, false},
        {SDL_SCANCODE_INTERNATIONAL2, 0x70, false}, {SDL_SCANCODE_INTERNATIONAL3, 0x7D, false},
        {SDL_SCANCODE_INTERNATIONAL4, 0x79, false}, {SDL_SCANCODE_INTERNATIONAL5, 0x7B, false},
    };
    for (const Entry& e : table) {
        if (e.sdl == sc) {
            code = e.code;
            extended = e.extended;
            return true;
        }
    }
    // On false, code is left as it was and must not be read.
    return false;
}

uint16_t keyLabel(SDL_Keycode sym, SDL_Scancode sc) {
    if (sym >= 'a' && sym <= 'z') return static_cast<uint16_t>(sym);
    if (sym >= '0' && sym <= '9') return static_cast<uint16_t>(sym);
    // Reached only when sym is no digit, as on layouts whose top row gives other characters:
    // SDL_SCANCODE_3 gives '1' + 2 = '3'.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return static_cast<uint16_t>('1' + (sc - SDL_SCANCODE_1));
    if (sc == SDL_SCANCODE_0) return '0';
    switch (sym) {
        case SDLK_TAB: return KeyLabelTab;
        case SDLK_UP: return KeyLabelUp;
        case SDLK_DOWN: return KeyLabelDown;
        case SDLK_LEFT: return KeyLabelLeft;
        case SDLK_RIGHT: return KeyLabelRight;
        case SDLK_HOME: return KeyLabelHome;
        case SDLK_END: return KeyLabelEnd;
        case SDLK_PAGEUP: return KeyLabelPageUp;
        case SDLK_PAGEDOWN: return KeyLabelPageDown;
        case SDLK_DELETE: return KeyLabelDelete;
        // 0 for any key without a label.
        default: return 0;
    }
}

uint8_t keyLabelMods(uint16_t mod) {
    uint8_t m = 0;
    // KMOD_CTRL, KMOD_SHIFT and KMOD_ALT each cover both the left and the right key, so either
    // side sets the flag.
    if (mod & KMOD_CTRL) m |= KeyModCtrl;
    if (mod & KMOD_SHIFT) m |= KeyModShift;
    if (mod & KMOD_ALT) m |= KeyModAlt;
    return m;
}

uint8_t consoleCharacter(SDL_Keycode sym, uint16_t mod) {
    const bool shift = (mod & KMOD_SHIFT) != 0;
    const bool caps = (mod & KMOD_CAPS) != 0;
    const bool num = (mod & KMOD_NUM) != 0;
    // Checked before any lookup, so Ctrl+A and Alt+A give 0 rather than a letter.
    if (mod & (KMOD_CTRL | KMOD_ALT)) return 0;
    // Shift and Caps Lock cancel each other: 'a' with Shift alone gives 'a' - 32 = 'A', and with
    // both gives 'a'.
    if (sym >= 'a' && sym <= 'z') return static_cast<uint8_t>((shift != caps) ? sym - 32 : sym);
    switch (sym) {
        case 0xE4: return (shift != caps) ? 142 : 132;  // a with diaeresis
        case 0xE5: return (shift != caps) ? 143 : 134;  // a with ring
        case 0xF6: return (shift != caps) ? 153 : 148;  // o with diaeresis
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return 13;
        case SDLK_ESCAPE: return 27;
        case SDLK_BACKSPACE: return 8;
        case SDLK_TAB: return 9;
        case SDLK_SPACE: return 32;
        case SDLK_KP_DIVIDE: return '/';
        case SDLK_KP_MULTIPLY: return '*';
        case SDLK_KP_MINUS: return '-';
        case SDLK_KP_PLUS: return '+';
        // Without Num Lock the keypad point gives no character.
        case SDLK_KP_PERIOD: return num ? '.' : 0;
        default: break;
    }
    // plain and shifted are parallel: Shift turns plain[i] into shifted[i], for example '1' into
    // '!' and '`' into '~'. Caps Lock does not affect them.
    static const char plain[] = "1234567890-=[]\\;',./`";
    static const char shifted[] = "!@#$%^&*()_+{}|:\"<>?~";
    // Printable characters other than space. A character missing from plain is passed through only
    // when Shift is not held.
    if (sym > 32 && sym < 127) {
        for (int i = 0; plain[i]; i++)
            if (plain[i] == sym) return static_cast<uint8_t>(shift ? shifted[i] : plain[i]);
        // A character of another layout ("+", "<"): plain it is known, shifted it is not.
        return shift ? 0 : static_cast<uint8_t>(sym);
    }
    // Keypad digits count only with Num Lock on. SDL puts KP_0 after KP_9, so it is handled on its
    // own, and KP_1..KP_9 give '1'..'9'.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_0 && num)
        return static_cast<uint8_t>(sym == SDLK_KP_0 ? '0' : '1' + (sym - SDLK_KP_1));
    return 0;
}

FrameViewport frameViewport(int outW, int outH) {
    // The smaller of the whole horizontal and vertical factors. For 1280x720, min(4, 3) = 3, which
    // gives a 960x600 picture offset by (160, 60). Below 320x200 the scale stays 1 and the offsets
    // turn negative.
    int scale = outW / FrameW < outH / FrameH ? outW / FrameW : outH / FrameH;
    if (scale < 1) scale = 1;
    return {(outW - FrameW * scale) / 2, (outH - FrameH * scale) / 2, scale};
}

void frameFromWindow(const WindowGeometry& g, int wx, int wy, int maxX, int maxY, int& fx, int& fy) {
    const FrameViewport v = frameViewport(g.outW, g.outH);
    // Window units to output pixels (the same unless the screen is high-density).
    const long ox = g.winW > 0 ? floorDiv(static_cast<long>(wx) * g.outW, g.winW) : wx;
    const long oy = g.winH > 0 ? floorDiv(static_cast<long>(wy) * g.outH, g.winH) : wy;
    // With the viewport above, ox 200 gives floorDiv(200 - 160, 3) = 13. Border positions fall
    // outside 0..maxX and are clamped to the edge.
    fx = static_cast<int>(clampLong(floorDiv(ox - v.x, v.scale), 0, maxX));
    fy = static_cast<int>(clampLong(floorDiv(oy - v.y, v.scale), 0, maxY));
}

void windowFromFrame(const WindowGeometry& g, int fx, int fy, int& wx, int& wy) {
    const FrameViewport v = frameViewport(g.outW, g.outH);
    // Adding half a scale puts the pointer at the pixel's middle: fx 13 at scale 3 gives 160 + 39
    // + 1 = 200.
    const long ox = v.x + static_cast<long>(fx) * v.scale + v.scale / 2;
    const long oy = v.y + static_cast<long>(fy) * v.scale + v.scale / 2;
    // The inverse of frameFromWindow's scaling. It divides by the output size, so a zero output
    // size returns output pixels unchanged.
    wx = g.outW > 0 ? static_cast<int>(ox * g.winW / g.outW) : static_cast<int>(ox);
    wy = g.outH > 0 ? static_cast<int>(oy * g.winH / g.outH) : static_cast<int>(oy);
}
