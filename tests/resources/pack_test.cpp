/*
 * Tests the asset packer and unpacker together with the loaders that read their output. packAssets
 * turns a folder holding a GIMP palette, indexed PNGs and a font sheet into one archive, and
 * unpackArchive writes an archive back out as such files. loadSprite, loadFont, loadPalette and
 * drawPicture must then read exactly what was packed. The Pack fixture rebuilds the asset folder
 * for each test, and the helpers read the archive's directory and raw entry bytes through
 * openResource. The tests cover byte-for-byte round trips, refusal of bad art with the old output
 * left untouched, and the complete-set check applied when the fourth argument of packAssets is
 * left at its default.
 */
#include "tools/pack.h"

// The packer is built into the command-line tool only; the tests take its source.
#include "tools/pack.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "devices/platform.h"
#include "graphics/frame.h"
#include "resource_fixture.h"
#include "resources/palette.h"
#include "resources/pictures.h"

namespace fs = std::filesystem;

namespace {

// One index byte per pixel, row by row.
struct Png {
    int width;
    int height;
    std::vector<uint8_t> pixels;
};

// An indexed PNG; bit depths below 8 pack the indices as PNG does.
void writePng(const fs::path& path, const Png& image, int bitDepth = 8, int colourType = PNG_COLOR_TYPE_PALETTE) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The palette gets 1 << bitDepth entries: 256 at 8 bits, 4 at 2 bits.
    std::vector<png_color> colours(256, png_color{10, 200, 30});  // colours that do not matter
    const int channels = colourType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    // Rows are zeroed so the OR packing below starts from clear bits. Each row has 8 spare bytes.
    std::vector<std::vector<uint8_t>> rows(image.height, std::vector<uint8_t>(image.width * channels + 8, 0));
    // libpng jumps back here on error: the failure is recorded and everything is freed.
    if (setjmp(png_jmpbuf(png))) {
        ADD_FAILURE() << "libpng failed";
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, image.width, image.height, bitDepth, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, colours.data(), 1 << bitDepth);
    png_write_info(png, info);
    const int perByte = 8 / bitDepth;
    for (int y = 0; y < image.height; y++) {
        for (int x = 0; x < image.width; x++) {
            const uint8_t v = image.pixels[y * image.width + x];
            if (channels == 3) {
                for (int c = 0; c < 3; c++) rows[y][x * 3 + c] = v;
            } else {
                // The first pixel goes in the highest bits. At 2 bits, x = 0 shifts by 6 and x = 3
                // by 0, and x = 4 starts the next byte again at shift 6.
                const int shift = 8 - bitDepth * (x % perByte + 1);
                rows[y][x / perByte] |= static_cast<uint8_t>(v << shift);
            }
        }
        png_write_row(png, rows[y].data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

void writeText(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// Widens a 6-bit level to 8 bits by repeating its top bits: 63 gives 252 | 3 = 255, and 32 gives
// 128 | 2 = 130.
uint8_t level8(int level) { return static_cast<uint8_t>((level << 2) | (level >> 4)); }

// A palette of 256 exact levels: colour i is (i % 64, (i / 4) % 64, 63 - i % 64).
std::vector<uint8_t> fixturePalette() {
    std::vector<uint8_t> p;
    for (int i = 0; i < 256; i++) {
        p.push_back(static_cast<uint8_t>(i % 64));
        p.push_back(static_cast<uint8_t>((i / 4) % 64));
        p.push_back(static_cast<uint8_t>(63 - i % 64));
    }
    return p;
}

std::string gplText(const std::vector<uint8_t>& palette, int entries = 256) {
    std::string s = "GIMP Palette\nName: test\nColumns: 16\n# comment\n\n";
    for (int i = 0; i < entries; i++)
        s += std::to_string(level8(palette[3 * i])) + " " + std::to_string(level8(palette[3 * i + 1])) + " " +
             std::to_string(level8(palette[3 * i + 2])) + "\tcolour\n";
    return s;
}

// Font sheet of three glyphs: the space (4 x 5, colour 0), "A" (2 x 7, with
// a 255 pixel inside it) and "B" (3 x 2); 255 separates and fills below.
Png fixtureFontSheet() {
    // Digits are colour indices, and '|' and 'x' become 255. The space fills columns 0 to 3 for 5
    // rows, "A" fills columns 5 and 6 for all 7 rows, and "B" fills columns 8 to 10 for 2 rows.
    const char* rows[7] = {
        "0000|12|345|",
        "0000|2x|678|",
        "0000|33|xxx|",
        "0000|44|xxx|",
        "0000|55|xxx|",
        "xxxx|66|xxx|",
        "xxxx|77|xxx|",
    };
    Png sheet{12, 7, {}};
    for (const char* row : rows)
        for (int x = 0; x < 12; x++) {
            const char c = row[x];
            sheet.pixels.push_back(c == '|' || c == 'x' ? 255 : static_cast<uint8_t>(c - '0'));
        }
    sheet.pixels[1 * 12 + 6] = 255;  // the "x" inside "A": a 255 pixel that belongs to the glyph
    return sheet;
}

// Pixel i is 0 where (i / 5 + seed) % 7 is 0, and seed + i / 9 otherwise. This gives runs of 0 and
// runs of the seed colour itself.
Png pattern(int width, int height, uint8_t seed) {
    Png p{width, height, {}};
    for (int i = 0; i < width * height; i++) p.pixels.push_back(static_cast<uint8_t>((i / 5 + seed) % 7 == 0 ? 0 : seed + i / 9));
    return p;
}

class Pack : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test name. remove_all first clears anything a previous run left behind.
        root = fs::path(::testing::TempDir()) / ("pack_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        assets = root / "assets";
        fs::create_directories(assets);
        writeText(assets / "col.gpl", gplText(fixturePalette()));
        writePng(assets / "font.png", fixtureFontSheet());
        // Runs of 0 (the escape byte) and of other colours that cross row ends.
        menu = Png{10, 3, std::vector<uint8_t>(30, 7)};
        // Indices 8 to 12 run from the end of row 0 into row 1, and index 20 is the first pixel of
        // row 2.
        for (int i = 8; i < 13; i++) menu.pixels[i] = 0;
        menu.pixels[20] = 1;
        menu.pixels[29] = 0;
        writePng(assets / "menu.png", menu);
        helppi = pattern(13, 6, 1);  // escape 1: the pattern holds pixels of colour 1
        writePng(assets / "helppi.png", helppi);
        cursor = Png{5, 3, {0, 1, 2, 3, 0, 3, 3, 3, 3, 3, 2, 1, 0, 1, 2}};
        // All values are 0 to 3, so they fit 2-bit indices.
        writePng(assets / "CURSOR.png", cursor, 2);  // 2-bit indices, upper-case file name
        out = (root / "out.res").string();
    }
    void TearDown() override {
        setResourceFile("");
        fs::remove_all(root);
    }
    // Sorted, so the comparisons do not depend on directory order.
    std::vector<std::string> filesIn(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path root, assets;
    std::string out;
    Png menu, helppi, cursor;
};

// The archive's directory names in order.
std::vector<std::string> directory(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> names;
    const int count = bytes[0] | (bytes[1] << 8);
    for (int k = 0; k < count; k++) names.push_back(std::string(reinterpret_cast<const char*>(&bytes[2 + 11 * k]), strnlen(reinterpret_cast<const char*>(&bytes[2 + 11 * k]), 8)));
    return names;
}

// The sprite has 3 header bytes before its pixels and is freed here. A failed load gives an empty
// vector after the failure is recorded.
std::vector<uint8_t> loaded(const char* name) {
    uint8_t* sprite = nullptr;
    EXPECT_EQ(loadSprite(name, &sprite), 0) << name;
    if (!sprite) return {};
    std::vector<uint8_t> pixels(sprite + 3, sprite + 3 + spriteWidth(sprite) * spriteHeight(sprite));
    std::free(sprite);
    return pixels;
}

// The first bytes of a resource as stored.
std::vector<uint8_t> stored(const char* name, size_t n) {
    FILE* stream = nullptr;
    std::vector<uint8_t> bytes(n);
    if (openResource(stream, name) != 0) return {};
    bytes.resize(std::fread(bytes.data(), 1, n, stream));
    std::fclose(stream);
    return bytes;
}

}  // namespace

TEST_F(Pack, PacksEachKindAndUnpacksToTheSameArchive) {
    std::string error;
    ASSERT_EQ(packAssets(assets.string(), out, error, false), 0) << error;
    const std::vector<uint8_t> archive = readBytes(out);
    // Names are stored in upper case, in the packer's own order rather than alphabetical order.
    EXPECT_EQ(directory(archive), (std::vector<std::string>{"MENU", "CURSOR", "FONT", "COL", "HELPPI"}));
    setResourceFile(out.c_str());

    // Coded pictures carry the flag and their escape byte; the others are plain.
    EXPECT_EQ(stored("menu", 4), (std::vector<uint8_t>{0x02, 10, 3, 0}));
    EXPECT_EQ(stored("helppi", 4), (std::vector<uint8_t>{0x02, 13, 6, 1}));
    EXPECT_EQ(stored("cursor", 3), (std::vector<uint8_t>{0x00, 5, 3}));
    EXPECT_EQ(loaded("menu"), menu.pixels);
    EXPECT_EQ(loaded("helppi"), helppi.pixels);
    EXPECT_EQ(loaded("cursor"), cursor.pixels);
    // The frame is filled with 9 so that the 0 pixels of helppi, which must be drawn as they are,
    // show up in the comparison.
    std::vector<uint8_t> frame(FrameSize, 9);
    drawPicture("helppi", frame.data(), 3, 30, true);
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 13; x++) EXPECT_EQ(frame[(30 + y) * FrameWidth + 3 + x], helppi.pixels[y * 13 + x]);

    // The font: widths between separators, heights down to the first row of 255.
    EXPECT_EQ(stored("font", 7), (std::vector<uint8_t>{3, 0, 0, 0, 23, 0, 40}));
    uint8_t* font = nullptr;
    ASSERT_EQ(loadFont(&font, "font"), 0);
    const uint8_t* a = font + 7 + 23;
    // Each glyph starts with its height and width (7 and 2 for "A") and a 0 byte. A's 255 pixel is
    // kept as a pixel.
    EXPECT_EQ(std::vector<uint8_t>(a, a + 3 + 14), (std::vector<uint8_t>{7, 2, 0, 1, 2, 2, 255, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7}));
    const uint8_t* b = font + 7 + 40;
    EXPECT_EQ(std::vector<uint8_t>(b, b + 9), (std::vector<uint8_t>{2, 3, 0, 3, 4, 5, 6, 7, 8}));
    std::free(font);

    // Counts DAC writes: loading the palette writes all 768 levels, and they come back as the
    // exact 6-bit values.
    const uint32_t before = vgaDataWriteCount;
    loadPalette("col");
    EXPECT_EQ(vgaDataWriteCount - before, 768u);
    EXPECT_EQ(std::vector<uint8_t>(vgaDac, vgaDac + 768), fixturePalette());

    // Unpacked and packed again, the archive is the same byte for byte.
    const fs::path unpacked = root / "unpacked";
    ASSERT_EQ(unpackArchive(out, unpacked.string(), error), 0) << error;
    // The unpacked file names are lower case, even for the CURSOR.png the packer read.
    EXPECT_EQ(filesIn(unpacked), (std::vector<std::string>{"col.gpl", "cursor.png", "font.png", "helppi.png", "menu.png"}));
    const std::string again = (root / "again.res").string();
    ASSERT_EQ(packAssets(unpacked.string(), again, error, false), 0) << error;
    EXPECT_EQ(readBytes(again), archive);
}

TEST_F(Pack, RefusesBadArtNamingTheFileAndLeavesNoOutput) {
    std::vector<uint8_t> palette = fixturePalette();
    std::string notExact = gplText(palette);
    // The first "\n0 " is the start of the first colour line, because no header line starts with
    // "0 ".
    notExact.replace(notExact.find("\n0 "), 3, "\n5 ");  // line 6, the first colour: 5 is no 6-bit level
    Png wide{512, 1, std::vector<uint8_t>(512, 1)};
    Png gap = fixtureFontSheet();
    // Row 6, column 8: inside B's column, below the row of 255 that ends "B".
    gap.pixels[6 * 12 + 8] = 4;  // a pixel of "B" below its row of 255
    Png noSeparator = fixtureFontSheet();
    // Replaces the last '|' column, so "B" has no separator after it.
    for (int y = 0; y < 7; y++) noSeparator.pixels[y * 12 + 11] = 1;
    Png tall = fixtureFontSheet();
    // Cuts the sheet to 6 rows while "A" needs 7.
    tall.height = 6;
    tall.pixels.resize(6 * 12);
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::vector<std::string> said;
    } cases[] = {
        {"inexact level", [&] { writeText(assets / "col.gpl", notExact); }, {"col.gpl:6", "exact 6-bit"}},
        {"255 colours", [&] { writeText(assets / "col.gpl", gplText(palette, 255)); }, {"col.gpl", "255 colours, needs 256"}},
        {"257 colours", [&] { writeText(assets / "col.gpl", gplText(palette) + "0 0 0\n"); }, {"col.gpl:262", "more than 256"}},
        {"not a palette", [&] { writeText(assets / "col.gpl", "JASC-PAL\n"); }, {"col.gpl:1", "GIMP Palette"}},
        {"rgb png", [&] { writePng(assets / "menu.png", menu, 8, PNG_COLOR_TYPE_RGB); }, {"menu.png", "not an indexed"}},
        {"not a png", [&] { writeText(assets / "menu.png", "hello"); }, {"menu.png"}},
        {"long name", [&] { writePng(assets / "ninechars.png", cursor); }, {"ninechars.png", "1 to 8"}},
        {"twice", [&] { writePng(assets / "Menu.PNG", cursor); }, {"menu", "twice"}},
        {"too wide", [&] { writePng(assets / "cursor.png", wide); fs::remove(assets / "CURSOR.png"); }, {"cursor.png", "512 x 1"}},
        {"font gap", [&] { writePng(assets / "font.png", gap); }, {"font.png", "glyph 2 ('B')", "below"}},
        {"font end", [&] { writePng(assets / "font.png", noSeparator); }, {"font.png", "glyph 2 ('B')", "no separator"}},
        {"font height", [&] { writePng(assets / "font.png", tall); }, {"font.png", "7 rows"}},
        {"palette as png", [&] { fs::remove(assets / "col.gpl"); writePng(assets / "col.png", cursor); }, {"col.png", "col.gpl"}},
    };
    for (const Case& c : cases) {
        // Rebuilds the asset folder for each case, which also deletes out.res before it is written
        // again below.
        SetUp();
        writeBytes(out, {1, 2, 3});  // an older archive stays as it was
        c.spoil();
        std::string error;
        EXPECT_NE(packAssets(assets.string(), out, error, false), 0) << c.name;
        for (const std::string& s : c.said) EXPECT_NE(error.find(s), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(readBytes(out), (std::vector<uint8_t>{1, 2, 3})) << c.name;
        // Only the old output and the assets remain: the packer leaves no partial or temporary
        // file behind.
        EXPECT_EQ(filesIn(root), (std::vector<std::string>{"assets", "out.res"})) << c.name;
    }
}

TEST_F(Pack, PackInsistsOnExactlyTheEditorsResources) {
    // Complete the set with 1 x 1 pictures.
    std::vector<std::string> names = {"menu2", "uusimenu", "setmenu", "filemenu", "pnts", "modebtn", "tarbtn", "point1", "point2", "point3", "helppi2", "helppi4"};
    for (int i = 0; i <= 18; i++) names.push_back("l" + std::to_string(i));
    for (int v = 0; v <= 1; v++)
        for (int i = 0; i <= 28; i++) names.push_back("s" + std::to_string(i) + std::to_string(v));
    for (int i = 0; i <= 21; i++) names.push_back("e" + std::to_string(i));
    for (const std::string& n : names) writePng(assets / (n + ".png"), Png{1, 1, {5}});
    std::string error;
    ASSERT_EQ(packAssets(assets.string(), out, error), 0) << error;
    std::vector<std::string> dir = directory(readBytes(out));
    EXPECT_EQ(dir.size(), 116u);
    EXPECT_EQ(dir.front(), "MENU");
    EXPECT_EQ(dir[5], "CURSOR");
    EXPECT_EQ(dir.back(), "HELPPI4");

    fs::remove(out);
    writePng(assets / "zzz.png", Png{1, 1, {5}});
    // With completeness required, an extra picture is refused and the error names it.
    EXPECT_NE(packAssets(assets.string(), out, error), 0);
    EXPECT_NE(error.find("zzz"), std::string::npos) << error;
    EXPECT_EQ(packAssets(assets.string(), out, error, false), 0) << error;  // fine where completeness is not asked
    fs::remove(assets / "zzz.png");
    fs::remove(out);
    // "s171" is s17 in variant 1. Removing it leaves the set incomplete, and packing must fail
    // without creating the archive.
    fs::remove(assets / "s171.png");
    EXPECT_NE(packAssets(assets.string(), out, error), 0);
    EXPECT_NE(error.find("s171"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(Pack, UnpackRefusesDamagedArchivesAndNamesThatLeaveTheFolder) {
    // Names that would leave the target folder are refused. For broken picture, font or palette
    // data, the error names the entry.
    struct Case {
        const char* name;
        std::vector<FixtureEntry> entries;
        const char* said;
    } cases[] = {
        {"escaping name", {{"../x", picture(1, 1, -1, {3})}}, "no file name"},
        {"slash", {{"a/b", picture(1, 1, -1, {3})}}, "no file name"},
        {"run too long", {{"MENU", picture(2, 1, 0, {0, 3, 5})}}, "MENU"},
        {"run of 0", {{"MENU", picture(2, 1, 0, {0, 0, 5, 1, 2})}}, "MENU"},
        {"short stream", {{"MENU", picture(2, 2, 0, {1, 2})}}, "MENU"},
        {"plain too short", {{"E0", picture(2, 2, -1, {1, 2, 3})}}, "E0"},
        {"font outside", {{"FONT", {1, 0, 40, 0, 1, 1, 4}}}, "FONT"},
        {"font too tall", {{"FONT", {1, 0, 0, 0, 1, 8, 1, 1, 1, 1, 1, 1, 1, 1}}}, "FONT"},
        {"palette values", {{"COL", std::vector<uint8_t>(768, 64)}}, "COL"},
    };
    for (const Case& c : cases) {
        const std::string res = writeBytes((root / "in.res").string(), archiveBytes(c.entries));
        const fs::path dir = root / "sub" / "out";
        std::string error;
        EXPECT_NE(unpackArchive(res, dir.string(), error), 0) << c.name;
        EXPECT_NE(error.find(c.said), std::string::npos) << c.name << ": " << error;
        // Where "../x" and "a/b" would have landed: neither may exist after a refusal.
        EXPECT_FALSE(fs::exists(root / "sub" / "x.png")) << c.name;
        EXPECT_FALSE(fs::exists(root / "sub" / "out" / "a")) << c.name;
    }
    // A directory that runs past the end of the file.
    std::vector<uint8_t> bytes = archiveBytes({{"MENU", picture(1, 1, -1, {3})}});
    // The directory claims 9 entries but holds only 1.
    bytes[0] = 9;
    std::string error;
    EXPECT_NE(unpackArchive(writeBytes((root / "cut.res").string(), bytes), (root / "o").string(), error), 0);
}

TEST_F(Pack, TheRealArchiveUnpacksAndPacksBackByteForByte) {
    const std::vector<uint8_t> archive = readBytes(TEST_RES_PATH);
    ASSERT_GE(archive.size(), 2u);
    // The count is the first two bytes, low byte first. An archive with fewer than the 116 entries
    // the editor needs is skipped rather than failed.
    if ((archive[0] | (archive[1] << 8)) < 116) GTEST_SKIP() << "the art in assets/ is not complete yet";
    std::string error;
    const fs::path unpacked = root / "unpacked";
    ASSERT_EQ(unpackArchive(TEST_RES_PATH, unpacked.string(), error), 0) << error;
    // One file for each entry: the 115 the editor needs and its further help pages.
    EXPECT_EQ(filesIn(unpacked).size(), size_t(archive[0] | (archive[1] << 8)));
    // The editor's 116 entries plus at least one more help page.
    EXPECT_GE(filesIn(unpacked).size(), 117u);
    const std::string again = (root / "again.res").string();
    ASSERT_EQ(packAssets(unpacked.string(), again, error), 0) << error;
    EXPECT_EQ(readBytes(again), archive);
}
