#include <gtest/gtest.h>

#include <vector>

#include "devices/keyboard.h"
#include "devices/platform.h"
#include "devices/platform_headless.h"
#include "devices/sdl_input.h"

namespace {

TEST(SdlKeys, SetOneCodes) {
    struct Case {
        SDL_Scancode sc;
        uint8_t code;
        bool extended;
    } cases[] = {
        {SDL_SCANCODE_A, 0x1E, false},          {SDL_SCANCODE_Z, 0x2C, false},
        {SDL_SCANCODE_M, 0x32, false},          {SDL_SCANCODE_1, 0x02, false},
        {SDL_SCANCODE_0, 0x0B, false},          {SDL_SCANCODE_F1, 0x3B, false},
        {SDL_SCANCODE_F10, 0x44, false},        {SDL_SCANCODE_F12, 0x58, false},
        {SDL_SCANCODE_ESCAPE, 0x01, false},     {SDL_SCANCODE_RETURN, 0x1C, false},
        {SDL_SCANCODE_KP_ENTER, 0x1C, true},    {SDL_SCANCODE_BACKSPACE, 0x0E, false},
        {SDL_SCANCODE_UP, 0x48, true},          {SDL_SCANCODE_KP_8, 0x48, false},
        {SDL_SCANCODE_LEFT, 0x4B, true},        {SDL_SCANCODE_HOME, 0x47, true},
        {SDL_SCANCODE_END, 0x4F, true},         {SDL_SCANCODE_DELETE, 0x53, true},
        {SDL_SCANCODE_LCTRL, 0x1D, false},      {SDL_SCANCODE_RCTRL, 0x1D, true},
        {SDL_SCANCODE_LSHIFT, 0x2A, false},     {SDL_SCANCODE_RSHIFT, 0x36, false},
        {SDL_SCANCODE_RALT, 0x38, true},        {SDL_SCANCODE_KP_DIVIDE, 0x35, true},
        {SDL_SCANCODE_APOSTROPHE, 0x28, false},  // where the a with diaeresis is
        {SDL_SCANCODE_SEMICOLON, 0x27, false},   // o with diaeresis
        {SDL_SCANCODE_LEFTBRACKET, 0x1A, false}, // a with ring
        {SDL_SCANCODE_APPLICATION, 0x5D, true},
    };
    for (auto& k : cases) {
        uint8_t code = 0;
        bool extended = false;
        ASSERT_TRUE(setOneCode(k.sc, code, extended)) << "scancode " << static_cast<int>(k.sc);
        EXPECT_EQ(code, k.code) << "scancode " << static_cast<int>(k.sc);
        EXPECT_EQ(extended, k.extended) << "scancode " << static_cast<int>(k.sc);
    }
    uint8_t code = 0;
    bool extended = false;
    EXPECT_FALSE(setOneCode(SDL_SCANCODE_F13, code, extended));
}

// A key press as the text field reads it: the console codes it yields.
std::vector<int> consoleCodes(SDL_Scancode sc, SDL_Keycode sym, uint16_t mod) {
    headlessInstall();
    removeKeyboardHandler();
    uint8_t code = 0;
    bool extended = false;
    if (!setOneCode(sc, code, extended)) return {};
    platformKeyEvent(code, extended, true, consoleCharacter(sym, mod));
    platformKeyEvent(code, extended, false, 0);
    std::vector<int> codes;
    while (consoleKeyWaiting()) codes.push_back(consoleReadKey());
    return codes;
}

TEST(SdlKeys, ConsoleCodes) {
    struct Case {
        SDL_Scancode sc;
        SDL_Keycode sym;
        uint16_t mod;
        std::vector<int> codes;
    } cases[] = {
        {SDL_SCANCODE_A, SDLK_a, KMOD_NONE, {'a'}},
        {SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, {'A'}},
        {SDL_SCANCODE_A, SDLK_a, KMOD_CAPS, {'A'}},
        {SDL_SCANCODE_A, SDLK_a, KMOD_RSHIFT | KMOD_CAPS, {'a'}},
        {SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, {0, 0x1E}},
        {SDL_SCANCODE_APOSTROPHE, 0xE4, KMOD_NONE, {132}},
        {SDL_SCANCODE_APOSTROPHE, 0xE4, KMOD_LSHIFT, {142}},
        {SDL_SCANCODE_LEFTBRACKET, 0xE5, KMOD_NONE, {134}},
        {SDL_SCANCODE_LEFTBRACKET, 0xE5, KMOD_CAPS, {143}},
        {SDL_SCANCODE_SEMICOLON, 0xF6, KMOD_NONE, {148}},
        {SDL_SCANCODE_SEMICOLON, 0xF6, KMOD_RSHIFT, {153}},
        {SDL_SCANCODE_1, SDLK_1, KMOD_NONE, {'1'}},
        {SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT, {'!'}},
        {SDL_SCANCODE_MINUS, SDLK_MINUS, KMOD_NONE, {'-'}},
        {SDL_SCANCODE_MINUS, SDLK_PLUS, KMOD_NONE, {'+'}},  // another layout's key
        {SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, {' '}},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, {8}},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, {13}},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, {13}},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, {27}},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, {0, 75}},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, {0, 77}},
        {SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, {0, 71}},
        {SDL_SCANCODE_END, SDLK_END, KMOD_NONE, {0, 79}},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, {0, 83}},
        {SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NUM, {'1'}},
        {SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NONE, {0, 79}},  // End without Num Lock
        {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, KMOD_NONE, {'-'}},
    };
    for (auto& k : cases)
        EXPECT_EQ(consoleCodes(k.sc, k.sym, k.mod), k.codes) << "scancode " << static_cast<int>(k.sc) << " mod " << k.mod;
}

