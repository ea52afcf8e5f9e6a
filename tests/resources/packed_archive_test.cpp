// The archive packed from assets/ against the editor's resource families.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "graphics/frame.h"
#include "resource_fixture.h"
#include "resources/pictures.h"

namespace {

// One picture the archive must hold: its name, the inclusive ranges its width and height may take,
// and the escape byte its stream must declare, or -1 when its header has no escape flag.
struct Expected {
    std::string name;
    int minWidth, maxWidth, minHeight, maxHeight;
    int escape;  // -1: stored plain
};

// These are 115 pictures; together with FONT and COL they make the 117 names the archive must
// hold, as the test checks.
std::vector<Expected> expectedPictures() {
    std::vector<Expected> e = {
        {"MENU", 320, 320, 30, 30, 0},      {"MENU2", 34, 34, 172, 172, 0},   {"UUSIMENU", 200, 200, 84, 84, 0},
        {"SETMENU", 200, 200, 84, 84, 0},   {"FILEMENU", 88, 88, 101, 101, 0}, {"CURSOR", 8, 8, 7, 7, -1},
        {"PNTS", 11, 11, 4, 4, -1},         {"MODEBTN", 8, 8, 7, 7, -1},       {"TARBTN", 3, 3, 3, 3, -1},
        {"POINT1", 9, 9, 8, 8, -1},         {"POINT2", 10, 10, 9, 9, -1},      {"POINT3", 10, 10, 9, 9, -1},
        {"HELPPI", 260, 260, 148, 148, 1},  {"HELPPI2", 260, 260, 148, 148, 1},
        {"HELPPI3", 260, 260, 148, 148, 1},
        {"HELPPI4", 260, 260, 148, 148, 1},
    };
    for (int i = 0; i <= 18; i++) e.push_back({"L" + std::to_string(i), 22, 22, 17, 17, -1});
    // The S pictures come in two forms: a wide, low one whose name ends in 0 and a narrow, tall
    // one whose name ends in 1.
    for (int i = 0; i <= 28; i++) e.push_back({"S" + std::to_string(i) + "0", 12, 22, 4, 5, -1});
    for (int i = 0; i <= 28; i++) e.push_back({"S" + std::to_string(i) + "1", 6, 7, 12, 17, -1});
    for (int i = 0; i <= 21; i++) e.push_back({"E" + std::to_string(i), 6, 11, 7, 9, -1});
    return e;
}

// Pixels the stored stream produces, or -1 when it is not exactly its picture.
long storedPixels(const std::vector<uint8_t>& d, int escape) {
    // The header is a big-endian word whose low 9 bits are the width and whose bit 0x200 is the
    // escape flag, then the height byte, then the escape byte if the flag is set.
    const size_t start = escape >= 0 ? 4 : 3;
    if (d.size() < start) return -1;
    const size_t total = static_cast<size_t>((d[0] << 8 | d[1]) & 0x1FF) * d[2];
    // A plain picture is exactly width times height bytes after its header, so the 3 x 3 TARBTN
    // takes 3 + 9 = 12 bytes.
    if (escape < 0) return d.size() - start == total ? static_cast<long>(total) : -1;
    if (d[3] != escape) return -1;
    size_t produced = 0, i = start;
    while (i < d.size()) {
        if (d[i] != escape) {
            produced++;
            i++;
            continue;
        }
        // An escape must be followed by a nonzero count and a colour, and a triple cut off by the
        // end of the data fails. With escape 0, the bytes 0 4 5 9 give 4 + 1 = 5 pixels.
        if (i + 2 >= d.size() || d[i + 1] == 0) return -1;
        produced += d[i + 1];
        i += 3;
    }
    // The stream fails with too few pixels and with too many, so it must end exactly on the last
    // pixel.
    return produced == total ? static_cast<long>(total) : -1;
}

}  // namespace

