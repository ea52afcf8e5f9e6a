// Pictures (optionally run-length coded), sprites and the font, decoded from
// the archive one byte at a time. The stored data is trusted for nothing:
// whatever a stream says, nothing is read or written outside the stream, the
// frame or the Sprite, and a stream that ends early simply stops.
#include "resources/pictures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/frame.h"
#include "resources/archive.h"

namespace {

constexpr uint16_t RleFlag = 0x200;

struct PictureHeader {
    uint32_t width;
    uint32_t height;
    bool coded;
    int escape;  // -1 when not run-length coded: no byte matches it
};

bool readHeader(FILE* stream, PictureHeader& h) {
    int hi = std::fgetc(stream), lo = std::fgetc(stream), height = std::fgetc(stream);
    if (hi == EOF || lo == EOF || height == EOF) return false;
    uint32_t word = static_cast<uint32_t>((hi << 8) | lo);
    h.height = static_cast<uint32_t>(height);
    h.coded = (word & RleFlag) != 0;
    h.escape = -1;
    h.width = word;
    if (h.coded) {
        h.escape = std::fgetc(stream);
        if (h.escape == EOF) return false;
        h.width = word & 0x1FF;
    }
    return true;
}

// Reads the next item of the pixel stream: one pixel, or a run. False when
// the stream has ended.
bool readItem(FILE* stream, const PictureHeader& h, uint32_t& count, uint8_t& colour) {
    int v = std::fgetc(stream);
    if (v == EOF) return false;
    if (v != h.escape) {
        count = 1;
        colour = static_cast<uint8_t>(v);
        return true;
    }
    int n = std::fgetc(stream), c = std::fgetc(stream);
    if (n == EOF || c == EOF) return false;
    count = static_cast<uint32_t>(n);  // a run of 0 produces nothing
    colour = static_cast<uint8_t>(c);
    return true;
}

}  // namespace

uint8_t drawPicture(const char* name, uint8_t* frame, int16_t x, int16_t y, bool opaque) {
    FILE* stream = nullptr;
    if (openResource(stream, name) != 0) return 1;
    PictureHeader h;
    if (readHeader(stream, h)) {
        const uint64_t total = static_cast<uint64_t>(h.width) * h.height;
        uint64_t produced = 0;
        int64_t row = y;
        uint32_t column = 0;
        // Past the frame's last row nothing more can be drawn.
        while (produced < total && row < FrameHeight) {
            uint32_t count;
            uint8_t colour;
            if (!readItem(stream, h, count, colour)) break;
            if (count > total - produced) count = static_cast<uint32_t>(total - produced);
            for (uint32_t i = 0; i < count; i++) {
                // Runs cross row ends; pixels outside the frame are dropped.
                const int64_t px = static_cast<int64_t>(x) + column;
                if ((opaque || colour != 0) && row >= 0 && row < FrameHeight && px >= 0 && px < FrameWidth)
                    frame[row * FrameWidth + px] = colour;
                produced++;
                if (++column >= h.width) {
                    column = 0;
                    row++;
                }
            }
        }
    }
    std::fclose(stream);
    return 0;
}

uint16_t loadSprite(const char* name, uint8_t** slot) {
    FILE* stream = nullptr;
    if (openResource(stream, name) != 0) return 1;
    PictureHeader h;
    if (!readHeader(stream, h)) h = PictureHeader{0, 0, false, -1};  // nothing readable: an empty sprite
    if (h.width > 0xFFFF) h.width = 0xFFFF;
    const size_t pixels = static_cast<size_t>(h.width) * h.height;
    const size_t size = 3 + pixels;
    uint8_t* sprite = *slot;
    if (!sprite) {
        sprite = static_cast<uint8_t*>(std::malloc(size));
        if (!sprite) {
            std::fclose(stream);
            return 2;
        }
        *slot = sprite;
    } else if (size > 3 + static_cast<size_t>(spriteWidth(sprite)) * spriteHeight(sprite)) {
        // The buffer in the slot is smaller than the picture: it is left alone.
        std::fclose(stream);
        return 2;
    }
    sprite[0] = static_cast<uint8_t>(h.height);
    sprite[1] = static_cast<uint8_t>(h.width & 0xFF);
    sprite[2] = static_cast<uint8_t>(h.width >> 8);
    uint8_t* out = sprite + 3;
    size_t i = 0;
    while (i < pixels) {
        uint32_t count;
        uint8_t colour;
        if (!readItem(stream, h, count, colour)) break;
        if (count > pixels - i) count = static_cast<uint32_t>(pixels - i);
        std::memset(out + i, colour, count);
        i += count;
    }
    // What a short stream left out is transparent.
    if (i < pixels) std::memset(out + i, 0, pixels - i);
    std::fclose(stream);
    return 0;
}

