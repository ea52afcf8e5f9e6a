// mission-tool render: the whole map as the editor's own map view shows it,
// pixel for pixel, with the real art; a golden picture; scaling; refusals.
#include <cstring>

#include "../editor/loop_fixture.h"
#include "graphics/frame.h"
#include "mission/missionfile.h"
#include "tool_fixture.h"

namespace {

// A map small enough for one view, with a bit of everything the view draws:
// every terrain kind, walls on both edges of a cell and reaching into their
// neighbours, a cell of nine objects (more than its seven slots), units on
// two routes, a one-point route, several targets on one cell.
void makeViewSizedMission() {
    resetMission(mission);
    mission.width = 12;
    mission.height = 9;
    for (int i = 0; i < 12 * 9; i++) mission.terrainPlane[i] = uint8_t((i * 7) % TerrainKinds);
    for (int j = 0; j < WallKinds; j++) {
        const int cell = 12 + j * 3;
        mission.bottomWallPlane[cell] = uint8_t(j + 1);
        mission.rightWallPlane[cell + (j % 2)] = uint8_t(WallKinds - j);
    }
    int n = 0;
    auto place = [&](int x, int y, int type, int route) {
        mission.objects[n] = {uint8_t(x), uint8_t(y), uint8_t(type)};
        mission.routeNumbers[n++] = uint8_t(route);
    };
    place(1, 1, 0, 1);
    for (int k = 0; k < 9; k++) place(5, 4, objectTypeCodes[(k * 3) % ObjectKinds], k % 3);
    place(2, 6, 3, 2);
    place(2, 6, 30, 0);
    place(9, 2, 4, 1);
    place(10, 7, 37, 0);
    mission.objectCount = int16_t(n);
    const int16_t route0[][2] = {{1, 1}, {8, 1}, {8, 6}, {3, 7}};
    mission.routes[0].pointCount = 4;
    for (int p = 0; p < 4; p++) {
        mission.routes[0].x[p] = route0[p][0];
        mission.routes[0].y[p] = route0[p][1];
    }
    mission.routes[1].pointCount = 2;
    mission.routes[1].x[0] = 0, mission.routes[1].y[0] = 8;
    mission.routes[1].x[1] = 11, mission.routes[1].y[1] = 0;
    mission.routes[2].pointCount = 1;
    mission.routes[2].x[0] = 6, mission.routes[2].y[0] = 3;
    mission.routeCount = 3;
    mission.targets[0] = {TargetEliminate, 4, 0};
    mission.targets[1] = {TargetTake, 12, 0};
    mission.targets[2] = {TargetGo, 11 * 256 + 8, 1};
    mission.targets[3] = {TargetGo, 5 * 256 + 4, 1};
    mission.targetCount = 4;
}

class RenderTest : public LoopTest {
protected:
    std::string dir;

