// A scratch folder for the fuzz targets and the soak: the process works in
// it (save dialogs and the writers put files there, never in the source tree)
// and it is removed when the process ends normally.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Creates the folder on first use (in memory-backed /dev/shm when there is
// one, since the writers sync every file) and makes it the working directory.
const std::string& scratchFolder();
// Removes every file of the scratch folder.
void clearScratchFolder();

bool readBytes(const std::string& path, std::vector<uint8_t>& bytes);
bool writeBytes(const std::string& path, const uint8_t* data, size_t size);

// A file of the source tree (sample missions, fixtures), by its path under it.
std::string sourcePath(const std::string& relative);
// The resource archive of the build the target belongs to.
const char* resourceArchivePath();
