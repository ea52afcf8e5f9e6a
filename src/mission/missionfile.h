// The .MAP file: writer and reader.
#pragma once

#include <cstddef>
#include <cstdint>

enum : uint8_t {
    MissionOk = 0,
    MissionNotFound = 1,      // cannot be opened, read or written
    MissionOutOfMemory = 2,
    MissionMalformed = 3,     // read, but not a sound mission file
};

// Writes the mission; the previous file stays intact unless every byte was written.
uint8_t saveMission(const char* fileName);
// Replaces the mission only when the whole file is sound; resets TickCounter.
uint8_t loadMission(const char* fileName);
void remapTargetReference(int16_t oldIndex, int16_t newIndex);
