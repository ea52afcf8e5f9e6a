// The help's pages: a click turns them in turn, any key closes the help.
#include "../resources/resource_fixture.h"
#include "dialog_fixture.h"
#include "dialogs/dialogs.h"

using namespace dialogtest;

namespace {

// Two 4 x 2 pages with clear (colour-0) pixels in different places.
const std::vector<uint8_t> firstPage = {5, 0, 5, 5, 5, 5, 0, 5};
const std::vector<uint8_t> secondPage = {0, 6, 6, 6, 6, 0, 6, 0};
const std::vector<uint8_t> checkPage = {7, 7, 0, 7, 0, 7, 7, 7};

class HelpTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        useArchive({{"HELPPI", picture(4, 2, -1, firstPage)},
                    {"HELPPI2", picture(4, 2, -1, secondPage)},
                    {"HELPPI4", picture(4, 2, -1, checkPage)}});
        std::fill(frame.begin(), frame.end(), 99);
    }
    // The editor's frame (all 99) with a page over it at (3, 30).
    static std::vector<uint8_t> withPage(const std::vector<uint8_t>& page) {
        std::vector<uint8_t> f(FrameSize, 99);
        for (int y = 0; y < 2; y++)
            for (int x = 0; x < 4; x++)
                if (page[y * 4 + x] != 0) f[(30 + y) * 320 + 3 + x] = page[y * 4 + x];
        return f;
    }
};

// The help waits by turns for the platform's events and for the mouse; the
// scripted platform takes a step at each, so every state is given for two.
void twice(std::vector<ScriptStep>& s, ScriptStep step) {
    s.push_back(step);
    s.push_back(step);
}

// A key pressed (its release comes later, as the program sees a real one).
ScriptStep keyStep(uint8_t scan, uint8_t character = 0) {
    ScriptStep s = stepAt(100, 100);
    s.keys = {keyPress(scan, character)};
    return s;
}

TEST_F(HelpTest, AClickTurnsThePageAndAnyKeyCloses) {
    // With the keyboard handler in (F1 in the editor) and out (at start-up).
    for (bool handler : {true, false}) {
        if (handler)
            installKeyboardHandler();
        else
            removeKeyboardHandler();
        headlessClearFrames();
        std::fill(frame.begin(), frame.end(), 99);
        std::vector<ScriptStep> s;
        twice(s, stepAt(100, 100));
        twice(s, stepAt(100, 100, MouseLeft));  // the keys' page
        twice(s, stepAt(100, 100));
        twice(s, stepAt(200, 150, MouseLeft));  // the mission check's page
        twice(s, stepAt(200, 150));
        twice(s, stepAt(200, 150, MouseLeft));  // back to the first, the button held...
        twice(s, stepAt(200, 150, MouseLeft));  // ...turning it once only
        s.push_back(keyStep(0x1E, 'a'));
        s.push_back(stepAt(100, 100));  // not needed: the key closed the help
        headlessScript(s);
        showHelp();
        EXPECT_EQ(headlessStepsLeft(), 1u) << handler;
        const std::vector<CapturedFrame>& frames = headlessFrames();
        ASSERT_EQ(frames.size(), 4u) << handler;
        EXPECT_TRUE(frames[0].pixels == withPage(firstPage)) << handler;
        EXPECT_TRUE(frames[1].pixels == withPage(secondPage)) << "the first page does not show through";
        EXPECT_TRUE(frames[2].pixels == withPage(checkPage)) << handler;
        EXPECT_TRUE(frames[3].pixels == withPage(firstPage)) << handler;
        EXPECT_TRUE(std::vector<uint8_t>(frame) == withPage(firstPage)) << "the page shown stays in the frame";
    }
    installKeyboardHandler();
}

TEST_F(HelpTest, AButtonHeldWhenItOpensTurnsNothingAndEscapeDoesNotQuit) {
    mouseButtons = MouseLeft;
    mouseX = 10;
    headlessScript({stepAt(100, 100, MouseLeft), stepAt(100, 100, MouseLeft), keyStep(ScanEscape, 27)});
    showHelp();
    EXPECT_EQ(headlessFrames().size(), 1u);
    EXPECT_EQ(isKeyDown(KeyBits, ScanEscape), 0);
    // The editor's mouse state is the one of its last frame.
    EXPECT_EQ(mouseButtons, MouseLeft);
    EXPECT_EQ(mouseX, 10);
}

}  // namespace

namespace {

TEST_F(HelpTest, ClicksTurnThroughEveryPageInTurn) {
    const std::vector<uint8_t> thirdPage = {7, 7, 0, 7, 0, 7, 7, 7};
    const std::vector<uint8_t> fourthPage = {0, 8, 8, 0, 8, 0, 0, 8};
    useArchive({{"HELPPI", picture(4, 2, -1, firstPage)},
                {"HELPPI2", picture(4, 2, -1, secondPage)},
                {"HELPPI3", picture(4, 2, -1, thirdPage)},
                {"HELPPI4", picture(4, 2, -1, fourthPage)}});
    installKeyboardHandler();
    std::vector<ScriptStep> s;
    twice(s, stepAt(100, 100));
    for (int click = 0; click < 4; click++) {
        twice(s, stepAt(100, 100, MouseLeft));
        twice(s, stepAt(100, 100));
    }
    s.push_back(keyStep(0x1E, 'a'));
    headlessScript(s);
    showHelp();
    const std::vector<CapturedFrame>& frames = headlessFrames();
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_TRUE(frames[0].pixels == withPage(firstPage));
    EXPECT_TRUE(frames[1].pixels == withPage(secondPage));
    EXPECT_TRUE(frames[2].pixels == withPage(thirdPage)) << "no earlier page shows through";
    EXPECT_TRUE(frames[3].pixels == withPage(fourthPage));
    EXPECT_TRUE(frames[4].pixels == withPage(firstPage));
}

}  // namespace
