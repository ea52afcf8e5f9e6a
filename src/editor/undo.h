// Undo and redo from the keyboard, by the labels of the user's layout: Ctrl+Z
// takes back one step of the edit history, Ctrl+Y or Ctrl+Shift+Z redoes one.
#pragma once

#include "devices/platform.h"

// Timer ticks between the steps of a held key: the pace of the list arrows.
constexpr int UndoRepeatTicks = 6;

// Acts on one press; false when it is none of the undo and redo keys. Every
// press steps once, an auto-repeat only once the pace allows.
bool handleUndoKey(const LabelledKey& key);
// Takes back (or redoes) one step and fits the list selections and scrolls
// to the mission it gives. False when there was none.
bool undoStep();
bool redoStep();
// No route or target selection past its list, whose last row ("NEW..") stays
// selectable, and no list scrolled past where its arrows stop.
void fitListsToMission();
