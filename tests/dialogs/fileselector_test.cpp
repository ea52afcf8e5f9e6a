#include <sys/stat.h>

#include <cstdio>
#include <functional>

#include "../resources/resource_fixture.h"
#include "dialog_fixture.h"
#include "dialogs/dialogs.h"

using namespace dialogtest;

namespace {

std::string numberedName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "M%03d.MAP", i);
    return name;
}

void makeNumbered(int count) {
    for (int i = 0; i < count; i++) touch(numberedName(i));
}

// Runs the file selector on a script, by default where the editor puts it;
// returns the name handed back.
std::string runSelector(const std::vector<ScriptStep>& script, uint8_t typing, int16_t x0 = 50, int16_t y0 = 50) {
    headlessScript(script);
    char* result = fileSelector("filemenu", x0, y0, BackBuffer, cursorSprite, PointerSave, fileNameArea, 100,
                                editorFont, typing);
    EXPECT_EQ(result, fileNameArea[0]);
    return result;
}

// The band of the frame a list row (or the name box) occupies, as it should
// look with this text drawn over the box colour.
bool bandShows(const std::vector<uint8_t>& shown, int16_t textY, const char* text) {
    std::vector<uint8_t> expect(FrameSize, 12);
    drawText(59, textY, expect.data(), editorFont, text, 0, 1);
    for (int y = textY; y < textY + 7; y++)
        for (int x = 59; x < 115; x++)
            if (shown[y * 320 + x] != expect[y * 320 + x]) return false;
    return true;
}
bool rowShows(int row, const char* text) { return bandShows(headlessFrames().back().pixels, rowY(row), text); }
bool nameBoxShows(const char* text) { return bandShows(headlessFrames().back().pixels, 127, text); }

}  // namespace

TEST_F(DialogTest, FindMissionFilesListsAtMostCapacityLessOneSorted) {
    const struct {
        int made;
        int listed;
    } cases[] = {{0, 0}, {8, 8}, {9, 9}, {20, 20}, {150, 99}};
    for (const auto& c : cases) {
        for (auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());
        // Made in reverse, so the directory order is unlikely to be sorted already.
        for (int i = c.made - 1; i >= 0; i--) touch(numberedName(i));
        char area[100][13];
        std::memset(area, 0x55, sizeof area);
        ASSERT_EQ(findMissionFiles(area, 100), c.listed) << c.made << " files";
        for (int i = 0; i < c.listed; i++) EXPECT_EQ(std::string(area[i]), numberedName(i));
        EXPECT_EQ(static_cast<uint8_t>(area[c.listed][0]), 0x55) << "wrote past the names found";
    }
}

TEST_F(DialogTest, FindMissionFilesTakesRegularMapFilesThatFitAnEntry) {
    touch("b.map");
    touch("B.MAP");
    touch("lower.map");
    touch("Mixed.Map");
    touch("12345678.MAP");     // 12 characters: fits
    touch("123456789.MAP");    // 13: does not fit an entry, skipped
    touch("plain.txt");
    touch("almost.mapx");
    touch("mapless");
    touch(".hidden.map");      // hidden: left out
    touch(".map");
    std::filesystem::create_directory("folder.map");
    std::filesystem::create_symlink("lower.map", "link.map");      // a link to a regular file counts
    std::filesystem::create_symlink("missing.map", "broken.map");  // a dangling link does not
    char area[100][13];
    ASSERT_EQ(findMissionFiles(area, 100), 6);
    EXPECT_STREQ(area[0], "12345678.MAP");
    EXPECT_STREQ(area[1], "B.MAP");  // sorted as shown, in capitals
    EXPECT_STREQ(area[2], "b.map");
    EXPECT_STREQ(area[3], "link.map");
    EXPECT_STREQ(area[4], "lower.map");
    EXPECT_STREQ(area[5], "Mixed.Map");
    // A small capacity keeps one entry free for the result.
    EXPECT_EQ(findMissionFiles(area, 3), 2);
    EXPECT_EQ(findMissionFiles(area, 1), 0);
}

TEST_F(DialogTest, EmptyDirectoryOkAndCancelHandBackNothing) {
    for (int16_t button : {OkX, CancelX}) {
        std::vector<ScriptStep> s;
        click(s, ListX, rowY(0));  // picking from an empty list does nothing
        click(s, button, OkY);
        std::strcpy(fileNameArea[0], "STALE.MAP");
        EXPECT_EQ(runSelector(s, 0), "");
        EXPECT_TRUE(rowShows(0, ""));
    }
}

