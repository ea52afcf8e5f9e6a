#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "../mission/mission_fixture.h"
#include "dialog_fixture.h"
#include "tools/tool_io.h"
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

// The title as the plate shows it: ink on the plate's face, readable whatever
// lies under the dialog, with a hint beside it.
bool titleShown(const char* title, const char* hint) {
    const std::vector<uint8_t>& shown = headlessFrames().front().pixels;
    std::vector<uint8_t> expect(FrameSize, 12);
    drawText(60, 40, expect.data(), editorFont, title, 0, 1);
    int16_t width = 0;
    uint8_t unused = 0;
    measureText(editorFont, title, static_cast<int>(std::strlen(title)), 1, width, unused);
    const int hintX = 60 + width + 9;
    drawText(static_cast<int16_t>(hintX), 40, expect.data(), editorFont, hint, 0, 1);
    for (int y = 38; y < 47; y++)
        for (int x = 58; x < hintX - 6; x++)
            if (shown[y * 320 + x] != expect[y * 320 + x]) return false;
    for (int y = 38; y < 47; y++)
        for (int x = hintX - 1; x < hintX + 40; x++)
            if (shown[y * 320 + x] != expect[y * 320 + x]) return false;
    return true;
}

Mission before;

}  // namespace

// Save's checks name all that is missing at once, in their order.
TEST_F(DialogTest, SaveChecksNameAllThatIsMissingWithoutASelector) {
    const std::string target = MessageNoTarget, objects = MessageNoObjects, route = MessageNoRoute;
    const struct {
        int16_t targets, objects, routes;
        std::vector<std::string> lines;
    } cases[] = {
        {0, 0, 0, {target, objects, route}},
        {0, 1, 1, {target}},
        {0, 1, 0, {target, route}},
        {1, 0, 0, {objects, route}},
        {1, 0, 1, {objects}},
        {1, 1, 0, {route}},
    };
    for (const auto& c : cases) {
        smallMission();
        mission.targetCount = c.targets;
        mission.objectCount = c.objects;
        mission.routeCount = c.routes;
        headlessClearFrames();
        headlessScript({escapeStep()});
        EXPECT_FALSE(saveMissionDialog()) << c.lines.size();
        ASSERT_FALSE(headlessFrames().empty());
        for (const CapturedFrame& f : headlessFrames()) {
            if (c.lines.size() == 1)
                EXPECT_TRUE(frameShowsMessage(f.pixels, c.lines[0].c_str())) << c.lines[0] << ": only the message box";
            else
                EXPECT_TRUE(frameShowsLines(f.pixels, c.lines)) << c.lines.size() << " lines: only the message box";
        }
        EXPECT_TRUE(filesHere().empty());
        EXPECT_STREQ(missionFileName, "_TEMP.MIS");
    }
}

// Every name Save accepts comes back in Open's list (and opens from there);
// every other name is refused with a message and writes nothing.
TEST_F(DialogTest, SavedNamesComeBackInTheOpenList) {
    const struct {
        const char* typed;
        const char* file;     // null: refused
        const char* message;  // the refusal
    } cases[] = {
        {"abc", "ABC.MAP", nullptr},
        {"desert.map", "DESERT.MAP", nullptr},
        {"abcdefgh", "ABCDEFGH.MAP", nullptr},       // the longest name without a point
        {"iiiiiiii.map", "IIIIIIII.MAP", nullptr},   // twelve characters typed (narrow ones fit the box)
        {"  abc  ", "ABC.MAP", nullptr},             // spaces at the ends dropped
        {"a b", "A B.MAP", nullptr},                 // inside, a space is part of the name
        {"abcdefghi", nullptr, MessageNameTooLong},  // ABCDEFGHI.MAP would not be listed
        {"abcdefghijkl", nullptr, MessageNameTooLong},
        {"   ", nullptr, MessageNoName},
        {"", nullptr, MessageNoName},                // an empty box is no name either
        {"abc.txt", nullptr, MessageNotMapName},
        {"abc.", nullptr, MessageNotMapName},
        {".abc.map", nullptr, MessageHiddenName},
    };
    for (const auto& c : cases) {
        for (auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());
        smallMission();
        std::strcpy(missionFileName, "_TEMP.MIS");
        headlessClearFrames();
        headlessScript(saveAs(c.typed));
        EXPECT_TRUE(saveMissionDialog()) << c.typed;
        EXPECT_TRUE(titleShown("SAVE MISSION", "TYPE OR PICK A NAME, THEN OK")) << c.typed;
        if (!c.file) {
            EXPECT_TRUE(filesHere().empty()) << c.typed;
            EXPECT_STREQ(missionFileName, "_TEMP.MIS") << c.typed;
            if (c.message) {
                EXPECT_TRUE(anyFrameShowsMessage(c.message)) << c.typed;
            }
            continue;
        }
        EXPECT_STREQ(missionFileName, c.file);
        EXPECT_EQ(readFile(c.file), smallMissionBytes) << c.file;
        EXPECT_FALSE(anyFrameShowsMessage(MessageNotSaved));
        EXPECT_FALSE(missionModified()) << c.typed;

        // Found through Open and opened from its row.
        char area[100][13];
        ASSERT_EQ(findMissionFiles(area, 100), 1) << c.file;
        EXPECT_STREQ(area[0], c.file);
        resetMission(mission);
        historyReset();
        headlessClearFrames();
        headlessScript(pickAndOk(0));
        EXPECT_TRUE(openMissionDialog());
        EXPECT_TRUE(titleShown("LOAD MISSION", "PICK A FILE, THEN OK"));
        EXPECT_STREQ(missionFileName, c.file);
        EXPECT_EQ(mission.width, 2) << c.file;
        EXPECT_STREQ(mission.briefingLine1, "A");
    }
}

