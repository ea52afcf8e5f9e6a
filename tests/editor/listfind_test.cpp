// A double click on a row of the routes, targets or objects list finds the
// item on the map; a single click only selects, as ever.
#include <functional>

#include "editor/listfind.h"
#include "loop_fixture.h"
#include "mission/mission.h"

TEST_F(LoopTest, DoubleClickOnAListRowCentresTheViewOnItsItem) {
    // The commando sits at (2, 2) in view, a type-21 object at (40, 30), and an object of the kind
    // in object list row 5 at (45, 44).
    const auto farObjects = [] {
        mission.objectCount = 3;
        mission.objects[0] = {2, 2, 0};    // the commando, in view
        mission.objects[1] = {40, 30, 21};
        mission.objects[2] = {45, 44, objectTypeCodes[5]};
    };
    const struct {
        const char* what;
        std::function<void()> prepare;
        int mode;
        int row;
        int gapTicks;  // between the two clicks; -1 for a single click
        // Going by the cases, the origin is the item's column less 7 and its row less 5, held
        // within 0..37 and 0..40 on the 50 by 50 map; for example (40, 30) gives (33, 25).
        int originColumn, originRow;  // the view's origin afterwards
    } cases[] = {
        {"a route far off", [] {
             mission.routeCount = 2;
             mission.routes[1].pointCount = 2;
             mission.routes[1].x[0] = 40, mission.routes[1].y[0] = 30;
             // The second point is in view, but the view goes to the first point.
             mission.routes[1].x[1] = 2, mission.routes[1].y[1] = 2;
         }, ModeRoutes, 1, 0, 33, 25},
        {"a route in view", [] {
             mission.routeCount = 1;
             mission.routes[0].pointCount = 1;
             mission.routes[0].x[0] = 5, mission.routes[0].y[0] = 5;
         }, ModeRoutes, 0, 0, 0, 0},
        {"a route of no points", [] { mission.routeCount = 1; mission.routes[0].pointCount = 0; },
         ModeRoutes, 0, 0, 0, 0},
        {"NEW.. stands for nothing", [] { mission.routeCount = 0; }, ModeRoutes, 0, 0, 0, 0},
        {"a GO target", [] {
             mission.targetCount = 1;
             // The reference packs column * 256 + row, so this is cell (44, 47). Its row origin of
             // 42 is held at 40.
             mission.targets[0] = {TargetGo, static_cast<int16_t>(44 * 256 + 47), 1};
         }, ModeTargets, 0, 0, 37, 40},  // near the corner: the view stops at the map's edge
        {"an ELIMINATE target finds its object", [=] {
             farObjects();
             mission.targetCount = 1;
             // Reference 1 is object 1, the one at (40, 30).
             mission.targets[0] = {TargetEliminate, 1, 0};
         }, ModeTargets, 0, 0, 33, 25},
        {"the first object of a kind", farObjects, ModeObjects, 5, 0, 37, 39},
        {"a kind with no object", farObjects, ModeObjects, 3, 0, 0, 0},
        {"a single click", farObjects, ModeObjects, 5, -1, 0, 0},
        {"two clicks too far apart", farObjects, ModeObjects, 5, static_cast<int>(DoubleClickTicks) + 1, 0, 0},
        {"two clicks just close enough", farObjects, ModeObjects, 5, static_cast<int>(DoubleClickTicks), 37, 39},
    };
    for (const auto& c : cases) {
        SetUp();
        c.prepare();
        Script s;
        s.mode(c.mode);
        s.listRow(c.row);
        // listRow made the first click. After gapTicks ticks, a second press and release follow on
        // the same row.
        if (c.gapTicks >= 0) s.move(ListX, listRowY(c.row), MouseLeft, c.gapTicks).move(ListX, listRowY(c.row));
        s.move(160, 100);
        run(s);
        // Whether or not the clicks make a double click, the first one sets the selection.
        EXPECT_EQ(listSelection[c.mode], c.row) << c.what << ": the click still selects";
        EXPECT_EQ(viewOriginColumn, c.originColumn) << c.what;
        EXPECT_EQ(viewOriginRow, c.originRow) << c.what;
    }
}
