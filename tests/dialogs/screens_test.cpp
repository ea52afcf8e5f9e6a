#include "../resources/resource_fixture.h"
#include "dialog_fixture.h"
#include "dialogs/dialogs.h"
#include "editor/limitnotes.h"
#include "editor/panelnote.h"

using namespace dialogtest;

namespace {

constexpr int16_t RightArrowX = 97, LeftArrowX = 74, ArrowY = 110;
constexpr int16_t SettingsOkX = 200, SettingsOkY = 120;
constexpr int16_t EraseAllX = 150, EraseAllY = 82, SaveMapX = 150, SaveMapY = 96;

// Holds an arrow for `steps` passes with `ticks` timer ticks before each, then OK.
std::vector<ScriptStep> holdArrow(int16_t x, int steps, int ticks) {
    std::vector<ScriptStep> s;
    for (int i = 0; i < steps; i++) s.push_back(stepAt(x, ArrowY, MouseLeft, ticks));
    s.push_back(stepAt(x, ArrowY, 0));
    click(s, SettingsOkX, SettingsOkY);
    return s;
}

void runSettings(const std::vector<ScriptStep>& s, int32_t ticksAtStart = 0) {
    headlessScript(s);
    TickCounter = ticksAtStart;
    settingsScreen();
}

}  // namespace

