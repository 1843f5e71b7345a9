#include "app/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Written, closed after writing, renamed in or out, created, removed; the folder itself
// going away ends the watch.
constexpr uint32_t kFileEvents =
    IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE;
constexpr uint32_t kFolderEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED;

struct WatchState {
    int fd = -1;
    int folder = -1;
    std::string path;    // as given
    std::string name;    // its last part, as the folder's events name it
    bool tried = false;  // a watch of `path` was set up, or failed, or has ended
    bool changed = false;
    uint64_t lastChangeMs = 0;
    // Events are read into this; one event with the longest name fits.
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + 256)];
};

WatchState watch;

void closeWatch() {
    if (watch.fd >= 0) close(watch.fd);
    watch.fd = watch.folder = -1;
    watch.changed = false;
}

// Reads what waits; false when the watch has ended.
bool takeEvents(uint64_t nowMs) {
    for (;;) {
        const ssize_t got = read(watch.fd, watch.buffer, sizeof watch.buffer);
        if (got <= 0) return true;  // nothing more waits (EAGAIN), or an interrupted read
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            std::memcpy(&event, watch.buffer + at, sizeof event);
            const char* name = watch.buffer + at + sizeof event;
            at += ssize_t(sizeof event + event.len);
            if (event.mask & kFolderEvents) return false;
            if (event.len > 0 && watch.name == name) {
                watch.changed = true;
                watch.lastChangeMs = nowMs;
            }
        }
    }
}

}  // namespace

bool watchModelFile(const char* path) {
    // Called every frame: a folder that cannot be watched is not tried again.
    if (watch.tried && watch.path == path) return watch.fd >= 0;
    closeWatch();
    watch.path = path;
    watch.tried = true;
    if (watch.path.empty()) return true;
    const std::filesystem::path file(watch.path);
    watch.name = file.filename().string();
    const std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
    watch.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch.fd < 0) return false;
    watch.folder = inotify_add_watch(watch.fd, folder.c_str(), kFileEvents | IN_ONLYDIR);
    if (watch.folder < 0) {
        closeWatch();
        return false;
    }
    return true;
}

bool watchedFileSettled(uint64_t nowMs) {
    if (watch.fd < 0) return false;
    if (!takeEvents(nowMs)) {
        closeWatch();
        return false;
    }
    if (!watch.changed || nowMs - watch.lastChangeMs < kQuietMs) return false;
    watch.changed = false;
    return true;
}

void stopWatching() {
    closeWatch();
    watch.path.clear();
    watch.tried = false;
}
