#include "graphics/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "../resources/resource_fixture.h"
#include "devices/keyboard.h"
#include "devices/platform.h"
#include "devices/platform_headless.h"
#include "graphics/frame.h"
#include "resources/pictures.h"

namespace {

// The editor's font metrics; glyph k has its top row in colour k + 10.
class Text : public ::testing::Test {
protected:
    void SetUp() override {
        useArchive({{"FONT", fontResource()}});
        ASSERT_EQ(loadFont(&font, "font"), 0);
        frame.assign(FrameSize, 0);
    }
    void TearDown() override {
        std::free(font);
        setResourceFile("");
    }
    // The first column of row y holding a non-zero pixel, or -1.
    int firstInk(int y) const {
        for (int x = 0; x < FrameWidth; x++)
            if (frame[y * FrameWidth + x] != 0) return x;
        return -1;
    }
    uint8_t* font = nullptr;
    std::vector<uint8_t> frame;
};

constexpr uint8_t AColour = 1 + 10, BColour = 2 + 10;

}  // namespace

TEST(TextAlphabet, GlyphIndexAndFontCase) {
    const std::pair<int, int> indices[] = {{' ', 1},  {'A', 2},  {'Z', 27}, {'0', 28}, {'9', 37}, {'!', 38},
                                           {'?', 56}, {142, 57}, {153, 59}, {'~', 60}, {'&', 61}, {'@', 62},
                                           {'$', 63}, {'a', 0},  {0, 0},    {'*', 0},  {132, 0},  {255, 0}};
    for (auto [c, p] : indices) EXPECT_EQ(glyphIndex(static_cast<uint8_t>(c)), p) << c;
    const std::pair<int, int> cases[] = {{'a', 'A'}, {'z', 'Z'}, {132, 142}, {134, 143}, {148, 153}, {'A', 'A'},
                                         {'{', '{'}, {'`', '`'}, {0, 0},     {300, 300}, {133, 133}};
    for (auto [in, out] : cases) {
        uint16_t key = static_cast<uint16_t>(in);
        toFontCase(key);
        EXPECT_EQ(key, out) << in;
    }
}

TEST_F(Text, MeasuresAdvancesAndSkipsCharactersWithoutGlyphs) {
    struct Case {
        const char* text;
        int n;
        int width;
        int next;  // -1: left as it was
    } cases[] = {
        {"AB", 2, 9, -1},   // (4 + 1) + (3 + 1); the NUL has no glyph
        {"AB", 1, 5, 4},    // B's advance comes next
        {"AB", 0, 0, 5},
        {"AaB", 3, 9, -1},  // lower case has no glyph
        {"A@$B", 4, 9, -1}, // nor have @ and $ in a 61-glyph font
        {"A@", 1, 5, -1},
        {"M ", 2, 11, -1},
        {"A", 5, 5, -1},    // n past the end stops at the end
    };
    for (const Case& c : cases) {
        int16_t width = -1;
        uint8_t next = 77;
        measureText(font, c.text, c.n, 1, width, next);
        EXPECT_EQ(width, c.width) << c.text << " " << c.n;
        EXPECT_EQ(next, c.next < 0 ? 77 : c.next) << c.text << " " << c.n;
    }
}

TEST_F(Text, AlignsByTheMeasuredWidth) {
    const std::pair<uint8_t, int> cases[] = {{0, 160}, {1, 156}, {2, 151}, {9, 151}};
    for (auto [align, start] : cases) {
        frame.assign(FrameSize, 0);
        drawText(160, 50, frame.data(), font, "AB", align, 1);
        EXPECT_EQ(firstInk(50), start) << int(align);
        EXPECT_EQ(frame[50 * FrameWidth + start], AColour);
        EXPECT_EQ(frame[50 * FrameWidth + start + 3], AColour);
        EXPECT_EQ(frame[50 * FrameWidth + start + 4], 0);  // the spacing column
        EXPECT_EQ(frame[50 * FrameWidth + start + 5], BColour);
        EXPECT_EQ(frame[50 * FrameWidth + start + 8], 0);
    }
    // With a negative spacing the width is negative too and its half is still
    // rounded down: "AB" at spacing -5 is -3 wide, so it starts at 160 + 2.
    frame.assign(FrameSize, 0);
    drawText(160, 50, frame.data(), font, "AB", 1, -5);
    EXPECT_EQ(frame[50 * FrameWidth + 165], AColour);
    EXPECT_EQ(firstInk(50), 161);  // B, one pixel left of A's start
    frame.assign(FrameSize, 0);
    drawText(10, 10, frame.data(), font, "lower case", 0, 1);
    drawText(10, 10, frame.data(), font, "@$", 1, 1);
    EXPECT_EQ(frame, std::vector<uint8_t>(FrameSize, 0));
}

