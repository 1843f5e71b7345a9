// Output files that appear whole or not at all: the data goes to a temporary file in the
// same folder, which is renamed onto the wanted path only once everything is written, so
// an interrupted or failed run never leaves a partial file (nor spoils an older one).
#pragma once

#include <cstddef>

constexpr std::size_t kOutputPathCapacity = 4096;

struct PendingOutput {
    const char* path = nullptr;                // where the file is wanted
    char temporary[kOutputPathCapacity] = "";  // where it is written meanwhile
};

// Names the temporary file for `path` (the same name with ".PID.part" added, so it lies in
// the same folder and the rename stays within one file system). False when that name does
// not fit.
bool beginOutput(const char* path, PendingOutput& out);
// Moves the finished file onto its path; false (and the temporary file gone) on failure.
bool commitOutput(const PendingOutput& out);
// Removes the temporary file, if it was made.
void discardOutput(const PendingOutput& out);
