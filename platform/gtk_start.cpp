// GTK's start-up, shared by the open dialog and the message box.
#include <gtk/gtk.h>

#include "platform/platform_internal.h"

namespace platform::internal {

// GTK starts once per process and keeps what it allocates at start until exit.
bool startGtk() {
    static bool tried = false;
    static bool started = false;
    if (tried) return started;
    tried = true;
    // GTK would switch the process to the user's locale, and with it number formatting.
    gtk_disable_setlocale();
    [[maybe_unused]] const LibraryStartup startup;
    started = gtk_init_check(nullptr, nullptr) != FALSE;
    // GDK has put its own X error handler in front of the window's.
    if (started) tolerateForeignWindowErrors();
    return started;
}

void drainGtkEvents() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

}  // namespace platform::internal
