/*
 * Names a temporary file, then renames it into place or removes it; an empty name means there is
 * nothing to remove.
 */
#include "app/output_file.h"

#include <unistd.h>

#include <cstdio>

bool beginOutput(const char* path, PendingOutput& out) {
    out.path = path;
    const int length =
        std::snprintf(out.temporary, sizeof out.temporary, "%s.%ld.part", path, long(getpid()));
    // snprintf returns the length needed, so 4096 or more means a cut name.
    if (length < 0 || std::size_t(length) >= sizeof out.temporary) {
        out.temporary[0] = '\0';
        return false;
    }
    return true;
}

bool commitOutput(const PendingOutput& out) {
    if (std::rename(out.temporary, out.path) == 0) return true;
    discardOutput(out);
    return false;
}

void discardOutput(const PendingOutput& out) {
    if (out.temporary[0] != '\0') std::remove(out.temporary);
}