TEST_F(Text, NumbersDrawLikeTheirDigits) {
    for (int n : {0, 9, 10, 99, 100, 9999, 10000, 32767}) {
        frame.assign(FrameSize, 0);
        drawNumber(20, 30, frame.data(), font, static_cast<int16_t>(n), 1);
        std::vector<uint8_t> expected(FrameSize, 0);
        drawText(20, 30, expected.data(), font, std::to_string(n).c_str(), 0, 1);
        EXPECT_EQ(frame, expected) << n;
        EXPECT_EQ(frame[30 * FrameWidth + 20], 27 + (std::to_string(n)[0] - '0') + 10) << n;
    }
    // A font without digit glyphs draws nothing rather than reading past its end.
    useArchive({{"SMALL", fontResource(20)}});
    uint8_t* small = nullptr;
    ASSERT_EQ(loadFont(&small, "SMALL"), 0);
    frame.assign(FrameSize, 0);
    drawNumber(20, 30, frame.data(), small, 12345, 1);
    EXPECT_EQ(frame, std::vector<uint8_t>(FrameSize, 0));
    std::free(small);
}

namespace {

ScriptKey extendedKey(uint8_t scan) { return keyPress(scan, 0, true); }
ScriptKey charKey(uint8_t c) { return keyPress(0x1E, c); }

// Each console read pumps the headless machine once; one step per key keeps it simple.
void scriptKeys(const std::vector<ScriptKey>& keys) {
    std::vector<ScriptStep> steps;
    for (const ScriptKey& k : keys) {
        ScriptStep s = stepAt(0, 0);
        s.keys = {k};
        steps.push_back(s);
    }
    headlessScript(steps);
}

constexpr uint8_t Home = 71, Left = 75, Right = 77, End = 79, Delete = 83;
const ScriptKey Enter = keyPress(0x1C, 13), Escape = keyPress(0x01, 27), Backspace = keyPress(0x0E, 8);

}  // namespace

TEST_F(Text, FieldEditsWithItsKeysAndKeepsItsLimits) {
    std::vector<ScriptKey> thirteen(13, charKey('I'));
    thirteen.push_back(Enter);
    struct Case {
        const char* name;
        const char* initial;
        std::vector<ScriptKey> keys;
        int maxLength;
        int maxWidth;
        const char* result;
    } cases[] = {
        {"typed lower case", "", {charKey('a'), charKey('b'), Enter}, 12, 47, "AB"},
        {"umlaut", "", {charKey(132), charKey(134), charKey(148), Enter}, 12, 47, "\x8E\x8F\x99"},
        {"backspace at start", "AB", {extendedKey(Home), Backspace, Enter}, 12, 47, "AB"},
        {"delete at end", "AB", {extendedKey(Delete), Enter}, 12, 47, "AB"},
        {"home delete", "ABC", {extendedKey(Home), extendedKey(Delete), Enter}, 12, 47, "BC"},
        {"backspace", "ABC", {Backspace, Backspace, Enter}, 12, 47, "A"},
        {"left inserts before", "AB", {extendedKey(Left), charKey('x'), Enter}, 12, 47, "AXB"},
        {"left stops at start", "AB", {extendedKey(Home), extendedKey(Left), charKey('x'), Enter}, 12, 47, "XAB"},
        // Right stops once the text before the cursor is 47 wide: after eight Ms (48).
        {"right stops at width", "MMMMMMMMMA",
         {extendedKey(Home), extendedKey(Right), extendedKey(Right), extendedKey(Right), extendedKey(Right),
          extendedKey(Right), extendedKey(Right), extendedKey(Right), extendedKey(Right), extendedKey(Right),
          extendedKey(Right), extendedKey(Delete), Enter},
         12, 47, "MMMMMMMMA"},
        {"right stops at end", "AB",
         {extendedKey(Home), extendedKey(Right), extendedKey(Right), extendedKey(Right), charKey('x'), Enter}, 12, 47,
         "ABX"},
        {"end", "AB", {extendedKey(Home), extendedKey(End), charKey('c'), Enter}, 12, 47, "ABC"},
        {"escape restores", "ABC", {charKey('x'), extendedKey(Home), extendedKey(Delete), Escape}, 12, 47, "ABC"},
        {"refused characters", "", {charKey('*'), charKey(0x7F), charKey(1), Enter}, 12, 47, ""},
        {"at and dollar", "", {charKey('@'), charKey('$'), Enter}, 12, 47, "@$"},
        {"thirteenth refused", "", thirteen, 12, 999, "IIIIIIIIIIII"},
        // 46 pixels wide: one more is accepted however wide, then no more.
        {"width tested before", "MMMMMMMII", {charKey('W'), charKey('I'), Enter}, 40, 47, "MMMMMMMIIW"},
        // A key without a character whose scan code is 13 or 27 does not end the field.
        {"scan 13 and 27", "", {extendedKey(13), extendedKey(27), charKey('q'), Enter}, 12, 47, "Q"},
    };
    for (const Case& c : cases) {
        headlessInstall();
        scriptKeys(c.keys);
        installKeyboardHandler();
        KeyBits[3] = 0xFF;
        char buffer[64];
        std::memset(buffer, 'Z', sizeof buffer);
        std::strcpy(buffer, c.initial);
        EXPECT_EQ(editTextField(10, 20, 4, 7, frame.data(), font, buffer, c.maxLength, c.maxWidth, 90, 190, 1), 0);
        EXPECT_STREQ(buffer, c.result) << c.name;
        EXPECT_EQ(buffer[c.maxLength + 1], 'Z') << c.name;
        // One redraw on entry and one for each key read (an extended key is one key).
        EXPECT_EQ(headlessFrames().size(), c.keys.size() + 1) << c.name;
        EXPECT_EQ(headlessStepsLeft(), 0u) << c.name;
        EXPECT_TRUE(keyboardHandlerInstalled()) << c.name;
        EXPECT_EQ(KeyBits[3], 0) << c.name;
    }
}

