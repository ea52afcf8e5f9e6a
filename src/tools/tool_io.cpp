#include "tools/tool_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mission/missionfile.h"

void reportError(const std::string& where, const std::string& what) {
    // Some messages (the packer's) name their file already.
    if (what.compare(0, where.size() + 1, where + ":") == 0)
        std::fprintf(stderr, "%s\n", what.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", where.c_str(), what.c_str());
}

void reportWarning(const std::string& where, const std::string& what) {
    std::fprintf(stderr, "%s: warning: %s\n", where.c_str(), what.c_str());
}

bool readWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, std::string& error) {
    bytes.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    uint8_t chunk[65536];
    while (bytes.size() < limit) {
        const size_t want = std::min(sizeof chunk, limit - bytes.size());
        const size_t got = std::fread(chunk, 1, want, f);
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (got < want) break;
    }
    const bool failed = std::ferror(f) != 0;
    const int readErrno = errno;
    std::fclose(f);
    if (failed) {
        error = std::string("cannot read: ") + std::strerror(readErrno);
        return false;
    }
    return true;
}

bool makeTempBeside(const std::string& path, std::string& tempPath, std::string& error) {
    // Created as any new file is, so that the output gets the usual permissions.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; attempt++) {
        const std::string name = path + ".part" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            close(fd);
            tempPath = name;
            return true;
        }
        if (errno != EEXIST) break;
    }
    error = std::string("cannot create: ") + std::strerror(errno);
    return false;
}

bool commitTemp(const std::string& tempPath, const std::string& path, std::string& error) {
    if (std::rename(tempPath.c_str(), path.c_str()) == 0) return true;
    error = std::string("cannot write: ") + std::strerror(errno);
    discardTemp(tempPath);
    return false;
}

void discardTemp(const std::string& tempPath) {
    if (!tempPath.empty()) std::remove(tempPath.c_str());
}

bool writeFileAtomically(const std::string& path, const void* data, size_t size, std::string& error) {
    std::string temp;
    if (!makeTempBeside(path, temp, error)) return false;
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = std::string("cannot create: ") + std::strerror(errno);
        discardTemp(temp);
        return false;
    }
    bool written = std::fwrite(data, 1, size, f) == size;
    written = std::fflush(f) == 0 && written;
    const int writeErrno = errno;
    written = std::fclose(f) == 0 && written;
    if (!written) {
        error = std::string("cannot write: ") + std::strerror(writeErrno ? writeErrno : EIO);
        discardTemp(temp);
        return false;
    }
    return commitTemp(temp, path, error);
}

bool readMissionFile(const std::string& path, Mission& m, std::string& error, size_t* trailingBytes) {
    // The largest sound file is far below this; the reader never looks further.
    constexpr size_t Limit = 1 << 20;
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, Limit, bytes, error)) return false;
    resetMission(m);
    size_t stop = 0;
    const char* problem = "";
    if (readMissionBytes(bytes.data(), bytes.size(), m, stop, problem) != MissionOk) {
        error = std::string(problem) + " (reading stopped at byte " + std::to_string(stop) + ")";
        return false;
    }
    if (trailingBytes) *trailingBytes = bytes.size() - stop;
    return true;
}

std::string personCell(int column, int row) {
    return "(" + std::to_string(column + 1) + ", " + std::to_string(row + 1) + ")";
}