TEST(DerivedTimeLimit, IsOneAndAHalfTimesTheLimit) {
    const int16_t cases[][2] = {{12, 18}, {99, 148}, {1, 1}, {2, 3}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(derivedTimeLimit(c[0]), c[1]) << c[0];
}

// Held, an arrow steps every six ticks; a step past the range is refused
// and the panel says so.
TEST_F(DialogTest, TimeLimitArrowsStepEverySixTicks) {
    const std::string none;
    const struct {
        int16_t start;
        int16_t arrowX;
        int steps;
        int ticks;
        int16_t end;
        int16_t derived;
        std::string note;
    } cases[] = {
        {0, RightArrowX, 60, 1, 10, 15, none},   // 60 ticks held: ten steps
        {0, RightArrowX, 59, 1, 9, 13, none},
        {0, RightArrowX, 50, 0, 0, 18, none},    // passes without ticks do not step
        {12, LeftArrowX, 12, 1, 10, 15, none},
        {95, RightArrowX, 10, 6, 99, 148, NoteTimeMost},  // held on: stops at 99
        {3, LeftArrowX, 10, 6, 0, 1, NoteTimeLeast},      // stops at 0; the derived value keeps its last one
        {0, LeftArrowX, 4, 6, 0, 18, NoteTimeLeast},
        {200, LeftArrowX, 2, 6, 97, 145, none},  // a loaded 200 is shown as 99 before the step
    };
    for (const auto& c : cases) {
        resetMission(mission);
        clearPanelNote();
        mission.timeLimit = c.start;
        runSettings(holdArrow(c.arrowX, c.steps, c.ticks));
        EXPECT_EQ(mission.timeLimit, c.end) << c.start << " held " << c.steps << "x" << c.ticks;
        EXPECT_EQ(mission.derivedTimeLimit, c.derived) << c.start << " held " << c.steps << "x" << c.ticks;
        EXPECT_EQ(panelNoteText(), c.note) << c.start << " held " << c.steps << "x" << c.ticks;
    }
}

TEST_F(DialogTest, SettingsCapTheTickCountOnEntry) {
    // A count left high by a long stay elsewhere becomes 5, so the first held
    // pass does not step at once; a count of 6..100 does.
    const struct {
        int32_t ticks;
        int16_t end;
    } cases[] = {{500, 0}, {101, 0}, {100, 1}, {6, 1}, {5, 0}};
    for (const auto& c : cases) {
        resetMission(mission);
        runSettings(holdArrow(RightArrowX, 1, 0), c.ticks);
        EXPECT_EQ(mission.timeLimit, c.end) << c.ticks;
    }
}

// The cap runs at the start of every pass, not only on entry, and a press
// anywhere resets a count past 5, not only a press on an arrow.
TEST_F(DialogTest, SettingsTickCountIsCappedEveryPassAndResetWhereverPressed) {
    constexpr int16_t AwayX = 150, AwayY = 140;  // inside the screen, on no control
    const struct {
        const char* what;
        std::vector<ScriptStep> steps;
        int16_t end;
    } cases[] = {
        {"ticks gathered with the button up are capped on the next pass",
         {stepAt(AwayX, AwayY, 0, 200), stepAt(RightArrowX, ArrowY, MouseLeft)}, 0},
        {"so one more tick steps", {stepAt(AwayX, AwayY, 0, 200), stepAt(RightArrowX, ArrowY, MouseLeft, 1)}, 1},
        {"below the cap nothing is lost", {stepAt(AwayX, AwayY, 0, 6), stepAt(RightArrowX, ArrowY, MouseLeft)}, 1},
        {"a press away from the arrows resets the count",
         {stepAt(AwayX, AwayY, MouseLeft, 6), stepAt(RightArrowX, ArrowY, MouseLeft, 5)}, 0},
        {"and the next tick past 5 steps",
         {stepAt(AwayX, AwayY, MouseLeft, 6), stepAt(RightArrowX, ArrowY, MouseLeft, 6)}, 1},
    };
    for (const auto& c : cases) {
        resetMission(mission);
        std::vector<ScriptStep> s = c.steps;
        s.push_back(stepAt(RightArrowX, ArrowY, 0));
        click(s, SettingsOkX, SettingsOkY);
        runSettings(s);
        EXPECT_EQ(mission.timeLimit, c.end) << c.what;
    }
}

// Each control one pixel inside and one outside each edge.
TEST_F(DialogTest, SettingsHitRangesAreInclusive) {
    enum Kind { Ok, Left, Right, Line1, Line2 };
    const struct {
        Kind kind;
        int16_t x, y;
        bool hit;
    } cases[] = {
        {Ok, 179, 116, true},     {Ok, 241, 124, true},     {Ok, 178, 120, false},    {Ok, 242, 120, false},
        {Ok, 200, 115, false},    {Ok, 200, 125, false},    {Left, 71, 107, true},    {Left, 77, 115, true},
        {Left, 70, 110, false},   {Left, 78, 110, false},   {Left, 74, 106, false},   {Left, 74, 116, false},
        {Right, 93, 107, true},   {Right, 101, 115, true},  {Right, 92, 110, false},  {Right, 102, 110, false},
        {Right, 97, 106, false},  {Right, 97, 116, false},  {Line1, 61, 80, true},    {Line1, 231, 87, true},
        {Line1, 60, 83, false},   {Line1, 232, 83, false},  {Line1, 100, 79, false},  {Line1, 100, 88, false},
        {Line2, 61, 90, true},    {Line2, 231, 97, true},   {Line2, 60, 93, false},   {Line2, 232, 93, false},
        {Line2, 100, 89, false},  {Line2, 100, 98, false},
    };
    for (const auto& c : cases) {
        resetMission(mission);
        mission.timeLimit = 5;
        std::vector<ScriptStep> s;
        if (c.kind == Line1 || c.kind == Line2)
            clickAndType(s, c.x, c.y, "q\r");
        else
            s = {stepAt(c.x, c.y, MouseLeft, 6), stepAt(c.x, c.y, 0)};
        click(s, SettingsOkX, SettingsOkY);
        runSettings(s);
        const char* what = c.kind == Ok ? "OK" : c.kind == Left ? "left" : c.kind == Right ? "right" : "a line";
        EXPECT_EQ(headlessStepsLeft() == 3, c.kind == Ok && c.hit) << what << " at " << c.x << "," << c.y;
        EXPECT_EQ(mission.timeLimit, 5 + (c.hit ? (c.kind == Right) - (c.kind == Left) : 0))
            << what << " at " << c.x << "," << c.y;
        EXPECT_STREQ(mission.briefingLine1, c.kind == Line1 && c.hit ? "Q" : "") << c.x << "," << c.y;
        EXPECT_STREQ(mission.briefingLine2, c.kind == Line2 && c.hit ? "Q" : "") << c.x << "," << c.y;
    }
}

TEST_F(DialogTest, SettingsBringALoadedLimitBackTo99) {
    mission.timeLimit = 200;
    std::vector<ScriptStep> s;
    click(s, SettingsOkX, SettingsOkY);
    runSettings(s);
    EXPECT_EQ(mission.timeLimit, 99);
    EXPECT_EQ(mission.derivedTimeLimit, 148);
    // The value shown under the label is the limit in seconds.
    std::vector<uint8_t> expect(FrameSize, 0);
    drawNumber(81, 113, expect.data(), editorFont, 990, 1);
    const std::vector<uint8_t>& shown = headlessFrames().front().pixels;
    int ink = 0;
    for (int y = 113; y < 118; y++)
        for (int x = 81; x < 110; x++) {
            ASSERT_EQ(shown[y * 320 + x], expect[y * 320 + x]) << x << "," << y;
            ink += expect[y * 320 + x] == Ink;
        }
    EXPECT_GT(ink, 0);
}

TEST_F(DialogTest, BriefingLinesAreEditedThroughTheTextField) {
    std::strcpy(mission.briefingLine2, "KEEP ME");
    std::vector<ScriptStep> s;
    clickAndType(s, 100, 83, "take the radio\r");
    clickAndType(s, 100, 93, "xyz\x1b");
    click(s, SettingsOkX, SettingsOkY);
    runSettings(s);
    EXPECT_STREQ(mission.briefingLine1, "TAKE THE RADIO");
    EXPECT_STREQ(mission.briefingLine2, "KEEP ME");

    // At most 45 characters go into a line.
    s.clear();
    clickAndType(s, 100, 93, std::string(60, 'i') + "\r");
    click(s, SettingsOkX, SettingsOkY);
    mission.briefingLine2[0] = 0;
    runSettings(s);
    EXPECT_EQ(std::string(mission.briefingLine2), std::string(45, 'I'));
}

namespace {

// A 30 x 80 mission with some of everything.
void fillMission() {
    resetMission(mission);
    mission.width = 30;
    mission.height = 80;
    for (int i = 0; i < 30 * 80; i++) {
        mission.terrainPlane[i] = static_cast<uint8_t>(i % 19);
        mission.bottomWallPlane[i] = static_cast<uint8_t>(i % 7);
    }
    mission.objects[0] = {1, 1, 0};
    mission.objects[1] = {2, 2, 21};
    mission.objectCount = 2;
    mission.routeCount = 1;
    mission.routes[0].pointCount = 1;
    mission.targetCount = 1;
    mission.targets[0] = {TargetGo, 0x0102, 0};
    std::strcpy(mission.briefingLine1, "LINE ONE");
    mission.timeLimit = 20;
    mission.derivedTimeLimit = 30;
}

}  // namespace

TEST_F(DialogTest, NewMissionEraseAllKeepsOnlyTheMapSize) {
    fillMission();
    std::vector<ScriptStep> s;
    click(s, EraseAllX, EraseAllY);
    headlessScript(s);
    newMissionScreen();
    EXPECT_EQ(mission.width, 30);
    EXPECT_EQ(mission.height, 80);
    EXPECT_EQ(mission.objectCount, 0);
    EXPECT_EQ(mission.routeCount, 0);
    EXPECT_EQ(mission.targetCount, 0);
    EXPECT_STREQ(mission.briefingLine1, "");
    EXPECT_EQ(mission.timeLimit, 0);
    EXPECT_EQ(mission.derivedTimeLimit, 18);
    for (int i = 0; i < 30 * 80; i++) {
        ASSERT_EQ(mission.terrainPlane[i], 0) << i;
        ASSERT_EQ(mission.bottomWallPlane[i], 0) << i;
    }
}

TEST_F(DialogTest, NewMissionSaveMapKeepsTheMapOnly) {
    fillMission();
    // Selections and scroll on routes and targets that are about to go.
    listSelection[ModeRoutes] = 3;
    listSelection[ModeTargets] = 2;
    listScroll[ModeRoutes] = 1;
    listSelection[ModeTerrain] = 7;
    std::vector<ScriptStep> s;
    click(s, SaveMapX, SaveMapY);
    headlessScript(s);
    newMissionScreen();
    EXPECT_EQ(mission.objectCount, 0);
    EXPECT_EQ(mission.routeCount, 0);
    EXPECT_EQ(mission.targetCount, 0);
    EXPECT_EQ(mission.width, 30);
    EXPECT_EQ(mission.height, 80);
    EXPECT_STREQ(mission.briefingLine1, "LINE ONE");
    EXPECT_EQ(mission.timeLimit, 20);
    for (int i = 0; i < 30 * 80; i++) ASSERT_EQ(mission.terrainPlane[i], i % 19) << i;
    // Both lists stand on their "NEW.." row again; the kind lists keep theirs.
    EXPECT_EQ(listSelection[ModeRoutes], 0);
    EXPECT_EQ(listSelection[ModeTargets], 0);
    EXPECT_EQ(listScroll[ModeRoutes], 0);
    EXPECT_EQ(listSelection[ModeTerrain], 7);
}

TEST_F(DialogTest, NewMissionOkChangesNothing) {
    fillMission();
    static Mission before;
    before = mission;
    std::vector<ScriptStep> s;
    click(s, 150, 110);  // between the buttons: nothing
    click(s, SettingsOkX, SettingsOkY);
    headlessScript(s);
    newMissionScreen();
    EXPECT_EQ(std::memcmp(&before, &mission, sizeof mission), 0);
    EXPECT_EQ(headlessStepsLeft(), 1u) << "ended on the OK press";
}

TEST_F(DialogTest, NewMissionHitRangesAreInclusive) {
    enum Effect { None, EraseAll, SaveMap, Ok };
    const struct {
        int16_t x, y;
        Effect effect;
    } cases[] = {
        {91, 79, EraseAll}, {215, 86, EraseAll}, {90, 82, None},  {216, 82, None},  {150, 78, None},
        {150, 87, None},    {91, 93, SaveMap},   {215, 100, SaveMap}, {90, 96, None}, {216, 96, None},
        {150, 92, None},    {150, 101, None},    {179, 116, Ok},  {241, 124, Ok},   {178, 120, None},
        {242, 120, None},   {200, 115, None},    {200, 125, None},
    };
    for (const auto& c : cases) {
        fillMission();
        std::vector<ScriptStep> s;
        click(s, c.x, c.y);
        click(s, SettingsOkX, SettingsOkY);  // OK, if that ended nothing
        headlessScript(s);
        newMissionScreen();
        EXPECT_EQ(headlessStepsLeft() == 3, c.effect != None) << c.x << "," << c.y;
        EXPECT_EQ(mission.objectCount == 0, c.effect == EraseAll || c.effect == SaveMap) << c.x << "," << c.y;
        EXPECT_EQ(mission.terrainPlane[1] == 0, c.effect == EraseAll) << c.x << "," << c.y;
    }
}

// The help picture goes over the editor's frame at (3, 30), its colour-0
// pixels letting the frame show through; no pointer is drawn.
TEST_F(DialogTest, HelpPictureIsDrawnAtItsPlaceWithColourZeroClear) {
    const std::vector<uint8_t> pixels = {5, 0, 6, 0, 7, 8, 0, 9, 0};  // 3 x 3
    useArchive({{"HELPPI", picture(3, 3, -1, pixels)}});
    std::fill(frame.begin(), frame.end(), 99);
    headlessScript({escapeStep()});
    showHelp();
    ASSERT_EQ(headlessFrames().size(), 1u);
    std::vector<uint8_t> expect(FrameSize, 99);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 3; x++)
            if (pixels[y * 3 + x] != 0) expect[(30 + y) * 320 + 3 + x] = pixels[y * 3 + x];
    EXPECT_TRUE(headlessFrames()[0].pixels == expect);
}

