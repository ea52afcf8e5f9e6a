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

// An output is "-" (standard output) or a path. One that is not a regular
// file (a pipe, a terminal) or names an open file of the process (/dev/stdout)
// takes the bytes as a stream, written once they are complete; a symbolic
// link is followed to the file it names, which is replaced while the link stays.
bool isStreamOutput(const std::string& path);

// A temporary file beside path (beside the file a link names; in the
// temporary folder for a stream), to be renamed over it (or copied into the
// stream) once complete, so that a failed run leaves no partial output behind.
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
