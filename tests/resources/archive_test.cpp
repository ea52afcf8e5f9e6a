/*
 * Tests the resource archive reader. archiveOffset finds where the archive starts, which is behind
 * an executable header when there is one. openResource finds an entry by name and hands back an
 * open stream at its data, or returns 1 with the stream set to null. The fixtures lay out a 2-byte
 * entry count, 11-byte directory entries and then the data. Descriptor counts before and after the
 * lookups show that failed lookups close every file they open.
 */
#include <dirent.h>
#include <gtest/gtest.h>

#include "resource_fixture.h"
#include "resources/archive.h"

namespace {

// Counts this process's open descriptors, skipping "." and "..". The DIR itself holds one
// descriptor during the count, but it does so in every count, so the before and after numbers
// still compare.
int openDescriptors() {
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') n++;
    closedir(d);
    return n;
}

// Writes 'MZ', then the last-page byte count and the page count, each low byte first, and pads
// with 0xCC. The expected offset is (pages - 1) * 512 + last-page bytes; for example 123 pages
// with 470 bytes in the last gives 122 * 512 + 470 = 62934.
std::vector<uint8_t> mzHeader(int lastPageBytes, int pages, size_t totalSize) {
    std::vector<uint8_t> h = {'M', 'Z', static_cast<uint8_t>(lastPageBytes & 0xFF),
                              static_cast<uint8_t>(lastPageBytes >> 8), static_cast<uint8_t>(pages & 0xFF),
                              static_cast<uint8_t>(pages >> 8)};
    h.resize(totalSize, 0xCC);
    return h;
}

// Looks a name up and reads the resource's first bytes; false when not found.
bool lookUp(const char* name, std::vector<uint8_t>& first, uint32_t* offset = nullptr, size_t bytes = 3) {
    // The stream starts as a non-null dummy so the test can see that a failed lookup sets it to
    // null. The dummy is never read on that path.
    FILE* stream = reinterpret_cast<FILE*>(1);
    first.clear();
    if (openResource(stream, name, offset) != 0) {
        EXPECT_EQ(stream, nullptr);
        return false;
    }
    first.resize(bytes);
    // Shrinks to the bytes actually read, so an entry that runs past the end of the file gives
    // fewer bytes, or none.
    first.resize(std::fread(first.data(), 1, bytes, stream));
    std::fclose(stream);
    return true;
}

}  // namespace

TEST(ArchiveOffset, ReadsTheExecutableHeader) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t expected;
    } cases[] = {
        {mzHeader(470, 123, 64), 62934},
        {mzHeader(0, 10, 64), 5120},  // a last-page count of 0 is a full page
        {mzHeader(1, 1, 64), 1},
        {{'X', 'Z', 0xD6, 0x01, 0x7B, 0x00}, 0},  // not an executable: archive from byte 0
        {{'M'}, 0},
        {{}, 0},
    };
    // Non-executable files, one- and zero-byte files, and a missing file all give offset 0.
    for (const Case& c : cases) {
        std::string path = writeBytes(testFilePath("header.bin"), c.bytes);
        EXPECT_EQ(archiveOffset(path.c_str()), c.expected) << c.bytes.size() << " bytes";
    }
    EXPECT_EQ(archiveOffset("/nonexistent/dir/file.res"), 0u);
}

class ArchiveLookup : public ::testing::Test {
protected:
    // Resets the resource file so later tests do not open this archive.
    void TearDown() override { setResourceFile(""); }
};

