/*
 * Builds the ordered list of places where the resource archive may be, then returns the first that
 * is a readable regular file. archivePlaces only forms absolute paths. findArchive reads the
 * environment, tests each place with stat and access, and on failure writes out every place it
 * tried.
 */
#include "resources/datafind.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

std::string absoluteNormal(const std::string& path) {
    std::error_code error;
    std::filesystem::path p = std::filesystem::absolute(path, error);
    // When absolute fails, the path is still normalised, but it stays relative.
    if (error) p = path;
    return p.lexically_normal().string();
}

bool isReadableFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), R_OK) == 0;
}

}  // namespace

std::vector<std::string> archivePlaces(const char* dataVariable, const std::string& executableDir) {
    std::vector<std::string> places;
    if (dataVariable && *dataVariable) {
        struct stat info;
        // A value naming a directory gets the archive's file name appended. Any other value, even
        // a missing path, is taken as the file itself.
        const bool directory = stat(dataVariable, &info) == 0 && S_ISDIR(info.st_mode);
        places.push_back(absoluteNormal(directory ? std::string(dataVariable) + "/" + ArchiveFileName : dataVariable));
    }
    places.push_back(absoluteNormal(executableDir + ArchiveFileName));
    places.push_back(absoluteNormal(executableDir + "../share/mission-editor/" + ArchiveFileName));
    return places;
}

bool findArchive(const std::string& executableDir, std::string& found, std::string& tried) {
    const char* variable = std::getenv(DataVariable);
    const bool fromVariable = variable && *variable;
    const std::vector<std::string> places = archivePlaces(variable, executableDir);
    tried.clear();
    for (size_t i = 0; i < places.size(); i++) {
        if (isReadableFile(places[i])) {
            found = places[i];
            return true;
        }
        // Failures are joined with commas. The first entry is marked as the variable's only when
        // the variable was set; otherwise the first place is the one beside the executable.
        if (i > 0) tried += ", ";
        tried += places[i];
        if (i == 0 && fromVariable) tried += std::string(" (") + DataVariable + ")";
    }
    found.clear();
    return false;
}
