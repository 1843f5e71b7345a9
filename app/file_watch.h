// Watches the shown model file for changes on disk, so that the demo can read it again: the
// file's folder is watched (inotify), as editors and exporters often write a new file and
// rename it over the old one. A change counts once the file has been quiet for
// kQuietMs, so that a file still being written is not read half done.
#pragma once

#include <cstdint>

constexpr uint64_t kQuietMs = 200;

// Watches `path` from now on, in place of any file before; "" watches nothing. The same
// path again changes nothing. False, watching nothing, when its folder cannot be watched.
bool watchModelFile(const char* path);
// Takes the folder's events that arrived so far, without waiting; true once, when the
// watched file has changed (written, replaced, created or removed) and nothing has
// happened to it for kQuietMs before `nowMs` (milliseconds from any clock that does not
// go back).
bool watchedFileSettled(uint64_t nowMs);
// Watches nothing and closes the watch.
void stopWatching();
