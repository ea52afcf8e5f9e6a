// Filling a connected area of one terrain kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mission/mission.h"
#include "mission/terrainfill.h"

namespace {

// A map drawn as rows of letters, 'a' terrain kind 0, 'b' kind 1 and so on.
void drawMap(Mission& m, const std::vector<std::string>& rows) {
    // Height comes from the number of rows and width from the first row's length, so all rows must
    // be the same length. A letter minus 'a' gives the terrain kind.
    resetMission(m);
    m.height = static_cast<int16_t>(rows.size());
    m.width = static_cast<int16_t>(rows[0].size());
    for (size_t r = 0; r < rows.size(); r++)
        for (size_t c = 0; c < rows[r].size(); c++) m.terrainPlane[r * m.width + c] = static_cast<uint8_t>(rows[r][c] - 'a');
}

// The inverse of drawMap; it reads only the width * height cells of the map.
std::vector<std::string> mapRows(const Mission& m) {
    std::vector<std::string> rows(m.height, std::string(m.width, '?'));
    for (int r = 0; r < m.height; r++)
        for (int c = 0; c < m.width; c++) rows[r][c] = static_cast<char>('a' + m.terrainPlane[r * m.width + c]);
    return rows;
}

// One mission shared by every case here; each case redraws it from scratch.
Mission m;

TEST(TerrainFill, FillsTheEdgeConnectedAreaOfTheClickedKindOnly) {
    // Worked counts: around the ring, 25 cells minus the 3 x 3 ring gives 16; the winding corridor
    // links its 11 'a' cells only through edges. Outside the map, or for the kind already there,
    // nothing changes and the result is 0.
    struct Case {
        const char* name;
        std::vector<std::string> before;
        int column, row;
        char kind;
        std::vector<std::string> after;
        int changed;
    } cases[] = {
        {"inside a ring", {"aaaaa", "abbba", "abaca", "abbba", "aaaaa"}, 2, 2, 'd',
         {"aaaaa", "abbba", "abdca", "abbba", "aaaaa"}, 1},
        {"around a ring, not into it", {"aaaaa", "abbba", "abaca", "abbba", "aaaaa"}, 0, 4, 'd',
         {"ddddd", "dbbbd", "dbacd", "dbbbd", "ddddd"}, 16},
        {"a corner touch does not join", {"abb", "bab", "bba"}, 0, 0, 'c', {"cbb", "bab", "bba"}, 1},
        {"two areas meeting at corners stay apart", {"abb", "bab", "bba"}, 2, 0, 'c', {"acc", "bac", "bba"}, 3},
        {"the whole map", {"aaaa", "aaaa"}, 3, 1, 'e', {"eeee", "eeee"}, 8},
        {"a winding corridor", {"abaaa", "abaca", "aaaca"}, 0, 0, 'd', {"dbddd", "dbdcd", "dddcd"}, 11},
        {"the selected kind itself changes nothing", {"abb", "abb"}, 1, 0, 'b', {"abb", "abb"}, 0},
        {"a column past the width", {"aa", "aa"}, 2, 0, 'b', {"aa", "aa"}, 0},
        {"a row past the height", {"aa", "aa"}, 0, 2, 'b', {"aa", "aa"}, 0},
        {"a negative cell", {"aa", "aa"}, -1, 0, 'b', {"aa", "aa"}, 0},
    };
    // Each case is drawn afresh from its before map, so no case depends on an earlier one.
    for (const Case& c : cases) {
        drawMap(m, c.before);
        EXPECT_EQ(fillTerrain(m, static_cast<int16_t>(c.column), static_cast<int16_t>(c.row), static_cast<uint8_t>(c.kind - 'a')),
                  c.changed)
            << c.name;
        EXPECT_EQ(mapRows(m), c.after) << c.name;
    }
}

TEST(TerrainFill, StaysWithinTheMapOfTheLargestSizes) {
    // Three sizes of 2500 cells and one of 200. Every cell holds kind 0 after resetMission, so
    // filling from the bottom-right corner must reach every cell.
    for (const auto& size : {std::pair{100, 25}, std::pair{50, 50}, std::pair{25, 100}, std::pair{2, 100}}) {
        resetMission(m);
        m.width = static_cast<int16_t>(size.first);
        m.height = static_cast<int16_t>(size.second);
        const int cells = size.first * size.second;
        // The plane past the map holds the same kind: it must stay as it is.
        EXPECT_EQ(fillTerrain(m, static_cast<int16_t>(size.first - 1), static_cast<int16_t>(size.second - 1), 7), cells)
            << size.first << " x " << size.second;
        EXPECT_EQ(m.terrainPlane[0], 7);
        EXPECT_EQ(m.terrainPlane[cells - 1], 7);
        // Index cells is the first plane cell past the map; it keeps kind 0, showing the fill
        // stayed within width * height.
        EXPECT_EQ(m.terrainPlane[cells], 0);
    }
}

}  // namespace
