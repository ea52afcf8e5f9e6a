// Packs the source art into the resource archive, and unpacks it again.
//
// Asset conventions (what assets/ holds):
// - assets/col.gpl: the palette, a GIMP palette text file of exactly 256
//   entries. Each 8-bit value v must be an exact 6-bit level l = v >> 2, that
//   is v == (l << 2) | (l >> 4); anything else is refused, naming the file and
//   the line. Stored as 768 bytes of 6-bit components.
// - assets/<name>.png for every other resource: an indexed (palette) PNG whose
//   pixel values ARE the palette indices (any bit depth up to 8; the PNG's own
//   colours are ignored). The name is the file stem, at most 8 characters,
//   stored upper case in the archive directory.
// - assets/font.png: the font sheet, 7 rows high. Glyphs left to right in
//   fontAlphabet order, each followed by one separator column whose pixels are
//   all index 255. A glyph's width is the number of columns between
//   separators; its height is the number of leading rows in which not all of
//   its pixels are 255 (rows of 255 below a glyph are not part of it). Stored
//   in the font layout with big-endian offsets.
// - Run-length coded with escape byte 0: menu, menu2, uusimenu, setmenu,
//   filemenu; with escape 1: the help pages. A pixel equal to the escape byte is
//   stored as a run of length 1 or more. Every other picture is stored plain.
// - Entries go in the fixed order of familyNames() below; `pack` insists on
//   exactly those 115 names, and takes the further help pages of
//   optionalNames() after them when given. The archive is written to a temporary file and
//   renamed into place, so a failed pack leaves no partial output.
// - unpack writes col.gpl, font.png and one indexed PNG per picture with the
//   archive's palette, so that packing the result gives the same archive.
#include "tools/pack.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "graphics/text.h"
#include "resources/archive.h"
#include "tools/render.h"
#include "tools/tool_io.h"

namespace fs = std::filesystem;

namespace {

// A decoded PNG, a picture or a font sheet; width times height palette indices.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // palette indices, row-major
};

// One archive entry; the name is written upper case when the archive is built.
struct Resource {
    std::string name;  // lower case
    std::vector<uint8_t> data;
};

constexpr int FontSheetHeight = 7;
constexpr uint8_t Separator = 255;

// Built on first call: 12 menu and button names, l0 to l18, s00 to s280 then s01 to s281, e0 to
// e21, and four more, 115 in all. The order is the archive's directory order.
const std::vector<std::string>& familyNames() {
    static std::vector<std::string> names;
    if (names.empty()) {
        names = {"menu", "menu2", "uusimenu", "setmenu", "filemenu", "cursor", "pnts",
                 "modebtn", "tarbtn", "point1", "point2", "point3"};
        for (int i = 0; i <= 18; i++) names.push_back("l" + std::to_string(i));
        for (int v = 0; v <= 1; v++)
            for (int i = 0; i <= 28; i++) names.push_back("s" + std::to_string(i) + std::to_string(v));
        for (int i = 0; i <= 21; i++) names.push_back("e" + std::to_string(i));
        names.push_back("font");
        names.push_back("col");
        names.push_back("helppi");
        names.push_back("helppi2");
    }
    return names;
}

// Help pages beyond the first two: the editor passes over one it lacks.
const std::vector<std::string>& optionalNames() {
    static const std::vector<std::string> names = {"helppi3", "helppi4"};
    return names;
}

bool isOptional(const std::string& name) {
    return std::find(optionalNames().begin(), optionalNames().end(), name) != optionalNames().end();
}

// -1: stored plain; otherwise the escape byte of its run-length coding.
int escapeFor(const std::string& name) {
    // The five menu pictures use escape 0; help pages, the optional ones included, use escape 1.
    static const char* coded[] = {"menu", "menu2", "uusimenu", "setmenu", "filemenu"};
    for (const char* c : coded)
        if (name == c) return 0;
    return name == "helppi" || name == "helppi2" || isOptional(name) ? 1 : -1;
}

