// A directory of its own for a test that reads and writes files: made and
// entered at construction, left and removed at destruction.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

struct ScratchDirectory {
    std::filesystem::path previous;
    std::filesystem::path path;

    ScratchDirectory() {
        previous = std::filesystem::current_path();
        char pattern[] = "/tmp/editor-test-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            ADD_FAILURE() << "no scratch directory";
            return;
        }
        path = pattern;
        std::filesystem::current_path(path);
    }
    ~ScratchDirectory() {
        std::filesystem::current_path(previous);
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
};

inline bool fileExists(const std::string& name) { return std::filesystem::exists(name); }

inline std::string fileContents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
