// Shared helpers for the mission tests: a clean mission per test, a scratch
// directory, file bytes in and out, and random missions within the editor's limits.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "mission/mission.h"
#include "mission/missionfile.h"

using Bytes = std::vector<uint8_t>;

// Reads the whole file in binary. A file that cannot be opened gives an empty vector and reports
// no error.
inline Bytes readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// trunc makes a shorter byte list replace a longer file completely, so no old tail is left behind.
inline void writeFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Row-major index that uses the global mission's current width. For example, with width 2, column
// 1 of row 1 is cell 3, so width must be set before this is called.
inline int cellIndex(int column, int row) { return row * mission.width + column; }

// Each test starts with the global mission and the editor state reset, and gets its own scratch
// directory.
class MissionTest : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override {
        resetMission(mission);
        resetEditorState();
        // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array. If
        // mkdtemp fails, the ASSERT returns from SetUp before dir is set.
        char pattern[] = "/tmp/mission-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    // Removes the scratch directory and everything the test wrote into it.
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string path(const char* name) const { return dir + "/" + name; }

    // Saves the mission and gives back the file's bytes.
    Bytes saveBytes(const char* name = "SAVED.MAP") {
        // EXPECT rather than ASSERT, so the file is still read back after a failed save. If no
        // file was written, readFileBytes gives an empty vector.
        EXPECT_EQ(saveMission(path(name).c_str()), MissionOk);
        return readFileBytes(path(name));
    }

    // Uses a different default file name than saveBytes, so loading never overwrites a saved file.
    // Returns loadMission's result code unchanged.
    uint8_t loadBytes(const Bytes& bytes, const char* name = "LOADED.MAP") {
        writeFileBytes(path(name), bytes);
        return loadMission(path(name).c_str());
    }

    // Names come in the directory iterator's order, unsorted.
    std::vector<std::string> filesInDir() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
        return names;
    }
};

// A snapshot of the whole mission, byte for byte, padding included.
struct MissionSnapshot {
    std::vector<uint8_t> bytes;
    // Copies every byte of the global mission, padding included, so unchanged() can prove that a
    // refused operation wrote nothing at all.
    MissionSnapshot() : bytes(sizeof(Mission)) { std::memcpy(bytes.data(), &mission, sizeof(Mission)); }
    bool unchanged() const { return std::memcmp(bytes.data(), &mission, sizeof(Mission)) == 0; }
};

// The smallest complete mission: 2 x 2, one route, one commando, one GO target.
inline void makeSmallExample() {
    // Sets only these fields; everything else keeps the values resetMission left, so call this
    // after SetUp.
    mission.width = 2;
    mission.height = 2;
    mission.timeLimit = 0;
    mission.derivedTimeLimit = 18;
    mission.routeCount = 1;
    mission.routes[0].pointCount = 1;
    mission.routes[0].x[0] = 0;
    mission.routes[0].y[0] = 1;
    mission.objectCount = 1;
    mission.objects[0] = {1, 1, 0};
    // The file byte 0x01 below is labelled route 0, so this number counts routes from 1.
    mission.routeNumbers[0] = 1;
    mission.targetCount = 1;
    // A GO target packs column * 256 + row into its reference, so column 1, row 0 gives 256.
    mission.targets[0] = {TargetGo, 1 * 256 + 0, 1};
    std::strcpy(mission.briefingLine1, "A");
    mission.briefingLine2[0] = '\0';
}

// The exact file image of makeSmallExample. The twelve cell bytes are three per cell for the 2 x 2
// map, and the last byte 0x12 is the derived time limit 18.
inline const Bytes smallExampleBytes = {
    0x00, 0x02, 0x02, 0x01, 0x01,                            // time limit, width, height, R, U
    0x01, 0x00, 0x01,                                        // route 0: one point (0, 1)
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                      // four empty cells
    0x4D, 0x41, 0x50, 0x00, 0x00, 0x00, 0x00, 0x00,          // "MAP" tag
    0x01, 0x00,                                              // one object
    0x01, 0x01, 0x00,                                        // commando at (1, 1)
    0x01,                                                    // on route 0
    0x01,                                                    // one target
    0x02, 0x00, 0x01, 0x00,                                  // GO (1, 0), flag 0
    0x00, 0x00,                                              // reserved word
    0x41, 0x00,                                              // "A"
    0x00,                                                    // ""
    0x12,                                                    // derived time limit 18
};