TEST(SdlKeys, ShortcutLabelsFollowTheLayout) {
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode sc;
        uint16_t label;
    } cases[] = {
        {SDLK_z, SDL_SCANCODE_Z, 'z'},
        {SDLK_z, SDL_SCANCODE_W, 'z'},          // the Z key of a layout with Z where US has W
        {SDLK_y, SDL_SCANCODE_Z, 'y'},          // and Y where US has Z
        {SDLK_AMPERSAND, SDL_SCANCODE_1, '1'},  // a top row that types symbols unshifted
        {SDLK_3, SDL_SCANCODE_3, '3'},
        {SDLK_KP_3, SDL_SCANCODE_KP_3, 0},      // the keypad is no shortcut
        {SDLK_TAB, SDL_SCANCODE_TAB, KeyLabelTab},
        {SDLK_UP, SDL_SCANCODE_UP, KeyLabelUp},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, KeyLabelLeft},
        {SDLK_HOME, SDL_SCANCODE_HOME, KeyLabelHome},
        {SDLK_F1, SDL_SCANCODE_F1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(keyLabel(c.sym, c.sc), c.label) << "scancode " << c.sc;
    EXPECT_EQ(keyLabelMods(KMOD_LCTRL | KMOD_RSHIFT | KMOD_NUM), KeyModCtrl | KeyModShift);
    EXPECT_EQ(keyLabelMods(KMOD_RALT), KeyModAlt);
}

