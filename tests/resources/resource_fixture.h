// Small archives, pictures and fonts written by the tests themselves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "resources/archive.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RES_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define RES_TEST_ASAN 1
#endif
#ifdef RES_TEST_ASAN
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

struct FixtureEntry {
    std::string name;  // stored as given (up to 8 bytes, NUL-padded)
    std::vector<uint8_t> data;
};

inline std::vector<uint8_t> archiveBytes(const std::vector<FixtureEntry>& entries) {
    std::vector<uint8_t> out = {static_cast<uint8_t>(entries.size() & 0xFF), static_cast<uint8_t>(entries.size() >> 8)};
    for (const FixtureEntry& e : entries) {
        for (size_t i = 0; i < 8; i++) out.push_back(i < e.name.size() ? static_cast<uint8_t>(e.name[i]) : 0);
        for (int i = 0; i < 3; i++) out.push_back(static_cast<uint8_t>(e.data.size() >> (8 * i)));
    }
    for (const FixtureEntry& e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
    return out;
}

inline std::string testFilePath(const std::string& leaf) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name() + "_" + leaf;
    for (char& c : name)
        if (c == '/') c = '_';
    return ::testing::TempDir() + name;
}

inline std::string writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr) << path;
    if (f) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::vector<uint8_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return out;
}

// Writes the archive and makes it the program's own file for the lookups.
inline void useArchive(const std::vector<FixtureEntry>& entries, const std::vector<uint8_t>& prefix = {}) {
    std::vector<uint8_t> bytes = prefix;
    std::vector<uint8_t> archive = archiveBytes(entries);
    bytes.insert(bytes.end(), archive.begin(), archive.end());
    setResourceFile(writeBytes(testFilePath("archive.res"), bytes).c_str());
}

// A stored picture: width word (high byte first, with the run-length flag
// when escape >= 0), height, escape byte, then the stream as given.
inline std::vector<uint8_t> picture(int width, int height, int escape, const std::vector<uint8_t>& stream) {
    const int word = width | (escape >= 0 ? 0x200 : 0);
    std::vector<uint8_t> out;
    out.reserve(4 + stream.size());
    out.push_back(static_cast<uint8_t>(word >> 8));
    out.push_back(static_cast<uint8_t>(word & 0xFF));
    out.push_back(static_cast<uint8_t>(height));
    if (escape >= 0) out.push_back(static_cast<uint8_t>(escape));
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

// Glyph widths and heights of the editor's font, in alphabet order (61 glyphs).
inline const std::vector<int>& editorFontWidths() {
    static const std::vector<int> w = {
        4,                                                                                    // space
        4, 3, 3, 3, 3, 3, 4, 4, 1, 2, 3, 3, 5, 4, 4, 4, 4, 4, 3, 3, 4, 3, 5, 5, 5, 4,          // A..Z
        4, 3, 3, 3, 4, 3, 3, 3, 3, 3,                                                         // 0..9
        1, 3, 5, 6, 4, 2, 2, 3, 3, 3, 3, 3, 2, 1, 1, 2, 2, 4, 3,                              // ! .. ?
        4, 4, 4, 6, 5};                                                                       // Ä Å Ö ~ &
    return w;
}

inline int editorFontHeight(int glyph) {
    switch (glyph) {
        case 10: return 7;  // J
        case 49: return 6;  // ,
        case 55: return 6;  // ?
        case 38: return 2;  // "
        case 59: return 3;  // ~
        default: return 5;
    }
}

// A font resource with the editor's metrics: glyph k has its top row in
// colour k + 10 and colour 0 below, so that drawn glyphs can be told apart
// and a cursor bar shows through; the space is all colour 0.
inline std::vector<uint8_t> fontResource(int count = 61) {
    std::vector<uint8_t> glyphs;
    std::vector<int> offsets;
    for (int k = 0; k < count; k++) {
        const int w = editorFontWidths()[k % 61], h = editorFontHeight(k % 61);
        offsets.push_back(static_cast<int>(glyphs.size()));
        glyphs.push_back(static_cast<uint8_t>(w >> 8));
        glyphs.push_back(static_cast<uint8_t>(w & 0xFF));
        glyphs.push_back(static_cast<uint8_t>(h));
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) glyphs.push_back(k == 0 || y > 0 ? 0 : static_cast<uint8_t>(k + 10));
    }
    std::vector<uint8_t> out = {static_cast<uint8_t>(count)};
    for (int o : offsets) {
        out.push_back(static_cast<uint8_t>(o >> 8));
        out.push_back(static_cast<uint8_t>(o & 0xFF));
    }
    out.insert(out.end(), glyphs.begin(), glyphs.end());
    return out;
}

// Bytes the allocator holds for p, where the sanitizer can tell; 0 otherwise.
inline size_t allocatedSize(const void* p) {
#ifdef RES_TEST_ASAN
    return __sanitizer_get_allocated_size(p);
#else
    (void)p;
    return 0;
#endif
}
