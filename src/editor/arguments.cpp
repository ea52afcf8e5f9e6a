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
// the program before any window opens. Paths are made absolute: the archive
// lookup and the change of directory come later.
int placeFrom(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return usageError(path, std::strerror(errno));
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error).lexically_normal();
    if (error) return usageError(path, error.message());
    std::string directory = absolute.string();
    if (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    if (!S_ISDIR(info.st_mode)) {
        const std::string name = absolute.filename().string();
        // The name becomes the mission's file name, which Save uses too: a
        // shortened one would name another file.
        if (name.size() >= sizeof missionFileName)
            return usageError(path, "the file name is longer than " + std::to_string(sizeof missionFileName - 1) +
                                        " characters; rename the file or start in its directory");
        startPlace.file = name;
        directory = absolute.parent_path().string();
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
        "it works in the file's directory and opens the file at start. Without either, the current directory.\n"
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
    openMissionFile(startPlace.file.c_str());
    return true;
}
