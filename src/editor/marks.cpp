/*
 * Draws marks over the map view in dashes of the palette's darkest and lightest colours, and shows
 * kept pixels through a checkerboard. Both colours come from contrastColours, cached against a
 * copy of the palette. The frame's fast path copies rows from a prebuilt run of dashes and must
 * match the per-pixel dashPixel path pixel for pixel. keepMapPixels must save a region before
 * checkerMapPixels writes it back on the pixels with odd x + y. cellRectPixels turns cells into
 * pixels at 21 by 17 per cell.
 */
#include "editor/marks.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "devices/platform.h"
#include "graphics/frame.h"

namespace {

constexpr int ViewRight = 285, ViewBottom = 169;
// Rows here are ViewRight + 1 = 286 bytes apart, not FrameWidth.
uint8_t kept[(ViewBottom + 1) * (ViewRight + 1)];

// The darkest and lightest colours of the palette in force, worked out again
// only when the palette changed.
void contrastColours(uint8_t& dark, uint8_t& light) {
    static uint8_t seen[768], seenDark = 0, seenLight = 0;
    static bool known = false;
    // The whole palette, 256 RGB triples, is compared, so any change to it recomputes the colours.
    if (known && std::memcmp(seen, vgaDac, sizeof seen) == 0) {
        dark = seenDark;
        light = seenLight;
        return;
    }
    int low = 1 << 20, high = -1;
    dark = light = 0;
    for (int i = 0; i < 256; i++) {
        // Weighted brightness: an entry (10, 20, 30) gives 20 + 80 + 30 = 130. Strict comparisons
        // keep the lowest index among ties.
        const int y = 2 * vgaDac[3 * i] + 4 * vgaDac[3 * i + 1] + vgaDac[3 * i + 2];
        if (y < low) {
            low = y;
            dark = uint8_t(i);
        }
        if (y > high) {
            high = y;
            light = uint8_t(i);
        }
    }
    std::memcpy(seen, vgaDac, sizeof seen);
    seenDark = dark;
    seenLight = light;
    known = true;
}

void dashPixel(int x, int y, uint8_t dark, uint8_t light) {
    if (x < 0 || x > ViewRight || y < 0 || y > ViewBottom) return;
    // A sum x + y of 0 to 2 is light, 3 to 5 dark, and so on in threes.
    BackBuffer[y * FrameWidth + x] = ((x + y) / 3) % 2 ? dark : light;
}

// The dashes of pixels x0..x1 of row y, or of pixels y0..y1 of column x (as
// dashPixel colours them: three light, three dark along x + y). A row is
// copied from run, the dashes laid out along a whole row.
constexpr int RunLength = ViewRight + 1 + 6;

void dashRow(int y, int x0, int x1, const uint8_t* run) {
    if (y < 0 || y > ViewBottom) return;
    x0 = std::max(x0, 0), x1 = std::min(x1, ViewRight);
    // Since run[i] is dashes[i % 6], starting at offset (x0 + y) % 6 lines the run up with
    // dashPixel. The offset plus a full clipped row, 5 + 286, fits in RunLength.
    if (x1 >= x0) std::memcpy(BackBuffer + y * FrameWidth + x0, run + (x0 + y) % 6, size_t(x1 - x0 + 1));
}

void dashColumn(int x, int y0, int y1, const uint8_t* dashes) {
    if (x < 0 || x > ViewRight) return;
    y0 = std::max(y0, 0), y1 = std::min(y1, ViewBottom);
    // k follows (x + y) % 6 down the column without a division per pixel.
    for (int y = y0, k = (x + y0) % 6; y <= y1; y++, k = k == 5 ? 0 : k + 1) BackBuffer[y * FrameWidth + x] = dashes[k];
}

}  // namespace