std::string lower(std::string s) {
    // ASCII letters only; other bytes pass unchanged.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// ---- PNG ----

struct PngErrors {
    char message[256];
};

// Copies the message, truncated to 255 characters, and jumps back to the setjmp in readPngInto.
void pngError(png_structp png, png_const_charp message) {
    auto* e = static_cast<PngErrors*>(png_get_error_ptr(png));
    std::snprintf(e->message, sizeof e->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop a read.
void pngWarning(png_structp, png_const_charp) {}

// Everything with a destructor lives in the caller, so that libpng's longjmp
// skips none.
bool readPngInto(FILE* f, Image& image, std::vector<png_bytep>& rows, PngErrors& errors, std::string& what) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        what = "out of memory";
        return false;
    }
    // Any libpng error after this point returns here with the message pngError stored.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        what = errors.message;
        return false;
    }
    png_init_io(png, f);
    // Indices past the PNG's own colour table are still indices into ours.
    png_set_check_for_invalid_index(png, 0);
    png_read_info(png, info);
    // Only palette images are accepted, since their pixel values are taken as indices.
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
        png_destroy_read_struct(&png, &info, nullptr);
        what = "not an indexed (palette) PNG";
        return false;
    }
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    // The size is checked before the pixel buffer is allocated; encodePicture narrows it further
    // for pictures.
    if (width > 4096 || height > 4096) {
        png_destroy_read_struct(&png, &info, nullptr);
        what = "too large";
        return false;
    }
    png_set_packing(png);  // 1, 2 and 4-bit indices become one byte each
    // Lets png_read_image deliver whole deinterlaced rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.assign(static_cast<size_t>(width) * height, 0);
    rows.resize(height);
    // Row pointers point straight into image.pixels, so libpng writes the indices in place.
    for (png_uint_32 y = 0; y < height; y++) rows[y] = image.pixels.data() + static_cast<size_t>(y) * width;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool readIndexedPng(const std::string& path, Image& image, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    std::vector<png_bytep> rows;
    PngErrors errors{};
    std::string what;
    bool ok = readPngInto(f, image, rows, errors, what);
    // The file is closed whether the read succeeded or not.
    std::fclose(f);
    if (!ok) error = path + ": " + what;
    return ok;
}