// The one rule for the names a mission is written under, the name taken as
// it stands (Ctrl+S, a name from the command line).
TEST(SaveNames, SaveAcceptsOnlyWhatItWouldWriteItself) {
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {
        {"ABC.MAP", true},          {"abc.map", true},         {"Mixed.Map", true},
        {"A B.MAP", true},          {"ABCDEFGH.MAP", true},    {"desert.json", false},
        {"CAMPAIGN01.MAP", false},  {"ABCDEFGHI.MAP", false},  {"desert", false},
        {" ABC.MAP", false},        {".ABC.MAP", false},       {"a/b.map", false},
        {"_TEMP.MIS", false},       {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(saveAcceptsName(c.name), c.accepted) << c.name;
}

// Saving under the name of another file asks first; the mission's own name does not.
TEST_F(DialogTest, ReplacingAnotherFileIsAskedFirst) {
    for (Answer a : {Answer::KeyY, Answer::KeyEnter, Answer::ClickYes, Answer::KeyN, Answer::KeyEscape,
                     Answer::ClickNo}) {
        touch("old.map", "junk");
        smallMission();
        std::strcpy(missionFileName, "_TEMP.MIS");
        std::vector<ScriptStep> s;
        click(s, ListX, rowY(0));
        click(s, OkX, OkY);
        answer(s, a);
        headlessClearFrames();
        headlessScript(s);
        EXPECT_TRUE(saveMissionDialog());
        EXPECT_EQ(headlessStepsLeft(), 0u) << "the answer ended the question";
        EXPECT_TRUE(anyFrameShowsQuestion());
        EXPECT_EQ(readFile("old.map"), isYes(a) ? smallMissionBytes : "junk") << static_cast<int>(a);
        EXPECT_STREQ(missionFileName, isYes(a) ? "old.map" : "_TEMP.MIS");
        EXPECT_EQ(isKeyDown(KeyBits, ScanEscape), 0) << "an Escape that answered must not end the editor";
        EXPECT_EQ(filesHere(), std::vector<std::string>{"old.map"});
    }

    // Again under its own name (which the name box starts with): no question.
    touch("old.map", "junk");
    std::strcpy(missionFileName, "old.map");
    std::vector<ScriptStep> s;
    click(s, OkX, OkY);
    s.push_back(escapeStep());
    headlessClearFrames();
    headlessScript(s);
    EXPECT_TRUE(saveMissionDialog());
    EXPECT_FALSE(anyFrameShowsQuestion());
    EXPECT_EQ(readFile("old.map"), smallMissionBytes);
}

// Open asks before unsaved changes would be lost, and only then.
TEST_F(DialogTest, OpenWithUnsavedChangesAsksFirst) {
    touch("small.map", smallMissionBytes);
    const struct {
        bool changed;
        Answer answer;
        bool opens;
    } cases[] = {
        {true, Answer::KeyN, false}, {true, Answer::KeyEscape, false}, {true, Answer::ClickNo, false},
        {true, Answer::KeyY, true},  {true, Answer::KeyEnter, true},   {true, Answer::ClickYes, true},
        {false, Answer::KeyN, true},  // nothing to lose: no question, the N goes nowhere
    };
    for (const auto& c : cases) {
        resetMission(mission);
        historyReset();
        std::strcpy(missionFileName, "_TEMP.MIS");
        if (c.changed) mission.terrainPlane[7] = 4;
        before = mission;
        std::vector<ScriptStep> s;
        if (c.changed) answer(s, c.answer);
        const std::vector<ScriptStep> pick = pickAndOk(0);
        s.insert(s.end(), pick.begin(), pick.end());
        headlessClearFrames();
        headlessScript(s);
        EXPECT_TRUE(openMissionDialog());
        EXPECT_EQ(anyFrameShowsQuestion(), c.changed);
        if (c.opens) {
            EXPECT_STREQ(missionFileName, "small.map");
            EXPECT_EQ(mission.width, 2);
            EXPECT_FALSE(missionModified());
        } else {
            EXPECT_STREQ(missionFileName, "_TEMP.MIS");
            EXPECT_EQ(std::memcmp(&before, &mission, sizeof mission), 0);
            EXPECT_TRUE(missionModified());
            EXPECT_GT(headlessStepsLeft(), 0u) << "no file selector ran after the no";
        }
    }
}

TEST_F(DialogTest, CancelledSaveAndOpenChangeNothing) {
    smallMission();
    historyReset();  // nothing unsaved: Open goes straight to its file selector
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
    std::vector<ScriptStep> s;
    click(s, ListX, rowY(0));
    click(s, OkX, OkY);
    answer(s, Answer::KeyY);  // replace it
    s.push_back(escapeStep());
    headlessScript(s);
    bool ran = saveMissionDialog();
    missionTempStreamOpener = opener;
    EXPECT_TRUE(ran);
    EXPECT_TRUE(anyFrameShowsMessageWithDetail(MessageNotSaved, "keep.map: no room on the disk"));
    EXPECT_EQ(readFile("keep.map"), "old contents");
    EXPECT_STREQ(missionFileName, "_TEMP.MIS");
    EXPECT_EQ(filesHere(), (std::vector<std::string>{"DIR.MAP", "keep.map"})) << "no temporary file left";

    // A name taken by a directory cannot be written either.
    headlessClearFrames();
    headlessScript(saveAs("dir"));
    EXPECT_TRUE(saveMissionDialog());
    EXPECT_TRUE(anyFrameShowsMessageWithDetail(MessageNotSaved, "DIR.MAP: it is a folder"));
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
    EXPECT_TRUE(titleShown("LOAD MISSION", "PICK A FILE, THEN OK"));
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
        historyReset();  // as opened: nothing unsaved, so no question first
        std::strcpy(missionFileName, "MINE.MAP");
        before = mission;
        headlessClearFrames();
        headlessScript(pickAndOk(0));
        EXPECT_TRUE(openMissionDialog());
        // The second line names the file and gives mission-tool check's reason.
        std::string reason;
        static Mission checked;
        ASSERT_FALSE(readMissionFile("bad.map", checked, reason));
        EXPECT_TRUE(anyFrameShowsMessageWithDetail(MessageNotMission, "bad.map: " + reason)) << bytes.size() << " bytes";
        EXPECT_EQ(std::memcmp(&before, &mission, sizeof mission), 0);
        EXPECT_STREQ(missionFileName, "MINE.MAP");
    }
}

// Open's and Save's failure messages keep their first line and gain a second:
// the file's name and the reason in plain words.
TEST_F(DialogTest, FailureMessagesNameTheFileAndWhy) {
    std::filesystem::create_directory("DIR.MAP");
    const struct {
        const char* file;
        const char* message;
        const char* detail;
    } opened[] = {
        {"DIR.MAP", MessageCannotRead, "DIR.MAP: it is a folder"},
        {"GONE.MAP", MessageCannotRead, "GONE.MAP: no such file"},
    };
    for (const auto& c : opened) {
        headlessClearFrames();
        headlessScript({escapeStep()});
        openMissionFile(c.file);
        EXPECT_TRUE(anyFrameShowsMessageWithDetail(c.message, c.detail)) << c.file;
    }

    // A folder or a file the user may not write: the save runs as an
    // ordinary user (root may write anything) and says which stands in the way.
    ASSERT_EQ(chmod(".", 0777), 0);  // the ordinary user may write here, and reach the folder below
    touch("LOCKED.MAP", "old");
    ASSERT_EQ(chmod("LOCKED.MAP", 0444), 0);
    std::filesystem::create_directory("shut");
    touch("shut/IN.MAP", "old");
    ASSERT_EQ(chmod("shut", 0555), 0);
    smallMission();
    const struct {
        const char* file;
        const char* reason;
    } saved[] = {
        {"LOCKED.MAP", "the file is read-only"},
        {"shut/IN.MAP", "the folder is read-only"},
        {"shut/NEW.MAP", "the folder is read-only"},
    };
    for (const auto& c : saved) {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
            const uint8_t result = saveMission(c.file);
            const char* reason = saveFailureReason(c.file, result, errno);
            if (write(pipeEnds[1], reason, std::strlen(reason)) < 0) _exit(101);
            _exit(result);
        }
        close(pipeEnds[1]);
        char reason[128] = {};
        const ssize_t got = read(pipeEnds[0], reason, sizeof reason - 1);
        close(pipeEnds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), MissionNotFound) << c.file;
        EXPECT_GT(got, 0);
        EXPECT_STREQ(reason, c.reason) << c.file;
    }
    EXPECT_EQ(readFile("LOCKED.MAP"), "old");
    EXPECT_EQ(readFile("shut/IN.MAP"), "old");
    chmod("shut", 0755);
}
