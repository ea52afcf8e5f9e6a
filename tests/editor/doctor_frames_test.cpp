// Frames of the mission doctor's screens with the real art, written as PNG for
// a person to look at, and the room their texts need.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "devices/platform_headless.h"
#include "dialogs/dialogs.h"
#include "graphics/text.h"
#include "loop_fixture.h"
#include "mission/doctor.h"
#include "mission/missionfile.h"

namespace {

int16_t textWidth(const char* text) {
    int16_t width = 0;
    uint8_t unused = 0;
    measureText(editorFont, text, static_cast<int>(std::strlen(text)), 1, width, unused);
    return width;
}

}  // namespace

class DoctorFramesTest : public LoopTest {
protected:
    std::string framesDir = std::string(BUILD_DIR) + "/frames";
    void write(const CapturedFrame& f, const char* name) {
        mkdir(framesDir.c_str(), 0755);
        const std::string path = framesDir + "/" + name;
        EXPECT_TRUE(writeFramePng(path.c_str(), f.pixels.data(), f.palette.data(), 3)) << path;
    }
};

// The widest texts the rules make for the biggest numbers fit the list's rows
// (x 23..261), and the size notes the panel's strip (x 146..285).
TEST_F(DoctorFramesTest, TheWidestTextsFit) {
    static Mission m;
    resetMission(m);
    m.width = m.height = 2;
    m.objects[0] = {255, 255, 0};
    m.objects[1] = {255, 254, 26};  // 1STAID PACKAGE
    m.objects[2] = {254, 255, 3};   // MACHINEGUN MAN
    m.routeNumbers[2] = 255;
    m.objects[3] = {254, 254, 19};  // a unit's code with no kind
    m.routeNumbers[3] = 255;
    m.objectCount = 4;
    m.routeCount = 1;
    m.routes[0].pointCount = 98;
    for (int p = 0; p < 98; p++) m.routes[0].x[p] = 255, m.routes[0].y[p] = 255;
    m.targetCount = 29;
    for (int t = 0; t < 29; t++) m.targets[t] = {static_cast<uint8_t>(t % 2 ? TargetTake : TargetGo), int16_t(-1), 0};
    static ProblemList problems;
    checkMission(m, problems);
    ASSERT_GT(problems.count, 100);
    for (int i = 0; i < problems.count; i++) EXPECT_LE(23 + textWidth(problems.items[i].text), 262) << problems.items[i].text;

    char note[48];
    // A size arrow drops 100 cells at most (1000 with Shift), of 7 objects each.
    for (const OutsideCount& after : {OutsideCount{199, 0, 0}, OutsideCount{0, 999, 0}, OutsideCount{0, 0, 29},
                                      OutsideCount{99, 999, 29}}) {
        ASSERT_TRUE(outsideNote({0, 0, 0}, after, note, sizeof note));
        EXPECT_LE(146 + textWidth(note), 286) << note;
    }
}

// A sample mission shrunk until objects fall off: the note, the list (long
// enough to scroll, a row under the pointer), the cell marked, Save's question.
TEST_F(DoctorFramesTest, NoteListMarkAndQuestionAreWritten) {
    ASSERT_EQ(loadMission((std::string(SOURCE_DIR) + "/missions/DESERT.MAP").c_str()), MissionOk);
    headlessClearFrames();
    Script shrink;
    for (int i = 0; i < 6; i++) shrink.click(181, 188);  // the upper row arrow drops the bottom row
    shrink.key(0x2A, true).click(192, 187).key(0x2A, false);  // Shift: ten columns at once
    run(shrink.move(160, 100));
    ASSERT_GT(countMissionErrors(mission), 0);
    write(headlessFrames().back(), "doctor-note.png");

    headlessClearFrames();
    run(Script().move(100, 100).key(ScanF2, true).key(ScanF2, false).move(120, 24 + 8 * 2 + 3).move(120, 24 + 8 * 2 + 4));
    // The frame before the Escape that ended the run closed the list.
    const std::vector<CapturedFrame>& frames = headlessFrames();
    ASSERT_GE(frames.size(), 3u);
    write(frames[frames.size() - 2], "doctor-list.png");

    headlessClearFrames();
    run(Script().move(100, 100).key(ScanF2, true).key(ScanF2, false).click(120, 24 + 4).move(150, 120));
    write(headlessFrames().back(), "doctor-mark.png");

    headlessClearFrames();
    headlessScript(Script().move(100, 100).move(101, 100).steps);
    EXPECT_FALSE(saveDespiteErrors());  // the Escape that ends the script says no
    ASSERT_FALSE(headlessFrames().empty());
    write(headlessFrames().back(), "doctor-question.png");

    // A list longer than its rows, with its arrows, scrolled one page down.
    mission.routeCount = 30;
    for (int r = 0; r < 30; r++) {
        mission.routes[r].pointCount = 1;
        mission.routes[r].x[0] = static_cast<int16_t>(r % 20);
        mission.routes[r].y[0] = static_cast<int16_t>(r / 20);
    }
    headlessClearFrames();
    run(Script().move(100, 100).key(ScanF2, true).key(ScanF2, false).click(270, 24 + 14 * 8 - 6).move(120, 60).move(121, 60));
    write(headlessFrames()[headlessFrames().size() - 2], "doctor-list-long.png");
}
