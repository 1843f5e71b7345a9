#include "export/png_writer.h"

#include <zlib.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

void putBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    putBigEndian(out, uint32_t(data.size()));
    std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, out.data() + typeAt, uInt(4 + data.size()));
    putBigEndian(out, uint32_t(crc));
}

// PNG colour types.
constexpr uint8_t kRgb = 2, kRgba = 6;

bool writeImage(const char* path, const uint32_t* pixels, int width, int height, int pitch,
                uint8_t colourType) {
    // Each row: filter byte 0, then R, G, B (and A).
    const int channels = colourType == kRgba ? 4 : 3;
    std::vector<uint8_t> raw;
    raw.reserve(std::size_t(height) * (1 + channels * width));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const uint32_t* row = pixels + std::size_t(y) * pitch;
        for (int x = 0; x < width; ++x) {
            raw.push_back(uint8_t(row[x] >> 16));
            raw.push_back(uint8_t(row[x] >> 8));
            raw.push_back(uint8_t(row[x]));
            if (channels == 4) raw.push_back(uint8_t(row[x] >> 24));
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::vector<uint8_t> header;
    putBigEndian(header, uint32_t(width));
    putBigEndian(header, uint32_t(height));
    header.insert(header.end(), {8, colourType, 0, 0, 0});  // 8 bits a channel, no interlace

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    putChunk(file, "IHDR", header);
    putChunk(file, "IDAT", packed);
    putChunk(file, "IEND", {});

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(path, "wb"), std::fclose);
    if (!out) return false;
    return std::fwrite(file.data(), 1, file.size(), out.get()) == file.size();
}

}  // namespace

bool writePng(const char* path, const uint32_t* pixels, int width, int height, int pitch) {
    return writeImage(path, pixels, width, height, pitch, kRgb);
}

bool writePngRgba(const char* path, const uint32_t* pixels, int width, int height, int pitch) {
    return writeImage(path, pixels, width, height, pitch, kRgba);
}
