// The platform without a desktop: a window image in memory that copies and text draw into
// as on the desktop, text as plain cells, no events, messages on stderr, no dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/window_image_fixture.h"

namespace {

using platform::kWindowHeight;
using platform::kWindowWidth;

constexpr uint32_t kBlack = 0x00000000;

using NullPlatform = WindowImageTest;

TEST_F(NullPlatform, OpensOnceGreyAndClosesToNoImage) {
    EXPECT_EQ(at(0, 0), kGrey);
    EXPECT_EQ(at(kWindowWidth - 1, kWindowHeight - 1), kGrey);
    char error[256] = "";
    EXPECT_FALSE(platform::openWindow("again", true, error, sizeof error));
    EXPECT_STREQ(error, "the window is already open");
    platform::closeWindow();
    EXPECT_EQ(platform::windowImage(), nullptr);
    EXPECT_EQ(platform::textCellWidth(), 0);
    platform::drawText(0, 0, "x", 1);  // nothing to draw into: nothing happens
    ASSERT_TRUE(platform::openWindow("test", true, error, sizeof error)) << error;
    image = platform::windowImage();
    EXPECT_EQ(at(0, 0), kGrey);
}

// A character is a white cell with a black box inset by one pixel; a space is white only.
// Cells past the image's edges are cut, not wrapped.
TEST_F(NullPlatform, TextIsCellsOfAFixedSize) {
    const int32_t w = platform::textCellWidth(), h = platform::textCellHeight();
    ASSERT_EQ(w, 8);
    ASSERT_EQ(h, 16);
    platform::drawText(100, 50, "a b", 3);
    EXPECT_EQ(at(100, 50), kWhite);  // the cell's own margin
    EXPECT_EQ(at(101, 51), kBlack);  // the box's corner
    EXPECT_EQ(at(103, 55), kWhite);  // inside the box
    EXPECT_EQ(at(100 + w - 2, 50 + h - 2), kBlack);
    for (int32_t y = 50; y < 50 + h; ++y) {
        for (int32_t x = 100 + w; x < 100 + 2 * w; ++x)
            ASSERT_EQ(at(x, y), kWhite) << x << "," << y;
    }
    EXPECT_EQ(at(100 + 2 * w + 1, 51), kBlack);
    EXPECT_EQ(at(100 + 3 * w, 50), kGrey);  // after the last cell
    EXPECT_EQ(at(99, 50), kGrey);

    platform::drawText(kWindowWidth - 4, kWindowHeight - 8, "ab", 2);
    platform::drawText(-6, -10, "a", 1);
    EXPECT_EQ(at(kWindowWidth - 3, kWindowHeight - 7), kBlack);
    EXPECT_EQ(at(0, 0), kBlack);  // the cell's right edge of the box, cut at the left
    EXPECT_EQ(at(1, 0), kWhite);  // and its margin
    EXPECT_EQ(at(0, 5), kWhite);  // its last row
    EXPECT_EQ(at(0, 6), kGrey);
    EXPECT_EQ(at(kWindowWidth - 1, 0), kGrey);  // nothing wrapped round
}

TEST_F(NullPlatform, CopiesLandInTheImageWithoutTheTopByte) {
    const std::vector<uint32_t> source(4 * 2, 0xFF123456u);
    platform::blitScaled(source.data(), 4, {0, 0, 4, 2}, {10, 20, 8, 4});
    EXPECT_EQ(at(10, 20), 0x00123456u);
    EXPECT_EQ(at(17, 23), 0x00123456u);
    EXPECT_EQ(at(18, 23), kGrey);
    EXPECT_EQ(at(10, 24), kGrey);
}

// A copy in parts leaves the image the whole copy leaves, whatever the parts' order, also
// where a part starts on a stretched row that repeats the last of the part before it.
TEST_F(NullPlatform, ACopyInPartsLeavesTheImageOfTheWholeCopy) {
    constexpr int32_t kPitch = 1300;
    std::vector<uint32_t> source(std::size_t(kPitch) * 700);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = uint32_t(i * 2654435761u);
    struct Case {
        platform::Rect src, dst;
    };
    const Case cases[] = {
        {{0, 0, 1200, 675}, {0, 30, 1200, 705}},     // the frame, its lowest rows outside
        {{0, 0, 1200, 675}, {0, 30, 800, 705}},      // beside the side panel
        {{3, 5, 4, 3}, {10, 20, 8, 11}},             // each row repeated
        {{0, 0, 1300, 700}, {-50, -40, 1400, 900}},  // cut on every side
        {{7, 9, 300, 200}, {100, 600, 300, 2}},      // fewer rows than parts
    };
    const uint32_t grey = kGrey;
    auto clearImage = [&] {
        platform::blitScaled(&grey, 1, {0, 0, 1, 1}, {0, 0, kWindowWidth, kWindowHeight});
    };
    for (const Case& c : cases) {
        clearImage();
        platform::blitScaled(source.data(), kPitch, c.src, c.dst);
        const std::vector<uint32_t> whole(image, image + kWindowWidth * kWindowHeight);
        for (int parts : {1, 2, 3, 7, 16, 40}) {
            clearImage();
            const platform::ScaledCopy copy =
                platform::prepareScaledCopy(source.data(), kPitch, c.src, c.dst);
            for (int part = parts - 1; part >= 0; --part)
                platform::copyScaledPart(copy, part, parts);
            ASSERT_TRUE(std::equal(whole.begin(), whole.end(), image))
                << "onto " << c.dst.x << "," << c.dst.y << " " << c.dst.w << "x" << c.dst.h
                << " in " << parts << " parts";
        }
    }
}

TEST_F(NullPlatform, NoEventsNoDialogAndMessagesOnStderr) {
    platform::Event event;
    EXPECT_FALSE(platform::pollEvent(event));
    char path[64] = "";
    EXPECT_EQ(platform::chooseModelFile(path, sizeof path), platform::ChooseResult::Unavailable);
    testing::internal::CaptureStderr();
    platform::showMessage("Not a model");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Not a model\n");
    const uint64_t before = platform::ticksMs();
    platform::sleepMs(5);
    EXPECT_GE(platform::ticksMs(), before + 5);
}

}  // namespace
