// The command line: what it selects, what it refuses, and the start-up it leads to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../dialogs/dialog_fixture.h"
#include "devices/keyboard.h"
#include "devices/platform_headless.h"
#include "dialogs/dialogs.h"
#include "editor/arguments.h"
#include "editor/editor.h"
#include "mission/mission.h"
#include "resources/archive.h"

namespace {

namespace fs = std::filesystem;

class ArgumentsTest : public ::testing::Test {
protected:
    fs::path dir, savedDir;

    void SetUp() override {
        char pattern[] = "/tmp/arguments-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        savedDir = fs::current_path();
        fs::create_directory(dir / "sub");
        fs::copy_file(fs::path(SOURCE_DIR) / "missions/DESERT.MAP", dir / "DESERT.MAP");
        std::ofstream(dir / "bad.map", std::ios::binary) << "MAP";
    }
    void TearDown() override {
        // Every later start-up in this process works where it is.
        startPlace = StartPlace();
        fs::current_path(savedDir);
        fs::remove_all(dir);
    }

    static bool parse(std::vector<std::string> args, int& status) {
        args.insert(args.begin(), "mission-editor");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        status = -1;
        return parseEditorArguments(static_cast<int>(args.size()), argv.data(), status);
    }

    // Start-up as main runs it, through the headless machine: the keys close
    // whatever waits for one (a message, the help picture).
    static void startUp(int keys) {
        headlessInstall();
        setResourceFile(TEST_RES_PATH);
        resetMission(mission);
        installKeyboardHandler();
        std::vector<ScriptStep> steps = {stepAt(160, 100), stepAt(160, 100)};
        for (int i = 0; i < keys; i++) steps.push_back(dialogtest::escapeStep());
        headlessScript(steps);
        startEditor();
    }
};

TEST_F(ArgumentsTest, WhatTheCommandLineSelects) {
    const std::string d = dir.string();
    struct Case {
        std::vector<std::string> args;
        std::string directory, file;
    };
    const Case cases[] = {
        {{}, "", ""},
        {{d}, d, ""},
        {{d + "/"}, d, ""},
        {{d + "/sub/.."}, d, ""},
        {{d + "/DESERT.MAP"}, d, "DESERT.MAP"},
        {{d + "/sub/../bad.map"}, d, "bad.map"},  // opened at start, where Open will tell what is wrong
        {{"--", d + "/DESERT.MAP"}, d, "DESERT.MAP"},
    };
    for (const Case& c : cases) {
        int status;
        EXPECT_TRUE(parse(c.args, status)) << testing::PrintToString(c.args);
        EXPECT_EQ(startPlace.directory, c.directory) << testing::PrintToString(c.args);
        EXPECT_EQ(startPlace.file, c.file) << testing::PrintToString(c.args);
    }
    // The folder is the one the kernel finds: a link followed by ".." leads
    // to the parent of the link's target, not back to the link's own folder.
    fs::create_directories(dir / "real" / "deep");
    fs::copy_file(dir / "DESERT.MAP", dir / "real" / "RAID.MAP");
    fs::create_directory_symlink(dir / "real" / "deep", dir / "link");
    fs::create_symlink("RAID.MAP", dir / "real" / "ALIAS.MAP");
    const Case linked[] = {
        {{d + "/link/../RAID.MAP"}, d + "/real", "RAID.MAP"},
        {{d + "/link/.."}, d + "/real", ""},
        {{d + "/real/ALIAS.MAP"}, d + "/real", "ALIAS.MAP"},  // the file's own name is kept
        {{d + "/NEW.MAP"}, d, "NEW.MAP"},                     // not there yet: a new mission
    };
    for (const Case& c : linked) {
        int status;
        EXPECT_TRUE(parse(c.args, status)) << testing::PrintToString(c.args);
        EXPECT_EQ(startPlace.directory, c.directory) << testing::PrintToString(c.args);
        EXPECT_EQ(startPlace.file, c.file) << testing::PrintToString(c.args);
    }
    // A relative name stands for the directory the editor was started in.
    fs::current_path(dir / "sub");
    int status;
    EXPECT_TRUE(parse({"../DESERT.MAP"}, status));
    EXPECT_EQ(startPlace.directory, d);
    EXPECT_EQ(startPlace.file, "DESERT.MAP");
    EXPECT_TRUE(parse({"."}, status));
    EXPECT_EQ(startPlace.directory, d + "/sub");
}

TEST_F(ArgumentsTest, HelpVersionAndUsageErrorsEndAtOnce) {
    const std::string d = dir.string();
    std::ofstream(dir / "A-NAME-OF-MORE-THAN-20-CHARACTERS.MAP") << "";
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{"--help"}, 0},
        {{"-h"}, 0},
        {{"--version"}, 0},
        {{"--bogus"}, 2},
        {{"-x"}, 2},
        {{d, d}, 2},
        {{d + "/missing/"}, 2},
        {{d + "/missing/NEW.MAP"}, 2},  // a new file, but in no folder
        {{d + "/DESERT.MAP/NEW.MAP"}, 2},
        {{""}, 2},
    };
    for (const Case& c : cases) {
        int status;
        EXPECT_FALSE(parse(c.args, status)) << testing::PrintToString(c.args);
        EXPECT_EQ(status, c.status) << testing::PrintToString(c.args);
    }
    // Any name the folder can hold; Save's rule applies when it is saved.
    int status;
    EXPECT_TRUE(parse({d + "/A-NAME-OF-MORE-THAN-20-CHARACTERS.MAP"}, status));
    EXPECT_TRUE(parse({d + "/missing.map"}, status));
}

