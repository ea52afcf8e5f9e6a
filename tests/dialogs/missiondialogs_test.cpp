#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "../mission/mission_fixture.h"
#include "dialog_fixture.h"
#include "dialogs/dialogs.h"
#include "mission/missionfile.h"

using namespace dialogtest;

namespace {

// The worked example of the mission tests: a 2 x 2 map, one route, one
// commando, one GO target, and the 45 bytes the writer makes of it.
void smallMission() {
    resetMission(mission);
    makeSmallExample();
}
const std::string smallMissionBytes(smallExampleBytes.begin(), smallExampleBytes.end());

// Saving: click the name box, type, press OK; then a key for a message box.
std::vector<ScriptStep> saveAs(const std::string& typed) {
    std::vector<ScriptStep> s;
    clickAndType(s, NameBoxX, NameBoxY, typed + "\r");
    click(s, OkX, OkY);
    s.push_back(escapeStep());
    return s;
}

std::vector<ScriptStep> pickAndOk(int row) {
    std::vector<ScriptStep> s;
    click(s, ListX, rowY(row));
    click(s, OkX, OkY);
    s.push_back(escapeStep());
    return s;
}

bool titleShown(const char* title) {
    std::vector<uint8_t> expect(FrameSize, 0);
    drawText(60, 40, expect.data(), editorFont, title, 0, 1);
    const std::vector<uint8_t>& shown = headlessFrames().front().pixels;
    for (int y = 40; y < 47; y++)
        for (int x = 60; x < 160; x++)
            if (shown[y * 320 + x] != expect[y * 320 + x]) return false;
    return true;
}

Mission before;

}  // namespace

TEST_F(DialogTest, SaveChecksRefuseInOrderWithoutASelector) {
    const struct {
        int16_t targets, objects, routes;
        const char* message;
    } cases[] = {
        {0, 0, 0, "AT LEAST ONE TARGET MUST BE SET!"},
        {0, 1, 1, "AT LEAST ONE TARGET MUST BE SET!"},
        {1, 0, 0, "DON'T FORGET OBJECTS!"},
        {1, 0, 1, "DON'T FORGET OBJECTS!"},
        {1, 1, 0, "YOU MUST DEFINE AT LEAST ONE ROUTE!"},
    };
    for (const auto& c : cases) {
        smallMission();
        mission.targetCount = c.targets;
        mission.objectCount = c.objects;
        mission.routeCount = c.routes;
        headlessClearFrames();
        headlessScript({escapeStep()});
        EXPECT_FALSE(saveMissionDialog()) << c.message;
        ASSERT_EQ(headlessFrames().size(), 1u) << "only the message box was shown";
        EXPECT_TRUE(frameShowsMessage(headlessFrames()[0].pixels, c.message)) << c.message;
        EXPECT_TRUE(filesHere().empty());
        EXPECT_STREQ(missionFileName, "_TEMP.MIS");
    }
}

TEST_F(DialogTest, SaveAppendsMapOnlyToANameWithoutAPoint) {
    const struct {
        const char* typed;
        const char* file;
    } cases[] = {{"abc", "ABC.MAP"}, {"abc.txt", "ABC.TXT"}, {"abc.", "ABC."}, {"desert.map", "DESERT.MAP"}};
    for (const auto& c : cases) {
        smallMission();
        headlessClearFrames();
        headlessScript(saveAs(c.typed));
        EXPECT_TRUE(saveMissionDialog()) << c.typed;
        EXPECT_STREQ(missionFileName, c.file);
        EXPECT_EQ(readFile(c.file), smallMissionBytes) << c.file;
        EXPECT_TRUE(titleShown("SAVE MISSION"));
        EXPECT_FALSE(anyFrameShowsMessage(MessageNotSaved));
    }
}

TEST_F(DialogTest, SaveOverAPickedFileKeepsItsRealName) {
    touch("old.map", "junk");
    smallMission();
    headlessScript(pickAndOk(0));
    EXPECT_TRUE(saveMissionDialog());
    EXPECT_STREQ(missionFileName, "old.map");
    EXPECT_EQ(readFile("old.map"), smallMissionBytes);
    EXPECT_EQ(filesHere(), std::vector<std::string>{"old.map"});
}

TEST_F(DialogTest, CancelledSaveAndOpenChangeNothing) {
    smallMission();
    touch("some.map", smallMissionBytes);
    before = mission;
    for (bool save : {true, false}) {
        std::vector<ScriptStep> s;
        click(s, ListX, rowY(0));
        click(s, CancelX, CancelY);
        headlessScript(s);
        EXPECT_TRUE(save ? saveMissionDialog() : openMissionDialog());
        EXPECT_STREQ(missionFileName, "_TEMP.MIS");
        EXPECT_EQ(std::memcmp(&before, &mission, sizeof mission), 0);
        EXPECT_EQ(filesHere(), std::vector<std::string>{"some.map"});
    }
}

