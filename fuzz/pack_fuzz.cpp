// The art packer's inputs: an indexed PNG and the GIMP palette made from the
// input. First byte: bit 0 includes the palette, bits 1-2 name the picture
// (a plain sprite, the font sheet, a picture coded with escape 0 or 1); next
// two bytes: the palette's length; then the palette text and the PNG. What
// packs must unpack, and pack again to the same archive.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/scratch.h"
#include "tools/pack.h"

namespace {

void fail(const std::string& what) {
    std::fprintf(stderr, "pack round trip: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const std::string& dir = scratchFolder();
    clearScratchFolder();
    const std::string assets = dir + "/assets", unpacked = dir + "/unpacked";
    mkdir(assets.c_str(), 0755);

    static const char* const names[4] = {"e0", "font", "menu", "helppi"};
    const uint8_t flags = data[0];
    const size_t gplLength = std::min<size_t>(data[1] | (data[2] << 8), size - 3);
    const uint8_t* gpl = data + 3;
    const uint8_t* png = gpl + gplLength;
    const size_t pngLength = size - 3 - gplLength;
    if (flags & 1) writeBytes(assets + "/col.gpl", gpl, gplLength);
    writeBytes(assets + "/" + names[(flags >> 1) & 3] + ".png", png, pngLength);

    std::string error;
    if (packAssets(assets, dir + "/first.res", error, false) != 0) {
        if (error.empty()) fail("a refusal without a reason");
        return 0;
    }
    if (unpackArchive(dir + "/first.res", unpacked, error) != 0) fail("what packed does not unpack: " + error);
    if (packAssets(unpacked, dir + "/second.res", error, false) != 0) fail("what unpacked does not pack: " + error);
    std::vector<uint8_t> a, b;
    if (!readBytes(dir + "/first.res", a) || !readBytes(dir + "/second.res", b)) fail("cannot read the archives");
    if (a != b) fail("pack, unpack and pack again give another archive");
    return 0;
}