TEST_F(Text, FieldDrawsItsBoxAndACursorAsWideAsTheCharacterUnderIt) {
    headlessInstall();
    scriptKeys({extendedKey(Home), Enter});
    char buffer[16] = "AB";
    const int x = 100, y = 40;
    editTextField(x, y, 4, 7, frame.data(), font, buffer, 12, 47, 90, 190, 1);
    const auto& frames = headlessFrames();
    ASSERT_EQ(frames.size(), 3u);
    auto pixel = [&](size_t f, int px, int py) { return frames[f].pixels[py * FrameWidth + px]; };
    // On entry the cursor sits behind the text: a bar 4 wide (the space glyph) at x + 9.
    for (int px = x + 9; px < x + 13; px++) EXPECT_EQ(pixel(0, px, y + 1), 190) << px;
    EXPECT_EQ(pixel(0, x + 13, y + 1), 90);
    // Box: x - 1 .. x + 47 + 8 - 1, rows y - 1 .. y + 6; the bar leaves the last row.
    EXPECT_EQ(pixel(0, x - 1, y - 1), 90);
    EXPECT_EQ(pixel(0, x + 54, y + 6), 90);
    EXPECT_EQ(pixel(0, x + 55, y + 6), 0);
    EXPECT_EQ(pixel(0, x - 2, y), 0);
    EXPECT_EQ(pixel(0, x + 9, y + 6), 90);
    // After Home the bar is under "A": its width plus the spacing, 5.
    for (int px = x; px < x + 5; px++) EXPECT_EQ(pixel(1, px, y + 1), 190) << px;
    EXPECT_EQ(pixel(1, x + 5, y + 1), 90);
    EXPECT_EQ(pixel(1, x, y), AColour);  // the text over the bar

    // Escape gives the text back after the last redraw: the frame still shows the edit.
    headlessInstall();
    scriptKeys({charKey('b'), Escape});
    char restored[16] = "A";
    editTextField(x, y, 4, 7, frame.data(), font, restored, 12, 47, 90, 190, 1);
    EXPECT_STREQ(restored, "A");
    ASSERT_EQ(headlessFrames().size(), 3u);
    EXPECT_EQ(headlessFrames()[2].pixels[y * FrameWidth + x + 5], BColour);
}

TEST_F(Text, PromptUsesTheEditorFontAndTheBackBuffer) {
    headlessInstall();
    scriptKeys({charKey('h'), charKey('i'), Enter});
    uint8_t* savedBack = BackBuffer;
    uint8_t* savedFont = editorFont;
    BackBuffer = frame.data();
    editorFont = font;
    char buffer[46] = "";
    EXPECT_EQ(promptText(60, 79, 45, buffer), buffer);
    EXPECT_STREQ(buffer, "HI");
    EXPECT_EQ(frame[78 * FrameWidth + 59], 90);
    EXPECT_EQ(frame[85 * FrameWidth + 60 + 4 * 45 + 7], 90);
    EXPECT_EQ(frame[85 * FrameWidth + 60 + 4 * 45 + 8], 0);
    EXPECT_EQ(frame[84 * FrameWidth + 60 + 9], 190);  // the bar behind "HI", rows y .. y + 5
    EXPECT_EQ(frame[85 * FrameWidth + 60 + 9], 90);

    frame.assign(FrameSize, 0);
    drawLabel(5, 5, "AB");
    drawValue(5, 15, 42);
    EXPECT_EQ(frame[5 * FrameWidth + 5], AColour);
    EXPECT_EQ(frame[5 * FrameWidth + 10], BColour);
    EXPECT_EQ(frame[15 * FrameWidth + 5], 27 + 4 + 10);
    EXPECT_EQ(frame[15 * FrameWidth + 10], 27 + 2 + 10);  // "4" is 4 wide, then one pixel
    BackBuffer = savedBack;
    editorFont = savedFont;
}
