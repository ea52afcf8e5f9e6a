// The .MAP file: the writer, which puts units before items and translates the
// targets' object references, and the reader, which takes a file only whole.
#include "mission/missionfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "devices/keyboard.h"
#include "editor/editor.h"

namespace {

const uint8_t mapTag[8] = {'M', 'A', 'P', 0, 0, 0, 0, 0};

// One buffer serves both directions; the editor never reads and writes at once.
uint8_t fileBytes[MissionFileCapacity + 1];

// The writer's translated references, one per target; `reference` itself stays.
int16_t savedReference[TargetCapacity];

// A scratch mission the reader fills, so a bad file never touches the real one.
Mission scratch;

int32_t countUnits(const Mission& m) {
    const int32_t objects = boundedCount(m.objectCount, ObjectCapacity);
    int32_t units = 0;
    for (int32_t i = 0; i < objects; i++)
        if (isUnit(m.objects[i].type)) units++;
    return units;
}

// ---- Writing ----

struct ByteSink {
    uint8_t* data;
    size_t size;
    size_t capacity;
};

void put(ByteSink& out, int32_t value) {
    if (out.size < out.capacity) out.data[out.size] = uint8_t(value & 0xFF);
    out.size++;
}

void putBriefing(ByteSink& out, const char* line) {
    // At most the 99 characters the field holds, so an unterminated line stays in bounds.
    for (int i = 0; i < BriefingCapacity - 1 && line[i] != '\0'; i++) put(out, uint8_t(line[i]));
    put(out, 0);
}

// The object references of m's targets as the file numbers the objects
// (units first); GO targets get flag 1, and every flag is 0 when no target
// names an object.
void remapTargets(Mission& m, int16_t* saved, int16_t oldIndex, int16_t newIndex) {
    const int32_t targets = boundedCount(m.targetCount, TargetCapacity);
    bool anyObjectTarget = false;
    for (int32_t t = 0; t < targets; t++) {
        Target& target = m.targets[t];
        if (target.kind == TargetGo) {
            target.flag = 1;
        } else if (target.kind == TargetEliminate || target.kind == TargetTake) {
            anyObjectTarget = true;
            if (target.reference == oldIndex) saved[t] = newIndex;
        }
    }
    if (!anyObjectTarget)
        for (int32_t t = 0; t < targets; t++) m.targets[t].flag = 0;
}

// Fields 1 to 17 of m in order; remaps the targets for every object written.
// saved starts as the targets' own references.
size_t serialiseMission(Mission& m, int16_t* saved, uint8_t* data, size_t capacity) {
    ByteSink out{data, 0, capacity};
    const int32_t objects = boundedCount(m.objectCount, ObjectCapacity);
    const int32_t routes = boundedCount(m.routeCount, RouteCapacity);
    const int32_t targets = boundedCount(m.targetCount, TargetCapacity);

    const int32_t units = countUnits(m);

    put(out, m.timeLimit);
    put(out, m.width);
    put(out, m.height);
    put(out, m.routeCount);
    put(out, units);

    for (int32_t r = 0; r < routes; r++) {
        const Route& route = m.routes[r];
        put(out, route.pointCount);
        const int32_t points = boundedCount(route.pointCount, RoutePointCapacity);
        for (int32_t p = 0; p < points; p++) {
            put(out, route.x[p]);
            put(out, route.y[p]);
        }
    }

    const int32_t cells = mapCellCount(m);
    for (int32_t i = 0; i < cells; i++) {
        put(out, m.terrainPlane[i]);
        put(out, m.bottomWallPlane[i]);
        put(out, m.rightWallPlane[i]);
    }

    for (uint8_t b : mapTag) put(out, b);
    put(out, m.objectCount);
    put(out, m.objectCount >> 8);

    int16_t next = 0;
    for (int pass = 0; pass < 2; pass++) {
        const bool wantUnits = pass == 0;
        for (int32_t i = 0; i < objects; i++) {
            const ObjectEntry& o = m.objects[i];
            if (isUnit(o.type) != wantUnits) continue;
            put(out, o.x);
            put(out, o.y);
            put(out, o.type);
            remapTargets(m, saved, int16_t(i), next++);
        }
    }
    for (int32_t i = 0; i < objects; i++)
        if (isUnit(m.objects[i].type)) put(out, m.routeNumbers[i]);

    put(out, m.targetCount);
    for (int32_t t = 0; t < targets; t++) {
        const Target& target = m.targets[t];
        put(out, target.kind);
        put(out, saved[t]);
        put(out, saved[t] >> 8);
        if (target.kind != TargetEliminate) put(out, target.flag);
    }

    put(out, 0);
    put(out, 0);
    putBriefing(out, m.briefingLine1);
    putBriefing(out, m.briefingLine2);
    put(out, m.derivedTimeLimit);
    return out.size;
}

FILE* openTempStream(int fd) {
    FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) close(fd);
    return stream;
}

