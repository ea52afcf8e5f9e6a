#include "graphics/frame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "devices/platform.h"

uint8_t* BackBuffer = nullptr;
bool plainDrawing = false;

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

// One row of a sprite: colour 0 leaves the frame's pixel as it was. Where the
// processor allows, 16, 8 or 4 pixels at a time; a row's last pixels are taken as
// a block that overlaps the one before. Its old pixels are read before the
// block before it is stored: the overlap then blends to the same result, and
// no load waits on a store it only partly overlaps. Byte for byte as the plain
// loop.
#if defined(__SSE2__)
static inline __m128i blend(__m128i s, __m128i old) {
    const __m128i clear = _mm_cmpeq_epi8(s, _mm_setzero_si128());
    return _mm_or_si128(_mm_and_si128(clear, old), _mm_andnot_si128(clear, s));
}
static inline __m128i load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
static inline void store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
static inline __m128i load8(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
static inline void store8(uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
static inline __m128i load4(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}
static inline void store4(uint8_t* p, __m128i v) {
    const int32_t w = _mm_cvtsi128_si32(v);
    std::memcpy(p, &w, 4);
}
#endif

static void drawSpriteRow(const uint8_t* src, uint8_t* dst, int columns) {
#if defined(__SSE2__)
    if (!plainDrawing && columns >= 16) {
        const int last = columns - 16;
        const __m128i lastOld = load16(dst + last);
        for (int c = 0; c + 16 <= columns; c += 16) store16(dst + c, blend(load16(src + c), load16(dst + c)));
        if (last % 16 != 0) store16(dst + last, blend(load16(src + last), lastOld));
        return;
    }
    if (!plainDrawing && columns >= 8) {
        const __m128i firstOld = load8(dst), lastOld = load8(dst + columns - 8);
        store8(dst, blend(load8(src), firstOld));
        store8(dst + columns - 8, blend(load8(src + columns - 8), lastOld));
        return;
    }
    if (!plainDrawing && columns >= 4) {
        const __m128i firstOld = load4(dst), lastOld = load4(dst + columns - 4);
        store4(dst, blend(load4(src), firstOld));
        store4(dst + columns - 4, blend(load4(src + columns - 4), lastOld));
        return;
    }
#endif
    for (int c = 0; c < columns; c++)
        if (src[c] != 0) dst[c] = src[c];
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
    const uint8_t* from = pixels + firstRow * w + firstColumn;
    uint8_t* to = frame + y * FrameWidth + x;
#if defined(__SSE2__)
    // The row's way chosen once for all its rows: map tiles and walls are
    // 21 pixels wide or less, and a pass draws hundreds of them.
    if (!plainDrawing && columns >= 16 && columns <= 32) {
        const int last = columns - 16;
        for (int r = 0; r < rows; r++, from += w, to += FrameWidth) {
            const __m128i lastOld = load16(to + last);
            store16(to, blend(load16(from), load16(to)));
            if (last > 0) store16(to + last, blend(load16(from + last), lastOld));
        }
        return;
    }
#endif
    for (int r = 0; r < rows; r++, from += w, to += FrameWidth) drawSpriteRow(from, to, columns);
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

// Along one axis of a leg (start a0, change d, length len): the steps whose
// true centre lies within [low, high] are those between (low - a0) * k and
// (high - a0) * k, k being len / d, taken once per leg so that each bound
// costs a multiplication. Narrows [from, to] to them.
static void narrowSteps(int32_t a0, int32_t d, double k, int32_t low, int32_t high, double& from, double& to) {
    if (d == 0) {
        if (a0 < low || a0 > high) to = -1;  // never inside
        return;
    }
    double t0 = (low - a0) * k, t1 = (high - a0) * k;
    if (t0 > t1) std::swap(t0, t1);
    from = std::max(from, t0);
    to = std::min(to, t1);
}

// A route box that is drawn at all lies wholly inside the frame (its corner
// is within 1..299 x 1..169, it is at most 8 wide and tall): four pixels of a
// row are read as one word, looked up and written back at once, which keeps
// each row's lookups independent of one another.
void tintRouteBox(int x, int y, int size, uint8_t* frame, const uint8_t* table) {
    if (!(x > 0 && x < 300 && y > 0 && y < 170)) return;
    uint8_t* p = frame + y * FrameWidth + x;
    for (int r = 0; r < size; r++, p += FrameWidth) {
        for (int c = 0; c < size; c += 4) {
            uint32_t v;
            std::memcpy(&v, p + c, 4);
            v = static_cast<uint32_t>(table[v & 0xFF]) | static_cast<uint32_t>(table[(v >> 8) & 0xFF]) << 8 |
                static_cast<uint32_t>(table[(v >> 16) & 0xFF]) << 16 | static_cast<uint32_t>(table[v >> 24]) << 24;
            std::memcpy(p + c, &v, 4);
        }
    }
}

namespace {

// A leg from (x0, y0) to (x1, y1) as the plain walk takes it: a 4 x 4 box
// every 8 steps of its length len, its centre off * d / len truncated toward
// zero from the start on each axis.
struct Leg {
    int32_t x0, y0, len;
    int32_t signX, qStepX, rStepX, ax;
    int32_t signY, qStepY, rStepY, ay;
    double kx, ky;  // len / d for each axis, 0 when the axis does not change
};

Leg legOf(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int32_t len) {
    Leg g{};
    g.x0 = x0;
    g.y0 = y0;
    g.len = len;
    const int32_t dx = x1 - x0, dy = y1 - y0;
    g.signX = dx < 0 ? -1 : 1;
    g.signY = dy < 0 ? -1 : 1;
    g.ax = dx < 0 ? -dx : dx;
    g.ay = dy < 0 ? -dy : dy;
    g.qStepX = 8 * g.ax / len;
    g.rStepX = 8 * g.ax % len;
    g.qStepY = 8 * g.ay / len;
    g.rStepY = 8 * g.ay % len;
    g.kx = dx ? static_cast<double>(len) / dx : 0;
    g.ky = dy ? static_cast<double>(len) / dy : 0;
    return g;
}

// The steps of the leg whose true centre lies within [xLow, xHigh] x [yLow,
// yHigh], as [from, to]; to < from when there are none.
void stepsWithin(const Leg& g, int32_t xLow, int32_t xHigh, int32_t yLow, int32_t yHigh, double& from,
                 double& to) {
    from = 0;
    to = g.len;
    narrowSteps(g.x0, g.signX * g.ax, g.kx, xLow, xHigh, from, to);
    narrowSteps(g.y0, g.signY * g.ay, g.ky, yLow, yHigh, from, to);
}

}  // namespace

// Calls box(x, y, 4) for each step off of the leg in [first, last) that is a
// multiple of 8 (first is one), stepping the truncated quotients along
// without dividing at every box.
template <typename Box>
static void walkRouteSteps(const Leg& g, int32_t first, int32_t last, Box box) {
    if (first >= last) return;
    // One axis's off * a / len as a quotient and remainder, moved on 8 steps at a time.
    struct Quotient {
        int32_t q, r;
        void next(int32_t qStep, int32_t rStep, int32_t len) {
            q += qStep;
            r += rStep;
            if (r >= len) {
                r -= len;
                q++;
            }
        }
    };
    Quotient x{first * g.ax / g.len, first * g.ax % g.len}, y{first * g.ay / g.len, first * g.ay % g.len};
    for (int32_t off = first; off < last; off += 8) {
        box(g.x0 + g.signX * x.q - 2, g.y0 + g.signY * y.q - 2, 4);
        x.next(g.qStepX, g.rStepX, g.len);
        y.next(g.qStepY, g.rStepY, g.len);
    }
}

// The least whole number not below v >= 0.
static inline int32_t ceilOf(double v) {
    const int32_t whole = static_cast<int32_t>(v);
    return whole + (v > whole ? 1 : 0);
}

// The steps [first, last) whose box can show: a box at step off is drawn
// only when its centre lies within 3..301 x 3..171, and a centre is within a
// pixel of the straight line. The range is widened by a step on each side,
// so only boxes that draw nothing are left out and the picture is the same
// as walking every step.
static bool visibleRange(const Leg& g, int32_t& first, int32_t& last) {
    double from, to;
    stepsWithin(g, 2, 302, 2, 172, from, to);
    if (to < from) return false;
    // 0 <= from <= to <= len here: whole parts by truncation, cheaper than floor and ceil.
    first = static_cast<int32_t>(from) / 8 * 8 - 8;
    if (first < 0) first = 0;
    last = std::min<int32_t>(g.len, ceilOf(to) + 8);
    return true;
}

// The leg's length as the plain walk reckons it (in 16 bits).
static int32_t legLength(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    return static_cast<int16_t>(std::abs(x0 - x1) + std::abs(y0 - y1));
}

// Calls box(x, y, size) for the leg's 8 x 8 start box, then sets out its
// walk and the steps [first, last) that can show; false when none can.
template <typename Box>
static bool startRouteLeg(int16_t x0, int16_t y0, int16_t x1, int16_t y1, Box box, Leg& g, int32_t& first,
                          int32_t& last) {
    box(x0 - 4, y0 - 4, 8);
    const int32_t len = legLength(x0, y0, x1, y1);
    if (len <= 0) return false;
    g = legOf(x0, y0, x1, y1, len);
    return visibleRange(g, first, last);
}

// Calls box(x, y, size) for the leg's 8 x 8 start box and then for each 4 x 4
// box along it that can show, as the plain walk takes them.
template <typename Box>
static void walkRouteLeg(int16_t x0, int16_t y0, int16_t x1, int16_t y1, Box box) {
    Leg g;
    int32_t first, last;
    if (startRouteLeg(x0, y0, x1, y1, box, g, first, last)) walkRouteSteps(g, first, last, box);
}

void drawRouteLegWithin(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t* frame, const uint8_t* table,
                        int16_t left, int16_t top, int16_t right, int16_t bottom) {
    // Every box of a leg lies within 4 pixels of its ends' span.
    if (std::max(x0, x1) + 4 <= left || std::min(x0, x1) - 4 >= right || std::max(y0, y1) + 4 <= top ||
        std::min(y0, y1) - 4 >= bottom)
        return;
    auto box = [&](int x, int y, int size) {
        if (x + size <= left || x >= right || y + size <= top || y >= bottom) return;
        tintRouteBox(x, y, size, frame, table);
    };
    Leg g;
    int32_t first, last;
    if (!startRouteLeg(x0, y0, x1, y1, box, g, first, last)) return;
    // A 4 x 4 box reaches into the part only when its true centre lies
    // within 3 pixels of it; a step more on each side keeps it safe.
    double from, to;
    stepsWithin(g, left - 5, right + 4, top - 5, bottom + 4, from, to);
    if (to < from) return;
    first = std::max(first, static_cast<int32_t>(from) / 8 * 8 - 8);
    last = std::min(last, ceilOf(to) + 8);
    walkRouteSteps(g, first, last, box);
}

void forEachRouteLegBox(int16_t x0, int16_t y0, int16_t x1, int16_t y1, void (*box)(void*, int, int, int),
                        void* context) {
    box(context, x0 - 4, y0 - 4, 8);
    const int32_t len = legLength(x0, y0, x1, y1);
    if (len <= 0) return;
    walkRouteSteps(legOf(x0, y0, x1, y1, len), 0, len, [&](int x, int y, int size) { box(context, x, y, size); });
}

void drawRouteLeg(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t* frame, const uint8_t* table) {
    if (plainDrawing) {
        const int16_t len = static_cast<int16_t>(std::abs(x0 - x1) + std::abs(y0 - y1));
        tintBox(static_cast<int16_t>(x0 - 4), static_cast<int16_t>(y0 - 4), 8, 8, frame, table);
        for (int32_t off = 0; off < len; off += 8) {
            int32_t py = y0 + (off * (y1 - y0)) / len;
            int32_t px = x0 + (off * (x1 - x0)) / len;
            tintBox(static_cast<int16_t>(px - 2), static_cast<int16_t>(py - 2), 4, 4, frame, table);
        }
        return;
    }
    walkRouteLeg(x0, y0, x1, y1, [&](int x, int y, int size) { tintRouteBox(x, y, size, frame, table); });
}

void drawRouteLegAround(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t* frame, const uint8_t* table,
                        int16_t left, int16_t top, int16_t right, int16_t bottom) {
    auto box = [&](int x, int y, int size) {
        if (x >= left && y >= top && x + size <= right && y + size <= bottom) return;
        tintRouteBox(x, y, size, frame, table);
    };
    // Every box of a leg lies within 4 pixels of its ends' span.
    if (std::min(x0, x1) - 4 >= left && std::min(y0, y1) - 4 >= top && std::max(x0, x1) + 4 <= right &&
        std::max(y0, y1) + 4 <= bottom)
        return;
    Leg g;
    int32_t first, last;
    if (!startRouteLeg(x0, y0, x1, y1, box, g, first, last)) return;
    // The steps whose true centre lies 4 pixels or more inside the rectangle:
    // a box's corner is within a pixel of it, so the whole box is inside and
    // the walk passes over them.
    double from = 0, to = -1;
    if (right - left >= 10 && bottom - top >= 10) stepsWithin(g, left + 4, right - 4, top + 4, bottom - 4, from, to);
    const int32_t skipFrom = to < from ? last : std::max(first, ceilOf(from / 8) * 8);
    const int32_t skipTo = to < from ? last : std::min(last, static_cast<int32_t>(to) / 8 * 8 + 8);
    if (skipFrom >= skipTo) {
        walkRouteSteps(g, first, last, box);
        return;
    }
    walkRouteSteps(g, first, skipFrom, box);
    walkRouteSteps(g, skipTo, last, box);
}