    void SetUp() override {
        LoopTest::SetUp();
        dir = makeScratchDir();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string path(const std::string& name) const { return dir + "/" + name; }

    // The editor's own view of the map from origin (0, 0): the pointer parked
    // on the bottom panel, and the scroll set so that no cell readout covers the map.
    static void drawEditorView(int16_t mode, int8_t selectedRoute) {
        listSelection[ModeRoutes] = selectedRoute;
        scrollColumn = 11;
        mouseX = 0;  // the readout uses the pointer of the frame before
        mouseY = 199;
        headlessScript({stepAt(0, 199)});
        countObjectsPerCell(0, 0);
        drawEditorScreen(0, 0, mode, 0);
    }
};

uint8_t eightBits(uint8_t v) { return uint8_t(((v & 63) << 2) | ((v & 63) >> 4)); }

}  // namespace

TEST_F(RenderTest, TheWholeMapIsTheEditorsMapViewPixelForPixel) {
    makeViewSizedMission();
    // The file is written first: saving closes the earth walls, and both sides must see the same mission.
    ASSERT_EQ(saveMission(path("VIEW.MAP").c_str()), MissionOk);
    ASSERT_EQ(loadMission(path("VIEW.MAP").c_str()), MissionOk);
    struct Case {
        const char* options;
        int16_t mode;
        int8_t selectedRoute;
    };
    const Case cases[] = {
        {"", ModeRoutes, 0},
        {"--route 2", ModeRoutes, 1},
        {"--route 0", ModeRoutes, 3},  // as with the list's "NEW.." row selected
        {"--no-routes", ModeTerrain, 0},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool(dir, "render " + path("VIEW.MAP") + " " + path("view.png") + " " + c.options);
        ASSERT_EQ(run.status, 0) << c.options << ": " << run.err;
        RgbImage image;
        ASSERT_TRUE(decodePng(path("view.png"), image)) << c.options;
        ASSERT_EQ(image.width, 12 * 21);
        ASSERT_EQ(image.height, 9 * 17);

        drawEditorView(c.mode, c.selectedRoute);
        const std::vector<uint8_t>& palette = headlessFrames().back().palette;
        int differing = 0;
        for (int y = 0; y < image.height; y++) {
            for (int x = 0; x < image.width; x++) {
                const uint8_t colour = BackBuffer[y * FrameWidth + x];
                const uint8_t* rgb = &image.rgb[3 * (y * image.width + x)];
                for (int k = 0; k < 3; k++)
                    if (rgb[k] != eightBits(palette[3 * colour + k])) {
                        if (differing++ < 5) ADD_FAILURE() << c.options << ": pixel (" << x << ", " << y << ")";
                        break;
                    }
            }
        }
        EXPECT_EQ(differing, 0) << c.options;
    }
}

TEST_F(RenderTest, MatchesTheGoldenPicture) {
    // The golden was made with: mission-tool render VIEW.MAP golden/view_sized.png --scale 2,
    // from the mission above, and looked at. Regenerate it the same way when the art changes.
    makeViewSizedMission();
    ASSERT_EQ(saveMission(path("VIEW.MAP").c_str()), MissionOk);
    const ToolRun run = runTool(dir, "render " + path("VIEW.MAP") + " " + path("view.png") + " --scale 2");
    ASSERT_EQ(run.status, 0) << run.err;
    RgbImage rendered, golden;
    ASSERT_TRUE(decodePng(path("view.png"), rendered));
    ASSERT_TRUE(decodePng(std::string(SOURCE_DIR) + "/tests/tools/golden/view_sized.png", golden));
    ASSERT_EQ(rendered.width, golden.width);
    ASSERT_EQ(rendered.height, golden.height);
    EXPECT_TRUE(rendered.rgb == golden.rgb);
}

TEST_F(RenderTest, ScalingRepeatsEveryPixel) {
    makeViewSizedMission();
    ASSERT_EQ(saveMission(path("VIEW.MAP").c_str()), MissionOk);
    ASSERT_EQ(runTool(dir, "render " + path("VIEW.MAP") + " " + path("one.png")).status, 0);
    ASSERT_EQ(runTool(dir, "render " + path("VIEW.MAP") + " " + path("three.png") + " --scale 3").status, 0);
    RgbImage one, three;
    ASSERT_TRUE(decodePng(path("one.png"), one));
    ASSERT_TRUE(decodePng(path("three.png"), three));
    ASSERT_EQ(three.width, 3 * one.width);
    ASSERT_EQ(three.height, 3 * one.height);
    int differing = 0;
    for (int y = 0; y < three.height; y++)
        for (int x = 0; x < three.width; x++)
            differing += std::memcmp(&three.rgb[3 * (y * three.width + x)],
                                     &one.rgb[3 * ((y / 3) * one.width + x / 3)], 3) != 0;
    EXPECT_EQ(differing, 0);
}

TEST_F(RenderTest, RefusesWhatItCannotDrawAndLeavesNoFile) {
    makeViewSizedMission();
    ASSERT_EQ(saveMission(path("VIEW.MAP").c_str()), MissionOk);
    std::ofstream(path("BROKEN.MAP")) << "MAP";
    std::ofstream(path("empty.res"));
    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {"render " + path("BROKEN.MAP") + " " + path("out.png"), path("BROKEN.MAP") + ": ends early in the header"},
        {"render " + path("NONE.MAP") + " " + path("out.png"), path("NONE.MAP") + ": cannot open"},
        {"render " + path("VIEW.MAP") + " " + path("out.png") + " --resources " + path("none.res"),
         path("none.res") + ": cannot open"},
        {"render " + path("VIEW.MAP") + " " + path("out.png") + " --resources " + path("empty.res"),
         path("empty.res") + ": no palette \"col\""},
        {"render " + path("VIEW.MAP") + " " + path("no/dir/out.png"), path("no/dir/out.png") + ": cannot create"},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool(dir, c.args);
        EXPECT_EQ(run.status, 1) << c.args;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.message << "\n" << run.err;
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"BROKEN.MAP", "VIEW.MAP", "empty.res"}));
}