TEST_F(DialogTest, NineNamesScrollOneStepAndNoFurther) {
    makeNumbered(9);
    std::vector<ScriptStep> s;
    click(s, OkX, OkY);
    runSelector(s, 0);
    for (int row = 0; row < 9; row++) EXPECT_TRUE(rowShows(row, numberedName(row).c_str())) << row;

    s.clear();
    click(s, DownX, DownY);
    click(s, OkX, OkY);
    EXPECT_EQ(runSelector(s, 0), "");
    for (int row = 0; row < 8; row++) EXPECT_TRUE(rowShows(row, numberedName(row + 1).c_str())) << row;
    EXPECT_TRUE(rowShows(8, "")) << "the ninth row stays empty";

    // More steps down change nothing: the first row still picks the second name.
    s.clear();
    for (int i = 0; i < 4; i++) click(s, DownX, DownY);
    click(s, ListX, rowY(0));
    click(s, ListX, rowY(8));  // nothing on the ninth row now
    click(s, OkX, OkY);
    EXPECT_EQ(runSelector(s, 0), "M001.MAP");
}

TEST_F(DialogTest, ScrollingPicksTheNameOnTheRow) {
    const struct {
        int names;
        int downs;
        int ups;
        int row;
        const char* picked;
    } cases[] = {
        {8, 3, 0, 0, "M000.MAP"},    // eight names or fewer: the arrows do nothing
        {8, 0, 2, 7, "M007.MAP"},
        {20, 3, 0, 0, "M003.MAP"},   // after three steps down, the fourth name
        {20, 5, 2, 0, "M003.MAP"},   // up again
        {20, 0, 0, 9, "M009.MAP"},   // the hit row below the ninth picks the tenth name
        {150, 200, 0, 7, "M149.MAP"},  // every name listed: the last one is the 150th
        {150, 200, 0, 8, ""},          // and nothing below it
    };
    for (const auto& c : cases) {
        for (auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());
        makeNumbered(c.names);
        std::vector<ScriptStep> s;
        for (int i = 0; i < c.downs; i++) click(s, DownX, DownY);
        for (int i = 0; i < c.ups; i++) click(s, UpX, UpY);
        click(s, ListX, static_cast<int16_t>(c.row == 9 ? 124 : rowY(c.row)));
        click(s, OkX, OkY);
        EXPECT_EQ(runSelector(s, 0), c.picked) << c.names << " names, " << c.downs << " down, row " << c.row;
    }
}

// An arrow moves one name at its press, then one more every six timer ticks
// while it is held, however many passes the dialog runs meanwhile.
TEST_F(DialogTest, ArrowsMoveOneNamePerClickAndSixTicksPerNameWhileHeld) {
    makeNumbered(30);
    auto held = [](std::vector<ScriptStep>& s, int16_t x, int16_t y, int passes, int ticksEach) {
        for (int i = 0; i < passes; i++) s.push_back(stepAt(x, y, MouseLeft, i == 0 ? 0 : ticksEach));
        s.push_back(stepAt(x, y, 0));
    };
    const struct {
        const char* name;
        std::function<void(std::vector<ScriptStep>&)> press;
        const char* first;  // the name on the first row afterwards
    } cases[] = {
        {"a click of ten passes within five ticks", [&](auto& s) { held(s, DownX, DownY, 10, 0); }, "M001.MAP"},
        {"two clicks", [&](auto& s) { click(s, DownX, DownY); click(s, DownX, DownY); }, "M002.MAP"},
        {"held 5 ticks", [&](auto& s) { held(s, DownX, DownY, 6, 1); }, "M001.MAP"},
        {"held 6 ticks", [&](auto& s) { held(s, DownX, DownY, 7, 1); }, "M002.MAP"},
        {"held 18 ticks", [&](auto& s) { held(s, DownX, DownY, 19, 1); }, "M004.MAP"},
        {"down 3 clicks, then up held 12 ticks", [&](auto& s) {
             for (int i = 0; i < 3; i++) click(s, DownX, DownY);
             held(s, UpX, UpY, 5, 3);
         }, "M000.MAP"},
    };
    for (const auto& c : cases) {
        std::vector<ScriptStep> s;
        c.press(s);
        click(s, ListX, rowY(0));
        click(s, OkX, OkY);
        EXPECT_EQ(runSelector(s, 0), c.first) << c.name;
    }
}

