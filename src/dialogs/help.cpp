// The help screen: its first page at start-up and on F1, the keys' pages
// after a click each, in turn. Any key closes it, as it always has.
#include <cstring>

#include "devices/keyboard.h"
#include "devices/platform.h"
#include "dialogs/dialogs.h"
#include "graphics/frame.h"
#include "resources/pictures.h"

namespace {

const char* const helpPages[] = {"helppi", "helppi2", "helppi3", "helppi4"};
constexpr int HelpPageCount = sizeof helpPages / sizeof helpPages[0];

// The editor's frame under the help, so that each page is drawn over it anew
// (the pages let it show through their colour-0 parts).
uint8_t underHelp[FrameSize];

// A new key press was taken: through the program's keyboard handler when it
// is in, else from the console, as waitForKey reads them.
bool takeKeyPress(bool handler) {
    if (handler) {
        if (lastScanCode > 0x7F) return false;
        lastScanCode = 0x80;
        return true;
    }
    if (!consoleKeyWaiting()) return false;
    // A key without a character comes in two reads; both are taken.
    if (consoleReadKey() == 0) consoleReadKey();
    return true;
}

// True for a key press, false for a press of the left button. A key or a
// button held when the wait begins counts only once let go and pressed again.
bool waitForKeyOrClick() {
    const bool handler = keyboardHandlerInstalled();
    while (handler && lastScanCode < 0x80) {
        runDialogDuty();
        platform->pump();
        platformCheckQuit();
    }
    bool buttonWasDown = true;
    for (;;) {
        if (takeKeyPress(handler)) return true;
        runDialogDuty();
        platform->waitInput(dialogWaitTimeout());  // nothing to draw meanwhile
        platform->pump();
        platformCheckQuit();
        if (takeKeyPress(handler)) return true;
        // Read into locals: the editor's mouse state stays the one of its last frame.
        int x = 0, y = 0, buttons = 0;
        platform->mouseRead(&x, &y, &buttons);
        platformCheckQuit();
        const bool down = (buttons & 1) != 0;
        if (down && !buttonWasDown) return false;
        buttonWasDown = down;
    }
}

}  // namespace

void showHelp() {
    std::memcpy(underHelp, BackBuffer, FrameSize);
    for (int page = 0;; page = (page + 1) % HelpPageCount) {
        std::memcpy(BackBuffer, underHelp, FrameSize);
        // A page the archive lacks is passed over for the next one.
        if (drawPicture(helpPages[page], BackBuffer, 3, 30, false) != 0 && page != 0) continue;
        flipFrame(BackBuffer);
        if (waitForKeyOrClick()) break;
    }
    // The key that closed the help is the help's: Escape would end the
    // editor, F1 would open the help anew.
    releaseKey(KeyBits, ScanEscape);
    releaseKey(KeyBits, ScanF1);
}
