// Shared between the files of platform/ only: the window image that the text and copy
// routines write into, and the font's lifetime, which openWindow and closeWindow drive.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform::internal {

// The writable window image, 1200 x 705, row pitch 1200; null while no window is open.
uint32_t* mutableWindowImage();
// True while the open window runs on the dummy driver, so nothing may reach the screen.
bool windowIsHeadless();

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
