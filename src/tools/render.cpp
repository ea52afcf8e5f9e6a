/*
 * Draws the global mission into an in-memory canvas of palette indices and encodes a canvas as an
 * indexed PNG. loadRenderResources must run first: it reads the palette, map sprites and font from
 * the current archive and fills the two tint tables used for routes and the selected-route
 * highlight. renderMission sizes the canvas at 21 x 17 pixels per cell, then layers cells,
 * objects, target markers and routes, each later layer drawing over earlier ones. encodePng widens
 * the palette entries to eight bits and writes each canvas pixel as a scale x scale block into a
 * vector through a libpng write callback.
 */
#include "tools/render.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/editor.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "mission/mission.h"
#include "resources/archive.h"
#include "resources/palette.h"
#include "resources/pictures.h"

namespace {

constexpr int CellWidth = 21;
constexpr int CellHeight = 17;
constexpr int SlotCount = 7;
constexpr uint8_t Background = 100;

int bounded(int count, int capacity) { return std::clamp(count, 0, capacity); }

// Glyph k of a Font, in the Sprite layout, or null.
const uint8_t* fontGlyph(const uint8_t* font, int k) {
    // font[0] is the glyph count, followed by one big-endian 16-bit offset per glyph; offsets
    // count from the end of that table, so with 40 glyphs glyph k starts at byte 81 plus its
    // offset.
    if (!font || k < 0 || k >= font[0]) return nullptr;
    const int offset = (font[1 + 2 * k] << 8) | font[2 + 2 * k];
    return font + 1 + 2 * font[0] + offset;
}

// A number left-aligned at (x, y), digits one pixel apart, as the map view's drawValue.
void canvasNumber(Canvas& c, int x, int y, int n) {
    const std::string digits = std::to_string(std::max(n, 0));
    for (char d : digits) {
        // Digit glyphs start at index 27, so '0' is glyph 27 and '9' glyph 36; a negative n is
        // drawn as 0.
        const uint8_t* g = fontGlyph(editorFont, 27 + (d - '0'));
        if (!g) continue;
        canvasDrawSprite(c, g, x, y);
        x += spriteWidth(g) + 1;
    }
}

// One leg of a route: an 8 x 8 box at the start and 4 x 4 dots every 8 pixels
// of Manhattan length, the editor's leg drawn on a canvas without its view limits.
void canvasRouteLeg(Canvas& c, int x0, int y0, int x1, int y1, const uint8_t* table) {
    // A zero-length leg skips the loop, so there is no division by zero and only the start box is
    // drawn. Example: (10,8) to (31,8) gives len 21 and dots at x 10, 18 and 26.
    const int32_t len = std::abs(x0 - x1) + std::abs(y0 - y1);
    canvasTint(c, x0 - 4, y0 - 4, 8, 8, table);
    for (int32_t off = 0; off < len; off += 8) {
        const int32_t py = y0 + (off * (y1 - y0)) / len;
        const int32_t px = x0 + (off * (x1 - x0)) / len;
        canvasTint(c, px - 2, py - 2, 4, 4, table);
    }
}

// Objects are placed by the signed view of their stored bytes, as the editor does.
int objectColumn(const ObjectEntry& o) { return static_cast<int8_t>(o.x); }
// A stored byte of 255 reads as -1, so cellOf rejects it and the object is not drawn.
int objectRow(const ObjectEntry& o) { return static_cast<int8_t>(o.y); }

void drawCells(Canvas& c) {
    const int width = mission.width, height = mission.height;
    // Columns outer, rows inner: a wall piece reaching into the next cell is covered by that cell's tile.
    for (int column = 0; column < width; column++) {
        for (int row = 0; row < height; row++) {
            const int i = row * width + column;
            // Skips cells whose index lies beyond the planes when width times height exceeds
            // MapCapacity.
            if (i >= MapCapacity) continue;
            const int x = CellWidth * column, y = CellHeight * row;
            canvasDrawSprite(c, terrainTileOf(mission.terrainPlane[i]), x, y);
            canvasDrawSprite(c, wallPieceOf(mission.bottomWallPlane[i], 0), x, y + 13);
            canvasDrawSprite(c, wallPieceOf(mission.rightWallPlane[i], 1), x + 15, y);
        }
    }
}

void drawObjects(Canvas& c, const RenderOptions& options) {
    const int width = mission.width, height = mission.height;
    // total holds the objects per cell; taken counts how many of them have been given a slot so
    // far.
    std::vector<int> total(size_t(width * height), 0), taken(size_t(width * height), 0);
    const int count = placedObjects();
    auto cellOf = [&](const ObjectEntry& o) {
        const int column = objectColumn(o), row = objectRow(o);
        return column >= 0 && column < width && row >= 0 && row < height ? row * width + column : -1;
    };
    for (int n = 0; n < count; n++)
        if (const int cell = cellOf(mission.objects[n]); cell >= 0) total[cell]++;
    for (int n = 0; n < count; n++) {
        const ObjectEntry& o = mission.objects[n];
        const int cell = cellOf(o);
        if (cell < 0) continue;
        // The k-th object of q is in slot q - 1 - k; past seven, the extra ones share slot 0.
        const int s = std::max(0, std::min(total[cell], SlotCount) - 1 - taken[cell]++);
        const int x = CellWidth * objectColumn(o) + slotOffsetX[s];
        const int y = CellHeight * objectRow(o) + slotOffsetY[s];
        // routeNumbers is one-based while selectedRoute is zero-based; the tint goes down before
        // the sprite so the sprite stays on top of it.
        if (options.routes && options.selectedRoute >= 0 && isUnit(o.type) &&
            mission.routeNumbers[n] == options.selectedRoute + 1)
            canvasTint(c, x + 3, y + 2, 6, 6, tintTableA);
        canvasDrawSprite(c, objectSpriteOf(o.type), x, y);
    }
}

void drawTargets(Canvas& c) {
    // Clamping keeps a corrupt count from reading past the target array.
    const int count = bounded(mission.targetCount, TargetCapacity);
    for (int t = 0; t < count; t++) {
        const Target& target = mission.targets[t];
        int column, row;
        if (!targetCell(target, column, row)) continue;  // names no object: nothing to mark
        if (column < 0 || column >= mission.width || row < 0 || row >= mission.height) continue;
        canvasDrawSprite(c, targetMarkerOf(target.kind), CellWidth * column + 2, CellHeight * row + 2);
        // The number sits at the cell's top-left corner, and the marker is inset 2 pixels from it.
        canvasNumber(c, CellWidth * column, CellHeight * row, t + 1);
    }
}

void drawRoutes(Canvas& c, const RenderOptions& options) {
    const int count = bounded(mission.routeCount, RouteCapacity);
    for (int r = 0; r < count; r++) {
        // The selected route goes through tintTableA and every other route through tintTableB.
        const uint8_t* table = r == options.selectedRoute ? tintTableA : tintTableB;
        const Route& route = mission.routes[r];
        const int n = bounded(route.pointCount, RoutePointCapacity);
        if (n == 0) continue;
        // Route points are cell coordinates, moved to a point near the cell's centre.
        auto px = [&](int p) { return route.x[p] * CellWidth + 10; };
        auto py = [&](int p) { return route.y[p] * CellHeight + 8; };
        for (int p = 0; p + 1 < n; p++) canvasRouteLeg(c, px(p), py(p), px(p + 1), py(p + 1), table);
        // A one-point route closes onto itself with a zero-length leg, which draws just its 8 x 8
        // box.
        canvasRouteLeg(c, px(n - 1), py(n - 1), px(0), py(0), table);  // every route is a closed loop
    }
}

// Carries the output vector to pngWrite through libpng's io pointer.
struct PngSink {
    std::vector<uint8_t>* out;
};

void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->out->insert(sink->out->end(), data, data + length);
}

