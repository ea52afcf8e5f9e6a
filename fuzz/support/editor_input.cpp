#include "support/editor_input.h"

#include "devices/mouse.h"

namespace {

// Keys a user presses. Characters are what the console hands the text
// fields; ctrl wraps the key in a left Ctrl press and release.
struct KeyKind {
    uint8_t scan;
    uint8_t character;
    bool extended;
    bool ctrl;
};
const KeyKind keyTable[] = {
    {0x01, 27, false, false},                                                  // Escape
    {0x1C, 13, false, false},   {0x0E, 8, false, false},                       // Enter, Backspace
    {0x3B, 0, false, false},                                                   // F1
    {0x1E, 'A', false, false},  {0x30, 'B', false, false}, {0x2D, 'X', false, false},
    {0x02, '1', false, false},  {0x03, '2', false, false}, {0x04, '3', false, false},
    {0x05, '4', false, false},  {0x06, '5', false, false},                     // 1..5
    {0x34, '.', false, false},  {0x39, ' ', false, false}, {0x35, '/', false, false},
    {0x48, 0, true, false},     {0x50, 0, true, false},                        // Up, Down
    {0x4B, 0, true, false},     {0x4D, 0, true, false},                        // Left, Right
    {0x47, 0, true, false},     {0x4F, 0, true, false},    {0x53, 0, true, false},  // Home, End, Delete
    {0x0F, 9, false, false},                                                   // Tab
    {0x2C, 26, false, true},    {0x15, 25, false, true},                       // Ctrl+Z, Ctrl+Y
    {0x1F, 19, false, true},    {0x18, 15, false, true},                       // Ctrl+S, Ctrl+O
    {0x31, 'N', false, false},  {0x15, 'Y', false, false},                     // answers to questions
};
constexpr uint32_t KeyCount = sizeof keyTable / sizeof keyTable[0];
// The printable run of the table (A to '/'), which typing draws from.
constexpr uint32_t TypedFirst = 4, TypedCount = 11;

// Places worth clicking: the editor's controls and those of its dialogs.
struct Spot {
    int16_t x, y;
};
const Spot spots[] = {
    {20, 178}, {20, 186}, {20, 194}, {60, 178}, {110, 178},      // modes
    {120, 187}, {120, 192}, {120, 197},                          // target kinds
    {305, 10}, {305, 188},                                       // list arrows
    {305, 30}, {305, 48}, {305, 66}, {305, 84}, {305, 102}, {305, 120}, {305, 138}, {305, 156},  // list rows
    {192, 187}, {197, 187}, {180, 188}, {180, 194},              // size arrows
    {220, 190}, {220, 180}, {260, 180}, {260, 190},              // New, Settings, Open, Save
    {200, 120}, {74, 111}, {97, 111}, {100, 83}, {100, 93},      // settings: OK, time arrows, briefing
    {150, 82}, {150, 96},                                        // new mission: erase all, keep the map
    {80, 58}, {80, 65}, {80, 72}, {80, 79}, {80, 86}, {80, 93}, {80, 100}, {80, 107}, {80, 114},  // file rows
    {125, 60}, {125, 126}, {80, 130}, {70, 140}, {110, 140},     // file selector: arrows, name, OK, Cancel
};
constexpr uint32_t SpotCount = sizeof spots / sizeof spots[0];

ScriptStep stepFrom(const PointerState& p, int ticks = 0) { return stepAt(p.x, p.y, p.buttons, ticks); }

void pressAndRelease(std::vector<ScriptStep>& out, PointerState& p, uint16_t button, int holdSteps = 1) {
    p.buttons = button;
    for (int i = 0; i < holdSteps; i++) out.push_back(stepFrom(p));
    p.buttons = 0;
    out.push_back(stepFrom(p));
}

// A key goes down on one step and up on the next, as a hand does: loops that
// wait for a key look for the press as the last thing the keyboard sent.
void addKey(std::vector<ScriptStep>& out, const PointerState& p, const KeyKind& k) {
    ScriptStep down = stepFrom(p), up = stepFrom(p);
    if (k.ctrl) down.keys.push_back(keyPress(0x1D));
    down.keys.push_back(keyPress(k.scan, k.character, k.extended));
    up.keys.push_back(keyRelease(k.scan, k.extended));
    if (k.ctrl) up.keys.push_back(keyRelease(0x1D));
    out.push_back(down);
    out.push_back(up);
}

void moveTo(InputSource& in, PointerState& p, std::vector<ScriptStep>& out) {
    p.x = static_cast<int16_t>(choose(in, 320));
    p.y = static_cast<int16_t>(choose(in, 200));
    out.push_back(stepFrom(p, static_cast<int>(choose(in, 3))));
}

void clickAnywhere(InputSource& in, PointerState& p, std::vector<ScriptStep>& out) {
    p.x = static_cast<int16_t>(choose(in, 320));
    p.y = static_cast<int16_t>(choose(in, 200));
    pressAndRelease(out, p, choose(in, 4) == 0 ? MouseRight : MouseLeft);
}

void clickControl(InputSource& in, PointerState& p, std::vector<ScriptStep>& out) {
    const Spot& s = spots[choose(in, SpotCount)];
    p.x = s.x;
    p.y = s.y;
    pressAndRelease(out, p, MouseLeft);
}

void clickCell(InputSource& in, PointerState& p, std::vector<ScriptStep>& out) {
    p.x = static_cast<int16_t>(21 * choose(in, 14) + choose(in, 21));
    p.y = static_cast<int16_t>(17 * choose(in, 10) + choose(in, 17));
    pressAndRelease(out, p, choose(in, 3) == 0 ? MouseRight : MouseLeft);
}

void drag(InputSource& in, PointerState& p, std::vector<ScriptStep>& out) {
    p.buttons = choose(in, 3) == 0 ? MouseRight : MouseLeft;
    const uint32_t moves = 1 + choose(in, 8);
    for (uint32_t i = 0; i < moves; i++) {
        p.x = static_cast<int16_t>(p.x + static_cast<int>(choose(in, 43)) - 21);
        p.y = static_cast<int16_t>(p.y + static_cast<int>(choose(in, 35)) - 17);
        out.push_back(stepFrom(p));
    }
    p.buttons = 0;
    out.push_back(stepFrom(p));
}

// Held with the timer running: list and settings arrows repeat, edges scroll.
void hold(InputSource& in, PointerState& p, std::vector<ScriptStep>& out) {
    const Spot& s = spots[choose(in, SpotCount)];
    p.x = s.x;
    p.y = s.y;
    p.buttons = MouseLeft;
    const uint32_t steps = 1 + choose(in, 12);
    for (uint32_t i = 0; i < steps; i++) out.push_back(stepFrom(p, 3));
    p.buttons = 0;
    out.push_back(stepFrom(p));
}

void edge(InputSource& in, PointerState& p, std::vector<ScriptStep>& out) {
    const uint32_t side = choose(in, 4);
    p.x = side == 0 ? 0 : side == 1 ? 319 : static_cast<int16_t>(choose(in, 320));
    p.y = side == 2 ? 0 : side == 3 ? 199 : static_cast<int16_t>(choose(in, 200));
    const uint32_t steps = 1 + choose(in, 6);
    for (uint32_t i = 0; i < steps; i++) out.push_back(stepFrom(p, 5));
}

void key(InputSource& in, PointerState& p, std::vector<ScriptStep>& out) {
    addKey(out, p, keyTable[choose(in, KeyCount)]);
}

void typing(InputSource& in, PointerState& p, std::vector<ScriptStep>& out) {
    const uint32_t n = 1 + choose(in, 6);
    for (uint32_t i = 0; i < n; i++) addKey(out, p, keyTable[TypedFirst + choose(in, TypedCount)]);
}

void ticks(InputSource& in, PointerState& p, std::vector<ScriptStep>& out) {
    out.push_back(stepFrom(p, static_cast<int>(1 + choose(in, 20))));
}

// Whole dialogs, so that loading and saving happen often enough to matter.
void openFile(InputSource& in, PointerState& p, std::vector<ScriptStep>& out) {
    p.x = 260, p.y = 180;
    pressAndRelease(out, p, MouseLeft);
    p.x = 80, p.y = static_cast<int16_t>(58 + 7 * choose(in, 9));
    pressAndRelease(out, p, MouseLeft);
    p.x = 70, p.y = 140;
    pressAndRelease(out, p, MouseLeft);
}

void saveFile(InputSource& in, PointerState& p, std::vector<ScriptStep>& out) {
    p.x = 260, p.y = 190;
    pressAndRelease(out, p, MouseLeft);
    if (choose(in, 2) == 0) {
        p.x = 80, p.y = static_cast<int16_t>(58 + 7 * choose(in, 9));
        pressAndRelease(out, p, MouseLeft);
    } else {
        p.x = 80, p.y = 130;
        pressAndRelease(out, p, MouseLeft);
        const uint32_t n = 1 + choose(in, 3);
        for (uint32_t i = 0; i < n; i++) addKey(out, p, keyTable[TypedFirst + choose(in, 3)]);  // A, B, X
        addKey(out, p, keyTable[1]);  // Enter
    }
    p.x = 70, p.y = 140;
    pressAndRelease(out, p, MouseLeft);
}

// Notches of the mouse wheel, up (+) or down, where the pointer is.
void wheel(InputSource& in, PointerState& p, std::vector<ScriptStep>& out) {
    ScriptStep s = stepFrom(p);
    s.wheel = static_cast<int>(choose(in, 7)) - 3;
    out.push_back(s);
}

// A user done with whatever is open: Escape, OK and Cancel.
void closeAll(InputSource&, PointerState& p, std::vector<ScriptStep>& out) {
    windDownSteps(out);
    p.x = 110, p.y = 140, p.buttons = 0;
}

struct InputKind {
    const char* name;
    uint32_t weight;
    void (*make)(InputSource& in, PointerState& p, std::vector<ScriptStep>& out);
};
// One line per kind of input.
const InputKind inputKinds[] = {
    {"move", 6, moveTo},        {"click", 6, clickAnywhere}, {"control", 12, clickControl},
    {"cell", 10, clickCell},    {"drag", 4, drag},           {"hold", 3, hold},
    {"edge", 2, edge},          {"key", 4, key},             {"type", 2, typing},
    {"ticks", 2, ticks},        {"open", 1, openFile},       {"save", 1, saveFile},
    {"close", 2, closeAll},     {"wheel", 2, wheel},
};

// Presses with Ctrl, Shift or both held (areas and strokes), middle clicks
// and the area keys. Only the soak's random input draws them, so that the
// fuzz corpora's bytes keep meaning the input they always meant.
void modifiedDrag(InputSource& in, PointerState& p, std::vector<ScriptStep>& out) {
    const uint32_t which = choose(in, 3);
    std::vector<uint8_t> mods;
    if (which != 1) mods.push_back(0x1D);  // Ctrl
    if (which != 0) mods.push_back(0x2A);  // Shift
    ScriptStep down = stepFrom(p);
    for (uint8_t m : mods) down.keys.push_back(keyPress(m));
    out.push_back(down);
    p.x = static_cast<int16_t>(21 * choose(in, 14) + choose(in, 21));
    p.y = static_cast<int16_t>(17 * choose(in, 10) + choose(in, 17));
    drag(in, p, out);
    ScriptStep up = stepFrom(p);
    for (uint8_t m : mods) up.keys.push_back(keyRelease(m));
    out.push_back(up);
}

void areaKey(InputSource& in, PointerState& p, std::vector<ScriptStep>& out) {
    static const KeyKind areaKeys[] = {
        {0x1E, 1, false, true},  {0x2E, 3, false, true},  {0x2D, 24, false, true},  // Ctrl+A, Ctrl+C, Ctrl+X
        {0x2F, 22, false, true}, {0x2F, 22, false, true},                          // Ctrl+V, twice as often
        {0x19, 'P', false, false}, {0x53, 0, true, false},                         // P, Delete
    };
    addKey(out, p, areaKeys[choose(in, sizeof areaKeys / sizeof areaKeys[0])]);
}

void middleClick(InputSource& in, PointerState& p, std::vector<ScriptStep>& out) {
    p.x = static_cast<int16_t>(21 * choose(in, 14) + choose(in, 21));
    p.y = static_cast<int16_t>(17 * choose(in, 10) + choose(in, 17));
    pressAndRelease(out, p, MouseMiddle);
}

const InputKind soakOnlyKinds[] = {
    {"modified drag", 6, modifiedDrag}, {"area key", 4, areaKey}, {"middle", 1, middleClick},
};

uint32_t totalWeight(bool soak) {
    uint32_t total = 0;
    for (const InputKind& k : inputKinds) total += k.weight;
    if (soak)
        for (const InputKind& k : soakOnlyKinds) total += k.weight;
    return total;
}

}  // namespace

