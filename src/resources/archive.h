// The archive of named resources: directory lookup by name.
#pragma once

#include <cstdint>
#include <cstdio>

// The file that holds the archive. Set at start-up to mission-editor.res
// beside the executable; tests point it elsewhere.
extern char resourceFilePath[4096];
void setResourceFile(const char* path);

uint32_t archiveOffset(const char* path);
// 0: found, stream open and positioned at the data; 1: not found, stream null.
uint8_t openResource(FILE*& stream, const char* name, uint32_t* dataOffset = nullptr);
