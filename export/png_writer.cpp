#include "export/png_writer.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Hands `reason` to the caller, when it asked for one; always false.
bool fail(char* error, std::size_t errorSize, const char* reason) {
    if (error != nullptr && errorSize > 0) std::snprintf(error, errorSize, "%s", reason);
    return false;
}

// libpng's simplified writer takes packed R, G, B bytes, top row first.
std::vector<uint8_t> packRgb(const uint32_t* pixels, int width, int height, int pitch) {
    std::vector<uint8_t> rgb(std::size_t(width) * height * 3);
    uint8_t* out = rgb.data();
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels + std::size_t(y) * pitch;
        for (int x = 0; x < width; ++x) {
            *out++ = uint8_t(row[x] >> 16);
            *out++ = uint8_t(row[x] >> 8);
            *out++ = uint8_t(row[x]);
        }
    }
    return rgb;
}

// Encodes into `out` and closes it; any failure, the close's included, gives false.
bool encodeAndClose(std::FILE* out, const std::vector<uint8_t>& rgb, int width, int height,
                    char* error, std::size_t errorSize) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    errno = 0;
    bool ok = png_image_write_to_stdio(&image, out, 0, rgb.data(), width * 3, nullptr) != 0 &&
              std::fflush(out) == 0;
    // libpng reports a failed write only as "Write Error"; the system's reason says more.
    if (!ok) {
        const int reason = errno;
        fail(error, errorSize,
             std::ferror(out) && reason != 0 ? std::strerror(reason) : image.message);
    }
    png_image_free(&image);
    if (std::fclose(out) != 0 && ok) ok = fail(error, errorSize, std::strerror(errno));
    return ok;
}

bool writeStraight(const char* path, const std::vector<uint8_t>& rgb, int width, int height,
                   char* error, std::size_t errorSize) {
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) return fail(error, errorSize, std::strerror(errno));
    return encodeAndClose(out, rgb, width, height, error, errorSize);
}

// The mode a new file gets from open(2): 0666 less the umask.
mode_t newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool writeReplacing(const std::string& target, mode_t mode, const std::vector<uint8_t>& rgb,
                    int width, int height, char* error, std::size_t errorSize) {
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = dir + "/." + name + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return fail(error, errorSize, std::strerror(errno));
    std::FILE* out = fchmod(fd, mode) == 0 ? fdopen(fd, "wb") : nullptr;
    if (out == nullptr) {
        fail(error, errorSize, std::strerror(errno));
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    if (!encodeAndClose(out, rgb, width, height, error, errorSize)) {
        unlink(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        fail(error, errorSize, std::strerror(errno));
        unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool writePng(const char* path, const uint32_t* pixels, int width, int height, int pitch,
              char* error, std::size_t errorSize) {
    if (width <= 0 || height <= 0 || pitch < width || width > INT_MAX / 3) {
        return fail(error, errorSize, "no image to write");
    }
    const std::vector<uint8_t> rgb = packRgb(pixels, width, height, pitch);
    struct stat existing;
    if (stat(path, &existing) != 0) {
        return writeReplacing(path, newFileMode(), rgb, width, height, error, errorSize);
    }
    if (!S_ISREG(existing.st_mode))
        return writeStraight(path, rgb, width, height, error, errorSize);
    // A file the user may not write stays, although its folder would let it be replaced.
    if (access(path, W_OK) != 0) return fail(error, errorSize, std::strerror(errno));
    // Through a link the file it names is replaced, not the link.
    char* resolved = realpath(path, nullptr);
    if (resolved == nullptr) return fail(error, errorSize, std::strerror(errno));
    const std::string target = resolved;
    std::free(resolved);
    return writeReplacing(target, existing.st_mode & 07777, rgb, width, height, error, errorSize);
}
