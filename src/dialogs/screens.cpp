// The settings, new-mission and message screens (the help has a file of its own).
#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "dialogs/dialogs.h"
#include "dialogs/modal.h"
#include "editor/editor.h"
#include "editor/selection.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "mission/mission.h"
#include "resources/palette.h"
#include "resources/pictures.h"

int16_t derivedTimeLimit(int16_t timeLimit) { return static_cast<int16_t>(timeLimit + timeLimit / 2); }

static bool within(int16_t v, int16_t low, int16_t high) { return v >= low && v <= high; }

static void clampTimeLimit() {
    if (mission.timeLimit < 0) mission.timeLimit = 0;
    if (mission.timeLimit > 99) mission.timeLimit = 99;
}

void settingsScreen() {
    erasePointer(BackBuffer, PointerSave);
    bool done = false;
    uint32_t seen = idleWatchStart();
    while (!done) {
        idleUntilInput(seen);
        // A long stay elsewhere must not count as one long-held arrow.
        if (TickCounter > 100) TickCounter = 5;
        // A larger value read from a file shows as 990 from the first frame on.
        clampTimeLimit();
        drawSprite(setmenuSprite, BackBuffer, 50, 50);
        drawValue(81, 113, static_cast<int16_t>(mission.timeLimit * 10));
        tintBox(59, 78, 183, 8, BackBuffer, tintTableA);
        tintBox(59, 88, 183, 8, BackBuffer, tintTableA);
        drawLabel(60, 79, mission.briefingLine1);
        drawLabel(60, 89, mission.briefingLine2);
        drawPointer(cursorSprite, BackBuffer, PointerSave);
        if (mouseButtons & MouseLeft) {
            if (within(mouseX, 179, 241) && within(mouseY, 116, 124)) done = true;
            if (TickCounter > 5) {
                TickCounter = 0;
                if (within(mouseY, 107, 115)) {
                    if (within(mouseX, 71, 77)) mission.timeLimit--;
                    if (within(mouseX, 93, 101)) mission.timeLimit++;
                }
            }
            if (within(mouseX, 61, 231) && within(mouseY, 80, 87))
                promptText(60, 79, MaxBriefingTyped, mission.briefingLine1);
            if (within(mouseX, 61, 231) && within(mouseY, 90, 97))
                promptText(60, 89, MaxBriefingTyped, mission.briefingLine2);
        }
        clampTimeLimit();
        if (mission.timeLimit != 0) mission.derivedTimeLimit = derivedTimeLimit(mission.timeLimit);
        flipFrame(BackBuffer);
    }
}

// The routes and targets lists name items that are gone: back to their first
// row, "NEW..".
static void resetItemLists() {
    listSelection[ModeRoutes] = listSelection[ModeTargets] = 0;
    listScroll[ModeRoutes] = listScroll[ModeTargets] = 0;
    selectionMissionReplaced();
}

void newMissionScreen() {
    erasePointer(BackBuffer, PointerSave);
    bool done = false;
    uint32_t seen = idleWatchStart();
    while (!done) {
        idleUntilInput(seen);
        drawSprite(uusimenuSprite, BackBuffer, 50, 50);
        drawPointer(cursorSprite, BackBuffer, PointerSave);
        if (mouseButtons & MouseLeft) {
            if (within(mouseX, 91, 215) && within(mouseY, 79, 86)) {
                mission.routeCount = 0;
                mission.objectCount = 0;
                mission.targetCount = 0;
                clearMission();
                resetItemLists();
                done = true;
            } else if (within(mouseX, 91, 215) && within(mouseY, 93, 100)) {
                mission.routeCount = 0;
                mission.targetCount = 0;
                mission.objectCount = 0;
                resetItemLists();
                done = true;
            } else if (within(mouseX, 179, 241) && within(mouseY, 116, 124)) {
                done = true;
            }
        }
        flipFrame(BackBuffer);
    }
}

void showMessage(const char* text) {
    ModalInput input;
    modalBegin(input, BackBuffer);
    fillRect(BackBuffer, 50, 55, 270, 90, 12);
    fillRect(BackBuffer, 50, 55, 270, 56, 26);
    fillRect(BackBuffer, 50, 89, 270, 90, 27);
    fillRect(BackBuffer, 50, 55, 51, 90, 26);
    fillRect(BackBuffer, 269, 55, 270, 90, 27);
    drawText(160, 70, BackBuffer, editorFont, text, 1, 1);
    // Without a word on how to go on, a box that waits looks like a hang.
    drawText(160, 80, BackBuffer, editorFont, MessageHowToGoOn, 1, 1);
    int event = ModalNothing;
    while (event == ModalNothing) event = modalPass(input, BackBuffer);
    // The key or click that closed the box is the box's: an Escape does not
    // also end the editor, a letter does not act on the main screen.
    modalEnd(BackBuffer, event);
}
