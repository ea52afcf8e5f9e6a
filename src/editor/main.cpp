#include <exception>
#include <new>
#include <string>

#include "devices/keyboard.h"
#include "editor/arguments.h"
#include "editor/editor.h"

void installSdlPlatform();

// The standard library reports running out of memory, and a thread it cannot
// start, only by throwing: those end the editor as every other failure does,
// with its one line and status 1.
int main(int argc, char** argv) {
    try {
        // --help, --version and usage errors need no display.
        int status = 0;
        if (!parseEditorArguments(argc, argv, status)) return status;
        installSdlPlatform();
        return editorMain(argc, argv);
    } catch (const std::bad_alloc&) {
        fatalError("ERROR: Not enough conventional memory");
    } catch (const std::exception& e) {
        fatalError((std::string("ERROR: ") + e.what()).c_str());
    } catch (...) {
        fatalError("ERROR: Unexpected failure");
    }
}
