// The mission doctor in the editor: missions made by clicks give the expected
// problems, the size arrows' note, the problem list (F2, CHECK) and its click,
// and Save's question.
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/dialogs.h"
#include "editor/panelnote.h"
#include "editor/problemmark.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "loop_fixture.h"
#include "mission/doctor.h"
#include "mission/missionfile.h"

namespace {

constexpr int RemoveColumnX = 192, ColumnArrowY = 187;
constexpr int CheckX = 87, CheckY = 190;
// The problem list's rows, as it draws them.
inline int problemRowY(int row) { return 24 + 8 * row + 4; }

// The name strip of the last frame against the bottom panel with text on it.
bool stripShows(const CapturedFrame& f, const char* text) {
    static uint8_t expect[FrameSize];
    std::memcpy(expect, f.pixels.data(), FrameSize);
    fillRect(expect, 144, 171, 286, 176, expect[171 * 320 + 285]);
    drawText(146, 171, expect, editorFont, text, 0, 1);
    for (int y = 171; y < 176; y++)
        for (int x = 146; x < 286; x++)
            if (expect[y * 320 + x] != f.pixels[y * 320 + x]) return false;
    return true;
}

ProblemList found;

std::vector<std::string> problemTexts() {
    checkMission(mission, found);
    std::vector<std::string> texts;
    for (int i = 0; i < found.count; i++) texts.push_back(found.items[i].text);
    return texts;
}

}  // namespace

class DoctorEditorTest : public LoopTest {
protected:
    // A 14 x 10 map built by clicks: route 1 of two points, the commando on
    // it, two pistol men in the last column, one placed while "NEW.." was
    // selected in the routes list (route 2, never drawn), a CHECKPOINT.
    void buildByClicks() {
        mission.width = 14;
        mission.height = 10;
        Script s;
        s.mode(ModeRoutes).clickCell(2, 2).clickCell(5, 2);
        s.mode(ModeObjects).listRow(0).clickCell(1, 1).listRow(1).clickCell(13, 3);
        s.mode(ModeRoutes).listRow(1).mode(ModeObjects).clickCell(13, 6);
        s.mode(ModeTargets).kind(TargetGo).listRow(0).clickCell(6, 6);
        run(s);
        ASSERT_EQ(mission.objectCount, 3);
        ASSERT_EQ(mission.routeCount, 1);
        ASSERT_EQ(mission.targetCount, 1);
    }
};

// Cases the editor can make, made by clicks: a unit on a route never drawn,
// then a column dropped with its objects, said at once on the panel.
TEST_F(DoctorEditorTest, ClickMadeProblemsAndTheSizeNote) {
    buildByClicks();
    EXPECT_EQ(problemTexts(), std::vector<std::string>{"PISTOL MAN AT (14, 7) FOLLOWS MISSING ROUTE 2"});

    headlessClearFrames();
    run(Script().click(RemoveColumnX, ColumnArrowY).move(160, 100));
    ASSERT_EQ(mission.width, 13);
    const std::vector<std::string> expected = {"PISTOL MAN OUTSIDE THE MAP AT (14, 4)",
                                               "PISTOL MAN OUTSIDE THE MAP AT (14, 7)",
                                               "PISTOL MAN AT (14, 7) FOLLOWS MISSING ROUTE 2"};
    EXPECT_EQ(problemTexts(), expected);
    ASSERT_FALSE(headlessFrames().empty());
    EXPECT_TRUE(stripShows(headlessFrames().back(), "2 OBJECTS NOW OUTSIDE THE MAP"));

    // Growing the map back says nothing more; dropping a column that holds nothing neither.
    clearPanelNote();
    headlessClearFrames();
    run(Script().click(197, ColumnArrowY).click(197, ColumnArrowY).click(RemoveColumnX, ColumnArrowY).move(160, 100));
    EXPECT_EQ(mission.width, 14);
    EXPECT_FALSE(panelNoteShowing());
}