// Nothing to flush, because pngWrite appends straight into the vector.
void pngFlush(png_structp) {}

}  // namespace

void canvasInit(Canvas& c, int width, int height, uint8_t colour) {
    // Negative sizes become 0, and every pixel starts as colour.
    c.width = std::max(width, 0);
    c.height = std::max(height, 0);
    c.pixels.assign(size_t(c.width) * size_t(c.height), colour);
}

void canvasDrawSprite(Canvas& c, const uint8_t* sprite, int x, int y) {
    if (!sprite) return;
    const int h = spriteHeight(sprite), w = spriteWidth(sprite);
    // The bounds clip the sprite. Example: a 10-wide sprite at x = -3 gets left 3 and right 10, so
    // its columns 3 to 9 land on canvas columns 0 to 6.
    const int top = std::max(0, -y), bottom = std::min(h, c.height - y);
    const int left = std::max(0, -x), right = std::min(w, c.width - x);
    for (int r = top; r < bottom; r++) {
        // Pixel rows start after the 3-byte header, w bytes per row.
        const uint8_t* src = sprite + 3 + size_t(r) * w;
        uint8_t* dst = c.pixels.data() + size_t(y + r) * c.width;
        for (int k = left; k < right; k++)
            if (src[k] != 0) dst[x + k] = src[k];
    }
}

