// The mission doctor in the editor: the list of a mission's problems (F2, the
// CHECK button), and Save's question about a mission with errors.
#include <cstdio>
#include <cstring>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/platform.h"
#include "dialogs/dialogs.h"
#include "dialogs/modal.h"
#include "editor/editor.h"
#include "editor/problemmark.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "mission/doctor.h"
#include "resources/palette.h"

namespace {

// Palette indices for the box's bevels, the red and amber problem squares, the scroll arrows and
// the well behind the rows.
constexpr uint8_t Face = 12, Light = 26, Dark = 27, Well = 23, Red = 106, RedDark = 108, Amber = 32, AmberDark = 33,
                  ButtonFace = 20, ButtonLight = 21, ButtonDark = 22, Arrow = 35;
// Over the map view only, so that the panels stay in sight.
constexpr int16_t BoxLeft = 8, BoxTop = 8, BoxRight = 280, BoxBottom = 166;  // right and bottom exclusive
// RowsRight and RowsBottom are exclusive like the box edges, so fourteen rows of eight pixels fill
// y from 24 up to RowsBottom, 24 + 14 × 8 = 136.
constexpr int16_t RowsLeft = 12, RowsRight = 262, RowsTop = 24, RowHeight = 8, Rows = 14;
constexpr int16_t RowsBottom = RowsTop + Rows * RowHeight;
constexpr int16_t TextX = 23;
constexpr int16_t ArrowLeft = 265, ArrowRight = 276;  // inclusive
// Both arrows are twelve pixels tall and inclusive at both ends: up from 24 to 35, down from 124
// to 135, inside the rows' height.
constexpr int16_t UpTop = RowsTop, UpBottom = RowsTop + 11, DownTop = RowsBottom - 12, DownBottom = RowsBottom - 1;

// Filled anew by checkMission each time the list opens; firstShown is the index of the problem in
// the top row, kept by scrollBy between 0 and count minus Rows.
ProblemList problems;
int firstShown = 0;

// Inclusive at both ends, matching the inclusive arrow bounds.
bool within(int v, int low, int high) { return v >= low && v <= high; }

// Dark fills the whole rectangle, light then all but its last column and row, the face all but the
// first and last, leaving a one-pixel light edge top and left and a dark one bottom and right.
void bevel(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t face, uint8_t light, uint8_t dark) {
    fillRect(BackBuffer, x0, y0, x1, y1, dark);
    fillRect(BackBuffer, x0, y0, static_cast<int16_t>(x1 - 1), static_cast<int16_t>(y1 - 1), light);
    fillRect(BackBuffer, static_cast<int16_t>(x0 + 1), static_cast<int16_t>(y0 + 1), static_cast<int16_t>(x1 - 1),
             static_cast<int16_t>(y1 - 1), face);
}

// The index of the problem under the point, or -1 outside the rows or below the last problem; with
// firstShown 3, y = 40 gives (40 - 24) / 8 = 2, so item 5.
int rowAt(int x, int y) {
    if (!within(x, RowsLeft, RowsRight - 1) || !within(y, RowsTop, RowsBottom - 1)) return -1;
    const int item = firstShown + (y - RowsTop) / RowHeight;
    return item < problems.count ? item : -1;
}

bool scrolls() { return problems.count > Rows; }

// The upper clamp comes first: with 20 problems first stops at 6, and with 14 or fewer count minus
// Rows is negative, which the lower clamp then lifts to 0.
void scrollBy(int rows) {
    int first = firstShown + rows;
    if (first > problems.count - Rows) first = problems.count - Rows;
    if (first < 0) first = 0;
    firstShown = first;
}

// An arrow of the list's scroll bar, pointing up or down.
void arrowButton(int16_t top, int16_t bottom, bool up) {
    // The arrow's inclusive right edge becomes exclusive by adding one; the triangle is three rows
    // 1, 3 and 5 pixels wide, narrowest at the top for up and at the bottom for down.
    bevel(ArrowLeft, top, ArrowRight + 1, static_cast<int16_t>(bottom + 1), ButtonFace, ButtonLight, ButtonDark);
    const int cx = (ArrowLeft + ArrowRight + 1) / 2, cy = (top + bottom + 1) / 2;
    for (int k = 0; k < 3; k++) {
        const int y = up ? cy - 2 + k : cy + 1 - k;
        fillRect(BackBuffer, static_cast<int16_t>(cx - k - 1), static_cast<int16_t>(y), static_cast<int16_t>(cx + k),
                 static_cast<int16_t>(y + 1), Arrow);
    }
}

// The row equal to hovered is tinted; -1 tints none, so the redraw also clears an old highlight.
void drawList(int hovered) {
    bevel(BoxLeft, BoxTop, BoxRight, BoxBottom, Face, Light, Dark);
    // A second bevel one pixel in gives the box a double frame.
    bevel(BoxLeft + 1, BoxTop + 1, BoxRight - 1, BoxBottom - 1, Face, Light, Dark);
    char title[64];
    if (problems.total == 0)
        std::snprintf(title, sizeof title, "MISSION CHECK: NO PROBLEMS");
    else
        std::snprintf(title, sizeof title, "MISSION CHECK: %d ERROR%s, %d WARNING%s", problems.errors,
                      problems.errors == 1 ? "" : "S", problems.warnings, problems.warnings == 1 ? "" : "S");
    drawText((BoxLeft + BoxRight) / 2, BoxTop + 5, BackBuffer, editorFont, title, 1, 1);
    // A groove under the title.
    fillRect(BackBuffer, BoxLeft + 4, BoxTop + 13, BoxRight - 4, BoxTop + 14, Dark);
    fillRect(BackBuffer, BoxLeft + 4, BoxTop + 14, BoxRight - 4, BoxTop + 15, Light);

    fillRect(BackBuffer, RowsLeft - 1, RowsTop - 1, RowsRight + 1, RowsBottom + 1, Dark);
    fillRect(BackBuffer, RowsLeft, RowsTop, RowsRight + 1, RowsBottom + 1, Light);
    fillRect(BackBuffer, RowsLeft, RowsTop, RowsRight, RowsBottom, Well);
    if (problems.total == 0)
        drawLabel(TextX, RowsTop + 2, "NOTHING FOUND THAT A GAME COULD NOT MAKE SENSE OF");
    // At most Rows rows from firstShown, fewer when the list ends inside the window.
    for (int r = 0; r < Rows && firstShown + r < problems.count; r++) {
        const MissionProblem& p = problems.items[firstShown + r];
        const int16_t y = static_cast<int16_t>(RowsTop + r * RowHeight);
        if (firstShown + r == hovered)
            tintBox(RowsLeft, y, RowsRight - RowsLeft, RowHeight, BackBuffer, tintTableA);
        // A red square for an error, an amber one for a warning.
        const bool error = p.severity == ProblemError;
        fillRect(BackBuffer, RowsLeft + 3, static_cast<int16_t>(y + 1), RowsLeft + 9, static_cast<int16_t>(y + 7),
                 error ? RedDark : AmberDark);
        fillRect(BackBuffer, RowsLeft + 4, static_cast<int16_t>(y + 2), RowsLeft + 8, static_cast<int16_t>(y + 6),
                 error ? Red : Amber);
        drawLabel(TextX, static_cast<int16_t>(y + 2), p.text);
    }
    if (scrolls()) {
        arrowButton(UpTop, UpBottom, true);
        arrowButton(DownTop, DownBottom, false);
    }

    char footer[64];
    // The range is shown when the list scrolls or holds fewer problems than were found: firstShown
    // 6 with 20 listed and 25 found reads 7-20 OF 25.
    if (problems.total == 0)
        std::snprintf(footer, sizeof footer, "ANY KEY OR CLICK CLOSES");
    else if (scrolls() || problems.total > problems.count)
        std::snprintf(footer, sizeof footer, "CLICK ONE TO SEE IT. ANY KEY CLOSES.  %d-%d OF %d", firstShown + 1,
                      firstShown + (problems.count - firstShown < Rows ? problems.count - firstShown : Rows),
                      problems.total);
    else
        std::snprintf(footer, sizeof footer, "CLICK A PROBLEM TO SEE IT. ANY KEY CLOSES.");
    drawText((BoxLeft + BoxRight) / 2, RowsBottom + 6, BackBuffer, editorFont, footer, 1, 1);
}

}  // namespace

