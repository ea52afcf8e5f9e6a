#include "editor/gesture.h"

#include <algorithm>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "editor/editor.h"
#include "editor/history.h"
#include "editor/navigation.h"
#include "editor/overview.h"
#include "editor/recovery.h"
#include "editor/selection.h"
#include "editor/strokes.h"

namespace {

constexpr uint8_t ScanCtrl = 0x1D;  // either Ctrl: the right one is the same code after E0h

uint16_t lastButtons = 0;
bool owned = false;       // the press under way is this module's
bool dragging = false;    // ... and drags a selection or a stroke
bool cancelled = false;   // Escape cancelled the drag; the release does nothing
Gesture gesture = GesturePlain;
bool escapeWasDown = false;

bool pointerOverMapView() { return mouseX >= 0 && mouseX <= 285 && mouseY >= 0 && mouseY <= 169; }

// The map cell under the pointer in the view or the overview; false beside the map.
bool cellUnderPointer(int& column, int& row) {
    if (overviewActive) return overviewCellAt(viewOriginColumn, viewOriginRow, mouseX, mouseY, column, row);
    column = hoverColumn;
    row = hoverRow;
    return column >= 0 && column < mission.width && row >= 0 && row < mission.height;
}

// The cell a drag has reached: the pointer's, kept on the map.
void dragCell(int& column, int& row) {
    if (overviewActive) {
        int c, r;
        if (overviewCellAt(viewOriginColumn, viewOriginRow, mouseX, mouseY, c, r)) {
            column = c;
            row = r;
        }
        return;
    }
    column = std::clamp<int>(hoverColumn, 0, mission.width - 1);
    row = std::clamp<int>(hoverRow, 0, mission.height - 1);
}

// The pace of the plain edge scrolling, which a drag otherwise never gets.
void dragEdgeScroll() {
    if (TickCounter <= 4) return;
    TickCounter = 0;
    if (mouseX <= 1) scrollColumn--;
    if (mouseY <= 1) scrollRow--;
    if (mouseX >= 319) scrollColumn++;
    if (mouseY >= 199) scrollRow++;
}

// A new press: takes it when it is one of ours.
bool beginPress(uint16_t buttons) {
    gesture = gestureOfModifiers();
    if (!pointerOverMapView()) return false;
    int column = 0, row = 0;
    const bool onCell = cellUnderPointer(column, row);
    if (buttons & MouseMiddle) {
        if (!overviewActive && onCell) eyedropperPick();
        return true;
    }
    if (stampFloating() && !overviewActive) {
        if (buttons & MouseLeft)
            stampPlace();
        else
            stampDrop();
        return true;
    }
    const bool left = (buttons & MouseLeft) != 0;
    switch (gesture) {
    case GestureSelect:
        if (!left) return false;
        if (onCell) {
            selectionDragBegin(column, row);
            dragging = true;
        }
        return true;
    case GestureStroke:
        if (overviewActive || !onCell || !strokeBegin(column, row, left)) return false;
        dragging = true;
        return true;
    case GestureReplace:
        if (!left) return false;
        if (!overviewActive && onCell && currentMode == ModeTerrain) replaceAllTerrain(column, row);
        return true;
    default:
        // A plain click on the map ends the selection, and does what it always did.
        if (left && onCell && !overviewActive) selectionEnd();
        return false;
    }
}

void endPress() {
    if (dragging && !cancelled) {
        int column = 0, row = 0;
        dragCell(column, row);
        if (gesture == GestureSelect)
            selectionDragFinish(column, row);
        else
            strokeFinish(column, row);
    }
    if (dragging && cancelled && gesture == GestureSelect) selectionDragCancel();
    // The edit is one step, whatever the next pass brings.
    historyCommit();
    owned = dragging = cancelled = false;
}

}  // namespace

bool ctrlHeld() { return isKeyDown(KeyBits, ScanCtrl); }

Gesture gestureOfModifiers() {
    const bool ctrl = ctrlHeld(), shift = shiftHeld();
    return ctrl ? (shift ? GestureReplace : GestureSelect) : (shift ? GestureStroke : GesturePlain);
}

bool gesturePress() {
    const uint16_t buttons = mouseButtons & (MouseLeft | MouseRight | MouseMiddle);
    const uint16_t before = lastButtons;
    lastButtons = buttons;
    if (buttons == 0) {
        if (owned) endPress();
        return false;
    }
    if (before == 0) {
        owned = beginPress(buttons);
        if (owned) pressState = PressHandled;
        return owned;
    }
    if (!owned) return false;
    if (dragging && !cancelled) {
        int column = 0, row = 0;
        dragCell(column, row);
        if (gesture == GestureSelect)
            selectionDragTo(column, row);
        else
            strokeDragTo(column, row);
        dragEdgeScroll();
    }
    return true;
}

bool gestureDragging() { return owned && dragging && !cancelled; }

void escapePass() {
    const bool down = isKeyDown(KeyBits, ScanEscape) != 0;
    const bool pressed = down && !escapeWasDown;
    escapeWasDown = down;
    if (!pressed) return;
    if (gestureDragging()) {
        cancelled = true;
        if (gesture == GestureSelect)
            selectionDragCancel();
        else
            strokeCancel();
    } else if (stampFloating()) {
        stampDrop();
    } else if (selectionActive()) {
        selectionEnd();
    } else {
        escapeQuit();  // at once, unless no copy of unsaved work could be kept
    }
}

void gestureStart() { escapeWasDown = false; }

void gestureReset() {
    lastButtons = 0;
    owned = dragging = cancelled = false;
    gesture = GesturePlain;
    escapeWasDown = false;
}
