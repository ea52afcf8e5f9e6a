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

int16_t findMissionFiles(char (*nameArea)[13], int16_t capacity) {
    if (capacity < 2) return 0;
    std::vector<std::string> names;
    DIR* dir = opendir(".");
    if (!dir) return 0;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        size_t length = std::strlen(name);
        // Longer names would not fit an entry; they are skipped rather than
        // shortened, since a shortened name would open a different file.
        // Hidden files are no one's missions.
        if (length > MaxListedNameLength || name[0] == '.' || !endsWithMapExtension(name, length)) continue;
        struct stat info;
        if (stat(name, &info) != 0 || !S_ISREG(info.st_mode)) continue;
        names.emplace_back(name);
    }
    closedir(dir);
    // In the order the list shows them: by the capitalised name, then by the
    // real one for names that differ only in case.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        char ca[13], cb[13];
        copyCapitalised(ca, a.c_str(), sizeof ca);
        copyCapitalised(cb, b.c_str(), sizeof cb);
        int order = std::strcmp(ca, cb);
        return order != 0 ? order < 0 : a < b;
    });
    size_t count = std::min(names.size(), static_cast<size_t>(capacity - 1));
    for (size_t i = 0; i < count; i++) std::memcpy(nameArea[i], names[i].c_str(), names[i].size() + 1);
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

