#include "dialogs/modal.h"

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/platform.h"
#include "editor/editor.h"
#include "editor/shortcuts.h"
#include "graphics/frame.h"

void modalBegin(ModalInput& in, uint8_t* frame) {
    erasePointer(frame, PointerSave);
    // A press not yet followed by its release is a key still held: the box
    // waits for it to go up before a press counts.
    in.keyArmed = lastScanCode >= 0x80;
    if (in.keyArmed) lastScanCode = 0x80;
    in.buttonArmed = (mouseButtons & MouseLeft) == 0;
    in.seen = idleWatchStart();
}

int modalPass(ModalInput& in, uint8_t* frame) {
    idleUntilInput(in.seen);
    drawPointer(cursorSprite, frame, PointerSave);
    flipFrame(frame);
    int event = ModalNothing;
    if (!in.keyArmed) {
        if (lastScanCode >= 0x80) {
            in.keyArmed = true;
            lastScanCode = 0x80;
        }
    } else if (lastScanCode <= 0x7F) {
        event = lastScanCode;
        lastScanCode = 0x80;
    }
    if ((mouseButtons & MouseLeft) == 0)
        in.buttonArmed = true;
    else if (in.buttonArmed && event == ModalNothing) {
        in.buttonArmed = false;
        event = ModalClick;
    }
    return event;
}

void modalEnd(uint8_t* frame, int event) {
    if (event > 0)
        while (isKeyDown(KeyBits, static_cast<uint8_t>(event))) {
            runDialogDuty();
            drawPointer(cursorSprite, frame, PointerSave);
            flipFrame(frame);
        }
    if (event == ModalClick)
        while (mouseButtons & MouseLeft) {
            runDialogDuty();
            drawPointer(cursorSprite, frame, PointerSave);
            flipFrame(frame);
        }
    erasePointer(frame, PointerSave);
    lastScanCode = 0x80;
    // Escape and F1 are read from the key table by the editor: whatever the
    // box took of them stays with the box.
    releaseKey(KeyBits, ScanEscape);
    releaseKey(KeyBits, ScanF1);
    dropDialogInput();
}

void dialogEscapeArm() { lastScanCode = 0x80; }

bool dialogEscapePressed() {
    if (lastScanCode != ScanEscape) return false;
    lastScanCode = 0x80;
    return true;
}