// The umask, read once while the program starts and has no other thread:
// reading it means setting it, a change the whole process sees, which a
// writer on another thread must never catch halfway.
const mode_t startUmask = [] {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}();

// A new file gets the permissions an ordinary create would give it; a
// replaced file keeps its own.
void setTempPermissions(int fd, const char* fileName) {
    struct stat existing;
    mode_t mode;
    if (stat(fileName, &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        mode = 0666 & ~startUmask;
    }
    fchmod(fd, mode);
}

// Makes the rename itself survive a crash; best effort, the file is already whole.
void syncDirectoryOf(const char* fileName) {
    char dir[4096];
    const char* slash = std::strrchr(fileName, '/');
    if (slash == nullptr) {
        std::strcpy(dir, ".");
    } else if (slash == fileName) {
        std::strcpy(dir, "/");
    } else {
        const size_t length = size_t(slash - fileName);
        if (length >= sizeof dir) return;
        std::memcpy(dir, fileName, length);
        dir[length] = '\0';
    }
    const int fd = open(dir, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// ---- Reading ----

struct ByteSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
    size_t& stopOffset;
    const char*& problem;
};

char problemText[96];

uint8_t refuse(ByteSource& in, const char* what) {
    in.stopOffset = in.pos;
    in.problem = what;
    return MissionMalformed;
}

uint8_t refuseValue(ByteSource& in, const char* format, int value) {
    std::snprintf(problemText, sizeof problemText, format, value);
    return refuse(in, problemText);
}

// True when n more bytes are there; otherwise records where the file ran out.
bool has(ByteSource& in, size_t n, const char* section) {
    if (in.size - in.pos >= n) return true;
    std::snprintf(problemText, sizeof problemText, "ends early in the %s", section);
    refuse(in, problemText);
    return false;
}

uint8_t byteAt(ByteSource& in) { return in.data[in.pos++]; }

int32_t wordAt(ByteSource& in) {
    const int32_t low = byteAt(in);
    return low | (int32_t(byteAt(in)) << 8);
}

// A zero-terminated line of at most 99 characters into a 100-byte field.
uint8_t readBriefing(ByteSource& in, char* line, const char* section) {
    const size_t left = in.size - in.pos;
    const size_t window = std::min<size_t>(left, BriefingCapacity);
    const void* zero = std::memchr(in.data + in.pos, 0, window);
    if (zero == nullptr) {
        if (left < BriefingCapacity) {
            has(in, left + 1, section);
            return MissionMalformed;
        }
        std::snprintf(problemText, sizeof problemText, "%s longer than %d characters", section, BriefingCapacity - 1);
        return refuse(in, problemText);
    }
    const size_t length = size_t(static_cast<const uint8_t*>(zero) - (in.data + in.pos));
    std::memcpy(line, in.data + in.pos, length + 1);
    in.pos += length + 1;
    return MissionOk;
}

}  // namespace

FILE* (*missionTempStreamOpener)(int fd) = openTempStream;
uint32_t missionLoadCount = 0;

void remapTargetReference(int16_t oldIndex, int16_t newIndex) {
    remapTargets(mission, savedReference, oldIndex, newIndex);
}

namespace {

// A file being replaced: the temporary file beside it that takes the bytes.
struct Replacement {
    char tempName[4096];
    FILE* stream;
};

uint8_t beginReplacement(const char* fileName, Replacement& r) {
    // Replacing the file by rename would pass over a file the user made
    // read-only, which opening it for writing would have respected.
    if (access(fileName, F_OK) == 0 && access(fileName, W_OK) != 0) return MissionNotFound;
    // A rename would put an ordinary file where a pipe or a device was.
    struct stat existing;
    if (stat(fileName, &existing) == 0 && !S_ISREG(existing.st_mode)) {
        errno = S_ISDIR(existing.st_mode) ? EISDIR : EINVAL;
        return MissionNotFound;
    }
    if (std::snprintf(r.tempName, sizeof r.tempName, "%s.XXXXXX", fileName) >= int(sizeof r.tempName)) {
        errno = ENAMETOOLONG;
        return MissionNotFound;
    }
    const int fd = mkstemp(r.tempName);
    if (fd < 0) return MissionNotFound;
    setTempPermissions(fd, fileName);
    r.stream = missionTempStreamOpener(fd);
    if (r.stream == nullptr) {
        const int error = errno;
        unlink(r.tempName);
        errno = error;
        return MissionNotFound;
    }
    return MissionOk;
}

// The bytes go to the temporary file, which replaces the old file only once
// it is complete on disk. errno tells why it failed.
uint8_t finishReplacement(const char* fileName, Replacement& r, const uint8_t* data, size_t size) {
    bool written = std::fwrite(data, 1, size, r.stream) == size;
    written = written && std::fflush(r.stream) == 0 && fsync(fileno(r.stream)) == 0;
    // errno says why only after a call that failed; a stale value from an
    // earlier call would give the wrong reason for a failed rename.
    int error = written ? 0 : errno;
    written = std::fclose(r.stream) == 0 && written;
    if (written && std::rename(r.tempName, fileName) == 0) {
        syncDirectoryOf(fileName);
        return MissionOk;
    }
    if (error == 0) error = errno;
    unlink(r.tempName);
    errno = error;
    return MissionNotFound;
}

}  // namespace

size_t missionFileImage(Mission& m, uint8_t* data, size_t capacity) {
    normaliseWalls(m);
    int16_t saved[TargetCapacity];
    const int32_t targets = boundedCount(m.targetCount, TargetCapacity);
    for (int32_t t = 0; t < targets; t++) saved[t] = m.targets[t].reference;
    return serialiseMission(m, saved, data, capacity);
}

bool missionFitsFile(const Mission& m) { return countUnits(m) <= 255; }

std::string linkTarget(const char* fileName) {
    std::string path = fileName;
    // As many links as the kernel itself would follow.
    for (int hops = 0; hops < 40; hops++) {
        char target[4096];
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n <= 0) break;  // not a link: the file itself
        target[n] = 0;
        const size_t slash = path.rfind('/');
        path = target[0] == '/' || slash == std::string::npos ? std::string(target)
                                                               : path.substr(0, slash + 1) + target;
    }
    return path;
}

