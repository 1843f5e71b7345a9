// The message box. GTK draws its text through fontconfig, so the box shows on any X
// display, with or without the server's core fonts, and under Wayland; SDL's box, which
// draws with core fonts, is only the fallback where GTK cannot start.
#include <SDL.h>
#include <gtk/gtk.h>

#include <cstdio>

#include "platform/platform.h"
#include "platform/platform_internal.h"

// Last: the X headers define macros (None, Status) that clash with names declared above.
#ifdef GDK_WINDOWING_X11
#include <SDL_syswm.h>
#include <gdk/gdkx.h>
#endif

namespace platform {
namespace {

constexpr const char* kMessageCaption = "Quintarra";

// The program's window as GDK sees it, for the box to be transient for: window managers
// then keep the box above the window and place it there. Null off X11.
GdkWindow* programWindowFor(GtkWidget* dialog) {
#ifdef GDK_WINDOWING_X11
    SDL_Window* window = internal::sdlWindow();
    GdkDisplay* display = gtk_widget_get_display(dialog);
    if (window == nullptr || !GDK_IS_X11_DISPLAY(display)) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    return gdk_x11_window_foreign_new_for_display(display, info.info.x11.window);
#else
    (void)dialog;
    return nullptr;
#endif
}

bool showGtkMessage(const char* text) {
    if (!internal::startGtk()) return false;
    // Pango keeps the fonts it looks up for the label in caches never freed.
    [[maybe_unused]] const internal::LibraryStartup startup;
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                               GTK_BUTTONS_OK, "%s", text);
    if (dialog == nullptr) return false;
    gtk_window_set_title(GTK_WINDOW(dialog), kMessageCaption);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    GdkWindow* owner = programWindowFor(dialog);
    if (owner != nullptr) {
        gtk_widget_realize(dialog);
        gdk_window_set_transient_for(gtk_widget_get_window(dialog), owner);
    }
    // OK, Return, Escape and the close button all just end the run of the box.
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    if (owner != nullptr) g_object_unref(owner);
    internal::drainGtkEvents();
    return true;
}

bool showSdlMessage(const char* text) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kMessageCaption, text,
                                    internal::sdlWindow()) == 0;
}

}  // namespace

void showMessage(const char* text) {
    // A headless window is on no screen; SDL's box would even open a display of its own.
    if (!internal::windowIsHeadless() && (showGtkMessage(text) || showSdlMessage(text))) return;
    std::fprintf(stderr, "%s\n", text);
}

}  // namespace platform
