// The open dialog for the model file, GTK 3's native file chooser.
#include <gtk/gtk.h>

#include <cstring>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace platform {
namespace {

void addFilter(GtkFileChooser* chooser, const char* name, const char* pattern) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, name);
    gtk_file_filter_add_pattern(filter, pattern);
    gtk_file_chooser_add_filter(chooser, filter);
}

// "All models": .3ds and every pattern given, each in any case.
GtkFileFilter* addModelsFilter(GtkFileChooser* chooser, const char* const* patterns) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, "All models");
    gtk_file_filter_add_pattern(filter, "*.[3][dD][sS]");
    for (const char* const* p = patterns; p != nullptr && *p != nullptr; ++p) {
        char anyCase[64];
        std::size_t n = 0;
        // GTK 3's patterns match case-sensitively; "*.obj" becomes "*.[oO][bB][jJ]".
        for (const char* c = *p; *c != '\0' && n + 5 < sizeof anyCase; ++c) {
            const char lower = char(g_ascii_tolower(*c)), upper = char(g_ascii_toupper(*c));
            if (lower == upper) {
                anyCase[n++] = *c;
            } else {
                anyCase[n++] = '[';
                anyCase[n++] = lower;
                anyCase[n++] = upper;
                anyCase[n++] = ']';
            }
        }
        anyCase[n] = '\0';
        gtk_file_filter_add_pattern(filter, anyCase);
    }
    gtk_file_chooser_add_filter(chooser, filter);
    return filter;
}

// GTK would open in its Recent place, which lists no model the user has not opened before.
void openInFolder(GtkFileChooser* chooser, const char* shownModel) {
    gchar* folder = shownModel != nullptr ? g_path_get_dirname(shownModel) : g_get_current_dir();
    gchar* absolute = g_canonicalize_filename(folder, nullptr);
    gtk_file_chooser_set_current_folder(chooser, absolute);
    g_free(absolute);
    g_free(folder);
}

}  // namespace

ChooseResult chooseModelFile(char* path, std::size_t capacity, const char* const* modelPatterns,
                             const char* shownModel) {
    if (path == nullptr || capacity == 0) return ChooseResult::Unavailable;
    path[0] = '\0';
    // A headless window is on no screen, so neither is a dialog for it.
    if (internal::windowIsHeadless() || !internal::startGtk()) return ChooseResult::Unavailable;
    // Pango keeps the fonts and patterns it looks up for the dialog in caches never freed.
    [[maybe_unused]] const internal::LibraryStartup startup;

    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        "Open", nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    if (dialog == nullptr) return ChooseResult::Unavailable;
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    addFilter(chooser, "3ds objects (*.3ds)", "*.3ds");
    GtkFileFilter* models = addModelsFilter(chooser, modelPatterns);
    addFilter(chooser, "All files (*.*)", "*");
    gtk_file_chooser_set_filter(chooser, models);
    openInFolder(chooser, shownModel);

    ChooseResult result = ChooseResult::Cancelled;
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        char* chosen = gtk_file_chooser_get_filename(chooser);
        const std::size_t length = chosen != nullptr ? std::strlen(chosen) : 0;
        // A path that does not fit is not cut short: the dialog counts as failed.
        if (chosen != nullptr && length < capacity) {
            std::memcpy(path, chosen, length + 1);
            result = ChooseResult::Chosen;
        } else {
            result = ChooseResult::Unavailable;
        }
        g_free(chosen);
    }
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog));
    g_object_unref(dialog);
    internal::drainGtkEvents();
    return result;
}

}  // namespace platform
