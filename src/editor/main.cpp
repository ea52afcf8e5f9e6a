#include "editor/editor.h"

void installSdlPlatform();

int main(int argc, char** argv) {
    installSdlPlatform();
    return editorMain(argc, argv);
}
