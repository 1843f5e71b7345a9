/*
 * Saves an image under a name made from the local time, without replacing a file found there.
 * saveScreenshot looks for a free name, checks the folder, then writes a temporary file and
 * commits it under that name; the result carries a message for either outcome.
 */
#include "app/screenshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/testing.h"
#include "export/output_file.h"
#include "export/png_writer.h"

namespace {

// Pictures taken within one second get -2, -3, ...; past this many the last is refused.
constexpr int kMaxCopiesPerSecond = 99;

// Why nothing can be made in `folder`, or null when a file can.
const char* folderProblem(const char* folder) {
    // Making a file needs both write and search permission on the folder. The kind is tested
    // before the permissions, so a plain file is reported as not being a directory.
    struct stat info;
    if (stat(folder, &info) != 0) return std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return std::strerror(ENOTDIR);
    if (access(folder, W_OK | X_OK) != 0) return std::strerror(errno);
    return nullptr;
}

}  // namespace

// The first copy has no suffix; copy 2 ends in -2.png.
void screenshotName(std::time_t when, int copy, char* name, std::size_t capacity) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    if (copy > 1) {
        std::snprintf(name, capacity, "quintarra-%s-%d.png", stamp, copy);
    } else {
        std::snprintf(name, capacity, "quintarra-%s.png", stamp);
    }
}

ScreenshotResult saveScreenshot(const char* folder, const uint32_t* pixels, int width, int height,
                                std::time_t when) {
    ScreenshotResult result{};
    char name[64] = "";
    for (int copy = 1; copy <= kMaxCopiesPerSecond; ++copy) {
        screenshotName(when, copy, name, sizeof name);
        std::snprintf(result.path, sizeof result.path, "%s/%s", folder, name);
        // A missing or unreachable folder also ends the search here, at the first name, which is
        // why folderProblem is asked afterwards.
        if (access(result.path, F_OK) != 0) break;
    }
    const char* reason = folderProblem(folder);
    // True when all 99 names were taken: the loop then ends with the last one still in
    // result.path.
    if (reason == nullptr && access(result.path, F_OK) == 0) reason = std::strerror(EEXIST);
    // Declared outside the block below because reason may point into it until the message is
    // printed. The text stands if a failing step leaves no reason of its own.
    char why[256] = "the image could not be written";
    if (reason == nullptr) {
        // Written aside and renamed, so the folder never shows half a picture.
        PendingOutput pending;
        if (beginOutput(result.path, pending, why, sizeof why) &&
            writePng(pending.temporary, pixels, width, height, width, why, sizeof why) &&
            commitOutput(pending, why, sizeof why)) {
            result.saved = true;
            std::snprintf(result.message, sizeof result.message, "saved %s", name);
            return result;
        }
        reason = why;
    }
    std::snprintf(result.message, sizeof result.message, "cannot save %s in %s: %s", name, folder,
                  reason);
    return result;
}
