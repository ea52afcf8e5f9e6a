#include "editor/navigation.h"

#include <algorithm>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "editor/editor.h"
#include "editor/overview.h"

namespace {

constexpr int ViewColumns = 14, ViewRows = 10;
// A held arrow goes on at the pace of edge scrolling, after a pause twice as
// long, so that a quick tap still moves one cell only.
constexpr uint32_t RepeatTicks = 5;
constexpr uint32_t FirstRepeatTicks = 2 * RepeatTicks;

uint16_t heldArrow = 0;  // the label of the arrow key being held, 0 for none
uint32_t nextStepAt = 0;

// The grey arrow keys' set-1 codes (after their E0h prefix).
uint8_t scanCodeOf(uint16_t arrow) {
    switch (arrow) {
    case KeyLabelUp: return 0x48;
    case KeyLabelDown: return 0x50;
    case KeyLabelLeft: return 0x4B;
    default: return 0x4D;
    }
}

// Moves the scroll position only; the main loop clamps it to the map.
void step(uint16_t arrow, bool wholeView) {
    const int columns = wholeView ? ViewColumns : 1, rows = wholeView ? ViewRows : 1;
    switch (arrow) {
    case KeyLabelUp: scrollRow = static_cast<int16_t>(scrollRow - rows); break;
    case KeyLabelDown: scrollRow = static_cast<int16_t>(scrollRow + rows); break;
    case KeyLabelLeft: scrollColumn = static_cast<int16_t>(scrollColumn - columns); break;
    case KeyLabelRight: scrollColumn = static_cast<int16_t>(scrollColumn + columns); break;
    default: break;
    }
}

bool pointerOverMap() { return mouseX >= 0 && mouseX <= 285 && mouseY >= 0 && mouseY <= 169; }
bool pointerOverSidePanel() { return mouseX >= 286 && mouseY <= 171; }

// One row a notch, up to where the list's arrows stop.
void scrollList(int notches) {
    if (currentMode < ModeTerrain || currentMode > ModeTargets) return;
    int scroll = listScroll[currentMode] - notches;
    const int length = listLength[currentMode];
    if (scroll + 7 > length) scroll = length - 7;
    if (scroll < 0) scroll = 0;
    listScroll[currentMode] = static_cast<int8_t>(scroll);
}

}  // namespace

bool shiftHeld() { return isKeyDown(KeyBits, 0x2A) || isKeyDown(KeyBits, 0x36); }

bool handleNavigationKey(const LabelledKey& key) {
    // Ctrl and Alt combinations are other shortcuts' business.
    if (key.mods & (KeyModCtrl | KeyModAlt)) return false;
    const bool repeat = (key.mods & KeyModRepeat) != 0;
    switch (key.label) {
    case KeyLabelUp:
    case KeyLabelDown:
    case KeyLabelLeft:
    case KeyLabelRight:
        // The keyboard's own repeat has a pace of its own: a held key is paced here.
        if (repeat) return true;
        step(key.label, (key.mods & KeyModShift) != 0);
        heldArrow = key.label;
        nextStepAt = ElapsedTicks + FirstRepeatTicks;
        return true;
    case KeyLabelHome:
        scrollColumn = 12;
        scrollRow = 9;
        return true;
    case KeyLabelTab:
        if (!repeat) overviewToggle();
        return true;
    default:
        return false;
    }
}

void navigationPass() {
    if (heldArrow != 0) {
        const uint32_t now = ElapsedTicks;
        if (!isKeyDown(KeyBits, scanCodeOf(heldArrow))) {
            heldArrow = 0;
        } else if (static_cast<int32_t>(now - nextStepAt) >= 0) {
            step(heldArrow, shiftHeld());
            nextStepAt = now + RepeatTicks;
        }
    }
    // Up (positive) moves the view or the list towards the start.
    const int notches = std::clamp(takeWheelNotches(), -100, 100);
    if (notches == 0) return;
    if (pointerOverSidePanel()) {
        scrollList(notches);
    } else if (pointerOverMap()) {
        if (shiftHeld())
            scrollColumn = static_cast<int16_t>(scrollColumn - notches);
        else
            scrollRow = static_cast<int16_t>(scrollRow - notches);
    }
}

void resetNavigation() {
    heldArrow = 0;
    nextStepAt = 0;
}
