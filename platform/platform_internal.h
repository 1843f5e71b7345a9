// Shared between the files of platform/ only: the window image that the text and copy
// routines write into, the font's lifetime, which openWindow and closeWindow drive, and
// GTK's start-up, which the open dialog and the message box share.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

struct SDL_Window;

namespace platform::internal {

// The writable window image, 1200 x 705, row pitch 1200; null while no window is open.
uint32_t* mutableWindowImage();
// True while the open window runs on the dummy driver, so nothing may reach the screen.
bool windowIsHeadless();
// The open SDL window, or null.
SDL_Window* sdlWindow();

// From now on X errors about windows of other clients (a drag source gone mid-drag) are
// ignored, and all others go to the handler installed before; nothing off X11. Called
// once the window exists, and again after GTK has installed its own handler.
void tolerateForeignWindowErrors();
// Back to the handler installed before, while the window's connection is still open.
void stopToleratingForeignWindowErrors();

// Starts GTK on the first call; false when it cannot (no display it can reach). Later
// calls give the first call's answer.
bool startGtk();
// Lets GTK unmap a closed dialog before control returns to the frame loop.
void drainGtkEvents();

// Finds the monospace font through fontconfig, opens it and renders the glyph cells.
// Needs SDL_ttf initialised. On failure returns false with a reason in `error`.
bool openFont(char* error, std::size_t errorSize);
void closeFont();

// SDL's X11 and D-Bus start-up, fontconfig, GTK and Pango keep what they allocate when
// first used until the process ends, and some of it is never freed (fontconfig 2.14
// drops a little while parsing its configuration, libdbus keeps a buffer past SDL_Quit,
// Pango's font caches outlive the dialog). None of it is ours to fix, so the leak
// checker skips allocations made while this lives.
class LibraryStartup {
   public:
#if defined(__SANITIZE_ADDRESS__)
    LibraryStartup() {
        __lsan_disable();
    }
    ~LibraryStartup() {
        __lsan_enable();
    }
#else
    LibraryStartup() = default;
#endif
    LibraryStartup(const LibraryStartup&) = delete;
    LibraryStartup& operator=(const LibraryStartup&) = delete;
};

}  // namespace platform::internal