TEST_F(DialogTest, ClickBelowShortListKeepsTheNameBox) {
    makeNumbered(3);
    std::vector<ScriptStep> s;
    click(s, ListX, rowY(1));
    click(s, ListX, rowY(5));
    click(s, OkX, OkY);
    EXPECT_EQ(runSelector(s, 0), "M001.MAP");
    EXPECT_TRUE(nameBoxShows("M001.MAP"));
}

TEST_F(DialogTest, NameBoxTypesOnlyWhenTypingIsAllowed) {
    const struct {
        uint8_t typing;
        std::string typed;
        const char* result;
    } cases[] = {
        {0, "abc\r", ""},                       // opening: the name box is not a field
        {1, "abc\r", "ABC"},                    // saving: typed in capitals
        {1, "iiiiiiiiiiiiiii\r", "IIIIIIIIIIII"},  // twelve characters at most, however narrow
        {1, "mmmmmmmmmmm\r", "MMMMMMMM"},       // and no wider than the box
        {1, "abc\x1b", ""},                     // Escape cancels the dialog
        {1, "a/b\r", "A/B"},                    // the selector hands back what was typed
    };
    for (const auto& c : cases) {
        std::vector<ScriptStep> s;
        clickAndType(s, NameBoxX, NameBoxY, c.typed);
        click(s, OkX, OkY);
        EXPECT_EQ(runSelector(s, c.typing), c.result) << c.typed;
        if (c.typing && c.typed.back() != '\x1b') {
            EXPECT_TRUE(nameBoxShows(c.result)) << c.typed;
        }
    }
}

// With typing allowed, keys go to the name box wherever the pointer is,
// replacing a name the box starts with; Escape cancels, typed or not. Open's
// box takes no keys.
TEST_F(DialogTest, TypedKeysGoToTheNameBoxAtOnce) {
    touch("LISTED.MAP");
    const struct {
        uint8_t typing;
        const char* initial;
        std::string typed;
        const char* result;
    } cases[] = {
        {1, nullptr, "abc", "ABC"},
        {1, "OLD.MAP", "new", "NEW"},           // the start name is replaced
        {1, "OLD.MAP", "\b", ""},               // Backspace empties it
        {1, "OLD.MAP", "\r", "OLD.MAP"},        // Enter keeps it
        {1, "OLD.MAP", "x\ry", "XY"},           // typed on after Enter: added at the end
        {1, "OLD.MAP", "x\x1b", ""},            // Escape cancels
        {1, "OLD.MAP", "\x1b", ""},
        {0, nullptr, "abc", ""},                // Open: keys do not name a file
        {0, nullptr, "\x1b", ""},
    };
    for (const auto& c : cases) {
        std::vector<ScriptStep> s;
        click(s, ListX, rowY(3));  // below the list: the pointer away from the box
        for (const ScriptKey& k : typeText(c.typed)) {
            ScriptStep step = stepAt(ListX, rowY(3));
            step.keys = {k};
            s.push_back(step);
        }
        click(s, OkX, OkY);
        headlessScript(s);
        const std::string result = fileSelector("filemenu", 50, 50, BackBuffer, cursorSprite, PointerSave,
                                                fileNameArea, 100, editorFont, c.typing, c.initial);
        EXPECT_EQ(result, c.result) << c.typed;
        if (c.typed.find('\x1b') != std::string::npos) {
            EXPECT_GE(headlessStepsLeft(), 2u) << c.typed << ": Escape ended it before OK";
        }
        EXPECT_FALSE(consoleKeyWaiting()) << "nothing typed is left for the editor";
        EXPECT_EQ(isKeyDown(KeyBits, ScanEscape), 0);
    }
    // Typing never keeps the list from the mouse: a click on a row ends it
    // and picks the row.
    std::vector<ScriptStep> s;
    ScriptStep typing = stepAt(ListX, rowY(3));
    typing.keys = typeText("x");
    s.push_back(typing);
    click(s, ListX, rowY(0));
    click(s, OkX, OkY);
    EXPECT_EQ(runSelector(s, 1), "LISTED.MAP");
}

