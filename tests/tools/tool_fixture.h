// Running the built mission-tool as a user or a build pipeline would, in a
// scratch directory of its own per test.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// An RGB picture as decoded from a PNG file.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

inline bool decodePng(const std::string& path, RgbImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGB;
    image.width = int(png.width);
    image.height = int(png.height);
    image.rgb.assign(PNG_IMAGE_SIZE(png), 0);
    const bool ok = png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

// Runs the built tool with the arguments (already quoted where needed); its
// output passes through files in dir.
inline ToolRun runTool(const std::string& dir, const std::string& args) {
    ToolRun run;
    const std::string out = dir + "/.stdout", err = dir + "/.stderr";
    const std::string command = std::string(BUILD_DIR) + "/mission-tool " + args + " >" + out + " 2>" + err;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readText(out);
    run.err = readText(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}

inline std::string makeScratchDir() {
    char pattern[] = "/tmp/mission-tool-test-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    return pattern;
}

class ToolTest : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override { dir = makeScratchDir(); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    ToolRun tool(const std::string& args) const { return runTool(dir, args); }

    // Every file of the scratch directory, to see that nothing half-written stays.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};
