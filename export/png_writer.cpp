/*
 * Packs 32-bit pixels into bytes and writes them with libpng's simplified API. Both public
 * functions go through writeImage and differ only in the channel count, 3 or 4. It checks the
 * sizes, packs the whole image in memory, opens the path and hands the stream to encodeAndClose,
 * which closes it whatever happens.
 */
#include "export/png_writer.h"

#include <png.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Hands `reason` to the caller, when it asked for one; always false.
bool fail(char* error, std::size_t errorSize, const char* reason) {
    if (error != nullptr && errorSize > 0) std::snprintf(error, errorSize, "%s", reason);
    return false;
}

// libpng's simplified writer takes packed R, G, B (and A) bytes, top row first.
std::vector<uint8_t> pack(const uint32_t* pixels, int width, int height, int pitch, int channels) {
    std::vector<uint8_t> bytes(std::size_t(width) * height * channels);
    uint8_t* out = bytes.data();
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels + std::size_t(y) * pitch;
        // The pixel 0x80FF4020 becomes FF 40 20, followed by 80 when there are four channels.
        for (int x = 0; x < width; ++x) {
            *out++ = uint8_t(row[x] >> 16);
            *out++ = uint8_t(row[x] >> 8);
            *out++ = uint8_t(row[x]);
            if (channels == 4) *out++ = uint8_t(row[x] >> 24);
        }
    }
    return bytes;
}

// Encodes into `out` and closes it; any failure, the close's included, gives false.
bool encodeAndClose(std::FILE* out, const std::vector<uint8_t>& bytes, int width, int height,
                    int channels, char* error, std::size_t errorSize) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // Cleared so that a nonzero value below stems from this write and not from an earlier call.
    errno = 0;
    bool ok =
        png_image_write_to_stdio(&image, out, 0, bytes.data(), width * channels, nullptr) != 0 &&
        std::fflush(out) == 0;
    // libpng reports a failed write only as "Write Error"; the system's reason says more.
    if (!ok) {
        const int reason = errno;
        // Without an error on the stream, errno says nothing about the cause, so libpng's own
        // message is used.
        fail(error, errorSize,
             std::ferror(out) && reason != 0 ? std::strerror(reason) : image.message);
    }
    png_image_free(&image);
    // fclose stands first in the condition so that it runs even after a failure; its error is
    // reported only if no earlier reason was.
    if (std::fclose(out) != 0 && ok) ok = fail(error, errorSize, std::strerror(errno));
    return ok;
}

bool writeImage(const char* path, const uint32_t* pixels, int width, int height, int pitch,
                int channels, char* error, std::size_t errorSize) {
    // The width limit keeps the row stride, width * channels, within int: 536870911 * 4 is
    // 2147483644. Checking before fopen means that a refused image does not truncate an existing
    // file.
    if (width <= 0 || height <= 0 || pitch < width || width > INT_MAX / 4) {
        return fail(error, errorSize, "no image to write");
    }
    const std::vector<uint8_t> bytes = pack(pixels, width, height, pitch, channels);
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) return fail(error, errorSize, std::strerror(errno));
    return encodeAndClose(out, bytes, width, height, channels, error, errorSize);
}

}  // namespace

bool writePng(const char* path, const uint32_t* pixels, int width, int height, int pitch,
              char* error, std::size_t errorSize) {
    return writeImage(path, pixels, width, height, pitch, 3, error, errorSize);
}

bool writePngRgba(const char* path, const uint32_t* pixels, int width, int height, int pitch,
                  char* error, std::size_t errorSize) {
    return writeImage(path, pixels, width, height, pitch, 4, error, errorSize);
}
