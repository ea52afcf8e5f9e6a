// Files as the command-line tool reads and writes them: whole, and never half.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mission/mission.h"

enum : int { ExitOk = 0, ExitInvalid = 1, ExitUsage = 2 };

// Prints "where: what" on standard error; warnings say so.
void reportError(const std::string& where, const std::string& what);
void reportWarning(const std::string& where, const std::string& what);

// Reads at most limit bytes; a longer file is cut there. False (with error
// filled) when the file cannot be opened or read.
bool readWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, std::string& error);

// A temporary file beside path, to be renamed over it once complete, so that a
// failed run leaves no partial output behind.
bool makeTempBeside(const std::string& path, std::string& tempPath, std::string& error);
bool commitTemp(const std::string& tempPath, const std::string& path, std::string& error);
void discardTemp(const std::string& tempPath);

bool writeFileAtomically(const std::string& path, const void* data, size_t size, std::string& error);

// A cell as a person reads it: one-based, column then row, as the editor's
// pointer readout shows it, "(column, row)". JSON and --area stay zero-based.
std::string personCell(int column, int row);

// Reads a .MAP file with the editor's own reader into m (reset to the start
// values first). On failure error holds the reader's complaint and the offset
// where it stopped, or why the file could not be read.
bool readMissionFile(const std::string& path, Mission& m, std::string& error, size_t* trailingBytes = nullptr);
