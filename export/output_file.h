// Output files that appear whole or not at all: the data goes to a temporary file in the
// same folder, which replaces the wanted path only once everything is written, so an
// interrupted or failed run never leaves a partial file (nor spoils an older one).
//
// The temporary file has no name where the file system allows (O_TMPFILE): a process
// killed meanwhile leaves nothing. Elsewhere it is named NAME.quintarra-PID-N.part and
// kept locked while it is written; the next output into that folder removes such a file
// once its process is gone and its lock free. Files that must replace several others
// together (a snapshot's two images, a PNG sequence) are moved into place all at once, or
// not at all.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

constexpr std::size_t kOutputPathCapacity = 4096;

// The folder a file of `path` lies in: "." for a bare name, "/" at the top.
std::string folderOf(const std::string& path);

// One output being written. It holds its temporary file open until committed or
// discarded, so it is not copied; destroyed unfinished, it discards the file.
struct PendingOutput {
    PendingOutput() = default;
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;
    ~PendingOutput();

    const char* path = nullptr;             // where the file is wanted
    char target[kOutputPathCapacity] = "";  // the file replaced (links followed)
    // Where the writers write meanwhile, by name: /proc/self/fd/FD for an unnamed file.
    char temporary[kOutputPathCapacity] = "";
    int fd = -1;            // the temporary file, open and locked
    bool unnamed = false;   // O_TMPFILE: given a name only at the commit
    bool straight = false;  // no regular file: written in place, never removed
    bool keepMode = false;  // an older file's permissions pass to the new one
    unsigned mode = 0;
};

// Makes the temporary file for `path`. A link is followed, so the file it names is
// replaced, not the link. A path that exists but is no regular file (a pipe, /dev/stdout)
// is written in place. Removes the leftovers of killed runs in the folder first. False,
// with the system's reason in `error`, when the temporary file cannot be made there (a
// missing or read-only folder) or the name does not fit.
bool beginOutput(const char* path, PendingOutput& out, char* error = nullptr,
                 std::size_t errorSize = 0);
// Moves the finished file onto its path; false (and the temporary file gone) on failure,
// with the reason in `error`.
bool commitOutput(PendingOutput& out, char* error = nullptr, std::size_t errorSize = 0);
// Moves several finished files onto their paths together: on any failure every path holds
// what it held before and every temporary file is gone; false with "PATH: REASON".
bool commitOutputs(PendingOutput* const* outs, std::size_t count, char* error,
                   std::size_t errorSize);
// Removes the temporary file, if it was made; safe to call again.
void discardOutput(PendingOutput& out);

// A hidden folder beside the files a group of outputs will replace, holding them until
// they are complete (a PNG sequence's frames): named and locked as the temporary files
// are, so a killed run's folder is removed by a later output there.
struct StagingFolder {
    StagingFolder() = default;
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    ~StagingFolder();  // removes the folder and what it holds

    char path[kOutputPathCapacity] = "";
    int fd = -1;  // the folder, open and locked
};

// Makes the staging folder inside `folder`, after removing the leftovers of killed runs
// there. False, with the system's reason, when nothing can be made in `folder`.
bool makeStagingFolder(const char* folder, StagingFolder& out, char* error, std::size_t errorSize);
// Removes the folder and every file in it; safe to call again.
void removeStagingFolder(StagingFolder& staging);

// File i of a group moves from `from` (a temporary name) onto `to`; false when its names
// do not fit.
using PlacementNames = std::function<bool(std::size_t i, char (&from)[kOutputPathCapacity],
                                          char (&to)[kOutputPathCapacity])>;
// Moves `count` files onto their paths together, each path replaced whole (an exchange,
// where the file system has one, so that a failure part-way puts every earlier path
// back). Afterwards each `from` holds what its path held before, or nothing: the caller
// removes them. False with "PATH: REASON" on failure.
bool placeTogether(std::size_t count, const PlacementNames& names, char* error,
                   std::size_t errorSize);