TEST_F(DialogTest, NamesThatLeaveTheDirectoryAreRefused) {
    // Work one level down, so that "../X" would land where the test can see it.
    std::filesystem::create_directory("sub");
    std::filesystem::current_path("sub");
    for (const char* typed : {"../x", "a/b", "a\\b", "\\x", ".", "..", "./x"}) {
        smallMission();
        headlessClearFrames();
        headlessScript(saveAs(typed));
        EXPECT_TRUE(saveMissionDialog()) << typed;
        EXPECT_TRUE(anyFrameShowsMessage(MessageNotPlainName)) << typed;
        EXPECT_STREQ(missionFileName, "_TEMP.MIS") << typed;
        EXPECT_TRUE(filesHere().empty()) << typed;
        std::filesystem::current_path("..");
        EXPECT_EQ(filesHere(), std::vector<std::string>{"sub"}) << typed;
        std::filesystem::current_path("sub");
    }
    EXPECT_TRUE(isPlainFileName("..X"));
    EXPECT_TRUE(isPlainFileName("A.B.C"));
}

namespace {
FILE* failingStream(int fd) {
    close(fd);
    return std::fopen("/dev/full", "wb");
}
}  // namespace

TEST_F(DialogTest, FailedSaveIsToldAndKeepsTheOldFile) {
    touch("keep.map", "old contents");
    std::filesystem::create_directory("DIR.MAP");
    smallMission();
    FILE* (*opener)(int) = missionTempStreamOpener;
    missionTempStreamOpener = failingStream;
    headlessScript(pickAndOk(0));
    bool ran = saveMissionDialog();
    missionTempStreamOpener = opener;
    EXPECT_TRUE(ran);
    EXPECT_TRUE(anyFrameShowsMessage(MessageNotSaved));
    EXPECT_EQ(readFile("keep.map"), "old contents");
    EXPECT_STREQ(missionFileName, "_TEMP.MIS");
    EXPECT_EQ(filesHere(), (std::vector<std::string>{"DIR.MAP", "keep.map"})) << "no temporary file left";

    // A name taken by a directory cannot be written either.
    headlessClearFrames();
    headlessScript(saveAs("dir"));
    EXPECT_TRUE(saveMissionDialog());
    EXPECT_TRUE(anyFrameShowsMessage(MessageNotSaved));
    EXPECT_TRUE(std::filesystem::is_directory("DIR.MAP"));
    EXPECT_STREQ(missionFileName, "_TEMP.MIS");
}

TEST_F(DialogTest, OpenLoadsThePickedFile) {
    touch("a.map", "not a mission");
    touch("Small.Map", smallMissionBytes);
    resetMission(mission);
    headlessScript(pickAndOk(1));
    EXPECT_TRUE(openMissionDialog());
    EXPECT_STREQ(missionFileName, "Small.Map");
    EXPECT_EQ(mission.width, 2);
    EXPECT_EQ(mission.objectCount, 1);
    EXPECT_EQ(mission.targets[0].reference, 256);
    EXPECT_STREQ(mission.briefingLine1, "A");
    EXPECT_TRUE(titleShown("LOAD MISSION"));
    EXPECT_FALSE(anyFrameShowsMessage(MessageNotMission));
    EXPECT_FALSE(anyFrameShowsMessage(MessageCannotRead));
}

TEST_F(DialogTest, OpenOfAnUnsoundFileIsToldAndChangesNothing) {
    const std::string truncated = smallMissionBytes.substr(0, 30);
    std::string wideMap = smallMissionBytes;
    wideMap[1] = static_cast<char>(101);
    for (const std::string& bytes : {std::string(), std::string("MAP"), truncated, wideMap}) {
        for (auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());
        touch("bad.map", bytes);
        smallMission();
        mission.timeLimit = 7;
        std::strcpy(missionFileName, "MINE.MAP");
        before = mission;
        headlessClearFrames();
        headlessScript(pickAndOk(0));
        EXPECT_TRUE(openMissionDialog());
        EXPECT_TRUE(anyFrameShowsMessage(MessageNotMission)) << bytes.size() << " bytes";
        EXPECT_EQ(std::memcmp(&before, &mission, sizeof mission), 0);
        EXPECT_STREQ(missionFileName, "MINE.MAP");
    }
}
