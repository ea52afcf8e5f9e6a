/*
 * These tests check the archive's picture and font loaders and the direct picture drawer against
 * small archives the fixture builds, comparing results byte for byte. A stored picture is a header
 * with width, height and an optional escape byte, followed by plain pixels and escape triples of
 * count and colour. loadSprite decodes it into a sprite whose 3 header bytes, as the expectations
 * show, are the height, then the width low and high; drawPicture writes the same pixels into a
 * frame. GuardedFrame brackets the frame with marker bytes so that writes outside it show up. Each
 * test installs its own archive, and teardown clears the resource file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "graphics/frame.h"
#include "graphics/text.h"
#include "resource_fixture.h"
#include "resources/pictures.h"

namespace {

constexpr size_t Guard = 256;

// A frame with guard bytes on both sides, to see writes outside it.
struct GuardedFrame {
    // The frame itself also starts as 0xAB, which shows whether anything was drawn at all.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(FrameSize + 2 * Guard, 0xAB);
    uint8_t* frame() { return bytes.data() + Guard; }
    uint8_t at(int x, int y) { return frame()[y * FrameWidth + x]; }
    bool guardsIntact() const {
        for (size_t i = 0; i < Guard; i++)
            if (bytes[i] != 0xAB || bytes[bytes.size() - 1 - i] != 0xAB) return false;
        return true;
    }
};

std::vector<uint8_t> spriteBytes(const uint8_t* sprite) {
    // A sprite is its 3 header bytes plus width times height pixels.
    return std::vector<uint8_t>(sprite, sprite + 3 + spriteWidth(sprite) * spriteHeight(sprite));
}

class Pictures : public ::testing::Test {
protected:
    void TearDown() override { setResourceFile(""); }
};

}  // namespace

TEST_F(Pictures, RunsCrossRowEndsAndEscapeBytesAreNeverPixels) {
    useArchive({
        // 3 x 3, escape 0: a run of 4 crosses the first row's end; 0 is stored as a run of 1.
        {"CODED", picture(3, 3, 0, {0, 4, 5, 9, 0, 1, 0, 0, 3, 6})},
        // 2 x 2, escape 1 (as the help picture): colour 1 only as runs, 0 as a plain pixel.
        {"ESC1", picture(2, 2, 1, {1, 2, 1, 0, 1, 1, 1})},
        {"ONE", picture(1, 1, -1, {42})},
    });
    struct Case {
        const char* name;
        std::vector<uint8_t> sprite;
    } cases[] = {
        {"CODED", {3, 3, 0, 5, 5, 5, 5, 9, 0, 6, 6, 6}},
        {"esc1", {2, 2, 0, 1, 1, 0, 1}},
        {"one", {1, 1, 0, 42}},
    };
    // Two of the names are asked for in lower case against upper-case entries, so the lookup must
    // not depend on case.
    for (const Case& c : cases) {
        uint8_t* sprite = nullptr;
        ASSERT_EQ(loadSprite(c.name, &sprite), 0) << c.name;
        EXPECT_EQ(spriteBytes(sprite), c.sprite) << c.name;
        // An allocatedSize of 0 skips this check; otherwise the sprite must take exactly its
        // header plus its pixels.
        if (allocatedSize(sprite) != 0) {
            EXPECT_EQ(allocatedSize(sprite), c.sprite.size()) << c.name;
        }

        // The same pixels drawn straight into a frame, opaque and not.
        for (bool opaque : {true, false}) {
            GuardedFrame g;
            std::memset(g.frame(), 7, FrameSize);
            EXPECT_EQ(drawPicture(c.name, g.frame(), 10, 20, opaque), 0);
            const int w = spriteWidth(sprite), h = spriteHeight(sprite);
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    const uint8_t p = sprite[3 + y * w + x];
                    // Opaque drawing writes colour 0 like any other colour; transparent drawing
                    // keeps the background 7 wherever the pixel is 0.
                    EXPECT_EQ(g.at(10 + x, 20 + y), p == 0 && !opaque ? 7 : p) << c.name << " " << x << "," << y;
                }
            // The cells just right of, left of and below the picture stay 7, so no extra column or
            // row is drawn.
            EXPECT_EQ(g.at(10 + w, 20), 7);
            EXPECT_EQ(g.at(9, 20), 7);
            EXPECT_EQ(g.at(10, 20 + h), 7);
        }
        std::free(sprite);
    }
}

TEST_F(Pictures, MissingResourcesLeaveSlotsAndFramesAlone) {
    useArchive({{"ONE", picture(1, 1, -1, {42})}});
    GuardedFrame g;
    // An unknown name returns 1 and writes nothing: the frame keeps its 0xAB fill and both slots
    // keep their values.
    EXPECT_EQ(drawPicture("TWO", g.frame(), 0, 0, true), 1);
    EXPECT_EQ(g.at(0, 0), 0xAB);
    uint8_t* slot = nullptr;
    EXPECT_EQ(loadSprite("TWO", &slot), 1);
    EXPECT_EQ(slot, nullptr);
    // The pointer is set to an arbitrary non-null address, so any write to it on failure would
    // show.
    uint8_t* font = reinterpret_cast<uint8_t*>(&g);
    EXPECT_EQ(loadFont(&font, "TWO"), 1);
    EXPECT_EQ(font, reinterpret_cast<uint8_t*>(&g));
}

TEST_F(Pictures, LoadingIntoAnExistingBufferAllocatesNothingAndRespectsItsSize) {
    useArchive({{"SMALL", picture(2, 2, 0, {0, 3, 8, 4})}, {"BIG", picture(3, 3, -1, {1, 2, 3, 4, 5, 6, 7, 8, 9})}});
    // The slot holds a 2 x 2 sprite of exactly 3 + 4 bytes, which loadSprite must fill in place.
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(3 + 4));
    const uint8_t before[7] = {2, 2, 0, 1, 1, 1, 1};
    std::memcpy(buffer, before, sizeof before);
    uint8_t* slot = buffer;
    // SMALL decodes as a run of three 8s followed by a 4.
    EXPECT_EQ(loadSprite("SMALL", &slot), 0);
    EXPECT_EQ(slot, buffer);
    EXPECT_EQ(spriteBytes(slot), (std::vector<uint8_t>{2, 2, 0, 8, 8, 8, 4}));
    // A picture larger than the sprite in the slot is not written into it.
    std::memcpy(buffer, before, sizeof before);
    // A 3 x 3 picture does not fit the 2 x 2 sprite already there, so the result is 2 and the
    // buffer is unchanged.
    EXPECT_EQ(loadSprite("BIG", &slot), 2);
    EXPECT_EQ(slot, buffer);
    EXPECT_EQ(spriteBytes(slot), std::vector<uint8_t>(before, before + 7));
    std::free(buffer);
}

TEST_F(Pictures, MalformedStreamsNeverLeaveTheFrameOrTheSprite) {
    // LONGRUN's run of 9 stops at the 4 pixels there are, and ZERORUN's zero count yields nothing.
    // SHORT and MIDRUN pad their missing pixels with 0. A header that is too short, or that lacks
    // its flagged escape byte, gives an empty sprite. An empty expectation skips the comparison.
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        std::vector<uint8_t> sprite;  // what loadSprite gives
    } cases[] = {
        {"LONGRUN", picture(2, 2, 0, {0, 9, 5, 6, 6}), {2, 2, 0, 5, 5, 5, 5}},
        {"ZERORUN", picture(2, 1, 0, {0, 0, 5, 7, 8}), {1, 2, 0, 7, 8}},
        {"SHORT", picture(3, 2, 0, {4, 4}), {2, 3, 0, 4, 4, 0, 0, 0, 0}},
        {"MIDRUN", picture(2, 1, 0, {6, 0, 3}), {1, 2, 0, 6, 0}},
        {"NOESC", {0x02, 0x02, 0x01}, {0, 0, 0}},
        {"HEADER", {0x00}, {0, 0, 0}},
        {"EMPTY", {}, {0, 0, 0}},
        {"ZEROWIDE", picture(0, 9, -1, {1, 2, 3}), {9, 0, 0}},
        {"HUGE", picture(511, 255, 0, {0, 255, 3, 0, 255, 4, 9}), {}},
        {"PLAINBIG", {0xFF, 0xFF, 0xFF, 1, 2, 3}, {}},  // no flag: the whole word is the width
    };
    // The positions cover the last pixel, negatives, far-off points and both int16 extremes, so
    // the clipping must neither overflow nor wrap into the frame.
    const int16_t positions[][2] = {{0, 0}, {318, 198}, {-3, -2}, {-600, 150}, {32767, 32767}, {-32768, -32768}, {5, -300}};
    for (const Case& c : cases) {
        useArchive({{c.name, c.data}});  // alone, so that its stream ends where its data does
        uint8_t* sprite = nullptr;
        ASSERT_EQ(loadSprite(c.name, &sprite), 0) << c.name;
        if (!c.sprite.empty()) {
            EXPECT_EQ(spriteBytes(sprite), c.sprite) << c.name;
        }
        for (const auto& p : positions)
            for (bool opaque : {true, false}) {
                GuardedFrame g;
                // Every malformed stream still draws with result 0 and never touches the guards.
                EXPECT_EQ(drawPicture(c.name, g.frame(), p[0], p[1], opaque), 0) << c.name;
                EXPECT_TRUE(g.guardsIntact()) << c.name << " at " << p[0] << "," << p[1];
            }
        std::free(sprite);
    }
    // The huge run-length picture: its runs fill the top rows in full width.
    useArchive({{"HUGE", cases[8].data}});
    uint8_t* sprite = nullptr;
    ASSERT_EQ(loadSprite("HUGE", &sprite), 0);
    EXPECT_EQ(spriteWidth(sprite), 511);
    EXPECT_EQ(spriteHeight(sprite), 255);
    EXPECT_EQ(sprite[3 + 254], 3);
    EXPECT_EQ(sprite[3 + 255], 4);
    EXPECT_EQ(sprite[3 + 510], 9);
    EXPECT_EQ(sprite[3 + 511], 0);
    std::free(sprite);
}

TEST_F(Pictures, DrawingIsCutAtTheFrameEdgesWithoutWrapping) {
    useArchive({{"PIC", picture(4, 2, -1, {1, 2, 3, 4, 5, 6, 7, 8})}});
    GuardedFrame g;
    std::memset(g.frame(), 0, FrameSize);
    // Only columns 318 and 319 of the 4 x 2 picture fall inside the frame; the rest would land on
    // the next row if drawing wrapped.
    drawPicture("PIC", g.frame(), 318, 198, true);
    EXPECT_EQ(g.at(318, 198), 1);
    EXPECT_EQ(g.at(319, 198), 2);
    EXPECT_EQ(g.at(318, 199), 5);
    EXPECT_EQ(g.at(319, 199), 6);
    EXPECT_EQ(g.at(0, 199), 0);  // columns past 319 are dropped, not wrapped
    // At -2, -1 only the second row's last two pixels, 7 and 8, fall inside; the clipped columns
    // must not reappear at the end of row 0.
    drawPicture("PIC", g.frame(), -2, -1, true);
    EXPECT_EQ(g.at(0, 0), 7);
    EXPECT_EQ(g.at(1, 0), 8);
    EXPECT_EQ(g.at(2, 0), 0);
    EXPECT_EQ(g.at(318, 0), 0);
    EXPECT_TRUE(g.guardsIntact());
}

TEST_F(Pictures, FontKeepsItsOffsetsAndTurnsGlyphHeadersIntoSprites) {
    const std::vector<uint8_t> resource = fontResource();
    ASSERT_EQ(resource.size(), 1319u);
    // The font is stored as "font" and loaded as "FONT".
    useArchive({{"font", resource}});
    uint8_t* font = nullptr;
    ASSERT_EQ(loadFont(&font, "FONT"), 0);
    ASSERT_NE(font, nullptr);
    if (allocatedSize(font) != 0) {
        EXPECT_EQ(allocatedSize(font), 1319u);
    }
    EXPECT_EQ(font[0], 61);
    EXPECT_EQ((font[1] << 8) | font[2], 0);
    EXPECT_EQ((font[3] << 8) | font[4], 23);
    // Glyph 1 starts after the count byte, the 122 offset bytes and glyph 0's 23 bytes.
    const size_t glyph1 = 1 + 2 * 61 + 23;
    EXPECT_EQ(std::vector<uint8_t>(resource.begin() + glyph1, resource.begin() + glyph1 + 3),
              (std::vector<uint8_t>{0, 4, 5}));
    // Loading reverses each glyph's 3 header bytes, so the stored 0 4 5 (4 wide, 5 high) becomes
    // height 5, then width 4 low and 0 high.
    EXPECT_EQ(std::vector<uint8_t>(font + glyph1, font + glyph1 + 3), (std::vector<uint8_t>{5, 4, 0}));
    // Everything else is the resource unchanged.
    std::vector<uint8_t> expected = resource;
    for (int k = 0; k < 61; k++) {
        const size_t at = 1 + 2 * 61 + ((resource[1 + 2 * k] << 8) | resource[2 + 2 * k]);
        expected[at] = resource[at + 2];
        expected[at + 1] = resource[at + 1];
        expected[at + 2] = resource[at];
    }
    EXPECT_EQ(std::vector<uint8_t>(font, font + 1319), expected);
    std::free(font);
}

TEST_F(Pictures, MalformedFontsGiveAFontWhoseGlyphsLieInsideIt) {
    // Each malformed font must load with result 0 as a font whose glyphs lie in order, without
    // overlap, inside its allocation, and drawing every character must stay inside the frame.
    std::vector<uint8_t> outside = fontResource(3);
    outside[5] = 0xFF;  // glyph 2's offset points far past the end
    outside[6] = 0xF0;
    std::vector<uint8_t> shuffled = fontResource(3);
    std::swap(shuffled[3], shuffled[5]);  // glyph 1 and 2 swap offsets: 1 is read at 2's place
    std::swap(shuffled[4], shuffled[6]);
    std::vector<uint8_t> cut = fontResource(61);
    cut.resize(300);  // the glyphs past the cut are missing
    std::vector<uint8_t> wide = {2, 0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 1, 2, 3};  // a 65535 x 255 glyph, 3 pixels given
    // TABLE claims 200 glyphs but its table is cut short, NONE has no glyphs, and EMPTY has no
    // bytes at all.
    const std::vector<FixtureEntry> entries = {
        {"OUTSIDE", outside},  {"SHUFFLED", shuffled}, {"CUT", cut},       {"WIDE", wide},
        {"TABLE", {200, 0, 0}}, {"NONE", {0}},          {"EMPTY", {}},
    };
    std::string all;
    for (uint8_t c : fontAlphabet) all += static_cast<char>(c);
    for (const FixtureEntry& e : entries) {
        useArchive({e});  // alone, so that its stream ends where its data does
        uint8_t* font = nullptr;
        ASSERT_EQ(loadFont(&font, e.name.c_str()), 0) << e.name;
        const int count = font[0];
        size_t end = 1 + 2 * count;
        for (int k = 0; k < count; k++) {
            const size_t at = 1 + 2 * count + ((font[1 + 2 * k] << 8) | font[2 + 2 * k]);
            EXPECT_GE(at, end) << e.name << " glyph " << k;  // back to back, none overlapping
            end = at + 3 + spriteWidth(font + at) * spriteHeight(font + at);
        }
        if (allocatedSize(font) != 0) {
            EXPECT_LE(end, allocatedSize(font)) << e.name;
        }
        GuardedFrame g;
        for (const int16_t x : {0, 100, 318, -5})
            drawText(x, 100, g.frame(), font, all.c_str(), 0, 1);
        EXPECT_TRUE(g.guardsIntact()) << e.name;
        std::free(font);
    }
    uint8_t* font = nullptr;
    useArchive({entries[1]});
    ASSERT_EQ(loadFont(&font, "SHUFFLED"), 0);
    // The offset table ends after 1 + 6 bytes and glyph 0 takes 3 + 4 * 5 bytes, so this address
    // is where glyph 1 lies.
    EXPECT_EQ(spriteWidth(font + 1 + 6 + 3 + 4 * 5), 3);  // glyph 1 now holds what the table said: B's 3 x 5
    EXPECT_EQ(font[0], 3);
    std::free(font);
    useArchive({entries[2]});
    ASSERT_EQ(loadFont(&font, "CUT"), 0);
    // The glyph count survives the cut, and glyphs whose data is gone load as empty glyphs.
    EXPECT_EQ(font[0], 61);
    const uint8_t* last = font + 1 + 122 + ((font[1 + 2 * 60] << 8) | font[2 + 2 * 60]);
    EXPECT_EQ(spriteWidth(last), 0);  // the last glyph (&) was cut off: empty
    EXPECT_EQ(spriteWidth(font + 1 + 122 + 23), 4);  // A is still whole
    std::free(font);
}