uint8_t replaceFileSafely(const char* linkOrFile, const uint8_t* data, size_t size) {
    const std::string target = linkTarget(linkOrFile);
    const char* fileName = target.c_str();
    Replacement r;
    errno = 0;
    const uint8_t begun = beginReplacement(fileName, r);
    return begun == MissionOk ? finishReplacement(fileName, r, data, size) : begun;
}

uint8_t saveMission(const char* linkOrFile) {
    const std::string target = linkTarget(linkOrFile);
    const char* fileName = target.c_str();
    normaliseWalls();
    const int32_t targets = boundedCount(mission.targetCount, TargetCapacity);
    for (int32_t t = 0; t < targets; t++) savedReference[t] = mission.targets[t].reference;

    // U is one byte in the file: a loaded mission can hold more units than
    // that, and writing it would give a file that reads back as garbage.
    if (!missionFitsFile(mission)) return MissionMalformed;

    Replacement r;
    if (beginReplacement(fileName, r) != MissionOk) return MissionNotFound;
    const size_t size = serialiseMission(mission, savedReference, fileBytes, sizeof fileBytes);
    if (size > sizeof fileBytes) {
        std::fclose(r.stream);
        unlink(r.tempName);
        return MissionNotFound;
    }
    return finishReplacement(fileName, r, fileBytes, size);
}

