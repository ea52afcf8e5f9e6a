// The .MAP file: writer and reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "mission/mission.h"

enum : uint8_t {
    MissionOk = 0,
    MissionNotFound = 1,      // cannot be opened, read or written
    MissionOutOfMemory = 2,
    MissionMalformed = 3,     // read, but not a sound mission file; or a mission no file can hold
};

// Writes the mission; the previous file stays intact unless every byte was
// written. Refuses a read-only file and a mission of more than 255 units.
uint8_t saveMission(const char* fileName);
// Replaces the mission only when the whole file is sound; resets TickCounter.
uint8_t loadMission(const char* fileName);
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
