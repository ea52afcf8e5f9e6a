// The resource archive lookup the editor and the tool share.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "resources/datafind.h"

namespace {

namespace fs = std::filesystem;

// A scratch tree shaped like an install: PREFIX/bin/ and PREFIX/share/mission-editor/,
// plus a directory elsewhere for MISSION_EDITOR_DATA.
class ArchiveLookupTest : public ::testing::Test {
protected:
    fs::path root, bin, share, other;
    std::string savedVariable;
    bool hadVariable = false;
    fs::path savedDir;

    void SetUp() override {
        char pattern[] = "/tmp/datafind-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        bin = root / "prefix/bin";
        share = root / "prefix/share/mission-editor";
        other = root / "other";
        fs::create_directories(bin);
        fs::create_directories(share);
        fs::create_directories(other);
        if (const char* v = std::getenv(DataVariable)) {
            hadVariable = true;
            savedVariable = v;
        }
        unsetenv(DataVariable);
        savedDir = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(savedDir);
        if (hadVariable)
            setenv(DataVariable, savedVariable.c_str(), 1);
        else
            unsetenv(DataVariable);
        fs::remove_all(root);
    }
    static void put(const fs::path& p) { std::ofstream(p, std::ios::binary) << "archive"; }
    std::string exeDir() const { return bin.string() + "/"; }
};

TEST_F(ArchiveLookupTest, PlacesInOrderAndAbsolute) {
    const std::string besideExe = (bin / ArchiveFileName).string();
    const std::string installed = (share / ArchiveFileName).string();
    EXPECT_EQ(archivePlaces(nullptr, exeDir()), (std::vector<std::string>{besideExe, installed}));
    EXPECT_EQ(archivePlaces("", exeDir()), (std::vector<std::string>{besideExe, installed}));
    // A file is taken as it is named; a directory is where the archive is looked for.
    const std::string file = (other / "art.res").string();
    EXPECT_EQ(archivePlaces(file.c_str(), exeDir()), (std::vector<std::string>{file, besideExe, installed}));
    EXPECT_EQ(archivePlaces(other.c_str(), exeDir()),
              (std::vector<std::string>{(other / ArchiveFileName).string(), besideExe, installed}));
    // Relative names stand for the directory the program started in.
    fs::current_path(root);
    EXPECT_EQ(archivePlaces("other", exeDir())[0], (other / ArchiveFileName).string());
    EXPECT_EQ(archivePlaces("other/../other/art.res", "prefix/bin/")[0], file);
    EXPECT_EQ(archivePlaces(nullptr, "prefix/bin/")[1], installed);
}

TEST_F(ArchiveLookupTest, FirstReadableFileWinsAndTheVariableComesFirst) {
    std::string found, tried;
    put(share / ArchiveFileName);
    ASSERT_TRUE(findArchive(exeDir(), found, tried));
    EXPECT_EQ(found, (share / ArchiveFileName).string());

    put(bin / ArchiveFileName);  // the build tree beats an install
    ASSERT_TRUE(findArchive(exeDir(), found, tried));
    EXPECT_EQ(found, (bin / ArchiveFileName).string());

    put(other / "art.res");
    setenv(DataVariable, (other / "art.res").c_str(), 1);
    ASSERT_TRUE(findArchive(exeDir(), found, tried));
    EXPECT_EQ(found, (other / "art.res").string());

    // A variable naming nothing usable is passed over, not fatal; so is a
    // directory where a file was expected.
    setenv(DataVariable, (other / "missing.res").c_str(), 1);
    ASSERT_TRUE(findArchive(exeDir(), found, tried));
    EXPECT_EQ(found, (bin / ArchiveFileName).string());
    fs::remove(bin / ArchiveFileName);
    fs::create_directory(bin / ArchiveFileName);
    ASSERT_TRUE(findArchive(exeDir(), found, tried));
    EXPECT_EQ(found, (share / ArchiveFileName).string());
}

TEST_F(ArchiveLookupTest, NothingFoundNamesEveryPlaceTried) {
    std::string found = "stale", tried;
    EXPECT_FALSE(findArchive(exeDir(), found, tried));
    EXPECT_EQ(found, "");
    EXPECT_EQ(tried, (bin / ArchiveFileName).string() + ", " + (share / ArchiveFileName).string());

    setenv(DataVariable, other.c_str(), 1);
    EXPECT_FALSE(findArchive(exeDir(), found, tried));
    EXPECT_EQ(tried, (other / ArchiveFileName).string() + " (MISSION_EDITOR_DATA), " +
                         (bin / ArchiveFileName).string() + ", " + (share / ArchiveFileName).string());
}

}  // namespace
