// Object slots: counting the view, slot assignment for drawing, picking by pointer.
#include <vector>

#include "editing_fixture.h"

namespace {

class SlotsTest : public EditingTest {
protected:
    // q objects on map cell (3, 2), with objects on other cells in between so
    // that "the k-th of the cell" differs from the k-th of the array.
    std::vector<int16_t> fillCell(int q) {
        std::vector<int16_t> inCell;
        for (int k = 0; k < q; k++) {
            addObject(4, 2);
            inCell.push_back(addObject(3, 2, static_cast<uint8_t>(20 + k % 10)));
        }
        addObject(3, 3);
        countObjectsPerCell(0, 0);
        return inCell;
    }
};

struct PickCase {
    int q;       // objects in the cell
    int dx, dy;  // pointer offset inside the cell
    int k;       // expected: the k-th object of the cell in array order, -1 none
};

TEST_F(SlotsTest, PickChoosesTheObjectWhoseSlotHoldsThePointer) {
    const PickCase cases[] = {
        {0, 10, 10, -1},
        {1, 0, 0, 0}, {1, 20, 16, 0}, {1, 15, 2, 0},
        {2, 15, 2, 0}, {2, 2, 2, 1}, {2, 10, 6, 1}, {2, 11, 6, 0},
        {3, 2, 2, 2},  // slot 3 does not exist yet: the middle slot, the last object
        {3, 2, 14, 0}, {3, 15, 2, 1}, {3, 15, 14, 2},
        {4, 2, 2, 0}, {4, 2, 14, 1}, {4, 15, 2, 2}, {4, 10, 10, 3},
        {5, 15, 14, 0}, {5, 11, 13, 0}, {5, 10, 13, 2},
        {6, 3, 10, 0}, {6, 7, 7, 0}, {6, 8, 7, 5}, {6, 18, 10, 5},
        {7, 18, 10, 0}, {7, 15, 12, 0}, {7, 14, 10, 6}, {7, 10, 10, 6}, {7, 3, 10, 1},
        {7, 15, 14, 2}, {7, 2, 2, 3}, {7, 2, 14, 4}, {7, 15, 2, 5},
        // A loaded cell beyond seven: slots 6..1 hold the first six, the middle the last.
        {9, 18, 10, 0}, {9, 15, 2, 5}, {9, 10, 10, 8}, {9, 0, 8, 1},
    };
    for (const PickCase& c : cases) {
        SetUp();
        const std::vector<int16_t> inCell = fillCell(c.q);
        const int16_t expected = c.k < 0 ? -1 : inCell[c.k];
        EXPECT_EQ(pickObjectAt(3, 2, static_cast<int16_t>(63 + c.dx), static_cast<int16_t>(34 + c.dy)), expected)
            << "q " << c.q << " at (" << c.dx << ", " << c.dy << ")";
    }
}

TEST_F(SlotsTest, DrawingTakesSlotsDownToTheMiddleAndNeverPastSix) {
    const struct {
        int q;
        std::vector<int> slots;
    } cases[] = {
        {1, {0}},
        {3, {2, 1, 0}},
        {7, {6, 5, 4, 3, 2, 1, 0}},
        {9, {6, 5, 4, 3, 2, 1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SetUp();
        fillCell(c.q);
        EXPECT_EQ(cellObjectCount[3][2], c.q);
        std::vector<int> slots;
        for (int n = 0; n < mission.objectCount; n++) {
            int16_t i, j;
            ASSERT_TRUE(objectViewCell(mission.objects[n], 0, 0, i, j));
            const int16_t s = takeObjectSlot(i, j);
            if (i == 3 && j == 2) slots.push_back(s);
        }
        EXPECT_EQ(slots, c.slots) << "q " << c.q;
        EXPECT_EQ(cellObjectCount[3][2], 0) << "the drawing uses the counts up";
    }
}

TEST_F(SlotsTest, CountSaturatesAndSlotsStayInRangeForAHugeCell) {
    for (int n = 0; n < 200; n++) addObject(5, 5);
    countObjectsPerCell(0, 0);
    EXPECT_EQ(cellObjectCount[5][5], 127);
    for (int n = 0; n < 200; n++) {
        const int16_t s = takeObjectSlot(5, 5);
        EXPECT_GE(s, 0);
        EXPECT_LE(s, 6);
    }
    EXPECT_EQ(cellObjectCount[5][5], 0);
    countObjectsPerCell(0, 0);
    // The middle of the cell picks the object drawn on top: the last one.
    EXPECT_EQ(pickObjectAt(5, 5, 21 * 5 + 10, 17 * 5 + 10), 199);
    EXPECT_EQ(pickObjectAt(5, 5, 21 * 5 + 18, 17 * 5 + 10), 0);
}

TEST_F(SlotsTest, CountCoversTheViewOnlyAndObjectsLeftOffTheMap) {
    mission.width = 5;
    mission.height = 5;
    addObject(0, 0);
    addObject(4, 4);
    addObject(5, 4);  // left beyond the right edge by a shrinking of the map
    addObject(5, 4);
    addObject(6, 0);  // outside the view
    countObjectsPerCell(-8, -5);
    EXPECT_EQ(cellObjectCount[8][5], 1);
    EXPECT_EQ(cellObjectCount[12][9], 1);
    EXPECT_EQ(cellObjectCount[13][9], 2);
    int total = 0;
    for (auto& column : cellObjectCount)
        for (int8_t c : column) total += c;
    EXPECT_EQ(total, 4);
}

TEST_F(SlotsTest, ObjectCountsBeyondTheArrayAreBounded) {
    addObject(1, 1);
    mission.objectCount = 30000;  // a corrupt count: scanning must stop at the array's end
    countObjectsPerCell(0, 0);
    EXPECT_EQ(cellObjectCount[1][1], 1);
    EXPECT_EQ(cellObjectCount[0][0], 127);  // the 999 zeroed entries all stand on (0, 0)
    mission.objectCount = -4;
    countObjectsPerCell(0, 0);
    EXPECT_EQ(cellObjectCount[1][1], 0);
    EXPECT_EQ(findObjectInCell(1, 1, 0), -1);
}

TEST_F(SlotsTest, FindObjectInCellCountsInArrayOrder) {
    const std::vector<int16_t> inCell = fillCell(3);
    EXPECT_EQ(findObjectInCell(3, 2, 0), inCell[0]);
    EXPECT_EQ(findObjectInCell(3, 2, -5), inCell[0]);
    EXPECT_EQ(findObjectInCell(3, 2, 2), inCell[2]);
    EXPECT_EQ(findObjectInCell(3, 2, 3), -1);
    EXPECT_EQ(findObjectInCell(9, 9, 0), -1);
}

TEST_F(SlotsTest, RemovingTheTopObjectMovesTheOthersDownASlot) {
    const std::vector<int16_t> inCell = fillCell(3);
    addObject(7, 7);  // the last object, moved into the freed index
    removeObject(inCell[2]);
    countObjectsPerCell(0, 0);
    EXPECT_EQ(cellObjectCount[3][2], 2);
    // With two left, the former slot-2 object now sits in slot 1.
    EXPECT_EQ(pickObjectAt(3, 2, 63 + 15, 34 + 2), inCell[0]);
    EXPECT_EQ(pickObjectAt(3, 2, 63 + 10, 34 + 10), inCell[1]);
}

}  // namespace