uint8_t expand6(uint8_t v) {
    // Copies the top two bits of a 6-bit level into the low two bits: 63 gives 255, 32 gives 130.
    v &= 63;
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

bool writeIndexedPng(const std::string& path, const Image& image, const std::vector<uint8_t>& palette,
                     std::string& error) {
    // The renderer's encoder serves both; a picture is a canvas at scale 1.
    Canvas canvas{image.width, image.height, image.pixels};
    std::vector<uint8_t> png;
    std::string why;
    // The error names the path and the reason from whichever step failed.
    if (!encodePng(canvas, palette.data(), 1, png, why) || !writeFileAtomically(path, png.data(), png.size(), why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}

// ---- Palette ----

bool readGpl(const std::string& path, std::vector<uint8_t>& palette, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    palette.clear();
    char line[1024];
    int lineNumber = 0;
    bool sawHeader = false;
    bool ok = true;
    while (ok && std::fgets(line, sizeof line, f)) {
        lineNumber++;
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        const std::string where = path + ":" + std::to_string(lineNumber) + ": ";
        if (!sawHeader) {
            if (text != "GIMP Palette") {
                error = where + "expected \"GIMP Palette\"";
                ok = false;
            }
            // Set even on a bad header, so the empty-file check below does not replace that error.
            sawHeader = true;
            continue;
        }
        // Blank lines, comments and the Name and Columns lines carry no colour.
        size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos || text[first] == '#' || text.rfind("Name:", 0) == 0 ||
            text.rfind("Columns:", 0) == 0)
            continue;
        const char* p = text.c_str();
        int values[3];
        for (int& v : values) {
            char* end = nullptr;
            // strtol skips leading whitespace; anything after the third number, such as a colour
            // name, is ignored.
            long n = std::strtol(p, &end, 10);
            if (end == p || n < 0 || n > 255) {
                error = where + "expected three values 0 to 255";
                ok = false;
                break;
            }
            v = static_cast<int>(n);
            p = end;
        }
        if (!ok) break;
        // Checked before the 257th colour is stored.
        if (palette.size() == 768) {
            error = where + "more than 256 colours";
            ok = false;
            break;
        }
        for (int v : values) {
            // 130 gives level 32 and 32 << 2 | 32 >> 4 is 130, so it is accepted; 131 also gives
            // level 32 and is refused with 130 named as nearest.
            const int level = v >> 2;
            if (v != ((level << 2) | (level >> 4))) {
                error = where + "value " + std::to_string(v) + " is not an exact 6-bit level (nearest is " +
                        std::to_string(expand6(static_cast<uint8_t>(level))) + ")";
                ok = false;
                break;
            }
            palette.push_back(static_cast<uint8_t>(level));
        }
    }
    std::fclose(f);
    if (ok && !sawHeader) {
        error = path + ": empty file";
        ok = false;
    }
    // Fewer than 256 colours is also refused.
    if (ok && palette.size() != 768) {
        error = path + ": has " + std::to_string(palette.size() / 3) + " colours, needs 256";
        ok = false;
    }
    return ok;
}

bool writeGpl(const std::string& path, const std::vector<uint8_t>& palette, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        error = path + ": cannot create: " + std::strerror(errno);
        return false;
    }
    std::fprintf(f, "GIMP Palette\nName: mission editor\nColumns: 16\n#\n");
    // Each level is expanded with expand6, which readGpl accepts again as an exact level.
    for (int i = 0; i < 256; i++)
        std::fprintf(f, "%3d %3d %3d\tIndex %d\n", expand6(palette[3 * i]), expand6(palette[3 * i + 1]),
                     expand6(palette[3 * i + 2]), i);
    if (std::fclose(f) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// ---- Pictures ----

bool encodePicture(const std::string& path, const Image& image, int escape, std::vector<uint8_t>& out,
                   std::string& error) {
    // The width must fit in 9 bits and the height in a byte.
    if (image.width < 1 || image.width > 511 || image.height < 1 || image.height > 255) {
        error = path + ": " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                " pixels; a picture is 1 to 511 wide and 1 to 255 high";
        return false;
    }
    // Width in the low 9 bits and bit 0x200 set when coded: a 320-wide coded picture gives 0x0340,
    // stored as bytes 0x03, 0x40, then the height.
    const uint16_t word = static_cast<uint16_t>(image.width | (escape >= 0 ? 0x200 : 0));
    out = {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(image.height)};
    const std::vector<uint8_t>& p = image.pixels;
    if (escape < 0) {
        out.insert(out.end(), p.begin(), p.end());
        return true;
    }
    // The escape byte follows the header so the decoder knows which value starts a run.
    out.push_back(static_cast<uint8_t>(escape));
    // Runs cross row ends. A run pays from 4 pixels on; the escape colour
    // itself can only be stored as a run.
    size_t i = 0;
    while (i < p.size()) {
        const uint8_t c = p[i];
        size_t run = 1;
        while (i + run < p.size() && p[i + run] == c && run < 255) run++;
        // A run costs three bytes (escape, count, colour): four 7s become 0, 4, 7 instead of 7, 7,
        // 7, 7. The escape colour itself is always stored as a run, even of length 1.
        if (c == escape || run >= 4) {
            out.push_back(static_cast<uint8_t>(escape));
            out.push_back(static_cast<uint8_t>(run));
            out.push_back(c);
            i += run;
        } else {
            out.push_back(c);
            i++;
        }
    }
    return true;
}

bool decodePicture(const std::string& name, const std::vector<uint8_t>& data, Image& image, std::string& error) {
    auto fail = [&](const std::string& what) {
        error = name + ": " + what;
        return false;
    };
    if (data.size() < 3) return fail("too short for a picture");
    const uint16_t word = static_cast<uint16_t>((data[0] << 8) | data[1]);
    // Only the low 10 bits carry meaning: 9 bits of width and the coded flag.
    if (word & 0xFC00) return fail("width word has unknown bits");
    const bool coded = (word & 0x200) != 0;
    image.width = word & 0x1FF;
    image.height = data[2];
    if (image.width == 0 || image.height == 0) return fail("empty picture");
    const size_t total = static_cast<size_t>(image.width) * image.height;
    image.pixels.clear();
    if (!coded) {
        // A plain picture must be exactly the header plus width times height bytes.
        if (data.size() != 3 + total) return fail("length does not match its size");
        image.pixels.assign(data.begin() + 3, data.end());
        return true;
    }
    if (data.size() < 4) return fail("too short for a picture");
    const uint8_t escape = data[3];
    size_t i = 4;
    while (image.pixels.size() < total) {
        if (i >= data.size()) return fail("pixel stream ends early");
        const uint8_t v = data[i++];
        if (v != escape) {
            image.pixels.push_back(v);
            continue;
        }
        if (i + 2 > data.size()) return fail("pixel stream ends inside a run");
        const uint8_t n = data[i], c = data[i + 1];
        i += 2;
        // A zero count or a run past the picture's end is refused.
        if (n == 0 || image.pixels.size() + n > total) return fail("run of a wrong length");
        image.pixels.insert(image.pixels.end(), n, c);
    }
    // The coded stream must end exactly at the last pixel.
    if (i != data.size()) return fail("bytes after the last pixel");
    return true;
}

// ---- Font ----

std::string glyphName(int k) {
    // An index outside 0 to 62 gets no character; printable ASCII is shown in quotes.
    const uint8_t c = k >= 0 && k < 63 ? fontAlphabet[k] : 0;
    std::string s = "glyph " + std::to_string(k);
    if (c >= 33 && c < 127) s += std::string(" ('") + static_cast<char>(c) + "')";
    if (c == ' ') s += " (space)";
    return s;
}

bool encodeFont(const std::string& path, const Image& sheet, std::vector<uint8_t>& out, std::string& error) {
    if (sheet.height != FontSheetHeight) {
        error = path + ": the font sheet must be " + std::to_string(FontSheetHeight) + " rows high";
        return false;
    }
    auto at = [&](int x, int y) { return sheet.pixels[static_cast<size_t>(y) * sheet.width + x]; };
    // A separator column is all 7 rows equal to 255.
    auto separator = [&](int x) {
        for (int y = 0; y < FontSheetHeight; y++)
            if (at(x, y) != Separator) return false;
        return true;
    };
    std::vector<uint8_t> glyphs;
    std::vector<uint16_t> offsets;
    int x = 0;
    while (x < sheet.width) {
        const int k = static_cast<int>(offsets.size());
        // The count is capped at 63, the size of the alphabet.
        if (k == 63) {
            error = path + ": more glyphs than the 63 characters of the alphabet";
            return false;
        }
        const int start = x;
        while (x < sheet.width && !separator(x)) x++;
        const int width = x - start;
        // Reaching the sheet's end means the last glyph has no separator after it.
        if (x == sheet.width) {
            error = path + ": " + glyphName(k) + " at column " + std::to_string(start) +
                    " has no separator column (all index 255) after it";
            return false;
        }
        // Two adjacent separator columns would make a glyph of no columns.
        if (width == 0) {
            error = path + ": " + glyphName(k) + " at column " + std::to_string(start) + " has no columns";
            return false;
        }
        auto rowBlank = [&](int y) {
            for (int c = start; c < start + width; c++)
                if (at(c, y) != Separator) return false;
            return true;
        };
        int height = 0;
        while (height < FontSheetHeight && !rowBlank(height)) height++;
        for (int y = height + 1; y < FontSheetHeight; y++)
            if (!rowBlank(y)) {
                error = path + ": " + glyphName(k) + " has pixels below a row of 255 at row " + std::to_string(height);
                return false;
            }
        // Offsets are 16-bit, so each glyph must start within 0xFFFF bytes.
        if (glyphs.size() > 0xFFFF) {
            error = path + ": too many glyph pixels";
            return false;
        }
        // Each glyph record is a big-endian 16-bit width, a height byte, then height times width
        // pixels row by row.
        offsets.push_back(static_cast<uint16_t>(glyphs.size()));
        glyphs.push_back(static_cast<uint8_t>(width >> 8));
        glyphs.push_back(static_cast<uint8_t>(width & 0xFF));
        glyphs.push_back(static_cast<uint8_t>(height));
        for (int y = 0; y < height; y++)
            for (int c = start; c < start + width; c++) glyphs.push_back(at(c, y));
        // Steps past the separator so the next glyph starts after it.
        x++;  // the separator
    }
    if (offsets.empty()) {
        error = path + ": no glyphs";
        return false;
    }
    out.clear();
    // One count byte, then big-endian offsets counted from the end of this table, then the glyph
    // records.
    out.push_back(static_cast<uint8_t>(offsets.size()));
    for (uint16_t o : offsets) {
        out.push_back(static_cast<uint8_t>(o >> 8));
        out.push_back(static_cast<uint8_t>(o & 0xFF));
    }
    out.insert(out.end(), glyphs.begin(), glyphs.end());
    return true;
}

bool decodeFont(const std::vector<uint8_t>& data, Image& sheet, std::string& error) {
    auto fail = [&](const std::string& what) {
        error = "FONT: " + what;
        return false;
    };
    if (data.empty()) return fail("empty");
    const size_t count = data[0];
    // Glyph offsets are counted from the end of the offset table, so area is added to each.
    const size_t area = 1 + 2 * count;
    if (count == 0 || data.size() < area) return fail("offset table is cut short");
    struct Glyph {
        size_t at;
        int width, height;
    };
    std::vector<Glyph> glyphs;
    int sheetWidth = 0;
    for (size_t k = 0; k < count; k++) {
        const size_t at = area + ((data[1 + 2 * k] << 8) | data[2 + 2 * k]);
        if (at + 3 > data.size()) return fail(glyphName(static_cast<int>(k)) + " lies outside the font");
        const int width = (data[at] << 8) | data[at + 1], height = data[at + 2];
        if (at + 3 + static_cast<size_t>(width) * height > data.size())
            return fail(glyphName(static_cast<int>(k)) + " lies outside the font");
        // A glyph must fit the 7-row sheet and have at least one column and one row.
        if (width == 0 || height == 0 || height > FontSheetHeight)
            return fail(glyphName(static_cast<int>(k)) + " is " + std::to_string(width) + " x " +
                        std::to_string(height) + ", which a sheet 7 rows high cannot show");
        // A column or row of nothing but 255 would read back as a separator or the glyph's end.
        for (int c = 0; c < width; c++) {
            bool blank = true;
            for (int y = 0; y < height; y++) blank = blank && data[at + 3 + y * width + c] == Separator;
            if (blank) return fail(glyphName(static_cast<int>(k)) + " has a column of index 255 only");
        }
        for (int y = 0; y < height; y++) {
            bool blank = true;
            for (int c = 0; c < width; c++) blank = blank && data[at + 3 + y * width + c] == Separator;
            if (blank) return fail(glyphName(static_cast<int>(k)) + " has a row of index 255 only");
        }
        glyphs.push_back({at, width, height});
        // Each glyph takes its width plus one separator column on the sheet.
        sheetWidth += width + 1;
    }
    sheet.width = sheetWidth;
    sheet.height = FontSheetHeight;
    // The sheet starts as all 255, which supplies the separators and the rows below shorter
    // glyphs, so encodeFont reads it back to the same glyphs.
    sheet.pixels.assign(static_cast<size_t>(sheetWidth) * FontSheetHeight, Separator);
    int x = 0;
    for (const Glyph& g : glyphs) {
        for (int y = 0; y < g.height; y++)
            for (int c = 0; c < g.width; c++)
                sheet.pixels[static_cast<size_t>(y) * sheetWidth + x + c] = data[g.at + 3 + y * g.width + c];
        x += g.width + 1;
    }
    return true;
}

// ---- Archive ----

bool writeArchive(const std::string& outFile, const std::vector<Resource>& resources, std::string& error) {
    if (resources.size() > 0xFFFF) {
        error = "too many resources";
        return false;
    }
    // The count is 16-bit little-endian; each directory entry is 8 name bytes, zero-padded, and a
    // 3-byte little-endian length. The data follow in the same order with no offsets, so an
    // entry's position is the sum of the earlier lengths.
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(resources.size() & 0xFF),
                                  static_cast<uint8_t>(resources.size() >> 8)};
    for (const Resource& r : resources) {
        if (r.data.size() > 0xFFFFFF) {
            error = r.name + ": larger than an archive entry can hold";
            return false;
        }
        const std::string stored = upper(r.name);
        // Names of up to 8 characters fit; packAssets refuses longer ones.
        for (int i = 0; i < 8; i++) bytes.push_back(i < static_cast<int>(stored.size()) ? stored[i] : 0);
        for (int i = 0; i < 3; i++) bytes.push_back(static_cast<uint8_t>(r.data.size() >> (8 * i)));
    }
    for (const Resource& r : resources) bytes.insert(bytes.end(), r.data.begin(), r.data.end());

    std::string why;
    if (!writeFileAtomically(outFile, bytes.data(), bytes.size(), why)) {
        error = outFile + ": " + why;
        return false;
    }
    return true;
}

}  // namespace

int packAssets(const std::string& assetsDir, const std::string& outFile, std::string& error, bool requireComplete) {
    // Gather the source files by resource name.
    std::map<std::string, fs::path> found;
    std::error_code ec;
    // With an error code the constructor reports a missing or unreadable folder instead of
    // throwing.
    fs::directory_iterator it(assetsDir, ec);
    if (ec) {
        error = assetsDir + ": " + ec.message();
        return 1;
    }
    // Stepped with an error code: the range-for's increment would throw on a failing read.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        // A failing status check counts as not a regular file.
        if (!entry.is_regular_file(ec)) continue;
        // Extensions match regardless of case, and the name is the lower-cased stem.
        const std::string extension = lower(entry.path().extension().string());
        if (extension != ".png" && extension != ".gpl") continue;
        const std::string stem = entry.path().stem().string();
        const std::string name = lower(stem);
        const std::string file = entry.path().string();
        if (name.empty() || name.size() > 8) {
            error = file + ": a resource name is 1 to 8 characters";
            return 1;
        }
        for (char c : name)
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) {
                error = file + ": a resource name is letters, digits, '_' and '-'";
                return 1;
            }
        // The palette must be col.gpl and no other resource may be a .gpl file.
        if ((name == "col") != (extension == ".gpl")) {
            error = file + (name == "col" ? ": the palette must be col.gpl" : ": only the palette col is a .gpl");
            return 1;
        }
        // Names are compared after lower-casing, so Menu.png and menu.png collide.
        if (found.count(name)) {
            error = file + ": resource " + name + " is given twice (" + found[name].string() + ")";
            return 1;
        }
        found[name] = entry.path();
    }
    // A failure while stepping through the folder ends the loop with ec set.
    if (ec) {
        error = assetsDir + ": " + ec.message();
        return 1;
    }

    // The fixed order first, then (only when completeness is not required) the rest by name.
    std::vector<std::string> order;
    // When completeness is not required, missing fixed names are skipped.
    for (const std::string& name : familyNames()) {
        if (found.count(name)) {
            order.push_back(name);
        } else if (requireComplete) {
            error = assetsDir + ": resource " + name + " is missing";
            return 1;
        }
    }
    for (const std::string& name : optionalNames())
        if (found.count(name)) order.push_back(name);
    // The map is sorted, so extra resources follow in name order.
    for (const auto& [name, path] : found) {
        if (std::find(familyNames().begin(), familyNames().end(), name) != familyNames().end()) continue;
        if (isOptional(name)) continue;
        if (requireComplete) {
            error = path.string() + ": " + name + " is not a resource of the editor";
            return 1;
        }
        order.push_back(name);
    }

    std::vector<Resource> resources;
    for (const std::string& name : order) {
        const std::string path = found[name].string();
        Resource r{name, {}};
        // The palette is stored as its 768 levels, the font in its own layout, and every other
        // resource as a picture with its escape byte.
        if (name == "col") {
            if (!readGpl(path, r.data, error)) return 1;
        } else {
            Image image;
            if (!readIndexedPng(path, image, error)) return 1;
            if (name == "font") {
                if (!encodeFont(path, image, r.data, error)) return 1;
            } else if (!encodePicture(path, image, escapeFor(name), r.data, error)) {
                return 1;
            }
        }
        resources.push_back(std::move(r));
    }
    // Returns 0 on success and 1 with error set on any failure.
    return writeArchive(outFile, resources, error) ? 0 : 1;
}