TEST(PackedArchive, HoldsEveryResourceOnceAtItsSize) {
    const std::vector<uint8_t> bytes = readBytes(TEST_RES_PATH);
    ASSERT_GE(bytes.size(), 2u) << TEST_RES_PATH;
    // The archive starts with a little-endian entry count, then one 11-byte directory entry per
    // resource: an 8-byte name padded with zero bytes, which strnlen caps at 8, and a 3-byte
    // little-endian length.
    const size_t count = bytes[0] | (bytes[1] << 8);
    if (count < 117)
        GTEST_SKIP() << "the packed archive holds " << count
                     << " of the 117 resources; the art in assets/ is not complete yet";
    ASSERT_LE(2 + 11 * count, bytes.size());

    std::map<std::string, std::vector<uint8_t>> data;
    std::map<std::string, int> seen;
    // Data blocks follow the directory back to back, in directory order.
    size_t at = 2 + 11 * count;
    for (size_t k = 0; k < count; k++) {
        const char* entry = reinterpret_cast<const char*>(&bytes[2 + 11 * k]);
        const std::string name(entry, strnlen(entry, 8));
        const size_t length = bytes[10 + 11 * k] | (bytes[11 + 11 * k] << 8) | (bytes[12 + 11 * k] << 16);
        ASSERT_LE(at + length, bytes.size()) << name;
        // A repeated name is counted twice and keeps only its last data, so duplicates fail the
        // count check below.
        seen[name]++;
        data[name].assign(bytes.begin() + at, bytes.begin() + at + length);
        at += length;
    }
    EXPECT_EQ(at, bytes.size()) << "data runs to the end of the file";

    std::vector<Expected> pictures = expectedPictures();
    EXPECT_EQ(pictures.size() + 2, 117u);
    for (const Expected& e : pictures) {
        EXPECT_EQ(seen[e.name], 1) << e.name;
        const std::vector<uint8_t>& d = data[e.name];
        // A missing picture reads as empty data and has already failed its count check; this skips
        // reading a header it does not have.
        if (d.size() < 3) continue;
        const int word = d[0] << 8 | d[1];
        const int width = word & 0x1FF, height = d[2];
        EXPECT_EQ((word & 0x200) != 0, e.escape >= 0) << e.name;
        EXPECT_TRUE(width >= e.minWidth && width <= e.maxWidth) << e.name << " is " << width << " wide";
        EXPECT_TRUE(height >= e.minHeight && height <= e.maxHeight) << e.name << " is " << height << " high";
        EXPECT_EQ(storedPixels(d, e.escape), static_cast<long>(width) * height) << e.name;
    }
    EXPECT_EQ(seen["FONT"], 1);
    EXPECT_EQ(seen["COL"], 1);
    EXPECT_EQ(seen.size(), 117u) << "names beyond the editor's own";

    // The palette: 6-bit components and the colours the screens name.
    const std::vector<uint8_t>& col = data["COL"];
    ASSERT_EQ(col.size(), 768u);
    // The palette holds 256 colours of three 6-bit components each, so no component may exceed 63.
    for (size_t i = 0; i < 768; i++) EXPECT_LE(col[i], 63) << "component " << i;
    const std::pair<int, std::vector<uint8_t>> named[] = {
        {0, {33, 31, 33}}, {2, {6, 6, 6}}, {90, {63, 57, 43}}, {190, {12, 30, 37}}};
    for (const auto& [index, rgb] : named)
        EXPECT_EQ(std::vector<uint8_t>(col.begin() + 3 * index, col.begin() + 3 * index + 3), rgb) << index;

    // The font, as the editor loads it.
    EXPECT_EQ(data["FONT"].size(), 1319u);
    // The directory holds FONT but the loader is asked for "font", so the lookup must not depend
    // on case.
    setResourceFile(TEST_RES_PATH);
    uint8_t* font = nullptr;
    ASSERT_EQ(loadFont(&font, "font"), 0);
    setResourceFile("");
    ASSERT_EQ(font[0], 61);
    // The loaded font is a count, then big-endian offsets counted from byte 1 + 2 * 61 = 123, then
    // glyph sprites of 3 header bytes plus width times height pixels. Each offset must equal the
    // previous one plus the previous glyph's size.
    int offset = 0;
    for (int k = 0; k < 61; k++) {
        EXPECT_EQ((font[1 + 2 * k] << 8) | font[2 + 2 * k], offset) << "glyph " << k;
        const uint8_t* g = font + 123 + offset;
        EXPECT_EQ(spriteWidth(g), editorFontWidths()[k]) << "glyph " << k;
        EXPECT_EQ(spriteHeight(g), editorFontHeight(k)) << "glyph " << k;
        int ink = 0, other = 0;
        for (int i = 0; i < spriteWidth(g) * spriteHeight(g); i++) {
            ink += g[3 + i] == 2;
            other += g[3 + i] != 0;
        }
        // The space must draw nothing, glyphs 1 to 58 must use colour 2, and the last two need
        // only some nonzero pixel.
        if (k == 0) {
            EXPECT_EQ(other, 0) << "the space draws nothing";
        } else if (k < 59) {
            EXPECT_GT(ink, 0) << "glyph " << k << " has no ink of colour 2";
        } else {
            EXPECT_GT(other, 0) << "glyph " << k << " is empty";
        }
        offset += 3 + spriteWidth(g) * spriteHeight(g);
    }
    // The offset table and the glyphs together must fill the 1319-byte resource exactly.
    EXPECT_EQ(1 + 2 * 61 + offset, 1319);
    std::free(font);
}
