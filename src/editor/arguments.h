// The editor's command line: mission-editor [FILE.MAP | DIRECTORY].
#pragma once

#include <string>

// Where the editor works: a directory (empty: the current one) and a mission
// file in it to open at start (empty: none, the empty mission).
struct StartPlace {
    std::string directory;
    std::string file;
    bool fileIsNew = false;  // no such file yet: the empty mission, to be saved under its name
};
extern StartPlace startPlace;

// Reads the command line into startPlace. False when the program is to end
// at once with status: 0 after --help or --version, 2 after a usage error
// (told on standard error). Runs before the display is looked for.
bool parseEditorArguments(int argc, char** argv, int& status);

// During start-up, once the resource archive is found and the screen is up:
// moves into startPlace.directory and opens startPlace.file as Open does (a
// refused file is told and leaves the mission as it was); a new file's name
// becomes the empty mission's. True when a file was named, opened or not: the
// screen is then to be drawn again.
bool enterStartPlace();
