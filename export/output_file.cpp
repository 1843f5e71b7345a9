/*
 * Picks a path to write to and later moves the result over its destination. beginOutput only fills
 * a PendingOutput and creates no file; the caller writes to `temporary`, closes it, and passes the
 * same struct to commitOutput, or to discardOutput to give up. A failed commit discards by itself.
 */
#include "export/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool fail(char* error, std::size_t errorSize, const char* reason) {
    if (error != nullptr && errorSize > 0) std::snprintf(error, errorSize, "%s", reason);
    return false;
}

bool copyPath(char (&to)[kOutputPathCapacity], const char* from) {
    const int length = std::snprintf(to, sizeof to, "%s", from);
    return length >= 0 && std::size_t(length) < sizeof to;
}

}  // namespace

bool beginOutput(const char* path, PendingOutput& out, char* error, std::size_t errorSize) {
    out = PendingOutput{};
    out.path = path;
    struct stat existing;
    const bool exists = stat(path, &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        // `temporary` becomes the path itself, so callers write to `temporary` in both cases.
        out.straight = true;
        if (copyPath(out.temporary, path)) return true;
        out.temporary[0] = '\0';
        return fail(error, errorSize, "the path is too long");
    }
    char resolved[PATH_MAX];
    const char* target = path;
    if (exists) {
        if (realpath(path, resolved) == nullptr)
            return fail(error, errorSize, std::strerror(errno));
        target = resolved;
        out.keepMode = true;
        out.mode = existing.st_mode & 07777;
    }
    const int length =
        std::snprintf(out.temporary, sizeof out.temporary, "%s.%ld.part", target, long(getpid()));
    if (!copyPath(out.target, target) || length < 0 ||
        std::size_t(length) >= sizeof out.temporary) {
        // An empty name tells discardOutput that there is nothing to remove.
        out.temporary[0] = '\0';
        return fail(error, errorSize, "the path is too long");
    }
    return true;
}

bool commitOutput(const PendingOutput& out, char* error, std::size_t errorSize) {
    if (out.straight) return true;
    // Permissions are set before the rename, so the new file does not show up at the target with
    // different ones.
    if ((!out.keepMode || chmod(out.temporary, out.mode) == 0) &&
        std::rename(out.temporary, out.target) == 0) {
        return true;
    }
    // The reason is copied first, because the removal in discardOutput can change errno.
    fail(error, errorSize, std::strerror(errno));
    discardOutput(out);
    return false;
}

void discardOutput(const PendingOutput& out) {
    if (!out.straight && out.temporary[0] != '\0') std::remove(out.temporary);
}
