#include "export/png_sequence_writer.h"

#include <unistd.h>

#include <cstdio>

#include "export/png_writer.h"

namespace {

constexpr std::size_t kFrameNameCapacity = 4096;

}  // namespace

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
    return true;
}

bool PngSequenceWriter::addFrame(const uint32_t* pixels, char* error, std::size_t errorSize) {
    char name[kFrameNameCapacity];
    expandFramePattern(pattern_.c_str(), frames_ + 1, name, sizeof name);
    StageTimer timer(timings_.encodeSeconds);
    ++frames_;
    if (writePng(name, pixels, settings_.sourceWidth, settings_.sourceHeight,
                 settings_.sourcePitch)) {
        return true;
    }
    std::snprintf(error, errorSize, "cannot write %s", name);
    return false;
}

bool PngSequenceWriter::finish(char*, std::size_t) {
    finished_ = true;
    return true;
}

void PngSequenceWriter::abandon() {
    if (finished_) return;
    char name[kFrameNameCapacity];
    for (int i = 1; i <= frames_; ++i) {
        expandFramePattern(pattern_.c_str(), i, name, sizeof name);
        unlink(name);
    }
    frames_ = 0;
}
