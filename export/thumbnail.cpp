#include "export/thumbnail.h"

#include <algorithm>
#include <vector>

#include "export/area_scale.h"
#include "export/png_writer.h"

PixelBox drawnBox(const int32_t* depth, int width, int height, int pitch, int32_t clearDepth) {
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const int32_t* row = depth + std::size_t(y) * pitch;
        int first = 0;
        while (first < width && row[first] == clearDepth) ++first;
        if (first == width) continue;
        int last = width - 1;
        while (row[last] == clearDepth) --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

int thumbnailSquareSide(PixelBox box) {
    const int longer = std::max(box.width, box.height);
    return longer + 2 * ((longer + 31) / 32);
}

void makeThumbnail(const uint32_t* frame, int frameWidth, int frameHeight, int pitch, PixelBox box,
                   uint32_t* out, int size) {
    const int side = thumbnailSquareSide(box);
    const int x0 = box.x - (side - box.width) / 2, y0 = box.y - (side - box.height) / 2;
    std::vector<uint32_t> square(std::size_t(side) * side, 0);
    for (int y = 0; y < side; ++y) {
        const int fy = y0 + y;
        if (fy < 0 || fy >= frameHeight) continue;
        const int from = std::max(0, -x0), to = std::min(side, frameWidth - x0);
        if (to > from) {
            std::copy(frame + std::size_t(fy) * pitch + x0 + from,
                      frame + std::size_t(fy) * pitch + x0 + to,
                      square.begin() + std::size_t(y) * side + from);
        }
    }
    areaScale(square.data(), side, side, side, out, size, size, size);
}

ThumbnailStatus writeThumbnail(const char* path, const uint32_t* frame, const int32_t* depth,
                               int frameWidth, int frameHeight, int pitch, int32_t clearDepth,
                               int size) {
    const PixelBox box = drawnBox(depth, frameWidth, frameHeight, pitch, clearDepth);
    if (box.width == 0) return ThumbnailStatus::NothingDrawn;
    std::vector<uint32_t> image(std::size_t(size) * size);
    makeThumbnail(frame, frameWidth, frameHeight, pitch, box, image.data(), size);
    return writePng(path, image.data(), size, size, size) ? ThumbnailStatus::Ok
                                                          : ThumbnailStatus::CannotWrite;
}
