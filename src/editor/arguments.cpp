#include "editor/arguments.h"

#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "devices/keyboard.h"
#include "dialogs/dialogs.h"
#include "editor/editor.h"

StartPlace startPlace;

namespace {

const char* const Version = "mission-editor " MISSION_EDITOR_VERSION;

int usageError(const std::string& path, const std::string& what) {
    std::fprintf(stderr, "mission-editor: %s: %s\nRun with --help for more information.\n", path.c_str(),
                 what.c_str());
    return 2;
}

// The place named on the command line, checked now so that a wrong one ends
// the program before any window opens. The folder is resolved as the kernel
// sees it (a link followed by "..", say, means the link target's parent); a
// file keeps its own name, link or not. A file that does not exist yet in an
// existing folder is a new mission of that name.
int placeFrom(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty()) return usageError(path, std::strerror(ENOENT));
    struct stat info;
    const bool exists = stat(path.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) return usageError(path, std::strerror(errno));
    std::error_code error;
    std::string directory;
    if (exists && S_ISDIR(info.st_mode)) {
        directory = fs::canonical(path, error).string();
        if (error) return usageError(path, error.message());
    } else {
        const fs::path given(path);
        const std::string name = given.filename().string();
        // "missing/" or "missing/..": a folder that is not there.
        if (name.empty() || name == "." || name == "..") return usageError(path, std::strerror(ENOENT));
        // The mission's file name holds any name a folder can.
        if (name.size() >= sizeof missionFileName) return usageError(path, std::strerror(ENAMETOOLONG));
        const fs::path folder = given.has_parent_path() ? given.parent_path() : fs::path(".");
        directory = fs::canonical(folder, error).string();
        if (error) return usageError(folder.string(), error.message());
        startPlace.file = name;
        startPlace.fileIsNew = !exists;
    }
    if (access(directory.c_str(), X_OK) != 0) return usageError(directory, std::strerror(errno));
    startPlace.directory = directory;
    return 0;
}

}  // namespace

bool parseEditorArguments(int argc, char** argv, int& status) {
    startPlace = StartPlace();
    CLI::App app{"Edits missions (.MAP files) for the top-down tactical game: terrain, walls, units, items, "
                 "patrol routes, targets, briefing and time limit."};
    app.name("mission-editor");
    app.set_version_flag("--version", Version);
    app.footer(
        "With a DIRECTORY the editor works there: Open lists its mission files and Save writes there. With a FILE "
        "it works in the file's directory and opens the file at start; a FILE not there yet starts the empty "
        "mission under its name. Without either, the current directory.\n"
        "Exit status: 1 when the editor ends (Escape, a closed window, or an error it names), 0 after --help or "
        "--version, 2 for a usage error.\n"
        "See mission-editor(1) for the keys and the mouse.");
    std::string path;
    CLI::Option* place = app.add_option("PATH", path, "a mission file to open (FILE.MAP), or a DIRECTORY to work in");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        status = app.exit(e) == 0 ? 0 : 2;
        return false;
    }
    if (place->count() == 0) return true;
    status = placeFrom(path);
    return status == 0;
}

bool enterStartPlace() {
    if (!startPlace.directory.empty() && chdir(startPlace.directory.c_str()) != 0) {
        const std::string message = "ERROR: Cannot work in " + startPlace.directory + ": " + std::strerror(errno);
        fatalError(message.c_str());
    }
    if (startPlace.file.empty()) return false;
    if (startPlace.fileIsNew)
        std::snprintf(missionFileName, sizeof missionFileName, "%s", startPlace.file.c_str());
    else
        openMissionFile(startPlace.file.c_str());
    return true;
}