TEST_F(ArchiveLookup, FindsNamesByWholeNameInAnyCaseAndTheFirstOfEqualNames) {
    // Behind an executable header of 2 pages with 100 bytes in the last: start 612.
    const std::vector<uint8_t> prefix = mzHeader(100, 2, 612);
    const std::vector<FixtureEntry> entries = {
        {"FILEMENU", {1, 1, 1, 1}},  // 8 characters, no NUL
        {"col", {2, 2}},             // stored in lower case all the same
        {"S260", {3, 3, 3}},
        {"S260", {4, 4, 4}},
        {"S10", {5}},
        {std::string("AB\0XYZ", 6), {6}},  // bytes after the NUL are not looked at
        {"LAST", {7, 8, 9}},
    };
    useArchive(entries, prefix);
    // The data starts after the 612-byte prefix, the 2-byte count and seven 11-byte entries: 612 +
    // 2 + 77 = 691. The later offsets add up the earlier sizes, so "last" is at 4 + 2 + 3 + 3 + 1
    // + 1 = 14 past it.
    const uint32_t data0 = 612 + 2 + 11 * 7;

    // Names match in any case, and only up to the first NUL. For the two S260 entries, only the
    // first is ever returned.
    struct Case {
        const char* name;
        std::vector<uint8_t> first;
        uint32_t offset;
    } cases[] = {
        {"filemenu", {1, 1, 1}, data0},
        {"FileMenu", {1, 1, 1}, data0},
        {"COL", {2, 2}, data0 + 4},
        {"col", {2, 2}, data0 + 4},
        {"cOl", {2, 2}, data0 + 4},
        {"s260", {3, 3, 3}, data0 + 6},
        {"S10", {5}, data0 + 12},
        {"ab", {6}, data0 + 13},
        {"last", {7, 8, 9}, data0 + 4 + 2 + 3 + 3 + 1 + 1},
    };
    for (const Case& c : cases) {
        // Starts with 12345 so the check proves openResource wrote the offset.
        uint32_t offset = 12345;
        std::vector<uint8_t> first;
        EXPECT_TRUE(lookUp(c.name, first, &offset, c.first.size())) << c.name;
        EXPECT_EQ(first, c.first) << c.name;
        EXPECT_EQ(offset, c.offset) << c.name;
    }
    // Prefixes and extensions of stored names do not match, the bytes after a NUL cannot be
    // matched, and an empty name finds nothing.
    for (const char* missing : {"filemenu1", "FILEMENUX", "S1", "S26", "S2600", "LAS", "ABXYZ", "nothing", ""}) {
        std::vector<uint8_t> first;
        EXPECT_FALSE(lookUp(missing, first)) << missing;
    }
}

TEST_F(ArchiveLookup, FailedLookupsLeaveNothingOpen) {
    useArchive({{"ONE", {1}}, {"TWO", {2}}});
    const int before = openDescriptors();
    // 300 failed lookups, alternating a name that is not stored and one longer than 8 characters.
    // A single leaked descriptor per failure would show in the final count.
    for (int i = 0; i < 300; i++) {
        FILE* stream = nullptr;
        EXPECT_EQ(openResource(stream, i % 2 ? "THREE" : "a-name-too-long"), 1);
        EXPECT_EQ(stream, nullptr);
    }
    std::vector<uint8_t> first;
    EXPECT_TRUE(lookUp("TWO", first));
    EXPECT_EQ(first, std::vector<uint8_t>{2});
    EXPECT_EQ(openDescriptors(), before);

    // An archive that cannot be opened fails the same way, with return 1 and a null stream.
    setResourceFile("/nonexistent/dir/mission-editor.res");
    FILE* stream = nullptr;
    EXPECT_EQ(openResource(stream, "ONE"), 1);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(ArchiveLookup, DamagedDirectoriesFindNothingBeyondTheirEnd) {
    // A count of 5 entries with only one in the file, and an empty file.
    std::vector<uint8_t> bytes = archiveBytes({{"ONE", {9}}});
    // The count's low byte. The directory now claims 5 entries while only 1 is in the file.
    bytes[0] = 5;
    setResourceFile(writeBytes(testFilePath("short.res"), bytes).c_str());
    const int before = openDescriptors();
    std::vector<uint8_t> first;
    // ONE is still found, but its data offset, counted from a directory of 5 entries, lies past
    // the end of the file, so nothing is read.
    EXPECT_TRUE(lookUp("ONE", first));  // found, but its data would lie past the end
    EXPECT_TRUE(first.empty());
    EXPECT_FALSE(lookUp("TWO", first));
    setResourceFile(writeBytes(testFilePath("empty.res"), {}).c_str());
    EXPECT_FALSE(lookUp("ONE", first));
    EXPECT_EQ(openDescriptors(), before);
}
