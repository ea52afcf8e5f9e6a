// Placeholder until the editor lands.
#include "editor/editor.h"
int editorMain(int, char**) { return 1; }
