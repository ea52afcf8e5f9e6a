#include <gtest/gtest.h>

#include <cstring>

#include "devices/platform.h"
#include "resource_fixture.h"
#include "resources/palette.h"

namespace {

// Everything green (scaled 0, 21, 0) but a few colours the cases look at.
std::vector<uint8_t> syntheticPalette() {
    std::vector<uint8_t> p(768);
    for (int i = 0; i < 256; i++) {
        p[3 * i] = 0;
        p[3 * i + 1] = 63;
        p[3 * i + 2] = 0;
    }
    auto set = [&](int i, int r, int g, int b) {
        p[3 * i] = static_cast<uint8_t>(r);
        p[3 * i + 1] = static_cast<uint8_t>(g);
        p[3 * i + 2] = static_cast<uint8_t>(b);
    };
    set(0, 33, 31, 33);   // scaled 11, 10, 11
    set(2, 6, 6, 6);      // scaled 2, 2, 2
    set(40, 7, 8, 6);     // scaled 2, 2, 2 as well: differs by less than 3
    set(137, 47, 34, 28); // scaled 15, 11, 9
    set(201, 63, 20, 20); // scaled 21, 6, 6
    set(208, 57, 30, 30); // scaled 19, 10, 10
    return p;
}

class Palette : public ::testing::Test {
protected:
    void SetUp() override { useArchive({{"col", syntheticPalette()}, {"short", std::vector<uint8_t>(700, 5)}}); }
    void TearDown() override { setResourceFile(""); }
};

}  // namespace

TEST_F(Palette, LoadWritesTheColourRegistersOnceInFileOrder) {
    std::memset(vgaDac, 0, sizeof vgaDac);
    vgaSetWriteIndex(17);
    const uint32_t before = vgaDataWriteCount;
    loadPalette("COL");
    EXPECT_EQ(vgaDataWriteCount - before, 768u);
    EXPECT_EQ(std::vector<uint8_t>(vgaDac, vgaDac + 768), syntheticPalette());

    loadPalette("none");
    EXPECT_EQ(vgaDataWriteCount - before, 768u);
}

TEST_F(Palette, TintPicksTheNearestScaledColourAndTiesGoToTheLowestIndex) {
    uint8_t work[1024];
    uint8_t table[256];
    struct Case {
        int percent;
        int colour;
        int expected;
    } cases[] = {
        // Target (16, 9, 10): 137 and 208 are both at distance 4, 137 is lower.
        {12, 0, 137},
        // Target (13, 9, 10): 0 itself at 4 beats 137 at 5.
        {6, 0, 0},
        // Percent 0: the lowest-numbered colour with the same scaled components.
        {0, 0, 0},
        {0, 2, 2},
        {0, 40, 2},
        {0, 1, 1},
        {0, 255, 1},
        {0, 201, 201},
        // Percent 100: every colour goes to the one nearest the unscaled tint, 201.
        {100, 0, 201},
        {100, 40, 201},
        {100, 255, 201},
    };
    for (const Case& c : cases) {
        std::memset(table, 0xEE, sizeof table);
        buildTintTable("col", work, table, static_cast<int16_t>(c.percent), 60, 4, 10);
        EXPECT_EQ(table[c.colour], c.expected) << c.percent << "% colour " << c.colour;
    }
    // Percent 0 is not the identity: equal scaled colours fold into the lowest.
    buildTintTable("col", work, table, 0, 60, 4, 10);
    int selfMapped = 0;
    for (int i = 0; i < 256; i++) selfMapped += table[i] == i;
    EXPECT_EQ(selfMapped, 6);  // 0, 1, 2, 137, 201, 208
    // The work area holds the scaled palette.
    EXPECT_EQ(work[3 * 137], 15);
    EXPECT_EQ(work[3 * 137 + 1], 11);
    EXPECT_EQ(work[3 * 137 + 2], 9);
}

TEST_F(Palette, AMissingOrShortPaletteLeavesTheTableAsItWas) {
    uint8_t work[1024];
    uint8_t table[256];
    for (const char* name : {"none", "short"}) {
        std::memset(table, 0x5A, sizeof table);
        buildTintTable(name, work, table, 12, 60, 4, 10);
        EXPECT_EQ(std::vector<uint8_t>(table, table + 256), std::vector<uint8_t>(256, 0x5A)) << name;
    }
}
