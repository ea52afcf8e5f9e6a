#include "graphics/frame.h"

#include <cstdlib>
#include <cstring>

#include "devices/platform.h"

uint8_t* BackBuffer = nullptr;

void clearFrame(uint8_t* frame, uint8_t colour) { std::memset(frame, colour, FrameSize); }

void fillRect(uint8_t* frame, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
    // Rows are taken as 8-bit values, as the callers pass them (0..200).
    int top = static_cast<uint8_t>(y1), bottom = static_cast<uint8_t>(y2);
    if (x1 < 0) x1 = 0;
    if (x2 > FrameWidth) x2 = FrameWidth;
    if (bottom > FrameHeight) bottom = FrameHeight;
    if (x2 <= x1) return;
    for (int y = top; y < bottom; y++) std::memset(frame + y * FrameWidth + x1, colour, x2 - x1);
}

void flipFrame(const uint8_t* frame) {
    if (platform) {
        platform->present(frame);
        platformCheckQuit();
    }
}

void drawSprite(const uint8_t* sprite, uint8_t* frame, int16_t x, int16_t y) {
    if (!sprite) return;
    const int h = spriteHeight(sprite), w = spriteWidth(sprite);
    const uint8_t* pixels = sprite + 3;
    int firstRow = 0, rows = h;
    if (y < 0) {
        if (y + h <= 0) return;
        firstRow = -y;
        rows = y + h;
        y = 0;
    } else if (y >= FrameHeight) {
        return;
    } else if (y + h >= FrameHeight) {
        rows = FrameHeight - y;
    }
    int firstColumn = 0, columns = w;
    if (x < 0) {
        if (x + w <= 0) return;
        firstColumn = -x;
        columns = x + w;
        x = 0;
    } else if (x >= FrameWidth) {
        return;
    } else if (x + w >= FrameWidth) {
        columns = FrameWidth - x;
    }
    // A sprite wider or taller than the frame, cut on the left or top, would
    // still run past the other side: stop it at the frame's edge too.
    if (x + columns > FrameWidth) columns = FrameWidth - x;
    if (y + rows > FrameHeight) rows = FrameHeight - y;
    for (int r = 0; r < rows; r++) {
        const uint8_t* src = pixels + (firstRow + r) * w + firstColumn;
        uint8_t* dst = frame + (y + r) * FrameWidth + x;
        for (int c = 0; c < columns; c++)
            if (src[c] != 0) dst[c] = src[c];
    }
}

void tintRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* frame, const uint8_t* table) {
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 > FrameWidth) x2 = FrameWidth;
    if (y2 > FrameHeight) y2 = FrameHeight;
    for (int y = y1; y < y2; y++) {
        uint8_t* p = frame + y * FrameWidth;
        for (int x = x1; x < x2; x++) p[x] = table[p[x]];
    }
}

void tintBox(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t* frame, const uint8_t* table) {
    if (x > 0 && x < 300 && y > 0 && y < 170)
        tintRect(x, y, static_cast<int16_t>(x + w), static_cast<int16_t>(y + h), frame, table);
}

void drawRouteLeg(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t* frame, const uint8_t* table) {
    const int16_t len = static_cast<int16_t>(std::abs(x0 - x1) + std::abs(y0 - y1));
    tintBox(static_cast<int16_t>(x0 - 4), static_cast<int16_t>(y0 - 4), 8, 8, frame, table);
    for (int32_t off = 0; off < len; off += 8) {
        int32_t py = y0 + (off * (y1 - y0)) / len;
        int32_t px = x0 + (off * (x1 - x0)) / len;
        tintBox(static_cast<int16_t>(px - 2), static_cast<int16_t>(py - 2), 4, 4, frame, table);
    }
}
