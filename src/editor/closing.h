// The window's close button with unsaved changes: the editor asks "SAVE
// CHANGES?" (YES saves as Ctrl+S does, NO ends without keeping the work,
// CANCEL goes back). A close while a dialog is open first cancels the dialog
// as Escape does; a second close while the question shows ends at once, the
// work kept in the recovery file. Without unsaved changes a close ends at once.
#pragma once

extern const char* const QuestionSaveChanges;

// Takes the platform's close requests and the dialogs' duties (the recovery
// refresh, the Escape that cancels a dialog after a close).
void closingInstall();
// Start of a main-loop pass: a close asked for since the last pass is answered
// here (true when the pass should go on).
void closingPass();
// True while an Escape made up for a close is held: it is not the user's and
// must not end the editor.
bool closingEscapeHeld();
// Forgets a pending close (tests).
void closingReset();
