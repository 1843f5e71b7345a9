// X errors arrive after the request that caused them, and Xlib's default handler ends the
// process. Errors about windows of other clients are no fault of the program: a drag
// source that closed its connection mid-drag leaves SDL's reply to it (XdndStatus)
// addressed to a window that no longer exists. Those are noted and ignored; every other
// error goes on to the handler installed before (SDL's, GDK's or Xlib's).
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>

#include "platform/platform_internal.h"

namespace platform::internal {
namespace {

struct X11ErrorState {
    Display* display = nullptr;  // SDL's connection
    Window window = 0;           // the program's window on it
    XErrorHandler previous = nullptr;
    XErrorHandler xlibDefault = nullptr;
    bool handling = false;  // inside handleXError, for a handler that hands the error back
};

X11ErrorState x11;

bool aboutAnotherClientsWindow(const Display* display, const XErrorEvent& error) {
    return display == x11.display && error.error_code == BadWindow &&
           error.resourceid != x11.window;
}

int handleXError(Display* display, XErrorEvent* error) {
    if (aboutAnotherClientsWindow(display, *error)) {
        std::fprintf(stderr,
                     "quintarra: ignored an X error about window 0x%lx, which is gone and not "
                     "the program's (BadWindow, request %d)\n",
                     error->resourceid, int(error->request_code));
        return 0;
    }
    // A handler installed after this one may pass errors it does not know back here.
    XErrorHandler next = x11.handling ? x11.xlibDefault : x11.previous;
    x11.handling = true;
    const int result = next != nullptr ? next(display, error) : 0;
    x11.handling = false;
    return result;
}

}  // namespace

void tolerateForeignWindowErrors() {
    SDL_Window* window = sdlWindow();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    x11.display = info.info.x11.display;
    x11.window = info.info.x11.window;
    if (x11.xlibDefault == nullptr) {
        // Xlib hands out its own handler only as the one replaced after a reset to it.
        const XErrorHandler current = XSetErrorHandler(nullptr);
        x11.xlibDefault = XSetErrorHandler(current);
    }
    const XErrorHandler replaced = XSetErrorHandler(handleXError);
    if (replaced != handleXError) x11.previous = replaced;
}

void stopToleratingForeignWindowErrors() {
    if (x11.display == nullptr) return;
    const XErrorHandler current = XSetErrorHandler(x11.previous);
    // Someone else's handler came after this one: it stays.
    if (current != handleXError) XSetErrorHandler(current);
    x11 = X11ErrorState{};
}

}  // namespace platform::internal
