#include "editor/problemmark.h"

#include <algorithm>

#include "devices/keyboard.h"
#include "editor/editor.h"
#include "editor/overview.h"
#include "editor/panelnote.h"
#include "graphics/frame.h"

namespace {

constexpr uint8_t Black = 1, White = 16;
constexpr int CellWidth = 21, CellHeight = 17, ViewColumns = 14, ViewRows = 10;

bool marking = false;
int16_t markColumn = 0, markRow = 0;
uint32_t markedAt = 0;

// The selected row of a list kept in sight, as its arrows would scroll it.
void showInList(int mode, int item) {
    listSelection[mode] = static_cast<int8_t>(item);
    if (item < listScroll[mode]) listScroll[mode] = static_cast<int8_t>(item);
    if (item > listScroll[mode] + 7) listScroll[mode] = static_cast<int8_t>(item - 7);
    currentMode = static_cast<int16_t>(mode);
}

// A frame of two rings, black outside and white inside, reads on every terrain.
void ring(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t colour) {
    fillRect(BackBuffer, x0, y0, x1, static_cast<int16_t>(y0 + 1), colour);
    fillRect(BackBuffer, x0, static_cast<int16_t>(y1 - 1), x1, y1, colour);
    fillRect(BackBuffer, x0, y0, static_cast<int16_t>(x0 + 1), y1, colour);
    fillRect(BackBuffer, static_cast<int16_t>(x1 - 1), y0, x1, y1, colour);
}

}  // namespace

void goToProblem(const MissionProblem& problem) {
    if (problem.column >= 0 && problem.row >= 0) {
        if (overviewActive) overviewToggle();
        // The view's origin is the scroll position less 12 columns and 9
        // rows: the cell lands in view column 7, row 5; the main loop clamps.
        scrollColumn = static_cast<int16_t>(problem.column + 5);
        scrollRow = static_cast<int16_t>(problem.row + 4);
        // Something outside the map is marked at the map's edge nearest to it,
        // which is as far as the view goes.
        markColumn = static_cast<int16_t>(std::clamp<int>(problem.column, 0, std::max(0, mission.width - 1)));
        markRow = static_cast<int16_t>(std::clamp<int>(problem.row, 0, std::max(0, mission.height - 1)));
        markedAt = ElapsedTicks;
        marking = true;
    }
    if (problem.route >= 0 && problem.route < mission.routeCount && problem.route < RouteCapacity)
        showInList(ModeRoutes, problem.route);
    if (problem.target >= 0 && problem.target < mission.targetCount && problem.target < TargetCapacity)
        showInList(ModeTargets, problem.target);
}

bool drawProblemMark(int16_t originColumn, int16_t originRow) {
    if (!marking) return false;
    if (ElapsedTicks - markedAt >= ProblemMarkTicks) {
        marking = false;
        return false;
    }
    if (overviewActive) return true;
    const int i = markColumn - originColumn, j = markRow - originRow;
    if (i < 0 || i >= ViewColumns || j < 0 || j >= ViewRows) return true;
    const int16_t x0 = static_cast<int16_t>(CellWidth * i), y0 = static_cast<int16_t>(CellHeight * j);
    const int16_t x1 = static_cast<int16_t>(x0 + CellWidth), y1 = static_cast<int16_t>(y0 + CellHeight);
    ring(x0, y0, x1, y1, Black);
    ring(static_cast<int16_t>(x0 + 1), static_cast<int16_t>(y0 + 1), static_cast<int16_t>(x1 - 1),
         static_cast<int16_t>(y1 - 1), White);
    return true;
}

bool problemMarkShowing() { return marking; }

int problemMarkMsLeft() {
    if (!marking) return -1;
    const uint32_t shown = ElapsedTicks - markedAt;
    return shown >= ProblemMarkTicks ? 0 : timerTicksToMs(ProblemMarkTicks - shown);
}

void clearProblemMark() { marking = false; }

void noteDroppedOutside(const OutsideCount& before) {
    char text[48];
    if (outsideNote(before, countOutsideMap(mission), text, sizeof text)) showPanelNote(text);
}