char* fileSelector(const char* pictureName, int16_t x0, int16_t y0, uint8_t* frame, const uint8_t* pointerSprite,
                   uint8_t* pointerSave, char (*nameArea)[13], int16_t capacity, const uint8_t* font,
                   uint8_t typingAllowed, const char* initialName, const char* (*refusal)(const char* name)) {
    // typedName is what the name box shows (capitals); picked is the entry the
    // shown name came from, so that OK hands back the file's real name.
    char typedName[15] = "";
    int16_t picked = -1;
    erasePointer(frame, pointerSave);
    drawPicture(pictureName, frame, x0, y0, true);
    const int16_t nameCount = findMissionFiles(nameArea, capacity);
    std::vector<bool> twin(nameCount > 0 ? nameCount : 0, false);
    for (int16_t i = 1; i < nameCount; i++)
        if (sameWhenShown(nameArea[i - 1], nameArea[i])) twin[i - 1] = twin[i] = true;
    // A name the box starts with is selected: typing replaces it, as a
    // name typed into an empty box would be.
    bool initialSelected = false;
    if (initialName && initialName[0]) {
        initialSelected = true;
        copyCapitalised(typedName, initialName, 13);
        for (int16_t i = 0; i < nameCount && picked < 0; i++)
            if (std::strcmp(nameArea[i], initialName) == 0) picked = i;
    }
    int16_t listTop = 0;
    bool done = false;
    char shown[13];
    // A held arrow moves one name at once, then one every six ticks.
    int arrowHeld = 0;
    uint32_t arrowStepAt = 0;
    // A click on OK, Cancel, the list or an arrow ends the typing as Enter
    // does and then counts as that click: typing, which starts with any key,
    // never keeps the rest of the dialog from the mouse.
    const FieldStopArea fieldStops[5] = {
        {static_cast<int16_t>(x0 + 7), static_cast<int16_t>(y0 + 87), static_cast<int16_t>(x0 + 39),
         static_cast<int16_t>(y0 + 95)},
        {static_cast<int16_t>(x0 + 45), static_cast<int16_t>(y0 + 87), static_cast<int16_t>(x0 + 83),
         static_cast<int16_t>(y0 + 95)},
        {static_cast<int16_t>(x0 + 8), static_cast<int16_t>(y0 + 6), static_cast<int16_t>(x0 + 64),
         static_cast<int16_t>(y0 + 74)},
        {static_cast<int16_t>(x0 + 72), static_cast<int16_t>(y0 + 7), static_cast<int16_t>(x0 + 78),
         static_cast<int16_t>(y0 + 12)},
        {static_cast<int16_t>(x0 + 72), static_cast<int16_t>(y0 + 74), static_cast<int16_t>(x0 + 78),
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
                                                   pointerSprite, pointerSave, fieldStops, 5, initialSelected);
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
        fillRect(frame, x0 + 8, y0 + 76, x0 + 65, y0 + 84, 12);
        fillRect(frame, x0 + 9, y0 + 7, x0 + 65, y0 + 71, 12);
        int16_t n = std::min<int16_t>(nameCount - listTop - 1, 8);
        for (int16_t k = n; k >= 0; k--) {
            copyCapitalised(shown, nameArea[listTop + k], sizeof shown);
            drawText(x0 + 9, y0 + 8 + 7 * k, frame, font, shown, 0, 1);
            if (twin[listTop + k]) underlineSmallLetters(frame, font, x0 + 9, y0 + 8 + 7 * k, nameArea[listTop + k]);
        }
        drawText(x0 + 9, y0 + 77, frame, font, typedName, 0, 1);
        if (picked >= 0 && twin[picked]) underlineSmallLetters(frame, font, x0 + 9, y0 + 77, nameArea[picked]);

        int arrow = 0;
        int16_t mx = mouseX, my = mouseY;
        bool pressed = (mouseButtons & MouseLeft) != 0;
        if (dialogEscapePressed()) {
            escaped = true;
        } else if (typingAllowed && consoleKeyWaiting()) {
            typeIntoNameBox(mx, my);
            pressed = (mouseButtons & MouseLeft) != 0;
        }
        if (pressed && !escaped && typingAllowed && mx >= x0 + 8 && mx <= x0 + 64 && my >= y0 + 78 && my <= y0 + 84)
            typeIntoNameBox(mx, my);
        if (escaped) {
            done = true;
            nameArea[0][0] = 0;
            pressed = false;
        }
        if (pressed) {
            if (mx >= x0 + 8 && mx <= x0 + 64 && my >= y0 + 6 && my <= y0 + 74) {
                int16_t row = (my - y0 - 5) / 7;
                if (listTop + row < nameCount) {
                    initialSelected = false;
                    picked = listTop + row;
                    copyCapitalised(typedName, nameArea[picked], sizeof typedName);
                }
            }
            if (mx >= x0 + 72 && mx <= x0 + 78 && my >= y0 + 7 && my <= y0 + 12) arrow = -1;
            if (mx >= x0 + 72 && mx <= x0 + 78 && my >= y0 + 74 && my <= y0 + 79) arrow = 1;
            if (arrow != 0) {
                const uint32_t now = ElapsedTicks;
                if (arrow != arrowHeld) {
                    listTop = static_cast<int16_t>(listTop + arrow);
                    arrowStepAt = now;
                } else if (now - arrowStepAt >= 6) {
                    listTop = static_cast<int16_t>(listTop + arrow);
                    arrowStepAt = now;
                }
            }
            if (mx >= x0 + 7 && mx <= x0 + 39 && my >= y0 + 87 && my <= y0 + 95) {
                done = true;
                // A name typed in capitals that is shown in the list stands
                // for that file too.
                if (picked < 0)
                    for (int16_t i = 0; i < nameCount && picked < 0; i++) {
                        copyCapitalised(shown, nameArea[i], sizeof shown);
                        if (std::strcmp(shown, typedName) == 0) picked = i;
                    }
                char result[13];
                if (picked >= 0)
                    std::memcpy(result, nameArea[picked], sizeof result);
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
            if (listTop > nameCount - 8) listTop = nameCount - 8;
            if (listTop < 0) listTop = 0;
        }
        arrowHeld = arrow;
        drawPointer(pointerSprite, frame, pointerSave);
        flipFrame(frame);
    }
    platformConsoleEcho = false;
    consoleQueueClear();
    // The Escape that cancelled goes up before the editor looks at the keys again.
    if (escaped) modalEnd(frame, ScanEscape);
    return nameArea[0];
}
