// When the main loop may sleep: a pass that cannot change the frame is not
// run at all, and the loop waits for input instead of polling.
#pragma once

// The pointer is at an edge of the screen, where it scrolls the map; one
// outside the window with no button held touches none.
bool pointerTouchesEdges();
// Called by the pass: the input count when it starts and after it ends.
void idlePassStarted();
void idlePassEnded();
// True when the next pass would draw the same frame as the last one and act
// on nothing: no input arrived during the last pass, no button is down, the
// pointer is off the screen edges and no held key or timed action is armed.
bool mainLoopMayIdle();
// Sleeps until input arrives or the next timed duty is due (a refresh of the
// recovery file, a panel note's or a problem mark's end); with none, until
// input comes. True
// when input came (the loop then runs its pass as it always would); false
// when nothing came, and the loop runs a pass only if something timed shows
// on the screen.
bool mainLoopIdleWait();
// The sleep mainLoopIdleWait takes: milliseconds, or WaitNoLimit.
int mainLoopIdleTimeout();