// A name Save would not write (too long, another extension) opens as any
// file does and names the mission, so the title shows it; Ctrl+S then asks
// for a name. A file not there yet starts the empty mission under its name.
TEST_F(ArgumentsTest, ANameFromTheCommandLineNamesTheMission) {
    fs::copy_file(dir / "DESERT.MAP", dir / "CAMPAIGN01.MAP");
    fs::copy_file(dir / "DESERT.MAP", dir / "desert.json");
    const struct {
        const char* name;
        int objects;
    } cases[] = {{"CAMPAIGN01.MAP", 10}, {"desert.json", 10}, {"NEW.MAP", 0}};
    for (const auto& c : cases) {
        int status;
        ASSERT_TRUE(parse({(dir / c.name).string()}, status)) << c.name;
        startUp(1);
        EXPECT_STREQ(missionFileName, c.name);
        EXPECT_EQ(headlessTitle(), std::string(c.name) + " - Mission editor");
        EXPECT_EQ(mission.objectCount, c.objects) << c.name;
        EXPECT_FALSE(dialogtest::anyFrameShowsMessage(MessageCannotRead)) << c.name;
        EXPECT_FALSE(fs::exists(dir / "NEW.MAP")) << "nothing is written before a save";
    }
}

TEST_F(ArgumentsTest, AMissionFileIsOpenBehindTheHelp) {
    int status;
    ASSERT_TRUE(parse({(dir / "DESERT.MAP").string()}, status));
    startUp(1);
    EXPECT_EQ(fs::current_path(), dir);
    EXPECT_STREQ(missionFileName, "DESERT.MAP");
    EXPECT_EQ(mission.width, 30);
    EXPECT_EQ(mission.height, 24);
    EXPECT_EQ(mission.objectCount, 10);
    // The empty mission, the opened one, then the help over it: the map shows
    // above the help picture.
    const auto& frames = headlessFrames();
    ASSERT_EQ(frames.size(), 3u);
    int changed = 0, keptUnderHelp = 0;
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 286; x++) {
            changed += frames[0].pixels[y * 320 + x] != frames[1].pixels[y * 320 + x];
            keptUnderHelp += frames[1].pixels[y * 320 + x] == frames[2].pixels[y * 320 + x];
        }
    EXPECT_GT(changed, 286 * 30 / 2);
    EXPECT_EQ(keptUnderHelp, 286 * 30);
}

TEST_F(ArgumentsTest, ARefusedFileIsToldAndLeavesTheEmptyMission) {
    int status;
    ASSERT_TRUE(parse({(dir / "bad.map").string()}, status));
    startUp(2);
    EXPECT_EQ(fs::current_path(), dir);
    EXPECT_TRUE(dialogtest::anyFrameShowsMessageWithDetail(
        MessageNotMission, "bad.map: ends early in the header (reading stopped at byte 0)"));
    EXPECT_STREQ(missionFileName, "_TEMP.MIS");
    EXPECT_EQ(mission.objectCount, 0);
    EXPECT_EQ(mission.routeCount, 0);
}

TEST_F(ArgumentsTest, ADirectoryIsWhereOpenLooks) {
    int status;
    ASSERT_TRUE(parse({dir.string()}, status));
    startUp(1);
    EXPECT_EQ(fs::current_path(), dir);
    EXPECT_EQ(headlessFrames().size(), 2u);  // the empty mission and the help: nothing opened
    EXPECT_EQ(mission.objectCount, 0);
    char names[10][13];
    ASSERT_EQ(findMissionFiles(names, 10), 2);
    EXPECT_STREQ(names[0], "bad.map");
    EXPECT_STREQ(names[1], "DESERT.MAP");
}

}  // namespace
