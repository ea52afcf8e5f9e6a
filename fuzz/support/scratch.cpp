/*
 * Gives the process one private working folder. scratchFolder creates it lazily under /dev/shm
 * when that is writable, or else under TMPDIR or /tmp, and an atexit handler empties and deletes
 * it on normal exit. clearScratchFolder goes through scratchFolder, so calling it first also
 * creates the folder. The byte helpers read and write whole files, and the path helpers join
 * directories fixed at build time.
 */
#include "support/scratch.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::string folder;

// rmdir succeeds only on an empty folder, so the folder is cleared first.
void removeFolder() {
    if (folder.empty()) return;
    clearScratchFolder();
    rmdir(folder.c_str());
}

}  // namespace

const std::string& scratchFolder() {
    if (!folder.empty()) return folder;
    struct stat st;
    const char* base = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0
                           ? "/dev/shm"
                           : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    std::string pattern = std::string(base) + "/mission-fuzz-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable, null-terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    // Failing to create or enter the folder aborts, because later writes would otherwise land in
    // whatever the current directory was.
    if (!mkdtemp(name.data()) || chdir(name.data()) != 0) {
        std::fprintf(stderr, "cannot make a scratch folder under %s\n", base);
        std::abort();
    }
    folder = name.data();
    std::atexit(removeFolder);
    return folder;
}

void clearScratchFolder() {
    DIR* dir = opendir(scratchFolder().c_str());
    if (!dir) return;
    // Paths are gathered first and removed only after closedir, so the folder is not changed while
    // it is being read.
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.push_back(folder + "/" + entry->d_name);
    closedir(dir);
    for (const std::string& name : names)
        if (std::remove(name.c_str()) != 0) {
            // A folder the packer made: empty it first.
            DIR* sub = opendir(name.c_str());
            if (!sub) continue;
            // Subfolders are emptied one level deep and dot-names are skipped; if anything is
            // left, rmdir fails and the subfolder stays.
            std::vector<std::string> inner;
            while (dirent* entry = readdir(sub))
                if (entry->d_name[0] != '.') inner.push_back(name + "/" + entry->d_name);
            closedir(sub);
            for (const std::string& f : inner) std::remove(f.c_str());
            rmdir(name.c_str());
        }
}

bool readBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // Reads in 64 KiB chunks until fread returns 0. Only a stream error counts as failure, so an
    // empty file gives true with no bytes.
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

bool writeBytes(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(data, 1, size, f) == size;
    // fclose is checked too, since buffered data may fail to reach the file only at close.
    return std::fclose(f) == 0 && written;
}

std::string sourcePath(const std::string& relative) { return std::string(FUZZ_SOURCE_DIR) + "/" + relative; }

const char* resourceArchivePath() { return FUZZ_RES_PATH; }
