// The file selector: a list of the mission files of the current directory, a
// name box, two arrows, OK and Cancel.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/platform.h"
#include "dialogs/modal.h"
#include "dialogs/dialogs.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "resources/pictures.h"

namespace {

bool endsWithMapExtension(const char* name, size_t length) {
    if (length < 4) return false;
    const char* ext = name + length - 4;
    return ext[0] == '.' && (ext[1] == 'm' || ext[1] == 'M') && (ext[2] == 'a' || ext[2] == 'A') &&
           (ext[3] == 'p' || ext[3] == 'P');
}

// The font has capitals only: names are shown in capitals.
void copyCapitalised(char* out, const char* in, size_t size) {
    size_t i = 0;
    for (; i + 1 < size && in[i] != 0; i++) {
        char c = in[i];
        out[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    }
    out[i] = 0;
}

}  // namespace

void listMissionFiles(std::vector<ListedName>& names) {
    names.clear();
    std::vector<std::string> found;
    DIR* dir = opendir(".");
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        size_t length = std::strlen(name);
        // Longer names would not fit an entry; they are skipped rather than
        // shortened, since a shortened name would open a different file.
        // Hidden files are no one's missions.
        if (length > MaxListedNameLength || name[0] == '.' || !endsWithMapExtension(name, length)) continue;
        struct stat info;
        if (stat(name, &info) != 0 || !S_ISREG(info.st_mode)) continue;
        found.emplace_back(name);
    }
    closedir(dir);
    // In the order the list shows them: by the capitalised name, then by the
    // real one for names that differ only in case.
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        char ca[13], cb[13];
        copyCapitalised(ca, a.c_str(), sizeof ca);
        copyCapitalised(cb, b.c_str(), sizeof cb);
        int order = std::strcmp(ca, cb);
        return order != 0 ? order < 0 : a < b;
    });
    names.resize(found.size());
    for (size_t i = 0; i < found.size(); i++) std::memcpy(names[i].name, found[i].c_str(), found[i].size() + 1);
}

int16_t findMissionFiles(char (*nameArea)[13], int16_t capacity) {
    if (capacity < 2) return 0;
    std::vector<ListedName> names;
    listMissionFiles(names);
    size_t count = std::min(names.size(), static_cast<size_t>(capacity - 1));
    for (size_t i = 0; i < count; i++) std::memcpy(nameArea[i], names[i].name, sizeof names[i].name);
    return static_cast<int16_t>(count);
}

namespace {

bool sameWhenShown(const char* a, const char* b) {
    char ca[13], cb[13];
    copyCapitalised(ca, a, sizeof ca);
    copyCapitalised(cb, b, sizeof cb);
    return std::strcmp(ca, cb) == 0;
}

// Names that differ only in case would show as the same capitals: their small
// letters are underlined, so that the rows can be told apart.
void underlineSmallLetters(uint8_t* frame, const uint8_t* font, int16_t x, int16_t y, const char* name) {
    char shown[13];
    copyCapitalised(shown, name, sizeof shown);
    for (int i = 0; name[i] && i < 12; i++) {
        if (name[i] < 'a' || name[i] > 'z') continue;
        int16_t before = 0;
        uint8_t advance = 0;
        measureText(font, shown, i, 1, before, advance);
        if (advance > 1)
            fillRect(frame, static_cast<int16_t>(x + before), static_cast<int16_t>(y + 5),
                     static_cast<int16_t>(x + before + advance - 1), static_cast<int16_t>(y + 6), 2);
    }
}

// A refused name is told over the dialog, which then shows again as it was;
// the key that closed the message is the message's, not the name box's.
void refuseName(uint8_t* frame, uint8_t* pointerSave, const char* message) {
    erasePointer(frame, pointerSave);
    static uint8_t under[FrameSize];
    std::memcpy(under, frame, FrameSize);
    showMessage(message);
    std::memcpy(frame, under, FrameSize);
    consoleQueueClear();
}

}  // namespace