// F2 and the CHECK button show the list; a click on a problem closes it, takes
// the view there, marks the cell, selects its route, and edits nothing.
TEST_F(DoctorEditorTest, TheListsClickGoesToTheProblemAndEditsNothing) {
    mission.width = 60;
    mission.height = 40;
    mission.routeCount = 2;
    mission.routes[0].pointCount = 2;
    mission.routes[0].x[0] = 3, mission.routes[0].y[0] = 3;
    mission.routes[0].x[1] = 4, mission.routes[0].y[1] = 3;
    mission.routes[1].pointCount = 1;  // a warning, with its route and cell
    mission.routes[1].x[0] = 40, mission.routes[1].y[0] = 30;
    mission.objectCount = 2;
    mission.objects[0] = {1, 1, 0};
    mission.objects[1] = {2, 2, 1};
    mission.routeNumbers[0] = 1, mission.routeNumbers[1] = 2;
    mission.targetCount = 1;
    mission.targets[0] = {TargetGo, 5 * 256 + 5, 1};
    ASSERT_EQ(problemTexts(), std::vector<std::string>{"ROUTE 2 HAS ONLY ONE POINT"});
    currentMode = ModeObjects;

    for (bool byKey : {true, false}) {
        scrollColumn = 12, scrollRow = 9;
        currentMode = ModeObjects;
        listSelection[ModeRoutes] = 0;
        headlessClearFrames();
        Script s;
        if (byKey)
            s.move(100, 100).key(ScanF2, true).key(ScanF2, false);
        else
            s.click(CheckX, CheckY);
        // The click on the problem is held a while over the map, in objects mode.
        s.move(100, problemRowY(0)).hold(100, problemRowY(0), 3).move(100, problemRowY(0)).move(100, 100);
        run(s);
        EXPECT_EQ(mission.objectCount, 2) << byKey;
        EXPECT_EQ(currentMode, ModeRoutes) << byKey;
        EXPECT_EQ(listSelection[ModeRoutes], 1) << byKey;
        // The cell in view column 7, row 5, marked black outside and white inside.
        EXPECT_EQ(viewOriginColumn, 33) << byKey;
        EXPECT_EQ(viewOriginRow, 25) << byKey;
        const CapturedFrame& f = headlessFrames().back();
        EXPECT_EQ(f.pixels[(17 * 5) * 320 + 21 * 7 + 10], 1) << byKey;
        EXPECT_EQ(f.pixels[(17 * 5 + 1) * 320 + 21 * 7 + 10], 16) << byKey;
        EXPECT_TRUE(problemMarkShowing());
    }
    // The mark goes by itself.
    headlessClearFrames();
    run(Script().move(100, 100, 0, ProblemMarkTicks).move(101, 100));
    EXPECT_FALSE(problemMarkShowing());
    EXPECT_NE(headlessFrames().back().pixels[(17 * 5 + 1) * 320 + 21 * 7 + 10], 16);

    // A key closes the list and goes nowhere; a click beside the rows neither.
    for (bool byKey : {true, false}) {
        scrollColumn = 12, scrollRow = 9;
        currentMode = ModeObjects;
        Script s;
        s.move(100, 100).key(ScanF2, true).key(ScanF2, false);
        if (byKey)
            s.key(0x39, true).key(0x39, false);
        else
            s.click(100, 150);
        run(s.move(100, 100));
        EXPECT_EQ(viewOriginColumn, 0) << byKey;
        EXPECT_EQ(currentMode, ModeObjects) << byKey;
        EXPECT_EQ(mission.objectCount, 2) << byKey;
        EXPECT_FALSE(problemMarkShowing()) << byKey;
    }
}