InputSource bytesSource(const uint8_t* data, size_t size) {
    InputSource in;
    in.data = data;
    in.size = size;
    return in;
}

InputSource randomSource(uint64_t seed) {
    InputSource in;
    in.random = true;
    in.state = seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull;
    if (in.state == 0) in.state = 1;
    return in;
}

bool sourceUsedUp(const InputSource& in) { return !in.random && in.pos >= in.size; }

uint32_t choose(InputSource& in, uint32_t n) {
    if (n <= 1) return 0;
    uint32_t v;
    if (in.random) {
        // xorshift64*
        in.state ^= in.state >> 12;
        in.state ^= in.state << 25;
        in.state ^= in.state >> 27;
        v = static_cast<uint32_t>((in.state * 0x2545F4914F6CDD1Dull) >> 32);
    } else {
        if (in.pos >= in.size) return 0;
        v = in.data[in.pos++];
        if (n > 256 && in.pos < in.size) v = (v << 8) | in.data[in.pos++];
    }
    return v % n;
}

const char* generateInput(InputSource& in, PointerState& pointer, std::vector<ScriptStep>& out) {
    uint32_t pick = choose(in, totalWeight(in.random));
    for (const InputKind& k : inputKinds) {
        if (pick < k.weight) {
            k.make(in, pointer, out);
            return k.name;
        }
        pick -= k.weight;
    }
    for (const InputKind& k : soakOnlyKinds) {
        if (pick < k.weight) {
            k.make(in, pointer, out);
            return k.name;
        }
        pick -= k.weight;
    }
    return "none";
}

void windDownSteps(std::vector<ScriptStep>& out) {
    addKey(out, PointerState{200, 120, 0}, keyTable[0]);  // Escape
    out.push_back(stepAt(200, 120, MouseLeft));  // settings OK, new mission's cancel
    out.push_back(stepAt(200, 120));
    out.push_back(stepAt(110, 140, MouseLeft));  // file selector Cancel
    out.push_back(stepAt(110, 140));
}
