#include "devices/mouse.h"

#include <cstring>

#include "devices/platform.h"
#include "graphics/frame.h"

int16_t mouseX = 0;
int16_t mouseY = 0;
uint16_t mouseButtons = 0;
uint8_t* PointerSave = nullptr;

int initMouse(int16_t w, int16_t h) {
    if (!platform->mouseReset()) return 0;
    platform->mouseSetRange(w, h);
    return 1;
}

void pollMouse() {
    int x = 0, y = 0, b = 0;
    platform->mouseRead(&x, &y, &b);
    platformCheckQuit();
    mouseX = static_cast<int16_t>(x);
    mouseY = static_cast<int16_t>(y);
    mouseButtons = static_cast<uint16_t>(b & 7);
}

void setMousePosition(int16_t x, int16_t y) {
    mouseX = x;
    mouseY = y;
    platform->mouseSetPosition(x, y);
}

void saveFrameArea(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const uint8_t* frame, uint8_t* save) {
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x1 > 320 || y1 > 200 || x2 < 0 || y2 < 0) {
        save[0] = 0;
        return;
    }
    if (y2 > 200) y2 = 200;
    if (x2 > 320) x2 = 320;
    int rows = y2 - y1, columns = x2 - x1;
    if (rows < 0) rows = 0;
    if (columns < 0) columns = 0;
    // The area holds 197 pixel bytes; a pointer sprite larger than that is cut.
    if (rows * columns > PointerSaveSize - 3) rows = columns > 0 ? (PointerSaveSize - 3) / columns : 0;
    save[0] = static_cast<uint8_t>(rows);
    save[1] = static_cast<uint8_t>(columns & 0xFF);
    save[2] = static_cast<uint8_t>(columns >> 8);
    uint8_t* out = save + 3;
    for (int r = 0; r < rows; r++) {
        std::memcpy(out, frame + (y1 + r) * FrameWidth + x1, columns);
        out += columns;
    }
}

void restoreFrameArea(int16_t x, int16_t y, const uint8_t* save, uint8_t* frame) {
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    int rows = save[0];
    int columns = static_cast<int16_t>(save[1] | (save[2] << 8));
    if (rows == 0 || columns <= 0) return;
    // Never write outside the frame, whatever position the block is put back at.
    int drawRows = rows, drawColumns = columns;
    if (y + drawRows > FrameHeight) drawRows = FrameHeight - y;
    if (x + drawColumns > FrameWidth) drawColumns = FrameWidth - x;
    if (drawRows <= 0 || drawColumns <= 0) return;
    for (int r = 0; r < drawRows; r++)
        std::memcpy(frame + (y + r) * FrameWidth + x, save + 3 + r * columns, drawColumns);
}

void drawPointer(const uint8_t* sprite, uint8_t* frame, uint8_t* save) {
    if (save[0] != 0) restoreFrameArea(mouseX, mouseY, save, frame);
    pollMouse();
    int8_t w = sprite ? static_cast<int8_t>(sprite[1]) : 0;
    int8_t h = sprite ? static_cast<int8_t>(sprite[0]) : 0;
    saveFrameArea(mouseX, mouseY, static_cast<int16_t>(mouseX + w), static_cast<int16_t>(mouseY + h), frame, save);
    drawSprite(sprite, frame, mouseX, mouseY);
}

void erasePointer(uint8_t* frame, uint8_t* save) {
    if (save[0] != 0) restoreFrameArea(mouseX, mouseY, save, frame);
    save[0] = 0;
}

uint32_t idleWatchStart() { return platformInputSerial - 1; }

void idleUntilInput(uint32_t& seen) {
    runDialogDuty();
    // While no button is down a dialog has nothing to draw: it sleeps until
    // input comes (a quit signal or a closed window wakes it too) or its duty
    // is due again (the next refresh of the recovery file).
    if (platformInputSerial == seen && (mouseButtons & (MouseLeft | MouseRight)) == 0)
        platform->waitInput(dialogWaitTimeout());
    seen = platformInputSerial;
}