TEST_F(DialogTest, NamesAreShownInCapitalsAndHandedBackAsTheyAre) {
    touch("abc.map");
    touch("Mixed.Map");
    touch("ZED.MAP");
    std::vector<ScriptStep> s;
    click(s, ListX, rowY(0));
    click(s, OkX, OkY);
    EXPECT_EQ(runSelector(s, 1), "abc.map");
    EXPECT_TRUE(rowShows(0, "ABC.MAP"));
    EXPECT_TRUE(rowShows(1, "MIXED.MAP"));
    EXPECT_TRUE(nameBoxShows("ABC.MAP"));

    // Typing the name that the list shows stands for that file.
    s.clear();
    clickAndType(s, NameBoxX, NameBoxY, "mixed.map\r");
    click(s, OkX, OkY);
    EXPECT_EQ(runSelector(s, 1), "Mixed.Map");

    // A picked name edited in the field is a new name; Escape cancels the
    // dialog, whatever was picked or typed.
    for (const auto& [typed, result] : {std::pair<std::string, std::string>{"x\x1b", ""}, {"x\r", "ABC.MAPX"}}) {
        s.clear();
        click(s, ListX, rowY(0));
        clickAndType(s, NameBoxX, NameBoxY, typed);
        click(s, OkX, OkY);
        EXPECT_EQ(runSelector(s, 1), result) << typed;
    }
}

TEST_F(DialogTest, CancelAfterPickingHandsBackNothing) {
    makeNumbered(4);
    std::vector<ScriptStep> s;
    click(s, ListX, rowY(2));
    click(s, CancelX, CancelY);
    EXPECT_EQ(runSelector(s, 1), "");
}

// Every hit range, one pixel inside and one outside each edge, with the dialog
// somewhere other than the editor's (50, 50): the ranges follow (x0, y0).
TEST_F(DialogTest, HitRangesAreInclusiveAndFollowTheOrigin) {
    makeNumbered(20);
    constexpr int16_t x0 = 20, y0 = 30;
    enum Kind { List, Up, Down, Ok, Cancel, NameBox };
    const struct {
        Kind kind;
        int16_t dx, dy;
        bool hit;
    } cases[] = {
        {List, 8, 6, true},     {List, 64, 74, true},    {List, 7, 6, false},     {List, 65, 74, false},
        {List, 8, 5, false},    {List, 8, 75, false},    {Up, 72, 7, true},       {Up, 78, 12, true},
        {Up, 71, 10, false},    {Up, 79, 10, false},     {Up, 75, 6, false},
        {Down, 72, 74, true},   {Down, 78, 79, true},    {Down, 71, 76, false},   {Down, 79, 76, false},
        {Down, 75, 80, false},  // between the arrows lies the track, which pages (tested below)   {Ok, 7, 87, true},       {Ok, 39, 95, true},
        {Ok, 6, 90, false},     {Ok, 40, 90, false},     {Ok, 20, 86, false},     {Ok, 20, 96, false},
        {Cancel, 45, 87, true}, {Cancel, 83, 95, true},  {Cancel, 44, 90, false}, {Cancel, 84, 90, false},
        {Cancel, 60, 86, false}, {Cancel, 60, 96, false}, {NameBox, 8, 78, true}, {NameBox, 64, 84, true},
        {NameBox, 7, 80, false}, {NameBox, 65, 80, false}, {NameBox, 30, 77, false}, {NameBox, 30, 85, false},
    };
    auto at = [](std::vector<ScriptStep>& s, int16_t dx, int16_t dy) { click(s, x0 + dx, y0 + dy); };
    for (const auto& c : cases) {
        const int16_t x = x0 + c.dx, y = y0 + c.dy;
        std::vector<ScriptStep> s;
        std::string expect;
        switch (c.kind) {
            case List:  // row (y - y0 - 5) / 7 of the list
                click(s, x, y);
                at(s, 23, 91);
                expect = c.hit ? numberedName((c.dy - 5) / 7) : "";
                break;
            case Down:
                click(s, x, y);
                at(s, 30, 9);
                at(s, 23, 91);
                expect = numberedName(c.hit ? 1 : 0);
                break;
            case Up:
                at(s, 75, 76);
                click(s, x, y);
                at(s, 30, 9);
                at(s, 23, 91);
                expect = numberedName(c.hit ? 0 : 1);
                break;
            case Ok:
                at(s, 30, 9);
                click(s, x, y);
                at(s, 64, 91);  // Cancel, if that was not OK
                expect = c.hit ? numberedName(0) : "";
                break;
            case Cancel:
                at(s, 30, 9);
                click(s, x, y);
                at(s, 23, 91);  // OK, if that was not Cancel
                expect = c.hit ? "" : numberedName(0);
                break;
            case NameBox:  // a hit opens the field (its colour 90), which OK ends
                click(s, x, y);
                at(s, 23, 91);
                expect = "";
                break;
        }
        headlessClearFrames();
        EXPECT_EQ(runSelector(s, 1, x0, y0), expect) << "kind " << c.kind << " at +" << c.dx << ",+" << c.dy;
        if (c.kind == NameBox) {
            bool field = false;
            for (const CapturedFrame& f : headlessFrames()) field = field || f.pixels[(y0 + 80) * 320 + x0 + 40] == 90;
            EXPECT_EQ(field, c.hit) << "name box at +" << c.dx << ",+" << c.dy;
        }
    }
    // The rows' hit bands are 7 pixels, from y0 + 5 on.
    const int16_t rowEdges[][2] = {{11, 0}, {12, 1}, {67, 8}, {68, 9}};
    for (const auto& e : rowEdges) {
        std::vector<ScriptStep> s;
        at(s, 30, e[0]);
        at(s, 23, 91);
        EXPECT_EQ(runSelector(s, 0, x0, y0), numberedName(e[1])) << "list at +" << e[0];
    }
}

