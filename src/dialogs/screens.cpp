// The settings, new-mission and message screens (the help has a file of its own).
#include <algorithm>
#include <cstring>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "dialogs/dialogs.h"
#include "dialogs/modal.h"
#include "editor/editor.h"
#include "editor/limitnotes.h"
#include "editor/panelnote.h"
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

// A loaded line may be longer than the field (99 characters): it is cut at
// the field's edge rather than drawn over the frame and the panel.
static void drawBriefingLines() {
    constexpr int16_t FieldRight = 241;
    drawTextClipped(60, 79, BackBuffer, editorFont, mission.briefingLine1, 1, FieldRight);
    drawTextClipped(60, 89, BackBuffer, editorFont, mission.briefingLine2, 1, FieldRight);
}

// An arrow step past the time limit's range is refused: the panel says so.
static void noteTimeLimitRefused() {
    if (mission.timeLimit < 0) showPanelNoteNow(NoteTimeLeast);
    if (mission.timeLimit > 99) showPanelNoteNow(NoteTimeMost);
}

void settingsScreen() {
    erasePointer(BackBuffer, PointerSave);
    bool done = false, escaped = false;
    dialogEscapeArm();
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
        drawBriefingLines();
        drawPointer(cursorSprite, BackBuffer, PointerSave);
        if (dialogEscapePressed()) done = escaped = true;  // as OK
        if ((mouseButtons & MouseLeft) && !escaped) {
            if (within(mouseX, 179, 241) && within(mouseY, 116, 124)) done = true;
            if (TickCounter > 5) {
                TickCounter = 0;
                if (within(mouseY, 107, 115)) {
                    if (within(mouseX, 71, 77)) mission.timeLimit--;
                    if (within(mouseX, 93, 101)) mission.timeLimit++;
                    noteTimeLimitRefused();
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
    // Never on to the editor, which would end on it.
    if (escaped) modalEnd(BackBuffer, ScanEscape);
}

// The routes and targets lists name items that are gone: back to their first
// row, "NEW..".
static void resetItemLists() {
    listSelection[ModeRoutes] = listSelection[ModeTargets] = 0;
    listScroll[ModeRoutes] = listScroll[ModeTargets] = 0;
    selectionMissionReplaced();
}

NewMissionChoice newMissionScreen() {
    erasePointer(BackBuffer, PointerSave);
    bool done = false, escaped = false;
    NewMissionChoice choice = NewMissionNothing;
    dialogEscapeArm();
    uint32_t seen = idleWatchStart();
    while (!done) {
        idleUntilInput(seen);
        drawSprite(uusimenuSprite, BackBuffer, 50, 50);
        drawPointer(cursorSprite, BackBuffer, PointerSave);
        if (dialogEscapePressed()) done = escaped = true;  // as OK: nothing changes
        if ((mouseButtons & MouseLeft) && !escaped) {
            if (within(mouseX, 91, 215) && within(mouseY, 79, 86)) {
                mission.routeCount = 0;
                mission.objectCount = 0;
                mission.targetCount = 0;
                clearMission();
                resetItemLists();
                choice = NewMissionErased;
                done = true;
            } else if (within(mouseX, 91, 215) && within(mouseY, 93, 100)) {
                mission.routeCount = 0;
                mission.targetCount = 0;
                mission.objectCount = 0;
                resetItemLists();
                choice = NewMissionMapKept;
                done = true;
            } else if (within(mouseX, 179, 241) && within(mouseY, 116, 124)) {
                done = true;
            }
        }
        flipFrame(BackBuffer);
    }
    if (escaped) modalEnd(BackBuffer, ScanEscape);
    return choice;
}

namespace {

// The box of a message: the dialog's face with a light and a dark edge, x
// left..right-1, y top..89.
void drawMessageBox(int16_t left, int16_t top, int16_t right) {
    fillRect(BackBuffer, left, top, right, 90, 12);
    fillRect(BackBuffer, left, top, right, static_cast<int16_t>(top + 1), 26);
    fillRect(BackBuffer, left, 89, right, 90, 27);
    fillRect(BackBuffer, left, top, static_cast<int16_t>(left + 1), 90, 26);
    fillRect(BackBuffer, static_cast<int16_t>(right - 1), top, right, 90, 27);
}

// After modalBegin and the box: the hint, then the wait.
void waitForMessageToGo(ModalInput& input) {
    // Without a word on how to go on, a box that waits looks like a hang.
    drawText(160, 80, BackBuffer, editorFont, MessageHowToGoOn, 1, 1);
    int event = ModalNothing;
    while (event == ModalNothing) event = modalPass(input, BackBuffer);
    // The key or click that closed the box is the box's: an Escape does not
    // also end the editor, a letter does not act on the main screen.
    modalEnd(BackBuffer, event);
}

int16_t textWidth(const char* text) {
    int16_t width = 0;
    uint8_t unused = 0;
    measureText(editorFont, text, static_cast<int>(std::strlen(text)), 1, width, unused);
    return width;
}

}  // namespace

void showMessage(const char* text) {
    ModalInput input;
    modalBegin(input, BackBuffer);
    drawMessageBox(50, 55, 270);
    drawText(160, 70, BackBuffer, editorFont, text, 1, 1);
    waitForMessageToGo(input);
}

void showMessageLines(const char* const* lines, int count) {
    if (count <= 1) {
        showMessage(count == 1 ? lines[0] : "");
        return;
    }
    count = std::min(count, MessageMaxLines);
    // Lines 8 pixels apart upwards from the one line a plain message has; the
    // box as wide as the widest line needs, never narrower than a plain one's.
    int16_t widest = textWidth(MessageHowToGoOn);
    for (int i = 0; i < count; i++) widest = std::max(widest, textWidth(lines[i]));
    const int16_t half = static_cast<int16_t>(std::clamp(widest / 2 + 8, 110, 158));
    const int16_t firstY = static_cast<int16_t>(70 - 8 * (count - 1));
    ModalInput input;
    modalBegin(input, BackBuffer);
    drawMessageBox(static_cast<int16_t>(160 - half), static_cast<int16_t>(firstY - 7), static_cast<int16_t>(160 + half));
    for (int i = 0; i < count; i++)
        drawText(160, static_cast<int16_t>(firstY + 8 * i), BackBuffer, editorFont, lines[i], 1, 1);
    waitForMessageToGo(input);
}

int messageLinesWithDetail(const char* detail, char (*lines)[MessageLineSize], int capacity) {
    char shown[256];
    size_t n = 0;
    for (; detail[n] && n + 1 < sizeof shown; n++) {
        uint16_t c = static_cast<uint8_t>(detail[n]);
        toFontCase(c);
        shown[n] = static_cast<char>(c);
    }
    shown[n] = 0;
    int count = 0;
    const char* rest = shown;
    while (*rest && count < capacity) {
        char* line = lines[count];
        size_t length = 0, fits = 0;
        while (rest[length] && length + 1 < MessageLineSize) {
            length++;
            std::memcpy(line, rest, length);
            line[length] = 0;
            if (textWidth(line) > MessageMaxWidth) break;
            if (rest[length] == 0 || rest[length] == ' ') fits = length;
        }
        if (fits == 0) fits = std::max<size_t>(length - (rest[length] ? 1 : 0), 1);  // one long word: cut it
        line[fits] = 0;
        count++;
        rest += fits;
        while (*rest == ' ') rest++;
    }
    return count;
}

void showMessageWithDetail(const char* text, const char* detail) {
    static char detailLines[MessageMaxLines - 1][MessageLineSize];
    const char* lines[MessageMaxLines] = {text};
    const int count = messageLinesWithDetail(detail, detailLines, MessageMaxLines - 1);
    for (int i = 0; i < count; i++) lines[1 + i] = detailLines[i];
    showMessageLines(lines, 1 + count);
}
