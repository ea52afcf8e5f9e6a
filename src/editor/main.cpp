#include "editor/arguments.h"
#include "editor/editor.h"

void installSdlPlatform();

int main(int argc, char** argv) {
    // --help, --version and usage errors need no display.
    int status = 0;
    if (!parseEditorArguments(argc, argv, status)) return status;
    installSdlPlatform();
    return editorMain(argc, argv);
}