// The picture is drawn once, opaque; each pass then clears the name box and
// the list box, draws rows n..0 and the name, and only after that looks at
// the mouse, so a pick shows in the name box from the next frame on.
TEST_F(DialogTest, EachPassPaintsTheBoxesOverThePictureBeforeTheClicks) {
    makeNumbered(10);
    constexpr int16_t x0 = 20, y0 = 30;
    std::vector<uint8_t> pixels(88 * 101, 7);
    pixels[0] = 0;  // opaque: colour 0 is drawn too
    useArchive({{"FILEMENU", picture(88, 101, -1, pixels)}});
    std::fill(frame.begin(), frame.end(), 99);

    std::vector<ScriptStep> s = {stepAt(300, 190, 0)};
    click(s, x0 + 30, y0 + 16);  // the second row
    click(s, x0 + 64, y0 + 91);  // Cancel
    EXPECT_EQ(runSelector(s, 0, x0, y0), "");

    std::vector<uint8_t> expect(FrameSize, 99);
    for (int y = 0; y < 101; y++)
        for (int x = 0; x < 88; x++) expect[(y0 + y) * 320 + x0 + x] = pixels[y * 88 + x];
    fillRect(expect.data(), x0 + 8, y0 + 76, x0 + 65, y0 + 84, 12);
    fillRect(expect.data(), x0 + 9, y0 + 7, x0 + 65, y0 + 71, 12);
    for (int k = 0; k < 9; k++)  // nine rows of the ten names
        drawText(x0 + 9, static_cast<int16_t>(y0 + 8 + 7 * k), expect.data(), editorFont, numberedName(k).c_str(), 0, 1);
    auto same = [&](const std::vector<uint8_t>& shown, int16_t pointerX, int16_t pointerY) {
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                const bool underPointer = x >= pointerX && x < pointerX + 8 && y >= pointerY && y < pointerY + 7;
                // The scroll bar's thumb has tests of its own.
                const bool onTrack = x >= x0 + 73 && x <= x0 + 77 && y >= y0 + 13 && y <= y0 + 73;
                if (!underPointer && !onTrack && shown[y * 320 + x] != expect[y * 320 + x]) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(shown[y * 320 + x]) << ", not "
                                  << int(expect[y * 320 + x]);
                    return false;
                }
            }
        return true;
    };
    const auto& frames = headlessFrames();
    ASSERT_EQ(frames.size(), 5u);
    // A pass works on the mouse state that the previous pass's drawPointer read.
    EXPECT_TRUE(same(frames[0].pixels, 300, 190));
    EXPECT_TRUE(same(frames[1].pixels, x0 + 30, y0 + 16));
    EXPECT_TRUE(same(frames[2].pixels, x0 + 30, y0 + 16)) << "the pass that picked still shows the old name box";
    drawText(x0 + 9, y0 + 77, expect.data(), editorFont, "M001.MAP", 0, 1);
    EXPECT_TRUE(same(frames[3].pixels, x0 + 64, y0 + 91));
}

