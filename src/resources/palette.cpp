// The palette goes to the colour registers once; the two tint tables remap
// every colour to the nearest palette colour with some red blended in.
#include "resources/palette.h"

#include <cstdio>
#include <cstdlib>

#include "devices/platform.h"
#include "resources/archive.h"

uint8_t tintTableA[256];
uint8_t tintTableB[256];

void loadPalette(const char* name) {
    FILE* stream = nullptr;
    if (openResource(stream, name) != 0) return;
    vgaSetWriteIndex(0);
    for (int i = 0; i < 768; i++) {
        int b = std::fgetc(stream);
        if (b == EOF) break;
        vgaWriteData(static_cast<uint8_t>(b));
    }
    std::fclose(stream);
}

void buildTintTable(const char* name, uint8_t* work, uint8_t* table, int16_t percent, int16_t red,
                    int16_t green, int16_t blue) {
    FILE* stream = nullptr;
    if (openResource(stream, name) != 0) return;
    // Scaled to 0..21 so that components and distances fit in bytes.
    for (int k = 0; k < 768; k++) {
        int b = std::fgetc(stream);
        if (b == EOF) {  // a short palette gives no table: the old one stays
            std::fclose(stream);
            return;
        }
        work[k] = static_cast<uint8_t>(b / 3);
    }
    std::fclose(stream);

    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    const int keep = 100 - percent;
    const int tint[3] = {red, green, blue};
    uint8_t* distance = work + 768;
    for (int i = 0; i < 256; i++) {
        int target[3];
        for (int c = 0; c < 3; c++) target[c] = (work[3 * i + c] * keep + tint[c] * percent) / 100;
        for (int j = 0; j < 256; j++) {
            int d = std::abs(work[3 * j] - target[0]) + std::abs(work[3 * j + 1] - target[1]) +
                    std::abs(work[3 * j + 2] - target[2]);
            distance[j] = static_cast<uint8_t>(d > 255 ? 255 : d);
        }
        // Only a strictly nearer colour replaces the best: ties go to the lowest index.
        int best = 0;
        for (int j = 1; j < 256; j++)
            if (distance[j] < distance[best]) best = j;
        table[i] = static_cast<uint8_t>(best);
    }
}
