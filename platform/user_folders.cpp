// Where the desktop keeps the user's files, through GLib's reading of the XDG user folders.
#include <glib.h>

#include <cstring>

#include "platform/platform.h"

namespace platform {

bool picturesFolder(char* path, std::size_t capacity) {
    if (capacity == 0) return false;
    path[0] = '\0';
    // GLib gives no pictures folder when user-dirs.dirs names none; the home folder then.
    const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    if (folder == nullptr || folder[0] == '\0') folder = g_get_home_dir();
    if (folder == nullptr || std::strlen(folder) >= capacity) return false;
    std::memcpy(path, folder, std::strlen(folder) + 1);
    return true;
}

}  // namespace platform