void canvasTint(Canvas& c, int x, int y, int w, int h, const uint8_t* table) {
    // The box is clipped to the canvas, and each pixel is replaced by the table entry at its
    // current index.
    const int x1 = std::max(x, 0), x2 = std::min(x + w, c.width);
    const int y1 = std::max(y, 0), y2 = std::min(y + h, c.height);
    for (int row = y1; row < y2; row++) {
        uint8_t* p = c.pixels.data() + size_t(row) * c.width;
        for (int column = x1; column < x2; column++) p[column] = table[p[column]];
    }
}

bool loadRenderResources(uint8_t palette[768], std::string& error) {
    FILE* stream = nullptr;
    // When the palette cannot be opened, probing the archive file tells a missing file (errno from
    // fopen) apart from an archive that lacks "col".
    if (openResource(stream, "col") != 0) {
        FILE* probe = std::fopen(resourceFilePath, "rb");
        if (probe)
            std::fclose(probe);
        error = probe ? "no palette \"col\" in the archive" : std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    const size_t got = std::fread(palette, 1, 768, stream);
    std::fclose(stream);
    if (got != 768) {
        error = "the palette \"col\" is shorter than 768 bytes";
        return false;
    }
    loadMapSprites();
    // Freeing the previous font lets repeated calls reload it without leaking.
    std::free(editorFont);
    editorFont = nullptr;
    loadFont(&editorFont, "font");
    uint8_t work[1024];
    // Both tint tables are built from the "col" palette, using work as scratch space.
    buildTintTable("col", work, tintTableA, 12, 60, 4, 10);
    buildTintTable("col", work, tintTableB, 6, 60, 4, 10);
    return true;
}

void renderMission(Canvas& c, const RenderOptions& options) {
    // Background index 100 shows wherever no sprite or tint covers the canvas.
    canvasInit(c, CellWidth * mission.width, CellHeight * mission.height, Background);
    drawCells(c);
    drawObjects(c, options);
    drawTargets(c);
    if (options.routes) drawRoutes(c, options);
}

bool encodePng(const Canvas& c, const uint8_t palette[768], int scale, std::vector<uint8_t>& png, std::string& error,
               bool transparentZero) {
    png.clear();
    // An empty canvas or a scale below 1 yields no PNG.
    if (c.width <= 0 || c.height <= 0 || scale < 1) {
        error = "nothing to draw";
        return false;
    }
    const int w = c.width * scale, h = c.height * scale;
    // Everything that needs unwinding exists before setjmp.
    std::vector<uint8_t> row(static_cast<size_t>(w));
    png_color colours[256];
    for (int i = 0; i < 256; i++) {
        // Widens a six-bit value by shifting it left and copying its top bits down: 63 becomes
        // 255, and 32 becomes 130.
        auto eight = [](uint8_t v) { return static_cast<png_byte>(((v & 63) << 2) | ((v & 63) >> 4)); };
        colours[i] = png_color{eight(palette[3 * i]), eight(palette[3 * i + 1]), eight(palette[3 * i + 2])};
    }
    PngSink sink{&png};
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = writer ? png_create_info_struct(writer) : nullptr;
    // libpng longjmps back here on any later error, which destroys both structures and reports
    // failure.
    if (!writer || !info || setjmp(png_jmpbuf(writer))) {
        png_destroy_write_struct(&writer, &info);
        error = "cannot encode the PNG";
        return false;
    }
    png_set_write_fn(writer, &sink, pngWrite, pngFlush);
    png_set_IHDR(writer, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(writer, info, colours, 256);
    png_byte alpha[1] = {0};
    // A one-entry tRNS makes index 0 fully transparent and leaves every other index opaque.
    if (transparentZero) png_set_tRNS(writer, info, alpha, 1, nullptr);
    png_write_info(writer, info);
    for (int y = 0; y < h; y++) {
        // Integer division repeats pixels. Example: at scale 2, output row 5 reads canvas row 2,
        // and output columns 4 and 5 both read canvas column 2.
        const uint8_t* src = c.pixels.data() + size_t(y / scale) * c.width;
        for (int x = 0; x < w; x++) row[size_t(x)] = src[x / scale];
        png_write_row(writer, row.data());
    }
    png_write_end(writer, nullptr);
    png_destroy_write_struct(&writer, &info);
    return true;
}
