// A yes-or-no question in a box of its own over whatever the screen shows.
#include <cstring>
#include <string>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/platform.h"
#include "dialogs/dialogs.h"
#include "dialogs/modal.h"
#include "editor/editor.h"
#include "graphics/frame.h"
#include "graphics/text.h"

const char* const QuestionReplaceFile = "FILE EXISTS. REPLACE IT?";
const char* const QuestionOpenAnyway = "UNSAVED CHANGES WILL BE LOST. OPEN ANYWAY?";
const char* const QuestionNewAnyway = "UNSAVED CHANGES WILL BE LOST. START A NEW MISSION?";
const char* const QuestionKeys = "Y OR ENTER: YES     N OR ESC: NO";

namespace {

constexpr uint8_t Face = 12, Light = 26, Dark = 27, ButtonFace = 90;
constexpr int16_t BoxLeft = 50, BoxTop = 55, BoxRight = 270, BoxBottom = 105;  // right and bottom exclusive
constexpr int16_t TextRoom = 208;

int16_t textWidth(const char* text, int n) {
    int16_t width = 0;
    uint8_t unused = 0;
    measureText(editorFont, text, n, 1, width, unused);
    return width;
}

// Up to two lines, broken at the last space that lets the first one fit.
void splitLines(const char* text, std::string& first, std::string& second) {
    const int length = static_cast<int>(std::strlen(text));
    first = text;
    second.clear();
    if (textWidth(text, length) <= TextRoom) return;
    // Two sentences read best one a line, when both fit.
    for (int i = length - 1; i > 1; i--)
        if (text[i] == ' ' && (text[i - 1] == '.' || text[i - 1] == '?') && textWidth(text, i) <= TextRoom &&
            textWidth(text + i + 1, length - i - 1) <= TextRoom) {
            first.assign(text, i);
            second.assign(text + i + 1);
            return;
        }
    for (int i = length - 1; i > 0; i--)
        if (text[i] == ' ' && textWidth(text, i) <= TextRoom) {
            first.assign(text, i);
            second.assign(text + i + 1);
            return;
        }
}

void drawButton(const QuestionButton& b, const char* caption) {
    fillRect(BackBuffer, b.x1, b.y1, b.x2 + 1, b.y2 + 1, Dark);
    fillRect(BackBuffer, b.x1, b.y1, b.x2, b.y1 + 1, Light);
    fillRect(BackBuffer, b.x1, b.y1, b.x1 + 1, b.y2, Light);
    fillRect(BackBuffer, b.x1 + 1, b.y1 + 1, b.x2, b.y2, ButtonFace);
    drawText(static_cast<int16_t>((b.x1 + b.x2 + 1) / 2), static_cast<int16_t>(b.y1 + 3), BackBuffer, editorFont,
             caption, 1, 1);
}

bool inside(const QuestionButton& b, int16_t x, int16_t y) { return x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2; }

// The answer a key gives: 1 yes, 0 no, -1 none. Y and N go by the labels of
// the user's layout; Enter and Escape are the same keys everywhere.
int answerOfKey(int scanCode) {
    LabelledKey key;
    int answer = -1;
    while (takeLabelledKey(key)) {
        if (key.mods & (KeyModCtrl | KeyModAlt)) continue;
        if (key.label == 'y') answer = 1;
        if (key.label == 'n') answer = 0;
    }
    if (answer >= 0) return answer;
    if (scanCode == 0x1C) return 1;
    if (scanCode == ScanEscape) return 0;
    return -1;
}

}  // namespace

const QuestionButton QuestionYes = {104, 80, 150, 90};
const QuestionButton QuestionNo = {170, 80, 216, 90};

namespace {

void drawQuestionBox(const char* text) {
    fillRect(BackBuffer, BoxLeft, BoxTop, BoxRight, BoxBottom, Face);
    fillRect(BackBuffer, BoxLeft, BoxTop, BoxRight, BoxTop + 1, Light);
    fillRect(BackBuffer, BoxLeft, BoxBottom - 1, BoxRight, BoxBottom, Dark);
    fillRect(BackBuffer, BoxLeft, BoxTop, BoxLeft + 1, BoxBottom, Light);
    fillRect(BackBuffer, BoxRight - 1, BoxTop, BoxRight, BoxBottom, Dark);
    std::string first, second;
    splitLines(text, first, second);
    drawText(160, second.empty() ? 66 : 62, BackBuffer, editorFont, first.c_str(), 1, 1);
    if (!second.empty()) drawText(160, 70, BackBuffer, editorFont, second.c_str(), 1, 1);
}

}  // namespace

const QuestionButton QuestionThreeYes = {74, 80, 120, 90};
const QuestionButton QuestionThreeNo = {137, 80, 183, 90};
const QuestionButton QuestionThreeCancel = {200, 80, 246, 90};
const char* const QuestionThreeKeys = "Y OR ENTER: YES   N: NO   ESC: CANCEL";

namespace {

struct Choice {
    const QuestionButton* button;
    const char* caption;
    int answer;
};

// The question's box, its buttons and its line of keys, until a click on a
// button or an answering key; the screen then comes back as it was, so that
// what follows (the file selector) is not drawn over the question's remains.
// Y and Enter give yes, N gives no; Escape gives onEscape, or no when it is -1.
int runQuestion(const char* text, const Choice* choices, int count, const char* keys, int yes, int no,
                int onEscape) {
    ModalInput input;
    modalBegin(input, BackBuffer);
    static uint8_t under[FrameSize];
    std::memcpy(under, BackBuffer, FrameSize);
    labelledKeysClear();
    drawQuestionBox(text);
    for (int i = 0; i < count; i++) drawButton(*choices[i].button, choices[i].caption);
    drawText(160, 95, BackBuffer, editorFont, keys, 1, 1);

    int answer = -1;
    int event = ModalNothing;
    while (answer < 0) {
        event = modalPass(input, BackBuffer);
        if (event == ModalClick) {
            for (int i = 0; i < count; i++)
                if (inside(*choices[i].button, mouseX, mouseY)) answer = choices[i].answer;
        } else if (event != ModalNothing) {
            const int key = answerOfKey(event);
            answer = event == ScanEscape && onEscape >= 0 ? onEscape : key == 1 ? yes : key == 0 ? no : -1;
        }
    }
    modalEnd(BackBuffer, event);
    std::memcpy(BackBuffer, under, FrameSize);
    return answer;
}

}  // namespace

int askQuestionWithCancel(const char* text) {
    const Choice choices[] = {{&QuestionThreeYes, "YES", AnswerYes},
                              {&QuestionThreeNo, "NO", AnswerNo},
                              {&QuestionThreeCancel, "CANCEL", AnswerCancel}};
    // Escape is the safe answer here: back to the work.
    return runQuestion(text, choices, 3, QuestionThreeKeys, AnswerYes, AnswerNo, AnswerCancel);
}

bool askQuestion(const char* text) {
    const Choice choices[] = {{&QuestionYes, "YES", 1}, {&QuestionNo, "NO", 0}};
    return runQuestion(text, choices, 2, QuestionKeys, 1, 0, -1) == 1;
}
