#include "editor/closing.h"

#include "devices/keyboard.h"
#include "devices/platform.h"
#include "dialogs/dialogs.h"
#include "editor/editor.h"
#include "editor/history.h"
#include "editor/recovery.h"
#include "editor/shortcuts.h"

const char* const QuestionSaveChanges = "SAVE CHANGES?";

namespace {

bool closePending = false;   // the window was closed; the main screen answers
bool escapeDue = false;      // a dialog open at the close gets an Escape
bool escapeHeld = false;     // that Escape is down; it goes up at the next turn
bool asking = false;         // the question is on the screen

void onWindowClosed() {
    if (asking) {
        platformQuitRequested = true;  // a second close: at once, the work kept
        return;
    }
    closePending = true;
    escapeDue = true;
}

// A dialog's turn: its Escape, pressed on one turn and let go on the next,
// as a person would, so that every dialog sees it the way it reads keys.
void duringDialogs() {
    recoveryPass();
    if (escapeHeld) {
        escapeHeld = false;
        platformKeyEvent(ScanEscape, false, false, 0);
    } else if (escapeDue && !asking) {
        escapeDue = false;
        escapeHeld = true;
        platformKeyEvent(ScanEscape, false, true, 27);
    }
}

// How long a dialog may sleep: not at all while the Escape has a half to
// come, else until the recovery file's refresh is due, or until input.
int dialogDutyDueMs() {
    if (escapeHeld || (escapeDue && !asking)) return 0;
    const int ms = recoveryMsUntilDue();
    return ms < 0 ? WaitNoLimit : ms;
}

}  // namespace

void closingInstall() {
    platformWindowCloseHandler = onWindowClosed;
    platformDialogDuty = duringDialogs;
    platformDialogDutyDueMs = dialogDutyDueMs;
}

bool closingEscapeHeld() { return escapeHeld; }

void closingReset() {
    closePending = escapeDue = escapeHeld = asking = false;
}

void closingPass() {
    if (escapeHeld) {
        escapeHeld = false;
        releaseKey(KeyBits, ScanEscape);
    }
    escapeDue = false;  // no dialog is open now
    if (!closePending) return;
    closePending = false;
    if (!missionModified()) {
        quitRequested = true;
        return;
    }
    asking = true;
    const int answer = askQuestionWithCancel(QuestionSaveChanges);
    asking = false;
    dropDialogInput();
    if (answer == AnswerYes) {
        quickSaveMission();
        // Only a written file ends the editor; a refused or cancelled save stays.
        if (!missionModified()) quitRequested = true;
    } else if (answer == AnswerNo) {
        recoveryDiscard();  // the designer chose
        quitRequested = true;
    }
}