// Names that differ only in case are listed side by side, the small letters
// of each underlined, so that the two rows differ; each opens its own file.
TEST_F(DialogTest, NamesDifferingOnlyInCaseCanBeToldApart) {
    touch("b.map");
    touch("B.MAP");
    touch("Bb.map");
    for (int row : {0, 1}) {
        std::vector<ScriptStep> s;
        click(s, ListX, rowY(row));
        click(s, OkX, OkY);
        EXPECT_EQ(runSelector(s, 0), row == 0 ? "B.MAP" : "b.map");
        EXPECT_TRUE(rowShows(0, "B.MAP")) << "capitals only: nothing underlined";
        EXPECT_FALSE(rowShows(1, "B.MAP")) << "the twin must look different";
        EXPECT_TRUE(rowShows(2, "BB.MAP")) << "a name with no twin is shown as ever";
        // Row 1: a line under every letter of "b.map" but the point.
        const std::vector<uint8_t>& f = headlessFrames().back().pixels;
        const int16_t lineY = static_cast<int16_t>(rowY(1) + 5);
        const int letterX[4] = {60, 67, 72, 78};  // B, M, A, P (the point at 63)
        for (int x : letterX) EXPECT_EQ(f[lineY * 320 + x], Ink) << x;
        EXPECT_EQ(f[lineY * 320 + 63], 12) << "no line under the point";
        EXPECT_EQ(nameBoxShows("B.MAP"), row == 0) << "the name box marks the twin too";
    }
}

// While a name is typed, a click on OK ends the typing as Enter does and acts
// as OK; a click on Cancel as Cancel. Other clicks leave the field open.
TEST_F(DialogTest, ClickOnOkOrCancelEndsTheTyping) {
    const struct {
        int16_t x, y;
        const char* result;
    } cases[] = {{OkX, OkY, "ABC"}, {CancelX, CancelY, ""}, {57, 137, "ABC"}, {133, 145, ""}};
    for (const auto& c : cases) {
        std::vector<ScriptStep> s;
        clickAndType(s, NameBoxX, NameBoxY, "abc");  // no Enter
        click(s, ListX, rowY(3));                     // not a way out of the field
        click(s, c.x, c.y);
        s.push_back(escapeStep());
        EXPECT_EQ(runSelector(s, 1), c.result) << c.x << ", " << c.y;
        EXPECT_EQ(headlessStepsLeft(), 1u) << "the click ended the field and the dialog at once";
        EXPECT_TRUE(keyboardHandlerInstalled());
    }
}

// The name box can start with a name (the mission's own, for Save), ready to
// be kept with OK or Enter, or changed: it is selected, so typing replaces it
// as if the box had been empty, and End starts editing it.
TEST_F(DialogTest, NameBoxStartsWithTheGivenNameSelected) {
    touch("old.map");
    const ScriptKey end = keyPress(0x4F, 0, true);
    const struct {
        const char* initial;
        std::vector<ScriptKey> keys;  // empty: OK at once
        const char* result;
        const char* shown;
    } cases[] = {
        {"old.map", {}, "old.map", "OLD.MAP"},
        {"GONE.MAP", {}, "GONE.MAP", "GONE.MAP"},
        {"old.map", typeText("\r"), "old.map", "OLD.MAP"},
        {"old.map", typeText("new\r"), "NEW", "NEW"},
        {"old.map", typeText("\bab\r"), "AB", "AB"},
        {"old.map", [&] { std::vector<ScriptKey> k = {end, keyRelease(0x4F, true)}; auto t = typeText("x\r");
                          k.insert(k.end(), t.begin(), t.end()); return k; }(), "OLD.MAPX", "OLD.MAPX"},
    };
    for (const auto& c : cases) {
        std::vector<ScriptStep> s;
        if (!c.keys.empty()) {
            s.push_back(stepAt(NameBoxX, NameBoxY, MouseLeft));
            ScriptStep typing = stepAt(NameBoxX, NameBoxY, 0);
            typing.keys = c.keys;
            s.push_back(typing);
            s.push_back(stepAt(NameBoxX, NameBoxY, 0));
        }
        click(s, OkX, OkY);
        headlessScript(s);
        char* result = fileSelector("filemenu", 50, 50, BackBuffer, cursorSprite, PointerSave, fileNameArea, 100,
                                    editorFont, 1, c.initial);
        EXPECT_STREQ(result, c.result) << c.initial << " " << c.keys.size() << " keys";
        EXPECT_TRUE(nameBoxShows(c.shown)) << c.shown;
        if (c.keys.empty()) continue;
        // The field opens with the whole name on the cursor's bar, in the
        // field's background colour.
        bool selectionShown = false;
        for (const CapturedFrame& f : headlessFrames()) {
            int bar = 0, text = 0;
            for (int x = 59; x < 115; x++) {
                bar += f.pixels[132 * 320 + x] == 190;  // the bar's row below the letters
                text += f.pixels[128 * 320 + x] == 90 && x < 80;
            }
            selectionShown = selectionShown || (bar >= 15 && text > 0);
        }
        EXPECT_EQ(selectionShown, std::strcmp(c.initial, "old.map") == 0);
    }
}

