// A small machine for dialog tests: the headless platform, a frame, a pointer,
// a font with the stored font's glyph widths, and a scratch directory that
// the test works in.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/platform.h"
#include "devices/platform_headless.h"
#include "dialogs/dialogs.h"
#include "editor/editor.h"
#include "editor/history.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "mission/mission.h"
#include "resources/archive.h"

namespace dialogtest {

// Ink of every glyph but the space; the list box is colour 12.
constexpr uint8_t Ink = 2;

// Glyph widths in alphabet order (space, A..Z, 0..9, punctuation, Ä Å Ö ~ &).
inline std::vector<uint8_t> makeFont() {
    const uint8_t widths[61] = {4, 4, 3, 3, 3, 3, 3, 4, 4, 1, 2, 3, 3, 5, 4, 4, 4, 4, 4, 3, 3,
                                4, 3, 5, 5, 5, 4, 4, 3, 3, 3, 4, 3, 3, 3, 3, 3, 1, 3, 5, 6, 4,
                                2, 2, 3, 3, 3, 3, 3, 2, 1, 1, 2, 2, 4, 3, 4, 4, 4, 6, 5};
    const int n = 61;
    std::vector<uint8_t> font(1 + 2 * n);
    font[0] = n;
    std::vector<uint8_t> glyphs;
    for (int k = 0; k < n; k++) {
        size_t offset = glyphs.size();
        font[1 + 2 * k] = static_cast<uint8_t>(offset >> 8);
        font[2 + 2 * k] = static_cast<uint8_t>(offset & 0xFF);
        glyphs.push_back(5);
        glyphs.push_back(widths[k]);
        glyphs.push_back(0);
        for (int p = 0; p < widths[k] * 5; p++) glyphs.push_back(k == 0 ? 0 : Ink);
    }
    font.insert(font.end(), glyphs.begin(), glyphs.end());
    return font;
}

inline std::vector<uint8_t> makeCursor() {
    std::vector<uint8_t> s(3 + 56, 15);
    s[0] = 7;  // height
    s[1] = 8;  // width, low byte
    s[2] = 0;
    return s;
}

inline void touch(const std::string& name, const std::string& bytes = "") {
    std::ofstream(name, std::ios::binary) << bytes;
}
inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
inline std::vector<std::string> filesHere() {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class DialogTest : public ::testing::Test {
protected:
    std::vector<uint8_t> frame = std::vector<uint8_t>(FrameSize, 0);
    std::vector<uint8_t> save = std::vector<uint8_t>(PointerSaveSize, 0);
    std::vector<uint8_t> font = makeFont();
    std::vector<uint8_t> cursor = makeCursor();
    std::filesystem::path oldDir;
    std::filesystem::path dir;
    // The globals this fixture points at its own buffers, given back after
    // the test so that other suites never see (or free) them.
    uint8_t *savedBackBuffer = nullptr, *savedPointerSave = nullptr, *savedFont = nullptr, *savedCursor = nullptr,
            *savedSetmenu = nullptr, *savedUusimenu = nullptr;
    std::string savedResourceFile;

    void SetUp() override {
        savedBackBuffer = BackBuffer;
        savedPointerSave = PointerSave;
        savedFont = editorFont;
        savedCursor = cursorSprite;
        savedSetmenu = setmenuSprite;
        savedUusimenu = uusimenuSprite;
        savedResourceFile = resourceFilePath;
        headlessInstall();
        BackBuffer = frame.data();
        PointerSave = save.data();
        editorFont = font.data();
        cursorSprite = cursor.data();
        setmenuSprite = nullptr;
        uusimenuSprite = nullptr;
        resetMission(mission);
        historyReset();  // the mission as the test starts counts as saved
        resetEditorState();
        ASSERT_EQ(initMouse(320, 200), 1);
        mouseX = mouseY = 0;
        mouseButtons = 0;
        installKeyboardHandler();
        setTimerRate(200);
        oldDir = std::filesystem::current_path();
        char pattern[] = "/tmp/dialogs-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        std::filesystem::current_path(dir);
    }

    void TearDown() override {
        setTimerRate(0);
        BackBuffer = savedBackBuffer;
        PointerSave = savedPointerSave;
        editorFont = savedFont;
        cursorSprite = savedCursor;
        setmenuSprite = savedSetmenu;
        uusimenuSprite = savedUusimenu;
        setResourceFile(savedResourceFile.c_str());
        std::filesystem::current_path(oldDir);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Script helpers: a click is one pass with the left button down, then one up.
inline void click(std::vector<ScriptStep>& s, int16_t x, int16_t y) {
    s.push_back(stepAt(x, y, MouseLeft));
    s.push_back(stepAt(x, y, 0));
}
// A click that opens a text field: the keys arrive while the button is down,
// so the field (which reads the console) takes them before the release.
inline void clickAndType(std::vector<ScriptStep>& s, int16_t x, int16_t y, const std::string& text) {
    s.push_back(stepAt(x, y, MouseLeft));
    ScriptStep typing = stepAt(x, y, 0);
    typing.keys = typeText(text);
    s.push_back(typing);
    s.push_back(stepAt(x, y, 0));
}
inline ScriptStep escapeStep() {
    ScriptStep step = stepAt(0, 0, 0);
    step.keys = {keyPress(ScanEscape, 27), keyRelease(ScanEscape)};
    return step;
}

// A key pressed in one step and let go in the next, as a person types it.
inline void tap(std::vector<ScriptStep>& s, uint8_t scanCode, uint8_t character = 0, int16_t x = 0, int16_t y = 0) {
    ScriptStep press = stepAt(x, y, 0);
    press.keys = {keyPress(scanCode, character)};
    s.push_back(press);
    ScriptStep release = stepAt(x, y, 0);
    release.keys = {keyRelease(scanCode)};
    s.push_back(release);
}

// The ways of answering a question box.
enum class Answer { KeyY, KeyEnter, ClickYes, KeyN, KeyEscape, ClickNo };
inline bool isYes(Answer a) { return a == Answer::KeyY || a == Answer::KeyEnter || a == Answer::ClickYes; }
inline void answer(std::vector<ScriptStep>& s, Answer a) {
    switch (a) {
        case Answer::KeyY: tap(s, 0x15, 'y'); break;
        case Answer::KeyEnter: tap(s, 0x1C, 13); break;
        case Answer::KeyN: tap(s, 0x31, 'n'); break;
        case Answer::KeyEscape: tap(s, ScanEscape, 27); break;
        case Answer::ClickYes: click(s, 120, 85); break;
        case Answer::ClickNo: click(s, 200, 85); break;
    }
}

// True when any frame captured so far shows the question box's two buttons.
inline bool anyFrameShowsQuestion() {
    for (const CapturedFrame& f : headlessFrames()) {
        const auto px = [&](int x, int y) { return f.pixels[y * 320 + x]; };
        if (px(QuestionYes.x1 + 2, QuestionYes.y1 + 2) == 90 && px(QuestionNo.x2 - 2, QuestionNo.y2 - 2) == 90 &&
            px(QuestionYes.x2, QuestionYes.y2) == 27 && px(52, 57) == 12)
            return true;
    }
    return false;
}

// The editor's file selector places: dialog at (50, 50).
constexpr int16_t NameBoxX = 80, NameBoxY = 130;
constexpr int16_t ListX = 80;
inline int16_t rowY(int row) { return static_cast<int16_t>(55 + 7 * row + 3); }
constexpr int16_t UpX = 125, UpY = 60, DownX = 125, DownY = 126;
constexpr int16_t OkX = 70, OkY = 140, CancelX = 110, CancelY = 140;

// The message box as showMessage draws it, over the given frame.
inline bool frameShowsMessage(const std::vector<uint8_t>& shown, const char* text) {
    std::vector<uint8_t> expect(shown);
    fillRect(expect.data(), 50, 55, 270, 90, 12);
    fillRect(expect.data(), 50, 55, 270, 56, 26);
    fillRect(expect.data(), 50, 89, 270, 90, 27);
    fillRect(expect.data(), 50, 55, 51, 90, 26);
    fillRect(expect.data(), 269, 55, 270, 90, 27);
    drawText(160, 70, expect.data(), editorFont, text, 1, 1);
    drawText(160, 80, expect.data(), editorFont, MessageHowToGoOn, 1, 1);
    int ink = 0;
    for (int y = 55; y < 90; y++)
        for (int x = 50; x < 270; x++) ink += expect[y * 320 + x] == Ink;
    if (ink == 0) return false;  // a text that draws nothing proves nothing
    for (int y = 55; y < 90; y++)
        for (int x = 50; x < 270; x++)
            if (expect[y * 320 + x] != shown[y * 320 + x]) return false;
    return true;
}

// The lines of a message box of several lines, each centred where it
// belongs (the last at y 70, each other 8 pixels above the next), with the
// hint below them and the box's face around each.
inline bool frameShowsLines(const std::vector<uint8_t>& shown, const std::vector<std::string>& lines) {
    std::vector<std::string> all(lines);
    all.push_back(MessageHowToGoOn);
    for (size_t i = 0; i < all.size(); i++) {
        const int y = i + 1 == all.size() ? 80 : 70 - 8 * static_cast<int>(lines.size() - 1 - i);
        std::vector<uint8_t> expect(FrameSize, 12);
        drawText(160, static_cast<int16_t>(y), expect.data(), editorFont, all[i].c_str(), 1, 1);
        int16_t width = 0;
        uint8_t unused = 0;
        measureText(editorFont, all[i].c_str(), static_cast<int>(all[i].size()), 1, width, unused);
        for (int yy = y - 1; yy < y + 7; yy++)
            for (int x = 160 - width / 2 - 2; x <= 160 + width / 2 + 2; x++)
                if (shown[yy * 320 + x] != expect[yy * 320 + x]) return false;
    }
    return true;
}
inline bool anyFrameShowsLines(const std::vector<std::string>& lines) {
    for (const CapturedFrame& f : headlessFrames())
        if (frameShowsLines(f.pixels, lines)) return true;
    return false;
}
// A message with its detail, the detail broken into lines as the box breaks
// it; the lines joined again must give the whole detail, in capitals.
inline bool anyFrameShowsMessageWithDetail(const char* text, const std::string& detail) {
    char lines[MessageMaxLines - 1][MessageLineSize];
    const int count = messageLinesWithDetail(detail.c_str(), lines, MessageMaxLines - 1);
    std::vector<std::string> shown = {text};
    std::string joined;
    for (int i = 0; i < count; i++) {
        shown.push_back(lines[i]);
        joined += (i ? " " : "") + std::string(lines[i]);
    }
    std::string capitals(detail);
    for (char& c : capitals) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(joined, capitals) << "the detail is shown whole";
    return anyFrameShowsLines(shown);
}

// True when any frame captured so far shows the message box with this text.
inline bool anyFrameShowsMessage(const char* text) {
    for (const CapturedFrame& f : headlessFrames())
        if (frameShowsMessage(f.pixels, text)) return true;
    return false;
}

}  // namespace dialogtest
