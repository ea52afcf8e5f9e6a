// The edit history: whole user actions taken back and redone, and whether the
// mission differs from what was last opened or saved.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int HistorySteps = 200;  // undo steps kept; the oldest go first

// Forgets every step: the mission as it is now counts as opened (or new).
void historyReset();
// Counts the resets: a mission opened or started anew has another number.
uint32_t historyGeneration();
// An action has ended: if it changed the mission, that change becomes one
// undo step and the redo steps are dropped. Cheap when nothing changed.
void historyCommit();
// Takes back (or redoes) one step, ending a pending action first. False when
// there is nothing to take back (or redo); the mission is then untouched.
bool historyUndo();
bool historyRedo();
// The mission now in memory is the one on disk (after a save, whose own
// normalisation of the mission becomes part of the current state, not a step).
void historyMarkSaved();
// The mission now in memory is not what its file holds (a recovered copy):
// it counts as unsaved until it is saved, whatever is undone.
void historyMarkUnsaved();
// True when the mission differs from the state last opened or saved.
bool missionModified();
int historyUndoCount();
int historyRedoCount();
// Bytes the history holds, for the benchmark.
size_t historyMemoryBytes();
