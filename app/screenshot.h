// Saving the window image as a PNG in the user's pictures folder (the F12 key).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

struct ScreenshotResult {
    bool saved;
    char path[4096];     // the file written, or the one that could not be
    char message[4352];  // "saved NAME", or "cannot save NAME in FOLDER: REASON"
};

// Writes `pixels` (0x00RRGGBB, width x height, pitch width) to `folder` under the next free
// screenshotName for `when`. An existing file is never overwritten.
ScreenshotResult saveScreenshot(const char* folder, const uint32_t* pixels, int width, int height,
                                std::time_t when);