void problemListScreen() {
    checkMission(mission, problems);
    firstShown = 0;
    ModalInput input;
    modalBegin(input, BackBuffer);
    // The frame without the box, restored before each redraw and again on closing.
    static uint8_t under[FrameSize];
    std::memcpy(under, BackBuffer, FrameSize);
    // Wheel turns made before the list opened are dropped, so they do not scroll it.
    takeWheelNotches();

    int picked = -1;
    int event = ModalNothing;
    // rowAt never returns -2 and firstShown is never -1, so the first pass always draws the list.
    int shownHover = -2, shownFirst = -1;
    for (;;) {
        const int hovered = rowAt(mouseX, mouseY);
        if (hovered != shownHover || firstShown != shownFirst) {
            // The pointer's image is taken out before the list is drawn anew under it.
            erasePointer(BackBuffer, PointerSave);
            std::memcpy(BackBuffer, under, FrameSize);
            drawList(hovered);
            shownHover = hovered;
            shownFirst = firstShown;
        }
        event = modalPass(input, BackBuffer);
        // A positive notch count moves the list toward its start.
        if (const int notches = takeWheelNotches()) scrollBy(-notches);
        if (event == ModalNothing) continue;
        if (event != ModalClick) break;  // any key closes
        if (scrolls() && within(mouseX, ArrowLeft, ArrowRight) && within(mouseY, UpTop, UpBottom)) {
            // A page is one row less than the window, so the row at its edge stays in sight.
            scrollBy(-(Rows - 1));
            continue;
        }
        if (scrolls() && within(mouseX, ArrowLeft, ArrowRight) && within(mouseY, DownTop, DownBottom)) {
            scrollBy(Rows - 1);
            continue;
        }
        picked = rowAt(mouseX, mouseY);
        break;  // a click on a problem, or anywhere else, closes
    }
    // The press that picked stays the list's until every button is up.
    modalEnd(BackBuffer, event);
    // F2, which opens this list, is released too, so the editor does not read it from the key
    // table and open the list again.
    releaseKey(KeyBits, ScanF2);
    std::memcpy(BackBuffer, under, FrameSize);
    // The box is gone from the frame before the editor shows the picked problem.
    if (picked >= 0) goToProblem(problems.items[picked]);
}

// Only errors ask; warnings alone, or none, let Save go on without a question.
bool saveDespiteErrors() {
    const int errors = countMissionErrors(mission);
    if (errors == 0) return true;
    char question[64];
    std::snprintf(question, sizeof question, "MISSION HAS %d ERROR%s. SAVE ANYWAY?", errors, errors == 1 ? "" : "S");
    return askQuestion(question);
}