uint8_t readMissionBytes(const uint8_t* data, size_t size, Mission& out, size_t& stopOffset, const char*& problem) {
    ByteSource in{data, size, 0, stopOffset, problem};
    stopOffset = 0;
    problem = "";

    if (!has(in, 5, "header")) return MissionMalformed;
    out.timeLimit = byteAt(in);
    const int width = byteAt(in);
    if (width < 2 || width > 100) {
        in.pos--;
        return refuseValue(in, "width %d outside 2..100", width);
    }
    const int height = byteAt(in);
    if (height < 2 || height > 100) {
        in.pos--;
        return refuseValue(in, "height %d outside 2..100", height);
    }
    if (width * height > MapCapacity) {
        in.pos -= 2;
        return refuseValue(in, "map of %d cells is too large", width * height);
    }
    out.width = int16_t(width);
    out.height = int16_t(height);
    const int routes = byteAt(in);
    if (routes > RouteCapacity) {
        in.pos--;
        return refuseValue(in, "%d routes, more than 100", routes);
    }
    out.routeCount = int16_t(routes);
    const int units = byteAt(in);

    for (int r = 0; r < routes; r++) {
        if (!has(in, 1, "routes")) return MissionMalformed;
        const int points = byteAt(in);
        if (points > RoutePointCapacity) {
            in.pos--;
            return refuseValue(in, "route of %d points, more than 100", points);
        }
        if (!has(in, size_t(2 * points), "routes")) return MissionMalformed;
        Route& route = out.routes[r];
        route.pointCount = int16_t(points);
        for (int p = 0; p < points; p++) {
            route.x[p] = byteAt(in);
            route.y[p] = byteAt(in);
        }
    }

    const int cells = width * height;
    if (!has(in, size_t(3 * cells), "cells")) return MissionMalformed;
    for (int i = 0; i < cells; i++) {
        out.terrainPlane[i] = byteAt(in);
        out.bottomWallPlane[i] = byteAt(in);
        out.rightWallPlane[i] = byteAt(in);
    }

    // The tag is not checked: the game does not check it either.
    if (!has(in, sizeof mapTag, "tag")) return MissionMalformed;
    in.pos += sizeof mapTag;

    if (!has(in, 2, "object count")) return MissionMalformed;
    const int objects = wordAt(in);
    if (objects > ObjectCapacity) {
        in.pos -= 2;
        return refuseValue(in, "%d objects, more than 1000", objects);
    }
    if (units > objects) {
        in.pos -= 2;
        std::snprintf(problemText, sizeof problemText, "%d units but only %d objects", units, objects);
        return refuse(in, problemText);
    }
    out.objectCount = int16_t(objects);
    if (!has(in, size_t(3 * objects), "objects")) return MissionMalformed;
    for (int i = 0; i < objects; i++) {
        out.objects[i].x = byteAt(in);
        out.objects[i].y = byteAt(in);
        out.objects[i].type = byteAt(in);
    }
    if (!has(in, size_t(units), "route numbers")) return MissionMalformed;
    for (int i = 0; i < units; i++) out.routeNumbers[i] = byteAt(in);

    if (!has(in, 1, "target count")) return MissionMalformed;
    const int targets = byteAt(in);
    if (targets > TargetCapacity) {
        in.pos--;
        return refuseValue(in, "%d targets, more than 100", targets);
    }
    out.targetCount = int16_t(targets);
    for (int t = 0; t < targets; t++) {
        if (!has(in, 3, "targets")) return MissionMalformed;
        Target& target = out.targets[t];
        target.kind = byteAt(in);
        if (target.kind > TargetGo) {
            in.pos--;
            return refuseValue(in, "target kind %d above 2", target.kind);
        }
        target.reference = int16_t(wordAt(in));
        target.flag = 0;
        if (target.kind != TargetEliminate) {
            if (!has(in, 1, "targets")) return MissionMalformed;
            target.flag = byteAt(in);
        }
    }

    if (!has(in, 2, "reserved word")) return MissionMalformed;
    in.pos += 2;
    if (readBriefing(in, out.briefingLine1, "briefing line 1") != MissionOk) return MissionMalformed;
    if (readBriefing(in, out.briefingLine2, "briefing line 2") != MissionOk) return MissionMalformed;
    if (!has(in, 1, "derived time limit")) return MissionMalformed;
    out.derivedTimeLimit = byteAt(in);
    stopOffset = in.pos;
    return MissionOk;
}

static char loadProblem[160];
static int loadError = 0;

const char* missionLoadProblem() { return loadProblem; }
int missionLoadError() { return loadError; }

static uint8_t loadMissionFile(const char* fileName) {
    loadProblem[0] = 0;
    loadError = 0;
    FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) {
        loadError = errno;
        return MissionNotFound;
    }
    // Bytes past the largest sound file are never looked at.
    const size_t size = std::fread(fileBytes, 1, sizeof fileBytes, file);
    const bool failed = std::ferror(file) != 0;
    if (failed) loadError = errno;
    std::fclose(file);
    if (failed) return MissionNotFound;

    std::memcpy(&scratch, &mission, sizeof scratch);
    size_t stopOffset;
    const char* problem;
    const uint8_t result = readMissionBytes(fileBytes, size, scratch, stopOffset, problem);
    if (result != MissionOk) {
        // In the words of mission-tool check.
        std::snprintf(loadProblem, sizeof loadProblem, "%s (reading stopped at byte %zu)", problem, stopOffset);
        return result;
    }
    std::memcpy(&mission, &scratch, sizeof mission);
    std::memset(listSelection, 0, sizeof listSelection);
    missionLoadCount++;
    return MissionOk;
}

uint8_t loadMission(const char* fileName) {
    const uint8_t result = loadMissionFile(fileName);
    TickCounter = 0;
    return result;
}