namespace {

// The scroll bar's thumb as drawn in the last frame: its first row and its
// length, found by its colours (the dialog's face and edges) down the
// middle of the track, x0 + 75.
struct Thumb {
    int top = -1, length = 0;
};
Thumb thumbShown(int16_t x0 = 50, int16_t y0 = 50) {
    const std::vector<uint8_t>& f = headlessFrames().back().pixels;
    Thumb t;
    for (int y = y0 + 13; y <= y0 + 73; y++)
        if (const uint8_t c = f[y * 320 + x0 + 75]; c == 12 || c == 26 || c == 27) {
            if (t.top < 0) t.top = y - (y0 + 13);
            t.length++;
        }
    return t;
}

ScriptStep wheelStep(int notches) {
    ScriptStep s = stepAt(ListX, rowY(4));
    s.wheel = notches;
    return s;
}

constexpr int16_t BarX = 125;
inline int16_t trackY(int offset) { return static_cast<int16_t>(50 + 13 + offset); }

}  // namespace

// The wheel moves the list three names a notch (away from the user: up),
// never past the list's ends; the thumb is as long as the share of the list
// in view and stands where the list does.
TEST_F(DialogTest, WheelScrollsTheListAndTheThumbFollows) {
    const struct {
        int names;
        std::vector<int> notches;
        const char* first;  // on the first row afterwards
        Thumb thumb;
    } cases[] = {
        {5, {-3}, "M000.MAP", {0, 61}},      // all in view: the thumb fills the track
        {40, {}, "M000.MAP", {0, 13}},       // 9 of 41 rows: 61 * 9 / 41
        {40, {-2}, "M006.MAP", {9, 13}},     // two notches down
        {40, {-2, 1}, "M003.MAP", {5, 13}},  // and one back up
        {40, {-100}, "M032.MAP", {48, 13}},  // at the end: 8 names and the empty row
        {40, {-100, 100}, "M000.MAP", {0, 13}},
        {400, {}, "M000.MAP", {0, 7}},       // never shorter than 7 pixels
        {400, {-1000}, "M392.MAP", {54, 7}},
    };
    for (const auto& c : cases) {
        for (auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());
        makeNumbered(c.names);
        std::vector<ScriptStep> s;
        for (int n : c.notches) s.push_back(wheelStep(n));
        click(s, ListX, rowY(0));
        click(s, CancelX, CancelY);
        runSelector(s, 0);
        EXPECT_TRUE(rowShows(0, c.first)) << c.names << " names";
        const Thumb t = thumbShown();
        EXPECT_EQ(t.top, c.thumb.top) << c.names << " names, first " << c.first;
        EXPECT_EQ(t.length, c.thumb.length) << c.names << " names, first " << c.first;
    }
}

