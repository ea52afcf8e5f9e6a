/*
 * Sets the window's icon from the PNG built into the program: libpng decodes it to RGBA bytes,
 * which an SDL surface borrows without copying just long enough for SDL_SetWindowIcon.
 */
#include "devices/sdl_icon.h"

#include <SDL.h>
#include <png.h>

#include <vector>

bool setWindowIcon(SDL_Window* window) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, windowIconPng, windowIconPngSize)) return false;
    // Set before PNG_IMAGE_SIZE, which sizes the buffer from the chosen format, four bytes a pixel
    // here.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    const int width = int(image.width), height = int(image.height);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    SDL_SetWindowIcon(window, surface);  // SDL keeps its own copy
    SDL_FreeSurface(surface);
    return true;
}
