#include <sys/stat.h>

#include <cstdio>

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

// Runs the editor's file selector on a script; returns the name handed back.
std::string runSelector(const std::vector<ScriptStep>& script, uint8_t typing) {
    headlessScript(script);
    char* result = fileSelector("filemenu", 50, 50, BackBuffer, cursorSprite, PointerSave, fileNameArea, 100,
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
        {150, 120, 0, 7, "M098.MAP"},  // 99 listed: the last one is the 99th
        {150, 120, 0, 8, ""},          // and nothing below it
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

TEST_F(DialogTest, ArrowHeldDownMovesOneNamePerPass) {
    makeNumbered(30);
    std::vector<ScriptStep> s;
    for (int i = 0; i < 5; i++) s.push_back(stepAt(DownX, DownY, MouseLeft));
    s.push_back(stepAt(DownX, DownY, 0));
    click(s, ListX, rowY(0));
    click(s, OkX, OkY);
    EXPECT_EQ(runSelector(s, 0), "M005.MAP");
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
        {1, "abc\x1b", ""},                     // Escape gives back the name as it was
        {1, "a/b\r", "A/B"},                    // the selector hands back what was typed
    };
    for (const auto& c : cases) {
        std::vector<ScriptStep> s;
        clickAndType(s, NameBoxX, NameBoxY, c.typed);
        click(s, OkX, OkY);
        EXPECT_EQ(runSelector(s, c.typing), c.result) << c.typed;
        if (c.typing) {
            EXPECT_TRUE(nameBoxShows(c.result)) << c.typed;
        }
    }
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

    // A picked name left alone by the field (Escape) stays the file's name;
    // an edited one is a new name.
    for (const auto& [typed, result] : {std::pair<std::string, std::string>{"x\x1b", "abc.map"}, {"x\r", "ABC.MAPX"}}) {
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
