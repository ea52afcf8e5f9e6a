// The recovery file: unsaved work kept on every way out of the program
// (Escape, a signal, a lost display, a fatal error) and refreshed while the
// designer works, so that a crash or a power cut loses little. It is an
// ordinary mission file in the working directory, which Open lists; it goes
// away once the work is saved.
//
// A run claims its file's name on disk when it first writes it (an exclusive
// create), so two runs in one folder never share one; it writes or removes
// only a file that is still the one it wrote. Beside it, NAME.INF tells what
// the copy is (the mission's path or UNTITLED, the folder worked in, the time
// written) and stays locked while the run lives, so that a start-up lists
// only the copies no running editor holds. When the working directory cannot
// take the file, it goes to the user's state folder instead.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>

// The names it may have: RECOVER.MAP, RECOVER1.MAP .. RECOVER9.MAP, then
// RECOV10.MAP .. RECOV99.MAP (names Open lists). A taken name is never used.
constexpr int RecoveryNameCount = 100;
void recoveryNameOf(int n, char (&name)[13]);
// The companion of a recovery file's path: its .MAP replaced by .INF.
void recoveryInfoPathOf(const char* mapPath, char* out, size_t size);

// BIOS ticks (18.2 a second) between refreshes while there are unsaved
// changes: 20 seconds.
constexpr uint32_t RecoveryRefreshTicks = 364;

// Where the work goes when the working directory cannot take it:
// $XDG_STATE_HOME/mission-editor, by default ~/.local/state/mission-editor.
// "" when neither variable is set.
const char* recoveryStateFolder();

// Once the mission exists, after the help picture: removes the writers'
// leftovers, offers the recovery files found for this folder (see
// recoverylist.h), and keeps the work from now on (an exit hook writes it on
// every way out).
void recoveryStart();
// A pass of the main loop or of a dialog: while there are unsaved changes,
// refreshes the file when it is due (written on a thread of its own, so the
// screen does not wait); once there are none, removes the file this run wrote.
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
// The designer chose to drop the unsaved work: this run's file goes and
// nothing is kept from now on.
void recoveryDiscard();
// The full path of this run's file ("" before it first claimed one).
const char* recoveryFilePath();
// True once this run wrote its file and has not removed it.
bool recoveryFileWritten();
// True when this run's file lies in the state folder.
bool recoveryInStateFolder();
// Waits for a refresh under way to reach the disk, then handles its result
// as the next pass would (tests and the benchmark).
void recoveryWaitForRefresh();

// Escape on the main screen: ends the editor, its work kept by the way out,
// except that while no copy of the unsaved work could be kept anywhere it
// asks "YOUR WORK COULD NOT BE KEPT. QUIT ANYWAY?" first.
void escapeQuit();
extern const char* const QuestionQuitUnkept;

// An opened recovery file becomes this run's own: it is locked, refreshed and
// removed once the work is saved. False when another run holds it.
bool recoveryAdopt(const char* mapPath, const char* missionName, time_t copiedAt);
// Before a save under fileName: the first save of an adopted copy under its
// mission's own name asks "FILE EXISTS. REPLACE IT?", adding "IT CHANGED
// AFTER THIS COPY" when the file is newer than the copy. False: do not save.
bool recoveryConfirmFirstSave(const char* fileName);

// Removes the safe writer's temporary files (NAME.MAP.XXXXXX) in folder that
// are older than a minute: what a save or refresh cut short left behind.
// Younger ones may belong to a save under way. Returns how many went.
int removeLeftoverTemporaryFiles(const char* folder, time_t now);