TEST_F(DialogTest, HelpWaitsForAKeyAndReleasesEscape) {
    headlessClearFrames();
    std::vector<ScriptStep> s = {stepAt(0, 0, 0), stepAt(0, 0, 0)};
    ScriptStep press = stepAt(0, 0, 0);
    press.keys = {keyPress(ScanEscape, 27)};
    s.push_back(press);
    s.push_back(stepAt(0, 0, 0));  // must not be needed: the press ends the wait
    headlessScript(s);
    showHelp();
    EXPECT_EQ(headlessStepsLeft(), 1u) << "returned on the Escape press";
    EXPECT_EQ(isKeyDown(KeyBits, ScanEscape), 0) << "Escape would end the editor";
    EXPECT_EQ(headlessFrames().size(), 1u);
}

// A message box ends on a new key press or a new click, shows the moving
// pointer meanwhile, and keeps the key or click that ended it: it returns
// once that is let go, and nothing of it reaches the editor.
TEST_F(DialogTest, MessageEndsOnANewKeyOrClickWhichGoesNoFurther) {
    const struct {
        const char* name;
        bool keyHeldBefore, buttonHeldBefore;
        std::vector<ScriptStep> steps;
        size_t stepsUsed;
    } cases[] = {
        {"Escape", false, false, [] { std::vector<ScriptStep> s = {stepAt(150, 60)}; tap(s, ScanEscape, 27, 150, 60); return s; }(), 3},
        {"mode key 1", false, false, [] { std::vector<ScriptStep> s; tap(s, 0x02, '1', 150, 60); return s; }(), 2},
        {"click", false, false, [] { std::vector<ScriptStep> s = {stepAt(150, 60)}; click(s, 150, 60); return s; }(), 3},
        {"a key held when it came", true, false,
         [] {
             std::vector<ScriptStep> s = {stepAt(150, 60)};
             ScriptStep up = stepAt(150, 60);
             up.keys = {keyRelease(0x39)};
             s.push_back(up);
             tap(s, 0x1E, 'a', 150, 60);
             return s;
         }(), 4},
        {"the press that was held when it came", false, true,
         [] {
             std::vector<ScriptStep> s = {stepAt(150, 60, MouseLeft), stepAt(150, 60)};
             click(s, 150, 60);
             return s;
         }(), 4},
    };
    for (const auto& c : cases) {
        headlessClearFrames();
        labelledKeysClear();
        if (c.keyHeldBefore) keyboardHandler(0x39);  // Space went down before the box
        mouseX = 150;
        mouseY = 60;
        mouseButtons = c.buttonHeldBefore ? MouseLeft : 0;
        std::vector<ScriptStep> s = c.steps;
        s.push_back(stepAt(150, 60));  // must not be needed
        headlessScript(s);
        showMessage(MessageNoTarget);
        EXPECT_EQ(headlessStepsLeft(), s.size() - c.stepsUsed) << c.name;
        EXPECT_EQ(isKeyDown(KeyBits, ScanEscape), 0) << c.name << ": Escape would end the editor";
        LabelledKey key;
        EXPECT_FALSE(takeLabelledKey(key)) << c.name << ": the key would act in the editor";
        ASSERT_FALSE(headlessFrames().empty());
        // The pointer moves over the box (the fixture's pointer is colour 15).
        const std::vector<uint8_t>& first = headlessFrames().front().pixels;
        EXPECT_EQ(first[61 * 320 + 151], 15) << c.name;
        std::vector<uint8_t> without = first;
        for (int y = 60; y < 67; y++)
            for (int x = 150; x < 158; x++) without[y * 320 + x] = 12;
        EXPECT_TRUE(frameShowsMessage(without, MessageNoTarget)) << c.name;
    }
}

