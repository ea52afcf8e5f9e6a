// The checker the soak and the main-loop fuzz target rely on: it must catch
// each broken limit, and must let a loaded mission beyond the limits be,
// as long as the clicks do not make it grow.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editor/editor.h"
#include "mission/missionfile.h"
#include "support/editor_invariants.h"

namespace {

// Appends n objects of type 21 at one cell, raising objectCount with no check on the array's size,
// so each caller keeps the total within what the mission holds.
void addObjects(int n, int x, int y) {
    for (int i = 0; i < n; i++) mission.objects[mission.objectCount++] = {uint8_t(x), uint8_t(y), 21};
}

// A mission within every limit: 3 objects, a route, an ELIMINATE target.
void soundMission() {
    // Editor state is reset along with the mission, so every list selection starts at zero; the
    // three objects share cell (2, 2), and target reference 2 names the last of them.
    resetMission(mission);
    resetEditorState();
    addObjects(3, 2, 2);
    mission.routes[0].pointCount = 2;
    mission.routeCount = 1;
    mission.targets[0] = {TargetEliminate, 2, 0};
    mission.targetCount = 1;
}

// `loaded` runs before the baseline is taken, so whatever it builds counts as loaded; `edit` runs
// after, as the clicks would.
struct Case {
    const char* name;
    std::function<void()> loaded;  // the mission as loaded (baseline)
    std::function<void()> edit;    // what the clicks then did
    const char* complaint;         // part of the message, or null: holds
};

TEST(EditorInvariants, CatchEachBrokenLimitAndSpareWhatWasLoaded) {
    const Case cases[] = {
        {"untouched", [] {}, [] {}, nullptr},
        {"199 objects", [] {},
         [] {
             // 196 objects on top of soundMission's three makes 199, spread 50 to a row from row
             // 10 so that no cell holds more than one.
             for (int i = 0; i < 196; i++) addObjects(1, i % 50, i / 50 + 10);
         },
         nullptr},
        {"200 objects spread", [] {},
         [] {
             // One more than the case above, 200 in all: the first count past the limit.
             for (int i = 0; i < 197; i++) addObjects(1, i % 50, i / 50 + 10);
         },
         "objects 200 past the limit 199"},
        {"loaded 230 objects stay", [] { for (int i = 0; i < 227; i++) addObjects(1, i % 50, i / 50 + 10); },
         [] { mission.objectCount--; }, nullptr},
        {"loaded 230 objects grow", [] { for (int i = 0; i < 227; i++) addObjects(1, i % 50, i / 50 + 10); },
         [] { addObjects(1, 60, 60); }, "objects 231"},
        {"8 in a cell", [] {}, [] { addObjects(5, 2, 2); }, "objects in a cell 8"},
        {"loaded 10 in a cell", [] { addObjects(7, 2, 2); }, [] {}, nullptr},
        {"a second full cell", [] { addObjects(7, 2, 2); }, [] { addObjects(8, 4, 4); }, "cells of more than 7"},
        {"50 routes", [] {}, [] { mission.routeCount = 50; }, "routes 50"},
        {"99 points", [] {}, [] { mission.routes[0].pointCount = 99; }, "route points 99"},
        {"loaded 100 points", [] { mission.routes[0].pointCount = 100; }, [] {}, nullptr},
        {"a second long route", [] { mission.routes[0].pointCount = 100; },
         [] {
             // The baseline already has one route over 98 points, so a second such route is a new
             // breach even though 99 is below the loaded 100.
             mission.routes[1].pointCount = 99;
             mission.routeCount = 2;
         },
         "routes of more than 98 points"},
        {"30 targets", [] {}, [] { mission.targetCount = 30; }, "targets 30"},
        {"a target naming no object", [] {}, [] { mission.objectCount = 2; }, "target 0 (ELIMINATE) names object 2 of 2"},
        {"loaded dangling target", [] { mission.targets[0].reference = 9; }, [] {}, nullptr},
        {"map of 2550 cells", [] {}, [] { mission.width = 51; }, "map cells 2550"},
        {"route selection past NEW..", [] {}, [] { listSelection[ModeRoutes] = 2; }, "route list selection 2"},
        {"route selection on NEW..", [] {}, [] { listSelection[ModeRoutes] = 1; }, nullptr},
        {"wall selection", [] {}, [] { listSelection[ModeWalls] = 29; }, "wall list selection 29"},
        {"negative selection", [] {}, [] { listSelection[ModeTerrain] = -1; }, "terrain list selection -1"},
    };
    // Each case starts again from soundMission, so no case depends on the one before it.
    for (const Case& c : cases) {
        soundMission();
        c.loaded();
        // The baseline is taken after `loaded`, so a mission loaded past a limit passes as long as
        // the edit does not make it grow.
        MissionBaseline base;
        takeBaseline(base);
        c.edit();
        std::string why;
        const bool held = checkEditorInvariants(base, why);
        if (c.complaint == nullptr) {
            EXPECT_TRUE(held) << c.name << ": " << why;
        } else {
            EXPECT_FALSE(held) << c.name;
            // The complaint is matched as a substring, so the check's message may carry more words
            // around it.
            EXPECT_NE(why.find(c.complaint), std::string::npos) << c.name << ": " << why;
        }
    }
}

TEST(EditorInvariants, ALoadedMissionRenewsTheBaseline) {
    soundMission();
    MissionBaseline base;
    takeBaseline(base);
    // 303 objects against a baseline of 3 breaks the object limit.
    for (int i = 0; i < 300; i++) addObjects(1, i % 50, i / 50 + 10);
    std::string why;
    EXPECT_FALSE(checkEditorInvariants(base, why));
    missionLoadCount++;  // as the Open dialog's load does
    // With the load count changed, the check treats the mission as it now stands as the loaded
    // one, so the 303 objects pass.
    EXPECT_TRUE(checkEditorInvariants(base, why)) << why;
    // One object past the renewed baseline of 303 is growth again, and the check fails.
    addObjects(1, 70, 70);
    EXPECT_FALSE(checkEditorInvariants(base, why));
}

}  // namespace
