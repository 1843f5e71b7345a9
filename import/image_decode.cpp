/*
 * Decodes one image into a fixed-size texture while keeping the decoder out of the calling
 * process. decodeImage turns away input it can judge itself, then has runSandboxed fork a child in
 * which decodeInChild decodes, packs, resamples and writes the texels to a pipe. The caller's
 * buffer is filled only after a clean exit with exactly kTextureBytes received.
 */
#include "import/image_decode.h"

#include <fcntl.h>
#include <stb_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "import/sandbox.h"
#include "shading/look_texture.h"

namespace {

// Exit codes here must stay below kSandboxFirstReservedExit, or runChild replaces them with its
// own.
constexpr int kExitBroken = 3;
constexpr int kExitPipe = 5;
constexpr std::size_t kTextureBytes = std::size_t(kMapTexels) * 4;

// An image needs far less than a model: the limits keep a hostile one short.
SandboxLimits imageLimits() {
    SandboxLimits limits;
    limits.cpuSeconds = 10;
    limits.wallMilliseconds = 20000;
    limits.memoryBytes = uint64_t(2) << 30;
    // A complete texture just fits; one byte more and the parent kills the child.
    limits.outputBytes = kTextureBytes;
    return limits;
}

// A pipe may take only part of the data, so the loop advances by what was written. A zero return
// counts as failure, which keeps it from spinning.
bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

bool isRegularFile(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// The child's work: decode, pack as 0x00RRGGBB, resample, send.
int decodeInChild(const char* path, std::span<const uint8_t> bytes, int out) {
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = path ? stbi_load(path, &width, &height, &channels, 3)
                           : stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height,
                                                   &channels, 3);
    // Both exits for a failed decode share one code, which the parent reports as Broken.
    if (pixels == nullptr || width <= 0 || height <= 0) return kExitBroken;
    std::vector<uint32_t> image(std::size_t(width) * std::size_t(height));
    for (std::size_t i = 0; i < image.size(); ++i) {
        // The stride is 3 whatever `channels` says, because the decoder was asked for 3. Bytes
        // 255, 128, 0 become 0x00FF8000.
        const stbi_uc* p = pixels + 3 * i;
        image[i] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    stbi_image_free(pixels);
    std::vector<uint32_t> texels(kMapTexels);
    resampleImage(image.data(), width, height, texels.data(), kMapSize, kMapSize, kMapSize);
    return writeAll(out, texels.data(), kTextureBytes) ? 0 : kExitPipe;
}

}  // namespace

ImageStatus decodeImage(const char* path, std::span<const uint8_t> bytes, uint32_t* texels) {
    // Checked before the fork, since the child has no exit code that would tell a missing file
    // from a broken one.
    if (path != nullptr && !isRegularFile(path)) return ImageStatus::Missing;
    if (path == nullptr && bytes.empty()) return ImageStatus::Broken;
    // The stb decoder takes an int count of bytes.
    if (bytes.size() > std::size_t(1) << 30) return ImageStatus::Broken;
    // The fork copies the caller's memory, so the child can read `path` and `bytes` through the
    // captured pointers.
    const SandboxResult run = runSandboxed(
        [path, bytes](int out) { return decodeInChild(path, bytes, out); }, imageLimits());
    // Every sandbox failure, running out of time or memory included, is folded into Broken.
    if (run.status != SandboxStatus::Exited || run.exitCode != 0 ||
        run.output.size() != kTextureBytes) {
        return ImageStatus::Broken;
    }
    std::memcpy(texels, run.output.data(), kTextureBytes);
    return ImageStatus::Ok;
}

const char* imageStatusText(ImageStatus status) {
    switch (status) {
        case ImageStatus::Ok:
            return "read";
        case ImageStatus::Missing:
            return "no such file";
        case ImageStatus::Broken:
            return "not an image that can be decoded";
    }
    return "unknown";
}
