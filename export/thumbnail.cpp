/*
 * Turns a rendered frame into a square preview with transparency and saves it as a PNG.
 * writeThumbnail finds the drawn box from the depths; makeThumbnail copies the square around it
 * into a colour and a coverage image, shrinks both alike and divides one by the other to get back
 * unpremultiplied colours.
 */
#include "export/thumbnail.h"

#include <algorithm>
#include <vector>

#include "export/area_scale.h"
#include "export/png_writer.h"

namespace {

constexpr uint32_t kCovered = 0xFFFFFF;  // a drawn pixel in the coverage image

}  // namespace

PixelBox drawnBox(const DrawnFrame& frame) {
    // Depths are only compared for equality with the clear value, so reading them as unsigned
    // words changes nothing.
    return drawnBox(reinterpret_cast<const uint32_t*>(frame.depth), frame.width, frame.height,
                    frame.pitch, uint32_t(frame.clearDepth));
}

int thumbnailSquareSide(PixelBox box) {
    const int longer = std::max(box.width, box.height);
    // The margin rounds up, so even a box one pixel wide gets one: a longer side of 100 gives 4 at
    // each end, 108 in all.
    return longer + 2 * ((longer + 31) / 32);
}

void makeThumbnail(const DrawnFrame& frame, PixelBox box, uint32_t* out, int size) {
    const int side = thumbnailSquareSide(box);
    const int x0 = box.x - (side - box.width) / 2, y0 = box.y - (side - box.height) / 2;
    // The square's colours with nothing drawn as black, so that their area means are the
    // drawn colours premultiplied by coverage; and the coverage itself.
    std::vector<uint32_t> colour(std::size_t(side) * side, 0), coverage(colour.size(), 0);
    // The square may reach past the frame: with x0 = -2, columns 0 and 1 are skipped and stay
    // transparent.
    const int from = std::max(0, -x0), to = std::min(side, frame.width - x0);
    for (int y = 0; y < side; ++y) {
        const int fy = y0 + y;
        if (fy < 0 || fy >= frame.height) continue;
        // With a negative x0 this can wrap around in the top row, but adding x, at least -x0,
        // wraps it back to a valid index.
        const std::size_t at = std::size_t(fy) * frame.pitch + x0;
        for (int x = from; x < to; ++x) {
            if (frame.depth[at + x] == frame.clearDepth) continue;
            colour[std::size_t(y) * side + x] = frame.pixels[at + x] & 0xFFFFFF;
            coverage[std::size_t(y) * side + x] = kCovered;
        }
    }
    std::vector<uint32_t> alpha(std::size_t(size) * size);
    areaScale(colour.data(), side, side, side, out, size, size, size);
    areaScale(coverage.data(), side, side, side, alpha.data(), size, size, size);
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        const uint32_t a = alpha[i] & 0xFF, premultiplied = out[i];
        uint32_t pixel = a << 24;
        for (int shift = 0; shift < 24 && a != 0; shift += 8) {
            const uint32_t c = premultiplied >> shift & 0xFF;
            // Divides by coverage, rounded: a mean of 100 at alpha 128 becomes 199. The cap keeps
            // a larger quotient from spilling into the next channel.
            pixel |= std::min<uint32_t>(255, (c * 255 + a / 2) / a) << shift;
        }
        out[i] = pixel;
    }
}

ThumbnailStatus writeThumbnail(const char* path, const DrawnFrame& frame, int size, char* error,
                               std::size_t errorSize) {
    const PixelBox box = drawnBox(frame);
    // Returning here also keeps makeThumbnail from being given a square of side 0.
    if (box.width == 0) return ThumbnailStatus::NothingDrawn;
    std::vector<uint32_t> image(std::size_t(size) * size);
    makeThumbnail(frame, box, image.data(), size);
    return writePngRgba(path, image.data(), size, size, size, error, errorSize)
               ? ThumbnailStatus::Ok
               : ThumbnailStatus::CannotWrite;
}
