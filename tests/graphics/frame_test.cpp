/*
 * Checks the frame drawing routines against a 320 by 200 canvas of one byte per pixel, filled
 * beforehand with colour 7, so any pixel not equal to 7 was drawn. Sprites are built in the layout
 * drawSprite reads: a height byte, a little-endian 16-bit width, then the pixels row by row, with
 * colour 0 left transparent. Tinting goes through a 256-entry table; plusOne makes every pass add
 * one to the colour, so a pixel tinted twice reads 9 rather than 8.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graphics/frame.h"

namespace {

// The canvas is a whole frame of colour 7; `at` indexes it row by row, FrameWidth bytes to a row.
struct Canvas {
    std::vector<uint8_t> px = std::vector<uint8_t>(FrameSize, 7);
    uint8_t* data() { return px.data(); }
    uint8_t at(int x, int y) const { return px[y * FrameWidth + x]; }
};

// A w x h sprite whose pixel (c, r) is 10 + r * w + c, with pixel (1, 0) transparent.
std::vector<uint8_t> makeSprite(int w, int h) {
    // Three header bytes come before the w * h pixels.
    std::vector<uint8_t> s(3 + w * h);
    s[0] = static_cast<uint8_t>(h);
    s[1] = static_cast<uint8_t>(w & 0xFF);
    s[2] = static_cast<uint8_t>(w >> 8);
    for (int r = 0; r < h; r++)
        for (int c = 0; c < w; c++) s[3 + r * w + c] = static_cast<uint8_t>(10 + r * w + c);
    // Byte 3 is pixel (0, 0), so byte 4 is pixel (1, 0), the one made transparent.
    s[3 + 1] = 0;
    return s;
}

// Identity table except that every colour becomes colour + 1.
std::vector<uint8_t> plusOne() {
    std::vector<uint8_t> t(256);
    // Colour 255 wraps round to 0 through the uint8_t cast.
    for (int i = 0; i < 256; i++) t[i] = static_cast<uint8_t>(i + 1);
    return t;
}

int countChanged(const Canvas& c, uint8_t background) {
    int n = 0;
    for (uint8_t p : c.px) n += p != background;
    return n;
}

TEST(FillRect, EmptyWidthAndWholeFrame) {
    Canvas a, b;
    // x0 equal to x1 gives a width of zero, so nothing is filled even though the rows span 40.
    fillRect(a.data(), 10, 10, 10, 50, 3);
    EXPECT_EQ(countChanged(a, 7), 0);
    fillRect(a.data(), 0, 0, 320, 200, 3);
    clearFrame(b.data(), 3);
    EXPECT_EQ(a.px, b.px);
}

TEST(FillRect, LinesAreExclusiveAtTheEnd) {
    Canvas c;
    // From x 50 up to but not including 270, one row: 220 pixels.
    fillRect(c.data(), 50, 55, 270, 56, 26);
    EXPECT_EQ(countChanged(c, 7), 220);
    EXPECT_EQ(c.at(50, 55), 26);
    EXPECT_EQ(c.at(269, 55), 26);
    EXPECT_EQ(c.at(270, 55), 7);
}

TEST(FillRect, RowsAreTakenAsEightBits) {
    // 266 and 268 are rows 10 and 12 as 8-bit values; a y1 of -1 is row 255,
    // below the end, so nothing is filled.
    Canvas c;
    // Rows 10 and 11 by columns 0 to 4 make the 10 pixels counted.
    fillRect(c.data(), 0, 266, 5, 268, 3);
    EXPECT_EQ(countChanged(c, 7), 10);
    EXPECT_EQ(c.at(4, 10), 3);
    EXPECT_EQ(c.at(4, 11), 3);
    fillRect(c.data(), 0, -1, 5, 20, 4);
    EXPECT_EQ(countChanged(c, 7), 10);
}

TEST(DrawSprite, OffFrameDrawsNothing) {
    auto s = makeSprite(5, 4);
    // Each position leaves the sprite wholly outside; at (-5, 0) its five columns end just before
    // column 0.
    const int positions[][2] = {{320, 0}, {0, 200}, {-5, 0}, {0, -4}, {-100, -100}, {400, 300}};
    for (auto& p : positions) {
        Canvas c;
        drawSprite(s.data(), c.data(), static_cast<int16_t>(p[0]), static_cast<int16_t>(p[1]));
        EXPECT_EQ(countChanged(c, 7), 0) << p[0] << "," << p[1];
    }
}

TEST(DrawSprite, ClippedAtTopLeftStartsInsideTheSprite) {
    auto s = makeSprite(6, 5);
    Canvas c;
    // Frame columns 0 to 2 take sprite columns 3 to 5, and frame rows 0 to 2 take sprite rows 2 to
    // 4: 3 by 3, with no transparent pixel among them.
    drawSprite(s.data(), c.data(), -3, -2);
    // Sprite column 3, row 2 lands on the frame's corner.
    EXPECT_EQ(c.at(0, 0), 10 + 2 * 6 + 3);
    // Frame (2, 2) is sprite (5, 4), the sprite's last pixel.
    EXPECT_EQ(c.at(2, 2), 10 + 4 * 6 + 5);
    EXPECT_EQ(c.at(3, 0), 7);
    EXPECT_EQ(c.at(0, 3), 7);
    EXPECT_EQ(countChanged(c, 7), 9);
}

TEST(DrawSprite, ClippedAtRightAndBottomAndTransparent) {
    auto s = makeSprite(6, 5);
    Canvas c;
    // Columns 316 to 319 and rows 197 to 199 are visible, 4 by 3, less the transparent pixel (1,
    // 0): 11.
    drawSprite(s.data(), c.data(), 316, 197);
    EXPECT_EQ(c.at(316, 197), 10);
    EXPECT_EQ(c.at(317, 197), 7);  // colour 0 keeps the frame
    EXPECT_EQ(c.at(319, 199), 10 + 2 * 6 + 3);
    EXPECT_EQ(countChanged(c, 7), 4 * 3 - 1);
}

TEST(DrawSprite, LargerThanTheFrameStaysInsideIt) {
    // Sprites come from the archive and may be of any size; cut on one side,
    // they must still end at the frame's other edge.
    struct Case {
        int w, h, x, y;
    } cases[] = {{400, 3, -10, 0}, {4, 255, 0, -10}, {640, 255, -100, -20}};
    for (auto& k : cases) {
        // Every pixel is 9 and none is transparent, so every visible pixel counts.
        std::vector<uint8_t> s(3 + static_cast<size_t>(k.w) * k.h, 9);
        s[0] = static_cast<uint8_t>(k.h);
        s[1] = static_cast<uint8_t>(k.w & 0xFF);
        s[2] = static_cast<uint8_t>(k.w >> 8);
        Canvas c;
        drawSprite(s.data(), c.data(), static_cast<int16_t>(k.x), static_cast<int16_t>(k.y));
        // With x and y at zero or below, the visible part runs from the frame's corner to
        // whichever comes first, the sprite's far edge or the frame's; 640 by 255 at (-100, -20)
        // covers all 320 by 200.
        const int columns = std::min(k.x + k.w, FrameWidth), rows = std::min(k.y + k.h, FrameHeight);
        EXPECT_EQ(countChanged(c, 7), columns * rows) << k.w << "x" << k.h;
        EXPECT_EQ(c.at(columns - 1, rows - 1), 9) << k.w << "x" << k.h;
    }
}

TEST(DrawSprite, EmptySlotDrawsNothing) {
    Canvas c;
    drawSprite(nullptr, c.data(), 10, 10);
    EXPECT_EQ(countChanged(c, 7), 0);
}

TEST(TintBox, OnlyInsideTheMapCorners) {
    auto t = plusOne();
    struct Case {
        int x, y;
        int changed;
    } cases[] = {{0, 50, 0}, {50, 0, 0}, {300, 50, 0}, {50, 170, 0}, {299, 169, 4}, {1, 1, 4}};
    for (auto& k : cases) {
        Canvas c;
        // In the cases shown, a box at x 0, y 0, x 300 or y 170 changes nothing, while at (1, 1)
        // or (299, 169) all four pixels go from 7 to 8.
        tintBox(static_cast<int16_t>(k.x), static_cast<int16_t>(k.y), 2, 2, c.data(), t.data());
        EXPECT_EQ(countChanged(c, 7), k.changed) << k.x << "," << k.y;
        if (k.changed) {
            EXPECT_EQ(c.at(k.x, k.y), 8);
        }
    }
}

TEST(RouteLeg, BoxOnlyForAZeroLeg) {
    auto t = plusOne();
    Canvas c;
    // A leg that starts and ends at the same point draws only the 8 by 8 box from (96, 46) to
    // (103, 53).
    drawRouteLeg(100, 50, 100, 50, c.data(), t.data());
    EXPECT_EQ(countChanged(c, 7), 64);
    EXPECT_EQ(c.at(96, 46), 8);
    EXPECT_EQ(c.at(103, 53), 8);
}

TEST(RouteLeg, DotsEveryEightPixelsAndTheFirstTintedTwice) {
    auto t = plusOne();
    Canvas c;
    // Dots 4 by 4 fall at x 100, 108 and 116, each covering x - 2 to x + 1; the one at 100 lies
    // inside the box and is tinted twice, so only two dots add pixels to the count.
    drawRouteLeg(100, 50, 124, 50, c.data(), t.data());
    EXPECT_EQ(c.at(100, 50), 9);  // box and first dot
    EXPECT_EQ(c.at(108, 50), 8);
    EXPECT_EQ(c.at(116, 50), 8);
    EXPECT_EQ(c.at(114, 48), 8);
    EXPECT_EQ(c.at(117, 51), 8);
    EXPECT_EQ(c.at(118, 50), 7);
    EXPECT_EQ(c.at(124, 50), 7);  // nothing at the end point
    EXPECT_EQ(countChanged(c, 7), 64 + 2 * 16);
}

TEST(RouteLeg, NegativeDirectionTruncatesTowardZero) {
    auto t = plusOne();
    Canvas c;
    drawRouteLeg(100, 50, 90, 47, c.data(), t.data());
    // Second dot at (94, 49): covers 92..95 x 47..50.
    EXPECT_EQ(c.at(92, 47), 8);
    EXPECT_EQ(c.at(95, 50), 8);
    // Column 91 and row 46 lie just outside the second dot's 4 by 4 square.
    EXPECT_EQ(c.at(91, 47), 7);
    EXPECT_EQ(c.at(92, 46), 7);
    EXPECT_EQ(c.at(100, 50), 9);  // the first dot lies inside the start box
}

}  // namespace