TEST(DialogMessages, FitTheBoxInTheFontsCharacters) {
    std::vector<uint8_t> font = makeFont();
    for (const char* m : {MessageNoTarget, MessageNoObjects, MessageNoRoute, MessageNotPlainName, MessageCannotRead,
                          MessageNotMission, MessageNotSaved, MessageNoName, MessageNameTooLong, MessageNotMapName,
                          MessageHiddenName, MessageHowToGoOn, QuestionReplaceFile, QuestionOpenAnyway}) {
        for (const char* c = m; *c; c++) EXPECT_NE(glyphIndex(static_cast<uint8_t>(*c)), 0) << m << ": " << *c;
        int16_t width = 0;
        uint8_t next = 0;
        measureText(font.data(), m, static_cast<int>(std::strlen(m)), 1, width, next);
        EXPECT_LE(width, 216) << m;  // inside the one-pixel border, with a pixel to spare each side
    }
}

// A loaded briefing line of 99 characters is drawn cut at the field's edge,
// also while it is edited; it can only be shortened, and Enter keeps it whole.
TEST_F(DialogTest, ALongBriefingLineIsCutAtTheFieldsEdge) {
    const std::string loaded(99, 'W');
    const struct {
        const char* what;
        std::string typed;  // into line 1; "" opens no field
        size_t length;      // of line 1 afterwards
    } cases[] = {
        {"shown", "", 99},
        {"Enter", "\r", 99},
        {"a letter more", "A\r", 99},
        {"two letters less", "\b\b\r", 97},
    };
    for (const auto& c : cases) {
        std::snprintf(mission.briefingLine1, sizeof mission.briefingLine1, "%s", loaded.c_str());
        std::snprintf(mission.briefingLine2, sizeof mission.briefingLine2, "%s", loaded.c_str());
        std::fill(frame.begin(), frame.end(), 0);
        std::vector<ScriptStep> s;
        if (!c.typed.empty()) clickAndType(s, 100, 83, c.typed);
        click(s, SettingsOkX, SettingsOkY);
        runSettings(s);
        EXPECT_EQ(std::strlen(mission.briefingLine1), c.length) << c.what;
        EXPECT_EQ(std::strlen(mission.briefingLine2), 99u) << c.what;
        for (const CapturedFrame& f : headlessFrames()) {
            int inside = 0, beyond = 0;
            for (int y = 79; y < 96; y++)
                for (int x = 0; x < 320; x++) {
                    const bool ink = f.pixels[y * 320 + x] == Ink;
                    (x <= 247 ? inside : beyond) += ink;
                }
            EXPECT_GT(inside, 0) << c.what;
            EXPECT_EQ(beyond, 0) << c.what << ": drawn past the field";
        }
        // Shown, not edited, both lines stop at the tinted line's edge.
        if (!c.typed.empty()) continue;
        int beyondTint = 0;
        for (int y = 79; y < 96; y++)
            for (int x = 242; x < 320; x++) beyondTint += headlessFrames().back().pixels[y * 320 + x] == Ink;
        EXPECT_EQ(beyondTint, 0);
    }
}