TEST(HeadlessKeys, LabelledPressesCarryModifiersRepeatsAndLayout) {
    headlessInstall();
    ScriptStep s = stepAt(0, 0);
    s.keys = {keyPress(0x1D), keyPress(0x2C), keyPress(0x2C), keyRelease(0x2C), keyRelease(0x1D),
              keyPress(0x48, 0, true), keyRelease(0x48, true)};
    ScriptKey french = keyPress(0x11);  // the W position, marked Z on that layout
    french.label = 'z';
    s.keys.push_back(french);
    s.wheel = 2;
    ScriptStep t = stepAt(0, 0);
    t.wheel = -3;
    headlessScript({s, t});
    int x, y, b;
    platform->mouseRead(&x, &y, &b);
    platform->mouseRead(&x, &y, &b);
    std::vector<std::pair<uint16_t, uint8_t>> got;
    LabelledKey k;
    while (takeLabelledKey(k)) got.emplace_back(k.label, k.mods);
    const std::vector<std::pair<uint16_t, uint8_t>> want = {
        {'z', KeyModCtrl}, {'z', KeyModCtrl | KeyModRepeat}, {KeyLabelUp, 0}, {'z', 0}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(takeWheelNotches(), -1);
    EXPECT_EQ(takeWheelNotches(), 0);
}

TEST(SdlMouse, WindowPositionsBecomeClampedFramePixels) {
    struct Case {
        WindowGeometry g;
        int wx, wy, fx, fy;
    } cases[] = {
        {{960, 600, 960, 600}, 0, 0, 0, 0},
        {{960, 600, 960, 600}, 959, 599, 319, 199},
        {{960, 600, 960, 600}, 482, 301, 160, 100},
        // Full screen 1280 x 1024: scale 4, black bands of 112 rows above and below.
        {{1280, 1024, 1280, 1024}, 640, 50, 160, 0},
        {{1280, 1024, 1280, 1024}, 640, 111, 160, 0},
        {{1280, 1024, 1280, 1024}, 640, 112, 160, 0},
        {{1280, 1024, 1280, 1024}, 640, 116, 160, 1},
        {{1280, 1024, 1280, 1024}, 1279, 1000, 319, 200},
        {{1000, 700, 1000, 700}, 999, 650, 320, 200},  // right of the picture: one past, as the driver's range
        {{960, 600, 960, 600}, -30, -1, 0, 0},         // outside the window while a button is held
        {{960, 600, 960, 600}, 5000, 5000, 320, 200},
        // A high-density screen: twice the pixels of the window's units.
        {{480, 300, 960, 600}, 240, 150, 160, 100},
        {{480, 300, 960, 600}, 479, 299, 319, 199},
        // 1.5 pixels per unit: the picture is drawn at scale 2 in a 645-pixel output.
        {{430, 300, 645, 450}, 2, 17, 0, 0},
        {{430, 300, 645, 450}, 427, 283, 319, 199},
    };
    for (auto& k : cases) {
        int fx = -9, fy = -9;
        frameFromWindow(k.g, k.wx, k.wy, 320, 200, fx, fy);
        EXPECT_EQ(fx, k.fx) << k.g.winW << "x" << k.g.winH << " at " << k.wx << "," << k.wy;
        EXPECT_EQ(fy, k.fy) << k.g.winW << "x" << k.g.winH << " at " << k.wx << "," << k.wy;
    }
}

TEST(SdlMouse, MovedPointerMapsBackToItsPixel) {
    const WindowGeometry geometries[] = {
        {960, 600, 960, 600}, {1280, 1024, 1280, 1024}, {480, 300, 960, 600}, {430, 300, 645, 450}, {320, 200, 320, 200}};
    for (auto& g : geometries)
        for (int fx : {0, 1, 160, 319})
            for (int fy : {0, 1, 100, 199}) {
                int wx = 0, wy = 0, bx = 0, by = 0;
                windowFromFrame(g, fx, fy, wx, wy);
                frameFromWindow(g, wx, wy, 320, 200, bx, by);
                EXPECT_EQ(bx, fx) << g.winW << "x" << g.winH << " " << fx << "," << fy;
                EXPECT_EQ(by, fy) << g.winW << "x" << g.winH << " " << fx << "," << fy;
            }
}

// The gate with events that are plain numbers, recording what it hands on.
struct GateFixture : ::testing::Test {
    InputGate<int> gate;
    std::vector<int> delivered;
    void offer(InputKind kind, int id, int event, bool holdInput = false) {
        gateOffer(gate, InputTag{kind, id}, event, [this](int e) { delivered.push_back(e); }, holdInput);
    }
    void flush() {
        gateFlush(gate, [this](int e) { delivered.push_back(e); });
    }
};

TEST_F(GateFixture, ATapInOneBatchIsSeenBeforeItsRelease) {
    // A mouse read: press, release and a move to elsewhere all arrive at once.
    offer(InputKind::ButtonDown, 1, 1);
    offer(InputKind::ButtonUp, 1, 2);
    offer(InputKind::Motion, 0, 3);
    offer(InputKind::Other, 0, 4);  // window events are never held
    EXPECT_EQ(delivered, (std::vector<int>{1, 4}));  // the program sees the press where it was made
    gateLook(gate);
    flush();
    EXPECT_EQ(delivered, (std::vector<int>{1, 4, 2, 3}));
}

TEST_F(GateFixture, InputDuringThePresentWaitsForTheNextRead) {
    // Pressed and released while the frame is shown, then a key test, then a read.
    offer(InputKind::ButtonDown, 1, 1, true);
    offer(InputKind::ButtonUp, 1, 2, true);
    offer(InputKind::KeyDown, 41, 3, true);
    EXPECT_TRUE(delivered.empty());
    flush();  // the mouse read: the press goes, its release waits
    EXPECT_EQ(delivered, (std::vector<int>{1}));
    gateLook(gate);
    flush();
    EXPECT_EQ(delivered, (std::vector<int>{1, 2, 3}));
}

TEST_F(GateFixture, KeyWaitsNeverStickBehindAHeldRelease) {
    // A click while a message box waits for a key, then a key tap: each look of
    // the wait lets the queue move on, so the key arrives after two looks.
    offer(InputKind::ButtonDown, 1, 1);
    offer(InputKind::ButtonUp, 1, 2);
    offer(InputKind::KeyDown, 41, 3);
    offer(InputKind::KeyUp, 41, 4);
    EXPECT_EQ(delivered, (std::vector<int>{1}));
    gateLook(gate);
    flush();
    EXPECT_EQ(delivered, (std::vector<int>{1, 2, 3}));
    gateLook(gate);
    flush();
    EXPECT_EQ(delivered, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(gate.held.empty());
    // A release whose press was looked at goes at once.
    offer(InputKind::KeyDown, 41, 5);
    gateLook(gate);
    offer(InputKind::KeyUp, 41, 6);
    EXPECT_EQ(delivered.back(), 6);
}

}  // namespace
