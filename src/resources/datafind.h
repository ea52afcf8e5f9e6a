// Where the editor and the tool find their resource archive, so that both
// work from the build tree and from an install under any prefix.
#pragma once

#include <string>
#include <vector>

constexpr const char* ArchiveFileName = "mission-editor.res";
constexpr const char* DataVariable = "MISSION_EDITOR_DATA";

// The places to look, in order: the value of MISSION_EDITOR_DATA (the file
// itself, or mission-editor.res in it when it names a directory; skipped when
// unset or empty), beside the executable (the build tree), and
// ../share/mission-editor/ from the executable (an install). executableDir
// ends with '/'. Relative paths are made absolute against the current
// directory, so the result stays valid after the program changes directory.
std::vector<std::string> archivePlaces(const char* dataVariable, const std::string& executableDir);

// The first of archivePlaces (with the environment's MISSION_EDITOR_DATA)
// that is a readable file. When there is none, false, and tried lists every
// place, the variable's named as such.
bool findArchive(const std::string& executableDir, std::string& found, std::string& tried);
