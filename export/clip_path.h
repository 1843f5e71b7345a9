// What a clip's output name says: its format, and for a PNG sequence the file name of
// each frame.
#pragma once

#include <cstddef>
#include <cstdint>

enum class ClipFormat : uint8_t { Mp4, Webm, Gif, PngSequence };

enum class ClipPathStatus : uint8_t {
    Ok,
    UnknownExtension,  // not .mp4, .webm, .gif, nor a .png pattern
    BadPattern,        // a % that is not the one frame number, or the number in a folder name
};

// The format OUT asks for: a name with one %d (or %0Nd) and .png is a PNG sequence,
// otherwise the extension decides, in any letter case.
ClipPathStatus clipFormatFromPath(const char* path, ClipFormat& format);
// The extension a format's files end in, with its dot (".png" for a sequence's frames).
const char* clipExtension(ClipFormat format);
// The file name of frame `number` of a PNG sequence (the pattern already accepted).
void expandFramePattern(const char* pattern, int number, char* out, std::size_t outSize);
// True when the folder `path` goes into exists and `path` itself is no folder; otherwise
// false with the reason in `error`.
bool checkClipFolder(const char* path, char* error, std::size_t errorSize);
