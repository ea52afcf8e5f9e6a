// The window's icon: the application icon's PNG, built into the program so
// that the window carries it wherever the program runs from.
#pragma once

struct SDL_Window;

// Built from desktop/icons by the build (see CMakeLists.txt).
extern const unsigned char windowIconPng[];
extern const unsigned long windowIconPngSize;

// False when the picture cannot be decoded; the window then keeps the
// desktop's default icon.
bool setWindowIcon(SDL_Window* window);
