// Placeholder: the SDL2 window is being written.
#include "devices/platform.h"
void installSdlPlatform() {}