// After Save's refusals, a mission with errors asks first; NO writes nothing.
TEST_F(DoctorEditorTest, SaveAsksAboutErrorsAndNoWritesNothing) {
    const std::filesystem::path old = std::filesystem::current_path();
    char pattern[] = "/tmp/doctor-save-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::filesystem::current_path(pattern);
    buildByClicks();  // one error: the pistol man on route 2
    std::strcpy(missionFileName, "RAID.MAP");

    for (bool yes : {false, true}) {
        headlessClearFrames();
        Script s;
        s.move(100, 100).key(ScanF2, false);
        // Enter answers yes, Escape no.
        s.key(yes ? 0x1C : ScanEscape, true).key(yes ? 0x1C : ScanEscape, false);
        headlessScript(s.steps);
        quickSaveMission();
        EXPECT_EQ(std::filesystem::exists("RAID.MAP"), yes);
        bool asked = false;
        for (const CapturedFrame& f : headlessFrames())
            asked |= f.pixels[(QuestionYes.y1 + 2) * 320 + QuestionYes.x1 + 2] == 90 &&
                     f.pixels[57 * 320 + 52] == 12;
        EXPECT_TRUE(asked) << yes;
    }
    // A mission without errors saves without a question.
    mission.routeNumbers[2] = 1;
    std::filesystem::remove("RAID.MAP");
    headlessClearFrames();
    headlessScript(Script().move(100, 100).steps);
    quickSaveMission();
    EXPECT_TRUE(std::filesystem::exists("RAID.MAP"));
    std::filesystem::current_path(old);
    std::filesystem::remove_all(pattern);
}

// A list longer than its 14 rows scrolls by its arrows (a page less one row)
// and by the wheel, and a click picks the problem shown, not the row's first.
TEST_F(DoctorEditorTest, ALongListScrollsByItsArrowsAndTheWheel) {
    mission.width = 40;
    mission.height = 30;
    mission.routeCount = 40;  // forty routes of one point, each followed: one warning each
    mission.objectCount = 41;
    mission.objects[0] = {0, 0, 0};
    mission.routeNumbers[0] = 1;
    for (int r = 0; r < 40; r++) {
        mission.routes[r].pointCount = 1;
        mission.routes[r].x[0] = static_cast<int16_t>(r % 20);
        mission.routes[r].y[0] = static_cast<int16_t>(r / 20);
        mission.objects[r + 1] = {static_cast<uint8_t>(r % 20), 5, 1};
        mission.routeNumbers[r + 1] = static_cast<uint8_t>(r + 1);
    }
    mission.targetCount = 1;
    mission.targets[0] = {TargetGo, 1 * 256 + 1, 1};
    checkMission(mission, found);
    ASSERT_EQ(found.count, 40);
    for (int i = 0; i < 40; i++) ASSERT_EQ(found.items[i].route, i);
    const int downX = 270, downY = 24 + 14 * 8 - 6, upY = 24 + 5;

    struct Case {
        const char* name;
        std::function<void(Script&)> scroll;
        int first;  // the problem in the list's first row afterwards
    };
    const Case cases[] = {
        {"down once", [&](Script& s) { s.click(downX, downY); }, 13},
        {"down three times, stopping at the end", [&](Script& s) { s.click(downX, downY).click(downX, downY).click(downX, downY); }, 26},
        {"down, then up", [&](Script& s) { s.click(downX, downY).click(downX, upY); }, 0},
        {"the wheel, two notches down", [&](Script& s) { s.steps.push_back(stepAt(100, 60)); s.steps.back().wheel = -2; s.move(100, 61); }, 2},
    };
    for (const Case& c : cases) {
        listSelection[ModeRoutes] = 0;
        Script s;
        s.move(100, 100).key(ScanF2, true).key(ScanF2, false);
        c.scroll(s);
        s.click(100, problemRowY(0)).move(100, 100);
        run(s);
        EXPECT_EQ(listSelection[ModeRoutes], c.first) << c.name;
        EXPECT_EQ(currentMode, ModeRoutes) << c.name;
    }
}
