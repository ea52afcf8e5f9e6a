// The resource decoders (pictures, sprites, the font) on an archive made from
// the input, drawing what they decode into a frame at offsets the input
// chooses. First byte: bit 0 takes the rest as the archive file itself,
// otherwise the rest is two 16-bit lengths and three entries PIC, SPR and
// FONT; bit 1 puts an executable header before the archive; bit 2 draws
// pictures opaque. Second and third bytes: where things are drawn.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/frame.h"
#include "graphics/text.h"
#include "resources/archive.h"
#include "resources/pictures.h"
#include "support/scratch.h"

namespace {

void putEntry(std::vector<uint8_t>& archive, const char* name, size_t length) {
    uint8_t entry[11] = {};
    std::memcpy(entry, name, std::strlen(name));
    entry[8] = static_cast<uint8_t>(length);
    entry[9] = static_cast<uint8_t>(length >> 8);
    entry[10] = static_cast<uint8_t>(length >> 16);
    archive.insert(archive.end(), entry, entry + 11);
}

std::vector<uint8_t> builtArchive(const uint8_t* data, size_t size) {
    size_t lengths[3] = {0, 0, 0};
    if (size >= 4) {
        lengths[0] = std::min<size_t>(data[0] | (data[1] << 8), size - 4);
        lengths[1] = std::min<size_t>(data[2] | (data[3] << 8), size - 4 - lengths[0]);
        lengths[2] = size - 4 - lengths[0] - lengths[1];
        data += 4;
    }
    std::vector<uint8_t> archive = {3, 0};
    putEntry(archive, "PIC", lengths[0]);
    putEntry(archive, "SPR", lengths[1]);
    putEntry(archive, "FONT", lengths[2]);
    archive.insert(archive.end(), data, data + lengths[0] + lengths[1] + lengths[2]);
    return archive;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    static const std::string path = scratchFolder() + "/fuzz.res";
    const uint8_t flags = data[0];
    const int16_t x = static_cast<int8_t>(data[1]) * 3, y = static_cast<int8_t>(data[2]) * 2;
    data += 3;
    size -= 3;

    std::vector<uint8_t> file;
    if (flags & 2) {
        // A 600-byte executable stub: 88 bytes on its second 512-byte page.
        file.assign(600, 0);
        file[0] = 'M', file[1] = 'Z', file[2] = 88, file[4] = 2;
    }
    const std::vector<uint8_t> archive = (flags & 1) ? std::vector<uint8_t>(data, data + size) : builtArchive(data, size);
    file.insert(file.end(), archive.begin(), archive.end());
    if (!writeBytes(path, file.data(), file.size())) std::abort();
    setResourceFile(path.c_str());

    std::vector<uint8_t> frame(FrameSize, 0);
    drawPicture("PIC", frame.data(), x, y, (flags & 4) != 0);
    drawPicture("HELPPI", frame.data(), x, y, false);

    uint8_t* sprite = nullptr;
    if (loadSprite("SPR", &sprite) == 0) {
        drawSprite(sprite, frame.data(), x, y);
        // Decoded again into the buffer it has: only when the picture fits.
        if (loadSprite("PIC", &sprite) == 0) drawSprite(sprite, frame.data(), y, x);
    }
    std::free(sprite);

    uint8_t* font = nullptr;
    if (loadFont(&font, "FONT") == 0 && font) {
        static const char text[] = "MISSION 42: \x8E\x8F\x99 .,!?";
        for (uint8_t align = 0; align < 3; align++) drawText(x, y, frame.data(), font, text, align, 1);
        int16_t width = 0;
        uint8_t next = 0;
        measureText(font, text, static_cast<int>(sizeof text - 1), 1, width, next);
        drawNumber(y, x, frame.data(), font, -1234, 1);
    }
    std::free(font);
    return 0;
}
