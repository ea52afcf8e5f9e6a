// Input of the boxes that wait for the user (messages, questions): a new key
// press or a new click, never one that was already under way when the box
// appeared, and nothing of the answer left over for the editor afterwards.
#pragma once

#include <cstdint>

struct ModalInput {
    bool keyArmed;     // the key held when the box appeared has gone up
    bool buttonArmed;  // the left button has been up since the box appeared
    uint32_t seen;     // input count of the last pass, to sleep while nothing comes
};

enum : int { ModalNothing = 0, ModalClick = -1 };

// Takes the pointer's image out of the frame and notes what is held now.
void modalBegin(ModalInput& in, uint8_t* frame);
// One pass: the pointer drawn where the mouse is (which reads the mouse), the
// frame shown. The scan code of a new key press, ModalClick for a new press of
// the left button (at mouseX, mouseY), or ModalNothing.
int modalPass(ModalInput& in, uint8_t* frame);
// Lets the key or button of event go up before returning, so that it does not
// act again in the editor, and drops the shortcut presses and wheel turns that
// came meanwhile. The pointer's image is taken out of the frame again.
void modalEnd(uint8_t* frame, int event);

// Escape in the dialogs that are not boxes (settings, new mission, the file
// selector). Arm when the dialog opens: what an earlier key left behind is
// forgotten. Pressed: a new press of Escape came (taken); only a press counts,
// so that the release of an Escape a text field took closes nothing.
void dialogEscapeArm();
bool dialogEscapePressed();
