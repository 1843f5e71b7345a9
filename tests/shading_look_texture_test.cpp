// The look's texture: images resampled with the filter the header names, one block per
// material, and each face's corners placed inside its block.
#include <gtest/gtest.h>

#include <vector>

#include "shading/look_texture.h"

namespace {

// Puts one level in all three colour channels and leaves the top byte 0, so an expected value can
// be worked out as a single number.
uint32_t grey(uint32_t level) {
    return level << 16 | level << 8 | level;
}

std::vector<uint32_t> greys(std::initializer_list<uint32_t> levels) {
    std::vector<uint32_t> out;
    for (uint32_t l : levels) out.push_back(grey(l));
    return out;
}

}  // namespace

TEST(LookTexture, ResamplingAveragesWhatItShrinksAndBlendsWhatItStretches) {
    struct Case {
        const char* what;
        std::vector<uint32_t> image;
        int width, height, outWidth, outHeight;
        std::vector<uint32_t> expected;
    };
    // Worked values: 3 to 2 gives (0 + 90 / 2) / 1.5 = 30 and (90 / 2 + 180) / 1.5 = 150. The
    // checker's mean of 127.5 rounds up to 128, and the stretched row has 255 / 4 = 63.75, rounded
    // to 64.
    const Case cases[] = {
        // Each output texel covers one and a half source texels.
        {"3 to 2: the covered parts' mean", greys({0, 90, 180}), 3, 1, 2, 1, greys({30, 150})},
        {"a checker halved: its mean, not one of its texels", greys({0, 255, 255, 0}), 2, 2, 1, 1,
         greys({128})},
        // Centres at -0.25, 0.25, 0.75 and 1.25 source texels: the ends are held.
        {"2 to 4: linear between the nearest two", greys({0, 255}), 2, 1, 4, 1,
         greys({0, 64, 191, 255})},
        {"channels apart", {0x00FF0000, 0x000000FF}, 2, 1, 1, 1, {0x00800080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled with a value no case expects, so a texel left unwritten fails the comparison.
        std::vector<uint32_t> out(c.expected.size(), 0xDEADBEEF);
        resampleImage(c.image.data(), c.width, c.height, out.data(), c.outWidth, c.outHeight,
                      c.outWidth);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(LookTexture, AFlatImageStaysFlatAtAnySizeAndThePitchIsKept) {
    const std::vector<uint32_t> image(7 * 5, 0x00336699);
    std::vector<uint32_t> out(20 * 9, 0);
    // Writes 13 columns into rows of 20. The weights must add up to one at each texel, or the flat
    // colour would shift; columns 13 to 19 must stay 0.
    resampleImage(image.data(), 7, 5, out.data(), 13, 9, 20);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 20; ++x) {
            EXPECT_EQ(out[std::size_t(y * 20 + x)], x < 13 ? 0x00336699u : 0u) << x << "," << y;
        }
    }
}

TEST(LookTexture, BlocksTileTheTextureRowByRow) {
    struct Case {
        int index, count;
        AtlasBlock block;
    };
    // The blocks form a square grid with the fewest columns that hold the count: 5 materials need
    // 3 columns, each 512 / 3 = 170 texels wide. Index 4 is then column 1 of row 1, at (170, 170).
    const Case cases[] = {
        {0, 1, {0, 0, 512}},     {1, 2, {256, 0, 256}},   {2, 3, {0, 256, 256}},
        {3, 4, {256, 256, 256}}, {4, 5, {170, 170, 170}}, {8, 9, {340, 340, 170}},
    };
    for (const Case& c : cases) {
        const AtlasBlock b = atlasBlock(c.index, c.count);
        EXPECT_EQ(b.x, c.block.x) << c.index << " of " << c.count;
        EXPECT_EQ(b.y, c.block.y) << c.index << " of " << c.count;
        EXPECT_EQ(b.size, c.block.size) << c.index << " of " << c.count;
        EXPECT_LE(b.x + b.size, kAtlasSize);
        EXPECT_LE(b.y + b.size, kAtlasSize);
    }
}

// All three corners move by the same whole number of images, taken from the smallest coordinate on
// each axis, so the triangle keeps its shape.
TEST(LookTexture, AFaceIsMovedByWholeImagesAndHeldInsideItsBlock) {
    struct Case {
        const char* what;
        float uv[6];
        AtlasBlock block;
        TexCoord expected[3];
    };
    // In "below zero" the smallest u, -0.5, moves the face up by 1, so u becomes 0.5, 1 and 0.5.
    // Times 512 that is 256, 512 and 256, and 512 is held at the last texel, 511.
    const Case cases[] = {
        // v runs up the image, rows down it.
        {"the image's corners", {0, 0, 1, 0, 0, 1}, {0, 0, 512}, {{0, 511}, {511, 511}, {0, 0}}},
        {"a repeat two images along",
         {2, 0, 3, 0, 2, 1},
         {0, 0, 512},
         {{0, 511}, {511, 511}, {0, 0}}},
        {"below zero",
         {-0.5f, -1, 0, -1, -0.5f, -0.5f},
         {0, 0, 512},
         {{256, 511}, {511, 511}, {256, 256}}},
        {"wider than an image: held at the edge",
         {0.5f, 0, 2, 0, 0.5f, 0.5f},
         {0, 0, 512},
         {{256, 511}, {511, 511}, {256, 256}}},
        {"in a block", {0, 0, 1, 0, 1, 1}, {256, 256, 256}, {{256, 511}, {511, 511}, {511, 256}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TexCoord out[3];
        placeFaceInBlock(c.uv, c.block, out);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(out[k].u, c.expected[k].u) << k;
            EXPECT_EQ(out[k].v, c.expected[k].v) << k;
        }
    }
}
