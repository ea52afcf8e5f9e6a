#include "editor/idle.h"

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/platform.h"

namespace {

uint32_t serialAtStart = 0;
bool inputDuringLastPass = true;  // the first pass always runs

// Long enough to cost nothing, short enough that a signal's quit request,
// which wakes no wait, is acted on at once to a person's eye.
constexpr int MaxSleepMs = 100;

bool anyKeyHeld() {
    for (int i = 0; i < 16; i++)
        if (KeyBits[i]) return true;
    return false;
}

}  // namespace

bool pointerTouchesEdges() {
    if (platformPointerOutside) return false;
    return mouseX <= 1 || mouseY <= 1 || mouseX >= 319 || mouseY >= 199;
}

void idlePassStarted() { serialAtStart = platformInputSerial; }

void idlePassEnded() { inputDuringLastPass = platformInputSerial != serialAtStart; }

bool mainLoopMayIdle() {
    if (inputDuringLastPass) return false;
    if (mouseButtons & (MouseLeft | MouseRight)) return false;
    if (pointerTouchesEdges()) return false;  // edge scrolling
    // A held key may be paced by the ticks (and F1 or Escape act on every pass).
    if (anyKeyHeld()) return false;
    return true;
}

bool mainLoopIdleWait() {
    const bool input = platform->waitInput(MaxSleepMs);
    // The passes that did not run would have reset the tick count every five
    // ticks (their edge-scrolling step), so anything paced by it after this
    // starts where it would have.
    TickCounter = TickCounter.load() % 5;
    return input;
}
