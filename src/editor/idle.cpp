#include "editor/idle.h"

#include <initializer_list>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/platform.h"
#include "editor/panelnote.h"
#include "editor/problemmark.h"
#include "editor/recovery.h"

namespace {

uint32_t serialAtStart = 0;
bool inputDuringLastPass = true;  // the first pass always runs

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

int mainLoopIdleTimeout() {
    int sleep = WaitNoLimit;
    for (const int due : {panelNoteMsLeft(), problemMarkMsLeft(), recoveryMsUntilDue()})
        if (due >= 0 && (sleep == WaitNoLimit || due < sleep)) sleep = due;
    return sleep;
}

bool mainLoopIdleWait() {
    const bool input = platform->waitInput(mainLoopIdleTimeout());
    // The passes that did not run would have reset the tick count every five
    // ticks (their edge-scrolling step), so anything paced by it after this
    // starts where it would have.
    TickCounter = TickCounter.load() % 5;
    return input;
}
