// Placeholder until start-up and the main loop land.
#include "editor/editor.h"
int editorMain(int, char**) { return 1; }
