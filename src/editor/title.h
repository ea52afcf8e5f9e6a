// The window title: the mission's file name, or "Untitled" before it has one,
// marked with a leading "*" while there are unsaved changes.
#pragma once

#include <cstddef>

// The title as it should read now.
void windowTitleText(char* out, size_t size);
// Gives the window the title when it differs from the one it was last given;
// force gives it anyway (a newly opened window has a title of its own).
void updateWindowTitle(bool force = false);
