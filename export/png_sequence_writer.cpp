/*
 * Writes a clip's frames as PNG files into a staging folder and moves them onto their own paths in
 * one go at the end. open makes the folder, addFrame writes and counts one file there, and finish
 * has placeTogether move that many, with frameNames giving the same pair of names at every stage.
 * Until finish succeeds, abandon or the destructor drops what was staged.
 */
#include "export/png_sequence_writer.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "export/png_writer.h"

PngSequenceWriter::~PngSequenceWriter() {
    abandon();
}

bool PngSequenceWriter::open(const char* pattern, const ClipSettings& settings, char* error,
                             std::size_t errorSize) {
    if (settings.scale != 1.0) {
        std::snprintf(error, errorSize, "PNG frames are the exact pixels: no --scale");
        return false;
    }
    pattern_ = pattern;
    settings_ = settings;
    frames_ = 0;
    finished_ = false;
    // Staging in the frames' own folder keeps both on one file system, which the renames in finish
    // need.
    const std::string folder = folderOf(pattern_);
    char reason[256];
    if (!makeStagingFolder(folder.c_str(), staging_, reason, sizeof reason)) {
        std::snprintf(error, errorSize, "cannot write into %s: %s", folder.c_str(), reason);
        return false;
    }
    return true;
}

bool PngSequenceWriter::frameNames(int number, char (&staged)[kOutputPathCapacity],
                                   char (&file)[kOutputPathCapacity]) const {
    expandFramePattern(pattern_.c_str(), number, file, sizeof file);
    const char* slash = std::strrchr(file, '/');
    // Only the last part of the path is kept: a frame bound for out/f7.png is staged as f7.png
    // directly inside the staging folder.
    const int length =
        std::snprintf(staged, sizeof staged, "%s/%s", staging_.path, slash ? slash + 1 : file);
    return length >= 0 && std::size_t(length) < sizeof staged;
}

bool PngSequenceWriter::addFrame(const uint32_t* pixels, char* error, std::size_t errorSize) {
    char staged[kOutputPathCapacity], file[kOutputPathCapacity];
    if (!frameNames(frames_ + 1, staged, file)) {
        std::snprintf(error, errorSize, "cannot write frame %d: the path is too long", frames_ + 1);
        return false;
    }
    // A folder in a frame's place would end the sequence only once it is complete.
    struct stat info;
    if (stat(file, &info) == 0 && S_ISDIR(info.st_mode)) {
        std::snprintf(error, errorSize, "cannot write %s: it is a folder", file);
        return false;
    }
    StageTimer timer(timings_.encodeSeconds);
    char reason[256];
    if (!writePng(staged, pixels, settings_.sourceWidth, settings_.sourceHeight,
                  settings_.sourcePitch, reason, sizeof reason)) {
        std::snprintf(error, errorSize, "cannot write %s: %s", file, reason);
        return false;
    }
    // A failed write leaves the count alone, so finish does not place that frame and another
    // addFrame would take the same number.
    ++frames_;
    return true;
}

bool PngSequenceWriter::finish(char* error, std::size_t errorSize) {
    char reason[kOutputPathCapacity + 256];
    const bool placed = placeTogether(
        std::size_t(frames_),
        [this](std::size_t i, char(&from)[kOutputPathCapacity], char(&to)[kOutputPathCapacity]) {
            // Indices start at 0 and frames at 1. After a failure the earlier indices are asked
            // for again to put their files back, so the names must not change between calls.
            return frameNames(int(i) + 1, from, to);
        },
        reason, sizeof reason);
    // Now the staging folder holds the older frames, or the new ones after a failure.
    removeStagingFolder(staging_);
    if (!placed) {
        std::snprintf(error, errorSize, "cannot write %s", reason);
        return false;
    }
    finished_ = true;
    return true;
}

void PngSequenceWriter::abandon() {
    if (finished_) return;
    removeStagingFolder(staging_);
    frames_ = 0;
}