uint8_t loadFont(uint8_t** slot, const char* name) {
    FILE* stream = nullptr;
    uint32_t dataOffset = 0;
    if (openResource(stream, name, &dataOffset) != 0) return 1;
    int count = std::fgetc(stream);
    if (count == EOF) count = 0;
    uint16_t offsets[255];
    for (int k = 0; k < count; k++) {
        int hi = std::fgetc(stream), lo = std::fgetc(stream);
        if (hi == EOF || lo == EOF) {
            count = k;  // the table ends early: only the glyphs it lists
            break;
        }
        offsets[k] = static_cast<uint16_t>((hi << 8) | lo);
    }
    const uint32_t glyphArea = dataOffset + 1 + 2 * static_cast<uint32_t>(count);

    // Size pass.
    uint16_t widths[255];
    uint8_t heights[255];
    size_t total = 0;
    for (int k = 0; k < count; k++) {
        // Offsets are 16 bits: the font ends before a glyph that would start past them.
        if (total > 0xFFFF) {
            count = k;
            break;
        }
        int hi = EOF, lo = EOF, height = EOF;
        if (std::fseek(stream, glyphArea + offsets[k], SEEK_SET) == 0) {
            hi = std::fgetc(stream);
            lo = std::fgetc(stream);
            height = std::fgetc(stream);
        }
        if (hi == EOF || lo == EOF || height == EOF) {  // outside the stream: empty
            widths[k] = 0;
            heights[k] = 0;
        } else {
            widths[k] = static_cast<uint16_t>((hi << 8) | lo);
            heights[k] = static_cast<uint8_t>(height);
        }
        total += 3 + static_cast<size_t>(widths[k]) * heights[k];
    }

    uint8_t* font = static_cast<uint8_t*>(std::malloc(1 + 2 * count + total));
    if (!font) {
        std::fclose(stream);
        *slot = nullptr;
        return 2;
    }
    *slot = font;

    // Copy pass. Glyphs go back to back in index order and the offset table
    // says where each one landed, so the Font is consistent whatever the
    // stored offsets were; for a well-formed font it is the resource unchanged.
    font[0] = static_cast<uint8_t>(count);
    uint8_t* glyph = font + 1 + 2 * count;
    for (int k = 0; k < count; k++) {
        const size_t position = static_cast<size_t>(glyph - (font + 1 + 2 * count));
        const uint16_t w = widths[k];
        const uint8_t h = heights[k];
        font[1 + 2 * k] = static_cast<uint8_t>(position >> 8);
        font[2 + 2 * k] = static_cast<uint8_t>(position & 0xFF);
        glyph[0] = h;
        glyph[1] = static_cast<uint8_t>(w & 0xFF);
        glyph[2] = static_cast<uint8_t>(w >> 8);
        const size_t pixels = static_cast<size_t>(w) * h;
        size_t got = 0;
        if (pixels > 0 && std::fseek(stream, glyphArea + offsets[k] + 3, SEEK_SET) == 0)
            got = std::fread(glyph + 3, 1, pixels, stream);
        if (got < pixels) std::memset(glyph + 3 + got, 0, pixels - got);
        glyph += 3 + pixels;
    }
    std::fclose(stream);
    return 0;
}
