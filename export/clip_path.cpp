/*
 * Works out a clip's format from its output path, turns a numbered pattern into the path of one
 * frame, and checks the target folder. clipFormatFromPath and expandFramePattern share one parser,
 * findFrameFields, so both agree on where the number sits. Numbered patterns mean PNG sequences;
 * plain names pick a format by extension.
 */
#include "export/clip_path.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "export/output_file.h"
#include "scene/file_name.h"

namespace {

// Where the one frame number sits in a pattern: its span and zero-padded width.
struct FrameField {
    std::size_t at = 0, length = 0;
    int width = 0;
};

// Finds the one %d / %0Nd; %% stands for a percent sign. Returns the number of fields,
// or -1 for any other use of %.
int findFrameFields(std::string_view pattern, FrameField& field) {
    // In shot_%04d.png the field is at 5 with length 4 and width 4; a plain %d gives width 0. With
    // several fields the last one is kept, and clipFormatFromPath rejects the count.
    int found = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        std::size_t j = i + 1;
        if (j < pattern.size() && pattern[j] == '%') {
            // Steps over the second sign too, so %%d is a literal percent and a d, not a field.
            i = j;
            continue;
        }
        int width = 0;
        if (j < pattern.size() && pattern[j] == '0') {
            ++j;
            if (j >= pattern.size() || pattern[j] < '1' || pattern[j] > '9') return -1;
            width = pattern[j++] - '0';
        }
        if (j >= pattern.size() || pattern[j] != 'd') return -1;
        field = {i, j + 1 - i, width};
        ++found;
        i = j;
    }
    return found;
}

struct NamedFormat {
    ClipFormat format;
    const char* extension;
};

// The formats a plain name (no frame number) can ask for.
constexpr NamedFormat kNamedFormats[] = {
    {ClipFormat::Mp4, ".mp4"},
    {ClipFormat::Webm, ".webm"},
    {ClipFormat::Gif, ".gif"},
};

bool say(char* error, std::size_t errorSize, const char* format, const char* name) {
    std::snprintf(error, errorSize, format, name);
    return false;
}

}  // namespace

ClipPathStatus clipFormatFromPath(const char* path, ClipFormat& format) {
    std::string_view name(path);
    FrameField field;
    int fields = findFrameFields(name, field);
    if (fields != 0) {
        std::size_t slash = name.rfind('/');
        // The number may vary only the file name: %d/a.png would need a folder for each frame.
        bool inFolder = slash != std::string_view::npos && field.at < slash;
        if (fields != 1 || inFolder) return ClipPathStatus::BadPattern;
        if (!hasExtension(name, ".png")) return ClipPathStatus::UnknownExtension;
        format = ClipFormat::PngSequence;
        return ClipPathStatus::Ok;
    }
    // With no field, a % found here belongs to a %%, which is accepted only beside a frame number.
    if (name.find('%') != std::string_view::npos) return ClipPathStatus::BadPattern;
    for (const NamedFormat& f : kNamedFormats) {
        if (hasExtension(name, f.extension)) {
            format = f.format;
            return ClipPathStatus::Ok;
        }
    }
    return ClipPathStatus::UnknownExtension;
}

const char* clipExtension(ClipFormat format) {
    for (const NamedFormat& f : kNamedFormats)
        if (f.format == format) return f.extension;
    return ".png";
}

// The pattern must hold exactly one field, as clipFormatFromPath requires for PngSequence. Number
// 7 turns shot_%04d.png into shot_0007.png; 12345 is wider than the field and is written in full.
void expandFramePattern(const char* pattern, int number, char* out, std::size_t outSize) {
    std::string_view text(pattern);
    FrameField field;
    findFrameFields(text, field);
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == field.at) {
            char digits[24];
            std::snprintf(digits, sizeof digits, "%0*d", field.width, number);
            result += digits;
            i += field.length - 1;
        } else if (text[i] == '%') {
            result += '%';
            ++i;  // %% is one percent sign
        } else {
            result += text[i];
        }
    }
    std::snprintf(out, outSize, "%s", result.c_str());
}

bool checkClipFolder(const char* path, char* error, std::size_t errorSize) {
    const std::string folder = folderOf(path);
    struct stat info;
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return say(error, errorSize, "the folder %s does not exist", folder.c_str());
    // A path that does not exist yet passes, as does an existing file; only a folder is refused.
    if (stat(path, &info) == 0 && S_ISDIR(info.st_mode))
        return say(error, errorSize, "%s is a folder", path);
    return true;
}
