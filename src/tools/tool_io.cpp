/*
 * Prints the tool's errors and warnings, reads whole files up to a limit, and writes outputs so
 * that nothing half-written is left behind. A regular file is first written to a temporary created
 * by makeTempBeside, then renamed over the file by commitTemp. A stream output (standard output, a
 * pipe, a terminal, a link through /proc) skips the temporary in writeFileAtomically and gets the
 * bytes directly. A caller's own temporary for a stream is read back whole and copied into it.
 * readMissionFile reads at most 1 MiB and hands the bytes to the mission reader.
 */
#include "tools/tool_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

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

// Reads in 64 KiB chunks, each capped by what the limit leaves, so bytes never grow past limit; a
// limit of 0 reads nothing and still succeeds with bytes empty.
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
        // A short read means end of file or an error; ferror after the loop tells which.
        if (got < want) break;
    }
    const bool failed = std::ferror(f) != 0;
    // Saved before fclose, which may change errno.
    const int readErrno = errno;
    std::fclose(f);
    if (failed) {
        error = std::string("cannot read: ") + std::strerror(readErrno);
        return false;
    }
    return true;
}

namespace {

// True when a link of the chain from path runs through /proc (/dev/stdout
// does): such a link names an open file of this process, whatever it is.
bool leadsThroughProc(std::string path) {
    // The 40-hop cap ends a cycle of links, which counts as not leading through /proc.
    for (int hops = 0; hops < 40; hops++) {
        if (path.compare(0, 6, "/proc/") == 0) return true;
        char target[4096];
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        // readlink fails on anything that is not a link, so the chain ends at the first real file.
        if (n <= 0) return false;
        target[n] = 0;
        const size_t slash = path.rfind('/');
        // A relative target is taken from the link's own folder: "/a/b/out" pointing to "../c"
        // becomes "/a/b/../c".
        path = target[0] == '/' || slash == std::string::npos ? std::string(target)
                                                               : path.substr(0, slash + 1) + target;
    }
    return false;
}

}  // namespace

bool isStreamOutput(const std::string& path) {
    if (path == "-") return true;
    struct stat info;
    // stat follows links, so a link to a pipe counts as a stream; a path that does not exist yet
    // fails stat and goes on to the link check.
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return true;
    return leadsThroughProc(path);
}

namespace {

// The bytes go into the stream as they are; nothing is renamed or removed.
bool writeStream(const std::string& path, const void* data, size_t size, std::string& error) {
    const bool standardOutput = path == "-";
    FILE* f = standardOutput ? stdout : std::fopen(path.c_str(), "wb");
    if (!f) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    bool written = std::fwrite(data, 1, size, f) == size;
    // fflush runs even after a short fwrite, and fclose below runs even after both fail, because
    // each call comes before the && that keeps the earlier result.
    written = std::fflush(f) == 0 && written;
    const int writeErrno = errno;
    if (!standardOutput) written = std::fclose(f) == 0 && written;
    // EIO stands in when errno reports nothing.
    if (!written) error = std::string("cannot write: ") + std::strerror(writeErrno ? writeErrno : EIO);
    return written;
}

// Where a temporary file for path goes: beside the file itself (past any
// links), or in the temporary folder for a stream, whose own folder (/dev,
// say) is no place for it.
std::string tempPrefixFor(const std::string& path) {
    if (!isStreamOutput(path)) return linkTarget(path.c_str());
    std::error_code ignored;
    // On failure temp_directory_path gives an empty path, and the prefix becomes a bare name in
    // the current folder.
    return (std::filesystem::temp_directory_path(ignored) / "mission-tool-output").string();
}

}  // namespace

// The name joins the prefix, the process id and a counter kept across calls, as in
// "out.map.part1234-0". O_EXCL never opens an existing file, and only EEXIST leads to another try,
// up to 100. The 0666 mode is cut by the umask.
bool makeTempBeside(const std::string& path, std::string& tempPath, std::string& error) {
    // Created as any new file is, so that the output gets the usual permissions.
    static unsigned counter = 0;
    const std::string prefix = tempPrefixFor(path);
    for (int attempt = 0; attempt < 100; attempt++) {
        const std::string name = prefix + ".part" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            close(fd);
            tempPath = name;
            return true;
        }
        // Any other failure, such as no permission, is not helped by a new name.
        if (errno != EEXIST) break;
    }
    error = std::string("cannot create: ") + std::strerror(errno);
    return false;
}

bool commitTemp(const std::string& tempPath, const std::string& path, std::string& error) {
    if (isStreamOutput(path)) {
        std::vector<uint8_t> bytes;
        const bool done = readWholeFile(tempPath, SIZE_MAX, bytes, error) &&
                          writeStream(path, bytes.data(), bytes.size(), error);
        // The temporary goes whether or not the copy succeeded.
        discardTemp(tempPath);
        return done;
    }
    // Renamed onto the file a link names, so the link itself stays in place.
    if (std::rename(tempPath.c_str(), linkTarget(path.c_str()).c_str()) == 0) return true;
    error = std::string("cannot write: ") + std::strerror(errno);
    discardTemp(tempPath);
    return false;
}

void discardTemp(const std::string& tempPath) {
    if (!tempPath.empty()) std::remove(tempPath.c_str());
}

bool writeFileAtomically(const std::string& path, const void* data, size_t size, std::string& error) {
    if (isStreamOutput(path)) return writeStream(path, data, size, error);
    std::string temp;
    if (!makeTempBeside(path, temp, error)) return false;
    // "wb" reopens the empty file makeTempBeside left.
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
    // Reset first, so fields the reader does not set keep their start values.
    resetMission(m);
    size_t stop = 0;
    const char* problem = "";
    if (readMissionBytes(bytes.data(), bytes.size(), m, stop, problem) != MissionOk) {
        error = std::string(problem) + " (reading stopped at byte " + std::to_string(stop) + ")";
        return false;
    }
    // For a 1000-byte file where reading stopped at 980, trailingBytes is 20.
    if (trailingBytes) *trailingBytes = bytes.size() - stop;
    return true;
}

std::string personCell(int column, int row) {
    // Zero-based (0, 0) reads "(1, 1)".
    return "(" + std::to_string(column + 1) + ", " + std::to_string(row + 1) + ")";
}
