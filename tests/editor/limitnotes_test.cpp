// Clicks and keys that a limit refuses say which limit on the panel.
#include <cstring>
#include <functional>
#include <string>

#include "editor/limitnotes.h"
#include "editor/panelnote.h"
#include "graphics/text.h"
#include "loop_fixture.h"
#include "mission/mission.h"

namespace {

// Appends count objects of type 21. A negative row spreads them 40 to a row from row 20 down, with
// columns offset from column; any other row puts every object on (column, row). For example, count
// 199 with column 0 and row -1 fills columns 0..39 of rows 20..24.
void addObjects(int count, int column, int row) {
    for (int n = 0; n < count; n++) {
        const int i = mission.objectCount++;
        mission.objects[i] = {static_cast<uint8_t>(column + (row < 0 ? n % 40 : 0)),
                              static_cast<uint8_t>(row < 0 ? 20 + n / 40 : row), 21};
    }
}

// Panel pixels of the map size arrows: the two width arrows share y 187 and the two height arrows
// share x 181.
constexpr int WidthLess = 192, WidthMore = 198, WidthArrowsY = 187;
constexpr int HeightArrowsX = 181, HeightLess = 188, HeightMore = 194;

}  // namespace

TEST_F(LoopTest, RefusedClicksSayWhichLimitOnThePanel) {
    const struct {
        const char* what;
        std::function<void()> prepare;
        std::function<void(Script&)> act;
        const char* note;  // nullptr: the click was taken, no note
    } cases[] = {
        {"an object where there is room", [] {}, [](Script& s) { s.mode(ModeObjects).clickCell(2, 2); }, nullptr},
        {"the 200th object", [] { addObjects(199, 0, -1); },
         [](Script& s) { s.mode(ModeObjects).clickCell(2, 2); }, NoteObjectsFull},
        {"the 8th object in a cell", [] { addObjects(7, 2, 2); },
         [](Script& s) { s.mode(ModeObjects).clickCell(2, 2); }, NoteCellFull},
        {"the 50th route", [] {
             mission.routeCount = MaxRoutes;
             for (int r = 0; r < MaxRoutes; r++) mission.routes[r].pointCount = 1;
             // With every route slot used, a map click on this row asks for one more route.
             listSelection[ModeRoutes] = MaxRoutes;  // NEW..
         },
         [](Script& s) { s.mode(ModeRoutes).clickCell(2, 2); }, NoteRoutesFull},
        {"the 99th point of a route", [] {
             mission.routeCount = 1;
             mission.routes[0].pointCount = MaxRoutePoints;
         },
         [](Script& s) { s.mode(ModeRoutes).clickCell(2, 2); }, NoteRoutePointsFull},
        {"the 30th target", [] {
             mission.targetCount = MaxTargets;
             // Every target slot holds a GO target, and the selection on the row after them asks
             // for a new one.
             for (int t = 0; t < MaxTargets; t++) mission.targets[t] = {TargetGo, static_cast<int16_t>(t), 1};
             listSelection[ModeTargets] = MaxTargets;
         },
         [](Script& s) { s.mode(ModeTargets).kind(TargetGo).clickCell(2, 2); }, NoteTargetsFull},
        {"a column more at 2500 cells", [] {}, [](Script& s) { s.click(WidthMore, WidthArrowsY); }, NoteMapCellsFull},
        {"a row more at 2500 cells", [] {}, [](Script& s) { s.click(HeightArrowsX, HeightMore); }, NoteMapCellsFull},
        {"a column less at 2 columns", [] { mission.width = 2; },
         [](Script& s) { s.click(WidthLess, WidthArrowsY); }, NoteLeastColumns},
        {"a row less at 2 rows", [] { mission.height = 2; },
         [](Script& s) { s.click(HeightArrowsX, HeightLess); }, NoteLeastRows},
        {"a column more at 100 columns", [] { mission.width = 100; mission.height = 10; },
         [](Script& s) { s.click(WidthMore, WidthArrowsY); }, NoteMapColumnsFull},
        {"a row more at 100 rows", [] { mission.width = 10; mission.height = 100; },
         [](Script& s) { s.click(HeightArrowsX, HeightMore); }, NoteMapRowsFull},
        {"a column less where there are more", [] {}, [](Script& s) { s.click(WidthLess, WidthArrowsY); }, nullptr},
        {"ten columns more with room for three", [] { mission.width = 47; },
         [](Script& s) {
             // Shift is held around the click. A width of 47 with a height of 50 leaves room for
             // only three more columns below 2500 cells.
             s.key(0x2A, true).click(WidthMore, WidthArrowsY).key(0x2A, false);
         }, NoteMapCellsFull},
    };
    for (const auto& c : cases) {
        // Each case restarts the editor from a fresh mission, because all the cases share one
        // test.
        SetUp();
        c.prepare();
        Script s;
        c.act(s);
        // A pass acts on the input read by the pass before, so one more step lets the last release
        // be seen.
        s.move(160, 100);
        const int16_t width = mission.width;
        run(s);
        EXPECT_STREQ(panelNoteText(), c.note ? c.note : "") << c.what;
        // Only this case adds columns. The width taken before the run shows that Shift stopped at
        // the cell limit.
        if (std::strcmp(c.what, "ten columns more with room for three") == 0) {
            EXPECT_EQ(mission.width, width + 3) << "Shift+click still stops where single clicks would";
        }
        if (!c.note) continue;
        // The note is on the strip, in the font's capitals, and fits it.
        int16_t noteWidth = 0;
        uint8_t unused = 0;
        measureText(editorFont, c.note, static_cast<int>(std::strlen(c.note)), 1, noteWidth, unused);
        // The note's text starts at x 146 and must end by x 285.
        EXPECT_LE(146 + noteWidth, 285) << c.note;
        // The expected frame is the last frame with the strip rectangle (x 144..285, y 171..175)
        // refilled in the colour sampled at its corner, and the note drawn at (146, 171). Any
        // other pixel that differs fails the comparison.
        std::vector<uint8_t> expect(headlessFrames().back().pixels);
        const uint8_t strip = expect[171 * 320 + 144];
        for (int y = 171; y <= 175; y++)
            for (int x = 144; x <= 285; x++) expect[y * 320 + x] = strip;
        drawText(146, 171, expect.data(), editorFont, c.note, 0, 1);
        EXPECT_EQ(expect, headlessFrames().back().pixels) << c.what << ": the strip shows the note";
    }
}