// The list's scrolling: the wheel, the scroll bar's thumb and track, the
// arrows, and the letter keys of the Open dialog.
namespace {

constexpr int VisibleRows = 9;
constexpr int PageRows = 8;  // a page keeps one name of the last in view
constexpr int WheelRows = 3;
// The scroll bar's track between the arrows, relative to the dialog.
constexpr int TrackLeft = 73, TrackRight = 77, TrackTop = 13, TrackBottom = 73;
constexpr int TrackLength = TrackBottom - TrackTop + 1;
constexpr int MinThumb = 7;
constexpr uint8_t ThumbFace = 12, ThumbLight = 26, ThumbDark = 27;

struct ListScroll {
    int count = 0;  // names listed
    int top = 0;    // the name on the first row
    // A held arrow or track moves at its press, then every six ticks.
    int stepHeld = 0;
    uint32_t stepAt = 0;
    bool dragging = false;  // the thumb is held
    int grab = 0;           // where on the thumb it was taken
    uint8_t track[TrackLength][TrackRight - TrackLeft + 1];
};

// The first row may go down to count - 8, where the ninth row is empty.
int lastTop(const ListScroll& l) { return std::max(l.count - PageRows, 0); }
void clampTop(ListScroll& l) { l.top = std::clamp(l.top, 0, lastTop(l)); }

int thumbLength(const ListScroll& l) {
    const int extent = std::max(l.count + 1, VisibleRows);
    return std::max(MinThumb, TrackLength * VisibleRows / extent);
}
int thumbOffset(const ListScroll& l) {
    const int range = lastTop(l);
    if (range == 0) return 0;
    return ((TrackLength - thumbLength(l)) * l.top + range / 2) / range;
}

// The track's pixels within the frame (a dialog placed partly off the frame
// keeps and draws only what lies on it).
bool onFrame(int x, int y) { return x >= 0 && x < FrameWidth && y >= 0 && y < FrameHeight; }

void keepTrack(ListScroll& l, const uint8_t* frame, int16_t x0, int16_t y0) {
    for (int y = 0; y < TrackLength; y++)
        for (int x = TrackLeft; x <= TrackRight; x++)
            if (onFrame(x0 + x, y0 + TrackTop + y))
                l.track[y][x - TrackLeft] = frame[(y0 + TrackTop + y) * FrameWidth + x0 + x];
}

// The track as the picture has it, and over it a raised thumb as long as the
// share of the list in view and as far down as the list stands.
void drawScrollBar(const ListScroll& l, uint8_t* frame, int16_t x0, int16_t y0) {
    for (int y = 0; y < TrackLength; y++)
        for (int x = TrackLeft; x <= TrackRight; x++)
            if (onFrame(x0 + x, y0 + TrackTop + y))
                frame[(y0 + TrackTop + y) * FrameWidth + x0 + x] = l.track[y][x - TrackLeft];
    const int16_t left = static_cast<int16_t>(x0 + TrackLeft), right = static_cast<int16_t>(x0 + TrackRight);
    const int16_t top = static_cast<int16_t>(y0 + TrackTop + thumbOffset(l));
    const int16_t bottom = static_cast<int16_t>(top + thumbLength(l) - 1);
    fillRect(frame, left, top, right + 1, bottom + 1, ThumbFace);
    fillRect(frame, left, top, right + 1, top + 1, ThumbLight);
    fillRect(frame, left, top, left + 1, bottom + 1, ThumbLight);
    fillRect(frame, left, bottom, right + 1, bottom + 1, ThumbDark);
    fillRect(frame, right, top, right + 1, bottom + 1, ThumbDark);
    // A grip across the middle of a thumb long enough for one.
    if (thumbLength(l) >= 9) {
        const int16_t mid = static_cast<int16_t>((top + bottom) / 2);
        for (int16_t y = static_cast<int16_t>(mid - 2); y <= mid + 2; y += 2)
            fillRect(frame, left + 1, y, right, y + 1, ThumbDark);
    }
}

void scrollByWheel(ListScroll& l) {
    const int notches = std::clamp(takeWheelNotches(), -1000, 1000);
    l.top -= notches * WheelRows;
    clampTop(l);
}

// A step of the arrows (1 name) or of the track (a page): at the press, then
// every six ticks while held.
void heldStep(ListScroll& l, int step) {
    if (step != 0) {
        const uint32_t now = ElapsedTicks;
        if (step != l.stepHeld || now - l.stepAt >= 6) {
            l.top += step;
            l.stepAt = now;
        }
    }
    l.stepHeld = step;
}

// The left button is down over the scroll bar at (mx, my): the arrows step,
// the thumb drags, the track pages towards the pointer and stops under it.
// Returns the step taken for pacing (0 when none).
int scrollBarPress(ListScroll& l, int16_t x0, int16_t y0, int mx, int my, bool newPress) {
    if (l.dragging) {
        const int room = TrackLength - thumbLength(l);
        if (room > 0) {
            const int at = std::clamp(my - y0 - TrackTop - l.grab, 0, room);
            l.top = (at * lastTop(l) + room / 2) / room;
        }
        return 0;
    }
    if (mx < x0 + 72 || mx > x0 + 78) return 0;
    if (my >= y0 + 7 && my <= y0 + 12) return -1;
    if (my >= y0 + 74 && my <= y0 + 79) return 1;
    if (my < y0 + TrackTop || my > y0 + TrackBottom) return 0;
    const int thumbTop = y0 + TrackTop + thumbOffset(l);
    const int thumbBottom = thumbTop + thumbLength(l) - 1;
    if (my < thumbTop) return -PageRows;
    if (my > thumbBottom) return PageRows;
    if (newPress && lastTop(l) > 0) {
        l.dragging = true;
        l.grab = my - thumbTop;
    }
    return 0;
}

char capitalOf(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// A letter or digit picks the next name starting with it after the picked
// one (from the top when the picked one starts otherwise), and brings it to
// the first row. Keys with Ctrl or Alt are left alone.
void jumpToLetters(ListScroll& l, const std::vector<ListedName>& names, int& picked) {
    LabelledKey key;
    while (takeLabelledKey(key)) {
        if (key.mods & (KeyModCtrl | KeyModAlt)) continue;
        const bool letter = key.label >= 'a' && key.label <= 'z';
        const bool digit = key.label >= '0' && key.label <= '9';
        if (!letter && !digit) continue;
        const char wanted = capitalOf(static_cast<char>(key.label));
        const int n = l.count;
        const int from = picked >= 0 && capitalOf(names[picked].name[0]) == wanted ? picked + 1 : 0;
        for (int k = 0; k < n; k++) {
            const int i = (from + k) % n;
            if (capitalOf(names[i].name[0]) != wanted) continue;
            picked = i;
            l.top = i;
            clampTop(l);
            break;
        }
    }
}

}  // namespace

char* fileSelector(const char* pictureName, int16_t x0, int16_t y0, uint8_t* frame, const uint8_t* pointerSprite,
                   uint8_t* pointerSave, char (*nameArea)[13], int16_t capacity, const uint8_t* font,
                   uint8_t typingAllowed, const char* initialName, const char* (*refusal)(const char* name)) {
    // typedName is what the name box shows (capitals); picked is the entry the
    // shown name came from, so that OK hands back the file's real name.
    char typedName[15] = "";
    int picked = -1;
    erasePointer(frame, pointerSave);
    drawPicture(pictureName, frame, x0, y0, true);
    // Every name of the folder, however many: the caller's area only takes
    // the result.
    std::vector<ListedName> names;
    listMissionFiles(names);
    const int nameCount = static_cast<int>(names.size());
    (void)capacity;  // the area need only hold the result
    ListScroll list;
    list.count = nameCount;
    keepTrack(list, frame, x0, y0);
    // Wheel notches and keys from before the dialog are not the list's.
    takeWheelNotches();
    if (!typingAllowed) labelledKeysClear();
    std::vector<bool> twin(names.size(), false);
    for (int i = 1; i < nameCount; i++)
        if (sameWhenShown(names[i - 1].name, names[i].name)) twin[i - 1] = twin[i] = true;
    // A name the box starts with is selected: typing replaces it, as a
    // name typed into an empty box would be.
    bool initialSelected = false;
    if (initialName && initialName[0]) {
        initialSelected = true;
        copyCapitalised(typedName, initialName, 13);
        for (int i = 0; i < nameCount && picked < 0; i++)
            if (std::strcmp(names[i].name, initialName) == 0) picked = i;
    }
    bool done = false;
    bool wasDown = false;
    char shown[13];
    // A click on OK, Cancel, the list or the scroll bar ends the typing as
    // Enter does and then counts as that click: typing, which starts with any
    // key, never keeps the rest of the dialog from the mouse.
    const FieldStopArea fieldStops[4] = {
        {static_cast<int16_t>(x0 + 7), static_cast<int16_t>(y0 + 87), static_cast<int16_t>(x0 + 39),
         static_cast<int16_t>(y0 + 95)},
        {static_cast<int16_t>(x0 + 45), static_cast<int16_t>(y0 + 87), static_cast<int16_t>(x0 + 83),
         static_cast<int16_t>(y0 + 95)},
        {static_cast<int16_t>(x0 + 8), static_cast<int16_t>(y0 + 6), static_cast<int16_t>(x0 + 64),
         static_cast<int16_t>(y0 + 74)},
        {static_cast<int16_t>(x0 + 72), static_cast<int16_t>(y0 + 7), static_cast<int16_t>(x0 + 78),
         static_cast<int16_t>(y0 + 79)},
    };

    // Typed keys reach the name box while the list, the arrows and Escape
    // still see the keys as held and let go.
    dialogEscapeArm();
    platformConsoleEcho = typingAllowed != 0;
    consoleQueueClear();
    bool escaped = false;
    // The name box as a text field until Enter, Escape or a click on one of
    // fieldStops, which then counts as that click (mx, my).
    auto typeIntoNameBox = [&](int16_t& mx, int16_t& my) {
        char before[15];
        std::memcpy(before, typedName, sizeof before);
        erasePointer(frame, pointerSave);
        const int ended = editTextFieldWithPointer(x0 + 9, y0 + 77, 4, 7, frame, font, typedName, 12, 47, 90, 190, 1,
                                                   pointerSprite, pointerSave, fieldStops, 4, initialSelected);
        if (ended > 0) {
            mx = mouseX;
            my = mouseY;
        }
        if (ended < 0) escaped = true;
        initialSelected = false;
        if (std::strcmp(before, typedName) != 0) picked = -1;
    };

    uint32_t seen = idleWatchStart();
    while (!done) {
        idleUntilInput(seen);
        scrollByWheel(list);
        if (!typingAllowed) {
            const int before = picked;
            jumpToLetters(list, names, picked);
            if (picked != before) {
                initialSelected = false;
                copyCapitalised(typedName, names[picked].name, sizeof typedName);
            }
        }
        const int listTop = list.top;
        fillRect(frame, x0 + 8, y0 + 76, x0 + 65, y0 + 84, 12);
        fillRect(frame, x0 + 9, y0 + 7, x0 + 65, y0 + 71, 12);
        int n = std::min(nameCount - listTop - 1, 8);
        for (int k = n; k >= 0; k--) {
            copyCapitalised(shown, names[listTop + k].name, sizeof shown);
            drawText(x0 + 9, static_cast<int16_t>(y0 + 8 + 7 * k), frame, font, shown, 0, 1);
            if (twin[listTop + k])
                underlineSmallLetters(frame, font, x0 + 9, static_cast<int16_t>(y0 + 8 + 7 * k), names[listTop + k].name);
        }
        drawText(x0 + 9, y0 + 77, frame, font, typedName, 0, 1);
        if (picked >= 0 && twin[picked]) underlineSmallLetters(frame, font, x0 + 9, y0 + 77, names[picked].name);
        drawScrollBar(list, frame, x0, y0);

        int step = 0;
        int16_t mx = mouseX, my = mouseY;
        bool down = (mouseButtons & MouseLeft) != 0;
        if (dialogEscapePressed()) {
            escaped = true;
        } else if (typingAllowed && consoleKeyWaiting()) {
            typeIntoNameBox(mx, my);
            down = (mouseButtons & MouseLeft) != 0;
        }
        if (down && !escaped && typingAllowed && mx >= x0 + 8 && mx <= x0 + 64 && my >= y0 + 78 && my <= y0 + 84)
            typeIntoNameBox(mx, my);
        if (escaped) {
            done = true;
            nameArea[0][0] = 0;
            down = false;
        }
        if (!down) list.dragging = false;
        if (down) {
            if (!list.dragging && mx >= x0 + 8 && mx <= x0 + 64 && my >= y0 + 6 && my <= y0 + 74) {
                int row = (my - y0 - 5) / 7;
                if (listTop + row < nameCount) {
                    initialSelected = false;
                    picked = listTop + row;
                    copyCapitalised(typedName, names[picked].name, sizeof typedName);
                }
            }
            step = scrollBarPress(list, x0, y0, mx, my, !wasDown);
            if (mx >= x0 + 7 && mx <= x0 + 39 && my >= y0 + 87 && my <= y0 + 95) {
                done = true;
                // A name typed in capitals that is shown in the list stands
                // for that file too.
                if (picked < 0)
                    for (int i = 0; i < nameCount && picked < 0; i++) {
                        copyCapitalised(shown, names[i].name, sizeof shown);
                        if (std::strcmp(shown, typedName) == 0) picked = i;
                    }
                char result[13];
                if (picked >= 0)
                    std::memcpy(result, names[picked].name, sizeof result);
                else
                    std::memcpy(result, typedName, sizeof result);
                result[12] = 0;
                if (const char* message = refusal ? refusal(result) : nullptr) {
                    refuseName(frame, pointerSave, message);
                    done = false;
                } else {
                    std::memcpy(nameArea[0], result, sizeof result);
                }
            }
            if (mx >= x0 + 45 && mx <= x0 + 83 && my >= y0 + 87 && my <= y0 + 95) {
                done = true;
                nameArea[0][0] = 0;
            }
        }
        heldStep(list, step);
        clampTop(list);
        wasDown = down;
        drawPointer(pointerSprite, frame, pointerSave);
        flipFrame(frame);
    }
    platformConsoleEcho = false;
    consoleQueueClear();
    // The Escape that cancelled goes up before the editor looks at the keys again.
    if (escaped) modalEnd(frame, ScanEscape);
    return nameArea[0];
}
