// mission-tool export --area: the text of an area, exactly as the editor's
// Ctrl+C puts it on the desktop clipboard, and the rectangles it refuses.
#include <string>

#include "mission/area.h"
#include "mission/missionfile.h"
#include "tool_fixture.h"

namespace {

// A fixture with nothing of its own: tool, path and readText all come from ToolTest.
class AreaExportTest : public ToolTest {};

TEST_F(AreaExportTest, WritesTheAreaAsTheEditorCopiesIt) {
    const std::string village = std::string(SOURCE_DIR) + "/missions/VILLAGE.MAP";
    // Static, so the mission is stored once for the whole process rather than on this test's
    // stack.
    static Mission m;
    std::string error;
    {
        std::ifstream in(village, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t stop = 0;
        const char* problem = nullptr;
        // The tool reads the same file, so this mission is what its output is compared against;
        // stop and problem go unused.
        ASSERT_EQ(readMissionBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), m, stop, problem), 0);
    }
    const struct {
        int column, row, width, height;
    } areas[] = {{0, 0, 24, 20}, {3, 4, 6, 5}, {0, 7, 1, 1}, {23, 19, 1, 1}};
    for (const auto& a : areas) {
        const std::string rect = std::to_string(a.column) + "," + std::to_string(a.row) + "," +
                                 std::to_string(a.width) + "," + std::to_string(a.height);
        const ToolRun run = tool("export --area " + rect + " " + village + " " + path("area.json"));
        ASSERT_EQ(run.status, 0) << rect << ": " << run.err;
        static Area expected;
        // The expected text is copyArea's result for the same rectangle turned into JSON, so every
        // run must match it exactly.
        ASSERT_TRUE(copyArea(m, a.column, a.row, a.width, a.height, expected));
        EXPECT_EQ(readText(path("area.json")), areaToJson(expected)) << rect;
    }
    // Refused: column 24 and width 25 (while the 24-wide rectangle passes), a negative column,
    // zero width, three or five fields, and words; each exits 1, names --area and leaves no file.
    for (const char* bad : {"24,0,1,1", "0,0,25,1", "-1,0,2,2", "1,1,0,3", "1,2,3", "1,2,3,4,5", "a,b,c,d"}) {
        const ToolRun run = tool(std::string("export --area ") + bad + " " + village + " " + path("bad.json"));
        EXPECT_EQ(run.status, 1) << bad;
        EXPECT_NE(run.err.find("--area"), std::string::npos) << bad << ": " << run.err;
        EXPECT_FALSE(std::filesystem::exists(path("bad.json"))) << bad;
    }
}

}  // namespace
