// A fresh mission and editor state for tests of the slots, the tools and the side panel.
#pragma once

#include <gtest/gtest.h>

#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "editor/editor.h"

class EditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetMission(mission);
        resetEditorState();
        TickCounter = 0;
        mouseX = mouseY = 0;
        mouseButtons = 0;
    }

    // Appends an object the way a loaded mission may hold it: no limits checked.
    static int16_t addObject(int x, int y, uint8_t type = 21, uint8_t route = 0) {
        const int16_t n = mission.objectCount++;
        mission.objects[n] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y), type};
        mission.routeNumbers[n] = route;
        return n;
    }

    static void addTarget(uint8_t kind, int16_t reference, uint8_t flag = 0) {
        mission.targets[mission.targetCount++] = {kind, reference, flag};
    }

    // Puts the pointer at offset (dx, dy) inside view cell (vc, vr) and sets the
    // hover cell the way the main loop does, after counting the view.
    static void pointAt(int vc, int vr, int dx, int dy) {
        mouseX = static_cast<int16_t>(21 * vc + dx);
        mouseY = static_cast<int16_t>(17 * vr + dy);
        hoverColumn = static_cast<int16_t>(mouseX / 21 + viewOriginColumn);
        hoverRow = static_cast<int16_t>(mouseY / 17 + viewOriginRow);
        countObjectsPerCell(viewOriginColumn, viewOriginRow);
    }
};