// A click on the track above or below the thumb pages the list by eight
// names; held, it pages every six ticks until the thumb reaches the pointer.
// The thumb itself drags the list along.
TEST_F(DialogTest, TrackPagesAndThumbDrags) {
    makeNumbered(40);
    const struct {
        const char* name;
        std::function<void(std::vector<ScriptStep>&)> act;
        const char* first;
    } cases[] = {
        {"a click below the thumb", [](auto& s) { click(s, BarX, trackY(40)); }, "M008.MAP"},
        {"two clicks below", [](auto& s) { click(s, BarX, trackY(40)); click(s, BarX, trackY(40)); }, "M016.MAP"},
        {"below, then above", [](auto& s) { click(s, BarX, trackY(60)); click(s, BarX, trackY(0)); }, "M000.MAP"},
        {"a click on the thumb", [](auto& s) { click(s, BarX, trackY(5)); }, "M000.MAP"},
        {"held at the bottom, 60 ticks", [](auto& s) {
             for (int i = 0; i < 11; i++) s.push_back(stepAt(BarX, trackY(60), MouseLeft, i == 0 ? 0 : 6));
             s.push_back(stepAt(BarX, trackY(60), 0));
         }, "M032.MAP"},
        {"held just below the thumb stops under the pointer", [](auto& s) {
             for (int i = 0; i < 11; i++) s.push_back(stepAt(BarX, trackY(20), MouseLeft, i == 0 ? 0 : 6));
             s.push_back(stepAt(BarX, trackY(20), 0));
         }, "M008.MAP"},
        {"the thumb dragged to the bottom", [](auto& s) {
             s.push_back(stepAt(BarX, trackY(2), MouseLeft));
             s.push_back(stepAt(BarX, trackY(30), MouseLeft));
             s.push_back(stepAt(BarX, trackY(199 - 63), MouseLeft));
             s.push_back(stepAt(BarX, trackY(199 - 63), 0));
         }, "M032.MAP"},
        {"the thumb dragged halfway", [](auto& s) {
             s.push_back(stepAt(BarX, trackY(2), MouseLeft));
             s.push_back(stepAt(BarX, trackY(26), MouseLeft));  // thumb offset 24 of 48
             s.push_back(stepAt(BarX, trackY(26), 0));
         }, "M016.MAP"},
        {"a drag that leaves the bar keeps dragging", [](auto& s) {
             s.push_back(stepAt(BarX, trackY(2), MouseLeft));
             s.push_back(stepAt(ListX, trackY(26), MouseLeft));
             s.push_back(stepAt(ListX, trackY(26), 0));
         }, "M016.MAP"},
    };
    for (const auto& c : cases) {
        std::vector<ScriptStep> s;
        c.act(s);
        click(s, CancelX, CancelY);
        runSelector(s, 0);
        EXPECT_TRUE(rowShows(0, c.first)) << c.name;
        EXPECT_TRUE(nameBoxShows("")) << c.name << ": the bar picks no name";
    }
}

// In the Open dialog a letter or digit picks the first name starting with it
// and brings it into view; the same key again picks the next such name, round
// to the first. In the Save dialog the keys are the name box's, not the list's.
TEST_F(DialogTest, LetterPicksTheNextNameStartingWithIt) {
    makeNumbered(30);
    for (const char* name : {"alpha.map", "BRAVO.MAP", "b2.map", "Beta.map", "ZULU.MAP", "7UP.MAP"}) touch(name);
    const struct {
        std::string keys;
        uint8_t typing;
        const char* result;
        const char* first;  // on the first row
    } cases[] = {
        {"b", 0, "b2.map", "B2.MAP"},
        {"bb", 0, "Beta.map", "BETA.MAP"},
        {"bbb", 0, "BRAVO.MAP", "BRAVO.MAP"},
        {"bbbb", 0, "b2.map", "B2.MAP"},
        {"z", 0, "ZULU.MAP", "M023.MAP"},  // the last name: the list stops at its end
        {"7", 0, "7UP.MAP", "7UP.MAP"},
        {"bq", 0, "b2.map", "B2.MAP"},     // no name starts with Q: nothing changes
        {"b", 1, "B", "7UP.MAP"},          // in Save the key goes to the name box; the list stays
    };
    for (const auto& c : cases) {
        std::vector<ScriptStep> s = {stepAt(0, 0)};
        s.back().keys = typeText(c.keys);
        s.push_back(stepAt(0, 0));
        click(s, OkX, OkY);
        EXPECT_EQ(runSelector(s, c.typing), c.result) << c.keys << " typing " << int(c.typing);
        EXPECT_TRUE(rowShows(0, c.first)) << c.keys;
    }
}

// With 400 names, the last, one far down and one by its letter are each a
// few actions away.
TEST_F(DialogTest, FourHundredNamesAreAllReachable) {
    makeNumbered(399);
    touch("X.MAP");
    std::vector<ScriptStep> s;
    s.push_back(stepAt(BarX, trackY(1), MouseLeft));  // drag the thumb to the bottom
    s.push_back(stepAt(BarX, 199, MouseLeft));
    s.push_back(stepAt(BarX, 199, 0));
    click(s, ListX, rowY(7));
    click(s, OkX, OkY);
    EXPECT_EQ(runSelector(s, 0), "X.MAP");

    s.clear();
    for (int i = 0; i < 4; i++) s.push_back(wheelStep(-25));  // 300 names down
    click(s, ListX, rowY(3));
    click(s, OkX, OkY);
    EXPECT_EQ(runSelector(s, 0), "M303.MAP");

    s = {stepAt(0, 0)};
    s.back().keys = typeText("x");
    s.push_back(stepAt(0, 0));
    click(s, OkX, OkY);
    EXPECT_EQ(runSelector(s, 0), "X.MAP");
}