// A random mission as the editor could make it: a map of at most 2500 cells,
// up to 49 routes of up to 98 points, 199 objects, 29 targets, 45-character lines.
inline void makeRandomMission(uint32_t seed) {
    // Seeded generator: the same seed always builds the same mission, so a failing seed can be
    // replayed.
    std::mt19937 rng(seed);
    // Both helpers include their upper bound: upTo(3) gives 0 to 3, and between(2, 100) gives 2 to
    // 100.
    auto upTo = [&](int high) { return int(std::uniform_int_distribution<int>(0, high)(rng)); };
    auto between = [&](int low, int high) { return low + upTo(high - low); };

    resetMission(mission);
    mission.width = int16_t(between(2, 100));
    // Keeps width * height at or under 2500. Width 100 allows a height up to 25; width 2 allows
    // min(100, 1250) = 100.
    mission.height = int16_t(between(2, std::min(100, 2500 / mission.width)));
    mission.timeLimit = int16_t(upTo(99));
    // One time in four the derived limit is 18; otherwise it is one and a half times the limit in
    // integer arithmetic, so 99 gives 148.
    mission.derivedTimeLimit = upTo(3) == 0 ? 18 : int16_t(mission.timeLimit + mission.timeLimit / 2);
    for (int i = 0; i < mission.width * mission.height; i++) {
        mission.terrainPlane[i] = uint8_t(upTo(TerrainKinds - 1));
        // upTo(4) == 0 holds for one value in five, so about a fifth of the cells get a wall, with
        // kinds 1 to WallKinds; 0 means no wall.
        mission.bottomWallPlane[i] = upTo(4) == 0 ? uint8_t(between(1, WallKinds)) : 0;
        mission.rightWallPlane[i] = upTo(4) == 0 ? uint8_t(between(1, WallKinds)) : 0;
    }
    mission.routeCount = int16_t(between(1, MaxRoutes));
    for (int r = 0; r < mission.routeCount; r++) {
        Route& route = mission.routes[r];
        // Inclusive of MaxRoutePoints, and a route may have no points at all.
        route.pointCount = int16_t(upTo(MaxRoutePoints));
        for (int p = 0; p < route.pointCount; p++) {
            route.x[p] = int16_t(upTo(mission.width - 1));
            route.y[p] = int16_t(upTo(mission.height - 1));
        }
    }
    mission.objectCount = int16_t(between(1, MaxObjects));
    for (int i = 0; i < mission.objectCount; i++) {
        mission.objects[i] = {uint8_t(upTo(mission.width - 1)), uint8_t(upTo(mission.height - 1)),
                              objectTypeCodes[upTo(ObjectKinds - 1)]};
        // Takes values 0 to routeCount inclusive, matching the 1-based route numbers above.
        mission.routeNumbers[i] = uint8_t(upTo(mission.routeCount));
    }
    mission.targetCount = int16_t(between(1, MaxTargets));
    for (int t = 0; t < mission.targetCount; t++) {
        Target& target = mission.targets[t];
        // Kinds 0 to 2. A GO target packs a cell that lies inside the map; any other kind refers
        // to an existing object index. Eliminate targets always get flag 0, the others 0 or 1.
        target.kind = uint8_t(upTo(2));
        if (target.kind == TargetGo)
            target.reference = int16_t(upTo(mission.width - 1) * 256 + upTo(mission.height - 1));
        else
            target.reference = int16_t(upTo(mission.objectCount - 1));
        target.flag = target.kind == TargetEliminate ? 0 : uint8_t(upTo(1));
    }
    // sizeof counts the closing NUL, so sizeof alphabet - 2 is the index of the last real
    // character.
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,!?-";
    for (char* line : {mission.briefingLine1, mission.briefingLine2}) {
        // The length may reach MaxBriefingTyped, with the NUL written one byte past it.
        const int length = upTo(MaxBriefingTyped);
        for (int i = 0; i < length; i++) line[i] = alphabet[upTo(int(sizeof alphabet) - 2)];
        line[length] = '\0';
    }
}