int unpackArchive(const std::string& archiveFile, const std::string& outDir, std::string& error) {
    std::vector<uint8_t> bytes;
    std::string why;
    // SIZE_MAX places no limit on the file size.
    if (!readWholeFile(archiveFile, SIZE_MAX, bytes, why)) {
        error = archiveFile + ": " + why;
        return 1;
    }

    // The archive is read from the offset archiveOffset returns for this file.
    const size_t start = archiveOffset(archiveFile.c_str());
    if (start + 2 > bytes.size()) {
        error = archiveFile + ": not an archive (too short)";
        return 1;
    }
    const size_t count = bytes[start] | (bytes[start + 1] << 8);
    // The first entry's data starts right after the 11-byte directory entries.
    size_t data = start + 2 + 11 * count;
    if (data > bytes.size()) {
        error = archiveFile + ": the directory runs past the end of the file";
        return 1;
    }
    std::vector<Resource> resources;
    for (size_t k = 0; k < count; k++) {
        const uint8_t* entry = bytes.data() + start + 2 + 11 * k;
        // The name is up to 8 bytes, ending at the first zero.
        std::string name(reinterpret_cast<const char*>(entry), strnlen(reinterpret_cast<const char*>(entry), 8));
        name = lower(name);
        // The 3-byte little-endian length written by writeArchive.
        const size_t length = entry[8] | (entry[9] << 8) | (entry[10] << 16);
        if (data + length > bytes.size()) {
            error = archiveFile + ": entry " + name + " runs past the end of the file";
            return 1;
        }
        // The names become file names: nothing that could leave the output folder.
        bool safe = !name.empty();
        for (char c : name)
            safe = safe && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-');
        if (!safe) {
            error = archiveFile + ": entry " + std::to_string(k) + " has a name that is no file name";
            return 1;
        }
        // A repeated name is skipped, but data still advances past its bytes so later entries line
        // up.
        bool seen = false;  // a later entry of a name is never found by a lookup
        for (const Resource& r : resources) seen = seen || r.name == name;
        if (!seen) resources.push_back({name, std::vector<uint8_t>(bytes.begin() + data, bytes.begin() + data + length)});
        data += length;
    }

    std::vector<uint8_t> palette(768);
    bool havePalette = false;
    for (const Resource& r : resources)
        if (r.name == "col") {
            // A palette must be exactly 768 levels of at most 63.
            if (r.data.size() != 768) {
                error = "COL: " + std::to_string(r.data.size()) + " bytes, a palette is 768";
                return 1;
            }
            for (uint8_t v : r.data)
                if (v > 63) {
                    error = "COL: a component above 63";
                    return 1;
                }
            palette = r.data;
            havePalette = true;
        }
    // Without a palette, index i gets level i >> 2 in all three components: index 4 gives 1 and
    // index 255 gives 63.
    if (!havePalette)  // a grey ramp, so that the pictures can still be looked at
        for (int i = 0; i < 768; i++) palette[i] = static_cast<uint8_t>((i / 3) >> 2);

    std::error_code ec;
    fs::create_directories(outDir, ec);
    if (ec) {
        error = outDir + ": " + ec.message();
        return 1;
    }
    const fs::path dir(outDir);
    // One file per resource, in archive order; the palette, when present, is written as col.gpl.
    for (const Resource& r : resources) {
        if (r.name == "col") {
            if (!writeGpl((dir / "col.gpl").string(), palette, error)) return 1;
            continue;
        }
        Image image;
        // The font is rebuilt as a sheet; every other resource is decoded as a picture, named
        // upper case in errors.
        if (r.name == "font" ? !decodeFont(r.data, image, error) : !decodePicture(upper(r.name), r.data, image, error))
            return 1;
        if (!writeIndexedPng((dir / (r.name + ".png")).string(), image, palette, error)) return 1;
    }
    return 0;
}
