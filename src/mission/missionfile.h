// The .MAP file: writer and reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "mission/mission.h"

enum : uint8_t {
    MissionOk = 0,
    MissionNotFound = 1,      // cannot be opened, read or written
    MissionOutOfMemory = 2,
    MissionMalformed = 3,     // read, but not a sound mission file; or a mission no file can hold
};

// The largest file the reader can accept: every count at its capacity.
constexpr size_t MissionFileCapacity = 5 + RouteCapacity * (1 + 2 * RoutePointCapacity) + 3 * MapCapacity + 8 + 2 +
                                       3 * ObjectCapacity + ObjectCapacity + 1 + 4 * TargetCapacity + 2 +
                                       2 * BriefingCapacity + 1;

// Writes the mission; the previous file stays intact unless every byte was
// written. Refuses a read-only file and a mission of more than 255 units.
uint8_t saveMission(const char* fileName);

// The two halves of a save, for writing a copy of the mission elsewhere.
// The bytes saveMission would write for m, normalising m as a save does (its
// walls, its targets' flags); returns their count, more than capacity when
// they did not fit.
size_t missionFileImage(Mission& m, uint8_t* data, size_t capacity);
// False for a mission no file can hold (more than 255 units).
bool missionFitsFile(const Mission& m);
// Puts the bytes into fileName through a temporary file beside it, made
// durable before it replaces the old file, which stays intact on any failure
// (errno then says why); refuses a read-only file and anything that is not
// a regular file (a pipe, a device). A link is followed (see linkTarget). Touches no shared state,
// so it may run on a thread of its own.
uint8_t replaceFileSafely(const char* fileName, const uint8_t* data, size_t size);
// The file a write to fileName lands in: fileName itself, or the file at the
// end of its chain of symbolic links (a relative link read from the link's own
// folder), so that a save replaces that file and the links stay.
std::string linkTarget(const char* fileName);
// Replaces the mission only when the whole file is sound; resets TickCounter.
uint8_t loadMission(const char* fileName);
// Why the last loadMission refused its file: for MissionMalformed the
// reader's problem and where reading stopped, as mission-tool check words
// them ("" otherwise); for MissionNotFound the system's error number (0 otherwise).
const char* missionLoadProblem();
int missionLoadError();
// Missions loaded so far: lets a watcher tell a mission that came from a file
// (whatever its counts) from one the clicks made.
extern uint32_t missionLoadCount;
void remapTargetReference(int16_t oldIndex, int16_t newIndex);

// The stream saveMission fills, opened on the descriptor of its freshly made
// temporary file; it owns the descriptor (closes it when it returns null).
// Tests swap it to put a failing device behind the writer.
extern FILE* (*missionTempStreamOpener)(int fd);

// The reader's core, on bytes in memory, never reading past size. out should
// start as a copy of the mission in memory, since a file leaves the parts it
// does not cover as they were. On MissionMalformed, stopOffset is the byte
// offset where reading stopped and problem a short description ("ends early
// in the targets", "width 0 outside 2..100", ...). Used by loadMission and by
// the command-line tool's check.
uint8_t readMissionBytes(const uint8_t* data, size_t size, Mission& out, size_t& stopOffset, const char*& problem);
