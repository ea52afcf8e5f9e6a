// How the SDL window's input becomes what the PC's devices gave the program:
// set-1 scan codes, console characters, mouse positions in frame pixels, and
// a gate that keeps a quick tap visible to a program that looks once a frame.
// Only SDL's key enums are used here, so none of it needs a display.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <cstdint>
#include <deque>

// Set-1 scan code of a key; extended keys (grey arrows, right Ctrl, ...) carry
// the E0h prefix. False for keys a PC keyboard does not have.
bool setOneCode(SDL_Scancode sc, uint8_t& code, bool& extended);

// The console character of a key press with the given modifiers: code page 437,
// Shift and Caps Lock applied, 8, 13 and 27 for Backspace, Enter and Escape;
// 0 for keys without a character (the console then gives 0 and the scan code).
uint8_t consoleCharacter(SDL_Keycode sym, uint16_t mod);

// The layout's label of a key for shortcuts (see platform.h): the letter or
// digit the key is marked with, else the grey keys' labels, else 0. A digit
// key whose unshifted character is no digit (the top row of some layouts)
// still carries its digit.
uint16_t keyLabel(SDL_Keycode sym, SDL_Scancode sc);
// Ctrl, Shift and Alt of SDL's modifier state as KeyModCtrl/Shift/Alt.
uint8_t keyLabelMods(uint16_t mod);

// ---- Mouse position ----

// Where the 320x200 frame lies in an output of outW x outH pixels: scaled by the
// largest whole factor that fits (at least 1), centred, the rest left black.
struct FrameViewport {
    int x, y, scale;
};
FrameViewport frameViewport(int outW, int outH);

// Mouse events come in window units (winW x winH), the picture is drawn in
// output pixels (outW x outH, more of them on a high-density screen).
struct WindowGeometry {
    int winW, winH, outW, outH;
};
// The frame pixel under a window position, clamped to 0..maxX x 0..maxY as the
// mouse driver's ranges are; positions in the black border clamp to the edge.
void frameFromWindow(const WindowGeometry& g, int wx, int wy, int maxX, int maxY, int& fx, int& fy);
// The window position at the middle of a frame pixel, for moving the pointer.
void windowFromFrame(const WindowGeometry& g, int fx, int fy, int& wx, int& wy);

// ---- Holding back releases ----
//
// The program reads the mouse once per frame and tests keys between frames. A
// tap whose press and release both arrive before it looks would go unseen, so a
// release waits until the program has looked once since its press; input that
// arrives after a held-back event queues behind it, so order (and the place of
// a click) is kept. gateLook is called where the program looks: after every
// mouse read and at the start of every wait for a key. Since every loop that
// reads input does one or the other, what is held back always goes through.

enum class InputKind : uint8_t { Other, Motion, KeyDown, KeyUp, ButtonDown, ButtonUp };
struct InputTag {
    InputKind kind;
    int id;  // SDL scancode of a key, number of a mouse button
};

template <class Event>
struct InputGate {
    uint64_t looks = 0;
    uint64_t keyDownAt[SDL_NUM_SCANCODES] = {};  // looks when each key last went down
    uint64_t buttonDownAt[8] = {};
    struct Held {
        InputTag tag;
        Event event;
    };
    std::deque<Held> held;
};

template <class Event>
bool gateMayPass(const InputGate<Event>& g, InputTag t) {
    if (t.kind == InputKind::KeyUp) return g.keyDownAt[static_cast<unsigned>(t.id) % SDL_NUM_SCANCODES] < g.looks;
    if (t.kind == InputKind::ButtonUp) return g.buttonDownAt[static_cast<unsigned>(t.id) % 8] < g.looks;
    return true;
}

template <class Event, class Deliver>
void gateDeliver(InputGate<Event>& g, InputTag t, const Event& e, Deliver deliver) {
    if (t.kind == InputKind::KeyDown) g.keyDownAt[static_cast<unsigned>(t.id) % SDL_NUM_SCANCODES] = g.looks;
    if (t.kind == InputKind::ButtonDown) g.buttonDownAt[static_cast<unsigned>(t.id) % 8] = g.looks;
    deliver(e);
}

// Hands on, in order, what was held back and may go now.
template <class Event, class Deliver>
void gateFlush(InputGate<Event>& g, Deliver deliver) {
    while (!g.held.empty() && gateMayPass(g, g.held.front().tag)) {
        typename InputGate<Event>::Held h = g.held.front();
        g.held.pop_front();
        gateDeliver(g, h.tag, h.event, deliver);
    }
}

// A newly arrived event: handed on now, or held back. With holdInput every
// input event waits (used where the program is not about to look).
template <class Event, class Deliver>
void gateOffer(InputGate<Event>& g, InputTag t, const Event& e, Deliver deliver, bool holdInput = false) {
    if (t.kind != InputKind::Other && (holdInput || !g.held.empty() || !gateMayPass(g, t)))
        g.held.push_back({t, e});
    else
        gateDeliver(g, t, e, deliver);
}

template <class Event>
void gateLook(InputGate<Event>& g) {
    g.looks++;
}
