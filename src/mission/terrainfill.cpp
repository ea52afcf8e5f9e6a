#include "mission/terrainfill.h"

int32_t fillTerrain(Mission& m, int16_t column, int16_t row, uint8_t kind) {
    const int32_t width = m.width, cells = mapCellCount(m);
    if (column < 0 || row < 0 || column >= width) return 0;
    const int32_t start = row * width + column;
    if (start >= cells) return 0;
    const uint8_t from = m.terrainPlane[start];
    if (from == kind) return 0;
    // Breadth first; a cell takes the new kind as it is queued, so it no
    // longer matches and is never queued twice: the queue needs one entry a cell.
    static int16_t queue[MapCapacity];
    int32_t head = 0, tail = 0;
    auto take = [&](int32_t c) {
        if (m.terrainPlane[c] != from) return;
        m.terrainPlane[c] = kind;
        queue[tail++] = static_cast<int16_t>(c);
    };
    take(start);
    while (head < tail) {
        const int32_t c = queue[head++];
        const int32_t x = c % width;
        if (x > 0) take(c - 1);
        if (x + 1 < width) take(c + 1);
        if (c >= width) take(c - width);
        if (c + width < cells) take(c + width);
    }
    return tail;
}
