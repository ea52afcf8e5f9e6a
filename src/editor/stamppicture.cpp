#include "editor/stamppicture.h"

#include <algorithm>
#include <cstring>

#include "editor/editor.h"
#include "editor/maplayer.h"
#include "graphics/frame.h"

namespace {

// What the picture was drawn from. Compared as bytes, so built from a zeroed record.
struct Source {
    uint32_t stamp, sprites;
    int32_t columns, rows;
    bool top, left;
    const uint8_t* terrain[TerrainKinds];
    const uint8_t* walls[WallKinds][2];
    const uint8_t* objects[ObjectTypeCodeCount];
};

Source source, lastAsked;
bool drawn = false, asked = false;
// The sprites drawn over two grounds: where both agree, a sprite covered the
// pixel. The stamp's top-left cell sits at cell (1, 1) when the walls above
// or to the left of it are drawn, else at (0, 0), so nothing of it lies left
// of or above the frame and a frame's width and height to the right and down
// hold all a frame can show of it.
uint8_t picture[FrameSize], other[FrameSize], covered[FrameSize];
// The covered pixels with x + y even, and odd, in the picture: which of the
// two shows through a checker depends on where the stamp floats.
uint8_t coveredEven[FrameSize], coveredOdd[FrameSize];
int boxX0, boxY0, boxX1, boxY1;  // the covered pixels lie within; none when boxX1 < boxX0

void takeSource(Source& s, const StampPlacement& at) {
    std::memset(&s, 0, sizeof s);
    s.stamp = at.stamp;
    s.sprites = mapLayerSpriteGeneration();
    s.columns = at.columns;
    s.rows = at.rows;
    s.top = at.top;
    s.left = at.left;
    std::memcpy(s.terrain, terrainTiles, sizeof s.terrain);
    std::memcpy(s.walls, wallSprites, sizeof s.walls);
    std::memcpy(s.objects, objectSprites, sizeof s.objects);
}

void drawPicture(const StampPlacement& at, StampSprites draw) {
    const int lc = at.left ? 1 : 0, lr = at.top ? 1 : 0;
    std::memset(picture, 0, FrameSize);
    std::memset(other, 0xFF, FrameSize);
    draw(picture, lc, lr, at.columns, at.rows, at.top, at.left);
    draw(other, lc, lr, at.columns, at.rows, at.top, at.left);
    boxX0 = FrameWidth, boxY0 = FrameHeight, boxX1 = -1, boxY1 = -1;
    std::memset(covered, 0, FrameSize);
    std::memset(coveredEven, 0, FrameSize);
    std::memset(coveredOdd, 0, FrameSize);
    for (int y = 0; y < FrameHeight; y++) {
        for (int x = 0; x < FrameWidth; x += 8) {
            const int i = y * FrameWidth + x;
            // Eight pixels no sprite covered differ in every byte (0 against 0xFF).
            uint64_t p, o;
            std::memcpy(&p, picture + i, 8);
            std::memcpy(&o, other + i, 8);
            if ((p ^ o) == ~uint64_t{0}) continue;
            for (int k = 0; k < 8; k++) {
                if (picture[i + k] != other[i + k]) continue;
                covered[i + k] = 0xFF;
                ((x + k + y) & 1 ? coveredOdd : coveredEven)[i + k] = 0xFF;
                boxX0 = std::min(boxX0, x + k), boxX1 = std::max(boxX1, x + k);
                boxY0 = std::min(boxY0, y), boxY1 = std::max(boxY1, y);
            }
        }
    }
}

// Lays the picture's pixels from over the frame's to where mask says, for
// real pixels [a, b) of a row, the picture's pixel for x being x - dx. A
// plain blend of bytes, which the compiler does many at a time.
void layRow(uint8_t* to, const uint8_t* from, const uint8_t* mask, int a, int b, int dx) {
    const uint8_t* p = from - dx;
    const uint8_t* m = mask - dx;
    for (int x = a; x < b; x++) to[x] = static_cast<uint8_t>((to[x] & ~m[x]) | (p[x] & m[x]));
}

}  // namespace

bool drawStampPicture(const StampPlacement& at, StampSprites draw) {
    Source now;
    takeSource(now, at);
    if (!drawn || std::memcmp(&now, &source, sizeof now) != 0) {
        // Along the view's edges each cell cuts the stamp anew: the picture
        // is drawn once the same cut comes twice running.
        const bool twice = asked && std::memcmp(&now, &lastAsked, sizeof now) == 0;
        std::memcpy(&lastAsked, &now, sizeof now);
        asked = true;
        if (!twice) return false;
        std::memcpy(&source, &now, sizeof now);
        drawPicture(at, draw);
        drawn = true;
    }
    if (boxX1 < boxX0) return true;
    const int dx = 21 * (at.vc - (at.left ? 1 : 0)), dy = 17 * (at.vr - (at.top ? 1 : 0));
    const int x0 = std::max(boxX0 + dx, 0), x1 = std::min(boxX1 + dx, FrameWidth - 1);
    const int y0 = std::max(boxY0 + dy, 0), y1 = std::min(boxY1 + dy, FrameHeight - 1);
    if (x1 < x0) return true;
    // Inside the checker the real pixels with x + y even show the stamp.
    const uint8_t* checkered = (dx + dy) & 1 ? coveredOdd : coveredEven;
    for (int y = y0; y <= y1; y++) {
        uint8_t* to = BackBuffer + y * FrameWidth;
        const int row = (y - dy) * FrameWidth;
        const uint8_t* from = picture + row;
        if (y < at.checkerY0 || y > at.checkerY1 || at.checkerX1 < at.checkerX0) {
            layRow(to, from, covered + row, x0, x1 + 1, dx);
            continue;
        }
        const int c0 = std::clamp(at.checkerX0, x0, x1 + 1), c1 = std::clamp(at.checkerX1 + 1, x0, x1 + 1);
        layRow(to, from, covered + row, x0, c0, dx);
        layRow(to, from, checkered + row, c0, c1, dx);
        layRow(to, from, covered + row, c1, x1 + 1, dx);
    }
    return true;
}
