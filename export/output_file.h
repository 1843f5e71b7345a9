// Output files that appear whole or not at all: the data goes to a temporary file in the
// same folder, which is renamed onto the wanted path only once everything is written, so
// an interrupted or failed run never leaves a partial file (nor spoils an older one).
#pragma once

#include <cstddef>

constexpr std::size_t kOutputPathCapacity = 4096;

struct PendingOutput {
    const char* path = nullptr;                // where the file is wanted
    char target[kOutputPathCapacity] = "";     // the file the rename replaces (links followed)
    char temporary[kOutputPathCapacity] = "";  // where it is written meanwhile
    bool straight = false;                     // no regular file: written in place, never removed
    bool keepMode = false;                     // an older file's permissions pass to the new one
    unsigned mode = 0;
};

// Names the temporary file for `path` (the target's name with ".PID.part" added, so it lies
// in the same folder and the rename stays within one file system). A link is followed, so
// the file it names is replaced, not the link. A path that exists but is no regular file (a
// pipe, /dev/stdout) is written in place. False, with the reason in `error`, when the name
// does not fit or the link cannot be followed.
bool beginOutput(const char* path, PendingOutput& out, char* error = nullptr,
                 std::size_t errorSize = 0);
// Moves the finished file onto its path; false (and the temporary file gone) on failure,
// with the reason in `error`.
bool commitOutput(const PendingOutput& out, char* error = nullptr, std::size_t errorSize = 0);
// Removes the temporary file, if it was made.
void discardOutput(const PendingOutput& out);