void drawMarkFrame(int x0, int y0, int x1, int y1) {
    uint8_t dark, light;
    contrastColours(dark, light);
    // The plain path is the per-pixel reference the run copies must equal.
    if (plainDrawing) {
        // Rings t = 0 and t = 1, the second inset by one pixel, make the two-pixel thickness.
        for (int t = 0; t < 2; t++) {
            for (int x = x0 + t; x <= x1 - t; x++) {
                dashPixel(x, y0 + t, dark, light);
                dashPixel(x, y1 - t, dark, light);
            }
            for (int y = y0 + t; y <= y1 - t; y++) {
                dashPixel(x0 + t, y, dark, light);
                dashPixel(x1 - t, y, dark, light);
            }
        }
        return;
    }
    const uint8_t dashes[6] = {light, light, light, dark, dark, dark};
    static uint8_t run[RunLength];
    // The run is refilled only when the contrast colours it holds have changed.
    if (run[0] != light || run[3] != dark)
        for (int i = 0; i < RunLength; i++) run[i] = dashes[i % 6];
    for (int t = 0; t < 2; t++) {
        dashRow(y0 + t, x0 + t, x1 - t, run);
        dashRow(y1 - t, x0 + t, x1 - t, run);
        dashColumn(x0 + t, y0 + t, y1 - t, dashes);
        dashColumn(x1 - t, y0 + t, y1 - t, dashes);
    }
}

void drawMarkBox(int x0, int y0, int x1, int y1) {
    uint8_t dark, light;
    contrastColours(dark, light);
    for (int y = std::max(y0, 0); y <= std::min(y1, ViewBottom); y++)
        for (int x = std::max(x0, 0); x <= std::min(x1, ViewRight); x++) dashPixel(x, y, dark, light);
}

void keepMapPixels(int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, ViewRight), y1 = std::min(y1, ViewBottom);
    for (int y = y0; y <= y1; y++)
        if (x1 >= x0) std::memcpy(kept + y * (ViewRight + 1) + x0, BackBuffer + y * FrameWidth + x0, size_t(x1 - x0 + 1));
}

void checkerBox(int x0, int y0, int x1, int y1, int& cx0, int& cy0, int& cx1, int& cy1) {
    cx0 = std::max(x0, 0), cy0 = std::max(y0, 0), cx1 = std::min(x1, ViewRight), cy1 = std::min(y1, ViewBottom);
}

void checkerMapPixels(int x0, int y0, int x1, int y1) {
    // checkerBox clips the box to the view, writing back into the same variables.
    checkerBox(x0, y0, x1, y1, x0, y0, x1, y1);
    // The eight-byte masks assume the first byte in memory is the lowest, so other byte orders
    // take pixels one by one.
    if (plainDrawing || std::endian::native != std::endian::little) {
        for (int y = y0; y <= y1; y++)
            for (int x = x0 + ((x0 + y + 1) & 1); x <= x1; x += 2)
                BackBuffer[y * FrameWidth + x] = kept[y * (ViewRight + 1) + x];
        return;
    }
    // The pixels taken are those with x + y odd: eight at a time, through a
    // mask of every other byte, then the row's last few one by one.
    for (int y = y0; y <= y1; y++) {
        uint8_t* to = BackBuffer + y * FrameWidth;
        const uint8_t* from = kept + y * (ViewRight + 1);
        int x = x0;
        // The block runs only while all eight pixels x to x + 7 lie at or before x1.
        for (; x + 8 <= x1 + 1; x += 8) {
            // With x + y odd, mask bytes 0, 2, 4, 6 are pixels x, x + 2 and so on, whose sums are
            // odd. Otherwise bytes 1, 3, 5, 7 are.
            const uint64_t mask = ((x + y) & 1) ? 0x00FF00FF00FF00FFull : 0xFF00FF00FF00FF00ull;
            uint64_t a, b;
            std::memcpy(&a, to + x, 8);
            std::memcpy(&b, from + x, 8);
            a = (a & ~mask) | (b & mask);
            std::memcpy(to + x, &a, 8);
        }
        for (; x <= x1; x++)
            if ((x + y) & 1) to[x] = from[x];
    }
}

bool cellRectPixels(int c0, int r0, int c1, int r1, int originColumn, int originRow, int& x0, int& y0, int& x1,
                    int& y1) {
    // Columns 3 to 3 at origin column 2 give x0 = 21 and x1 = (3 - 2 + 1) * 21 - 1 = 41.
    x0 = (std::min(c0, c1) - originColumn) * 21;
    y0 = (std::min(r0, r1) - originRow) * 17;
    x1 = (std::max(c0, c1) - originColumn + 1) * 21 - 1;
    y1 = (std::max(r0, r1) - originRow + 1) * 17 - 1;
    return x1 >= 0 && y1 >= 0 && x0 <= ViewRight && y0 <= ViewBottom;
}
