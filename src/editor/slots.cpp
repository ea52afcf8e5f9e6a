// Object slots of a view cell: counting, slot assignment and picking by pointer.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "editor/editor.h"

namespace {

constexpr int ViewColumns = 14, ViewRows = 10, SlotCount = 7;

// Unsaturated companions of cellObjectCount, so that slot assignment stays right
// for cells that a loaded mission filled beyond seven (or beyond 127) objects.
int16_t cellTotal[ViewColumns][ViewRows];
int16_t cellTaken[ViewColumns][ViewRows];

// Cells are compared as signed, the way the stored bytes have always been read.
int16_t objectColumn(const ObjectEntry& o) { return static_cast<int8_t>(o.x); }
int16_t objectRow(const ObjectEntry& o) { return static_cast<int8_t>(o.y); }

bool onCell(const ObjectEntry& o, int16_t column, int16_t row) {
    return objectColumn(o) == column && objectRow(o) == row;
}

// Index of the last object on (column, row), or -1.
int16_t lastObjectInCell(int16_t column, int16_t row) {
    for (int n = placedObjects() - 1; n >= 0; n--)
        if (onCell(mission.objects[n], column, row)) return static_cast<int16_t>(n);
    return -1;
}

}  // namespace

bool objectViewCell(const ObjectEntry& o, int16_t originColumn, int16_t originRow, int16_t& i, int16_t& j) {
    const int vi = objectColumn(o) - originColumn, vj = objectRow(o) - originRow;
    if (vi < 0 || vi >= ViewColumns || vj < 0 || vj >= ViewRows) return false;
    i = static_cast<int16_t>(vi);
    j = static_cast<int16_t>(vj);
    return true;
}

void countObjectsPerCell(int16_t originColumn, int16_t originRow) {
    for (int i = 0; i < ViewColumns; i++)
        for (int j = 0; j < ViewRows; j++) cellTotal[i][j] = cellTaken[i][j] = 0;
    const int count = placedObjects();
    for (int n = 0; n < count; n++) {
        int16_t i, j;
        if (objectViewCell(mission.objects[n], originColumn, originRow, i, j)) cellTotal[i][j]++;
    }
    for (int i = 0; i < ViewColumns; i++)
        for (int j = 0; j < ViewRows; j++)
            cellObjectCount[i][j] = static_cast<int8_t>(std::min<int>(cellTotal[i][j], INT8_MAX));
}

int16_t takeObjectSlot(int16_t i, int16_t j) {
    if (i < 0 || i >= ViewColumns || j < 0 || j >= ViewRows) return 0;
    const int total = cellTotal[i][j], taken = cellTaken[i][j];
    // The k-th object of q is in slot q - 1 - k; past seven, the extra ones share slot 0.
    const int slot = std::max(0, std::min(total, SlotCount) - 1 - taken);
    if (cellTaken[i][j] < INT16_MAX) cellTaken[i][j]++;
    if (cellObjectCount[i][j] > 0) cellObjectCount[i][j]--;
    return static_cast<int16_t>(slot);
}

void saveObjectSlots(ObjectSlotState& s) {
    std::memcpy(s.total, cellTotal, sizeof s.total);
    std::memcpy(s.taken, cellTaken, sizeof s.taken);
    std::memcpy(s.shown, cellObjectCount, sizeof s.shown);
}

void restoreObjectSlots(const ObjectSlotState& s) {
    std::memcpy(cellTotal, s.total, sizeof s.total);
    std::memcpy(cellTaken, s.taken, sizeof s.taken);
    std::memcpy(cellObjectCount, s.shown, sizeof s.shown);
}

int16_t findObjectInCell(int16_t column, int16_t row, int16_t n) {
    const int count = placedObjects();
    for (int k = 0; k < count; k++) {
        if (!onCell(mission.objects[k], column, row)) continue;
        if (n <= 0) return static_cast<int16_t>(k);
        n--;
    }
    return -1;
}

int16_t pickObjectAt(int16_t column, int16_t row, int16_t px, int16_t py) {
    if (px < 0 || py < 0) return -1;
    const int vc = px / 21, vr = py / 17;
    if (vc >= ViewColumns || vr >= ViewRows) return -1;
    const int dx = px - 21 * vc, dy = py - 17 * vr;
    const int q = cellObjectCount[vc][vr];
    if (q < 1) return -1;
    int slot = 0;
    if (q >= 7 && dx >= 15 && dy >= 7 && dy <= 12)
        slot = 6;
    else if (q >= 6 && dx <= 7 && dy >= 7 && dy <= 12)
        slot = 5;
    else if (q >= 5 && dx >= 11 && dy >= 13)
        slot = 4;
    else if (q >= 4 && dx <= 10 && dy <= 6)
        slot = 3;
    else if (q >= 3 && dx <= 10 && dy >= 13)
        slot = 2;
    else if (q >= 2 && dx >= 11 && dy <= 6)
        slot = 1;
    // Slot 0 of an overfull cell holds all the extra objects; the one on top is the last.
    if (slot == 0 && q > SlotCount) return lastObjectInCell(column, row);
    return findObjectInCell(column, row, static_cast<int16_t>(std::min(q, SlotCount) - 1 - slot));
}
