// The resource archive: a count, a directory of 11-byte entries (name, 24-bit
// length) and the data back to back. Nothing is cached; every request opens
// the file afresh and scans the directory from the first entry.
#include "resources/archive.h"

#include <cstring>

#include "devices/platform.h"

char resourceFilePath[4096];

void setResourceFile(const char* path) {
    std::strncpy(resourceFilePath, path ? path : "", sizeof resourceFilePath - 1);
    resourceFilePath[sizeof resourceFilePath - 1] = 0;
}

// The file read as the program's own: the one set at start-up, or the
// archive beside the executable.
static const char* archivePath(char* buffer, size_t size) {
    if (resourceFilePath[0] != 0) return resourceFilePath;
    std::snprintf(buffer, size, "%smission-editor.res", executableDirectory());
    return buffer;
}

uint32_t archiveOffset(const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    uint8_t header[6];
    size_t got = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    // Not an executable header: the archive starts at the first byte.
    if (got < 2 || header[0] != 'M' || header[1] != 'Z') return 0;
    if (got < 6) return 0;
    uint32_t lastPageBytes = header[2] | (header[3] << 8);
    uint32_t pages = header[4] | (header[5] << 8);
    if (lastPageBytes == 0) return pages * 512;  // a full last page
    return (pages - 1) * 512 + lastPageBytes;
}

static void toUpper(char* s) {
    for (; *s; s++)
        if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 32);
}

static uint8_t notFound(FILE*& stream) {
    if (stream) std::fclose(stream);
    stream = nullptr;
    return 1;
}

uint8_t openResource(FILE*& stream, const char* name, uint32_t* dataOffset) {
    uint32_t ownOffset;
    uint32_t& offset = dataOffset ? *dataOffset : ownOffset;
    offset = 0;
    char pathBuffer[4200];
    const char* path = archivePath(pathBuffer, sizeof pathBuffer);
    stream = std::fopen(path, "rb");
    if (!stream) return 1;

    // A name longer than 8 characters matches no stored name.
    char wanted[10];
    size_t wantedLength = name ? strnlen(name, 9) : 9;
    if (wantedLength > 8) return notFound(stream);
    std::memcpy(wanted, name, wantedLength);
    wanted[wantedLength] = 0;
    toUpper(wanted);

    offset = archiveOffset(path);
    if (std::fseek(stream, offset, SEEK_SET) != 0) return notFound(stream);
    int lo = std::fgetc(stream), hi = std::fgetc(stream);
    if (lo == EOF || hi == EOF) return notFound(stream);
    uint32_t count = static_cast<uint32_t>(lo | (hi << 8));
    offset += 2 + 11 * count;

    for (uint32_t k = 0; k < count; k++) {
        uint8_t entry[11];
        if (std::fread(entry, 1, sizeof entry, stream) != sizeof entry) return notFound(stream);
        char stored[9];
        std::memcpy(stored, entry, 8);
        stored[8] = 0;  // an 8-character name has no NUL of its own
        toUpper(stored);
        if (std::strcmp(stored, wanted) == 0) {
            if (std::fseek(stream, offset, SEEK_SET) != 0) return notFound(stream);
            return 0;  // the first entry of a name wins
        }
        offset += static_cast<uint32_t>(entry[8] | (entry[9] << 8) | (entry[10] << 16));
    }
    return notFound(stream);
}
