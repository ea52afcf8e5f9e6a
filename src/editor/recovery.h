// The recovery file: unsaved work kept on every way out of the program
// (Escape, a closed window, a signal, a lost display, a fatal error) and
// refreshed while the designer works, so that a crash or a power cut loses
// little. It is an ordinary mission file in the working directory, which
// Open lists; it goes away once the work is saved.
#pragma once

#include <cstdint>

// The names it may have: RECOVER.MAP, then RECOVER1.MAP .. RECOVER9.MAP. A
// file a previous run left is never overwritten: a run takes the first free
// name (the last one when none is free).
constexpr int RecoveryNameCount = 10;
void recoveryNameOf(int n, char (&name)[13]);

// BIOS ticks (18.2 a second) between refreshes while there are unsaved
// changes: 20 seconds.
constexpr uint32_t RecoveryRefreshTicks = 364;

// Once the mission exists, after the help picture: tells in a message box of
// a recovery file found here, chooses this run's name, and keeps the work
// from now on (an exit hook writes it on every way out).
void recoveryStart();
// A pass of the main loop: while there are unsaved changes, refreshes the
// file when it is due (written on a thread of its own, so the screen does not
// wait); once there are none, removes the file this run wrote.
void recoveryPass();
// Milliseconds until the next refresh is due (0 when due now; at least a
// second while a write is under way), or -1 while none will be: no unsaved changes, or the
// work not kept. An idle editor sleeps no longer than this.
int recoveryMsUntilDue();
// The program ends: unsaved work goes to the file, with one line on standard
// error naming it (or saying why it could not). A run without unsaved work
// leaves no file of its own behind. Runs once; stops the keeping.
void recoveryOnExit();
// Stops keeping the work without writing it (tests): no exit hook writes.
void recoveryStop();
// The full path of this run's file ("" before recoveryStart).
const char* recoveryFilePath();
// True once this run wrote its file and has not removed it.
bool recoveryFileWritten();
// Waits for a refresh under way to reach the disk, then handles its result
// as the next pass would (tests and the benchmark).
void recoveryWaitForRefresh();
