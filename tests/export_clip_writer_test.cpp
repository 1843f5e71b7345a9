/*
 * Checks how an output path selects a clip format and what ClipWriter leaves on disk. The path
 * tests call the parsing and expansion functions directly, without files. The writer tests share a
 * fixture with a temporary folder, one plain image and matching settings, and take a clip through
 * open, addFrame and then finish, abandon or plain destruction. They then compare the folder's
 * entries with what that ending should leave.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "export/clip_writer.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

TEST(ClipPath, FormatFromTheName) {
    struct Case {
        const char* path;
        ClipPathStatus status;
        ClipFormat format;
    };
    // A frame number is accepted only in the file name of a PNG sequence: "turn_%d.gif" counts as
    // an unknown extension although .gif is known, and "d%d/turn.png" is a bad pattern because the
    // number stands in the folder part.
    const Case cases[] = {
        {"a/turn.mp4", ClipPathStatus::Ok, ClipFormat::Mp4},
        {"TURN.MP4", ClipPathStatus::Ok, ClipFormat::Mp4},
        {"turn.webm", ClipPathStatus::Ok, ClipFormat::Webm},
        {"turn.Gif", ClipPathStatus::Ok, ClipFormat::Gif},
        {"f/turn_%04d.png", ClipPathStatus::Ok, ClipFormat::PngSequence},
        {"100%%_%d.PNG", ClipPathStatus::Ok, ClipFormat::PngSequence},
        {"turn.png", ClipPathStatus::UnknownExtension, ClipFormat::Mp4},
        {"turn.mp4.bak", ClipPathStatus::UnknownExtension, ClipFormat::Mp4},
        {"mp4", ClipPathStatus::UnknownExtension, ClipFormat::Mp4},
        {"turn_%d.gif", ClipPathStatus::UnknownExtension, ClipFormat::Mp4},
        {"turn_%x.png", ClipPathStatus::BadPattern, ClipFormat::Mp4},
        {"turn_%00d.png", ClipPathStatus::BadPattern, ClipFormat::Mp4},
        {"turn_%10d.png", ClipPathStatus::BadPattern, ClipFormat::Mp4},
        {"turn_%d%d.png", ClipPathStatus::BadPattern, ClipFormat::Mp4},
        {"turn%.mp4", ClipPathStatus::BadPattern, ClipFormat::Mp4},
        {"d%d/turn.png", ClipPathStatus::BadPattern, ClipFormat::Mp4},
    };
    for (const Case& c : cases) {
        ClipFormat format = ClipFormat::Mp4;
        EXPECT_EQ(clipFormatFromPath(c.path, format), c.status) << c.path;
        // The format is compared only on success, so the Mp4 in the failing rows is just a filler.
        if (c.status == ClipPathStatus::Ok) {
            EXPECT_EQ(format, c.format) << c.path;
        }
    }
}

// The width is a minimum: 7 under %04d becomes 0007, while 256 under %02d keeps all three digits.
// A doubled percent sign comes out as one.
TEST(ClipPath, FrameNumbersExpandWithTheirWidth) {
    char name[64];
    expandFramePattern("f/turn_%04d.png", 7, name, sizeof name);
    EXPECT_STREQ(name, "f/turn_0007.png");
    expandFramePattern("100%%_%d.png", 12345, name, sizeof name);
    EXPECT_STREQ(name, "100%_12345.png");
    expandFramePattern("%02d.png", 256, name, sizeof name);
    EXPECT_STREQ(name, "256.png");
}

class ClipWriterFiles : public ::testing::Test {
   protected:
    void SetUp() override {
        pixels.assign(std::size_t(kWidth) * kHeight, 0x00336699);
        settings.sourceWidth = kWidth;
        settings.sourceHeight = kHeight;
        // The pitch counts pixels, not bytes; equal to the width, it means rows without a gap.
        settings.sourcePitch = kWidth;
    }
    std::vector<std::string> entries() const { return folder.entries(); }

    // The height is odd on purpose, so that the padding for video has something to do.
    static constexpr int kWidth = 64, kHeight = 35;
    TempFolder folder;
    // This refers into folder, so folder has to stay declared before it.
    const fs::path& dir = folder.path;
    std::vector<uint32_t> pixels;
    ClipSettings settings;
    char error[256] = "";
};

TEST_F(ClipWriterFiles, MissingEncoderIsRefusedBeforeAnythingIsCreated) {
    settings.encoder = "no-such-encoder";
    ClipWriter clip;
    EXPECT_FALSE(clip.open((dir / "turn.mp4").c_str(), settings, error, sizeof error));
    EXPECT_NE(std::string(error).find("no no-such-encoder encoder"), std::string::npos) << error;
    EXPECT_TRUE(entries().empty());
}

TEST_F(ClipWriterFiles, AbandonedClipLeavesTheOldFileAndNothingElse) {
    for (ClipFormat format : {ClipFormat::Mp4, ClipFormat::Webm, ClipFormat::Gif}) {
        // The .clip extension names no format, so open has to go by settings.format here.
        fs::path out = dir / "turn.clip";
        std::ofstream(out) << "the good take";
        settings.format = format;
        {
            // The inner block makes the destructor run before the folder is examined.
            ClipWriter clip;
            ASSERT_TRUE(clip.open(out.c_str(), settings, error, sizeof error)) << error;
            ASSERT_TRUE(clip.addFrame(pixels.data(), error, sizeof error)) << error;
            ASSERT_TRUE(clip.addFrame(pixels.data(), error, sizeof error)) << error;
            // Destroyed unfinished, as on an error or an interrupt.
        }
        std::ifstream in(out);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the good take");
        EXPECT_EQ(entries(), std::vector<std::string>{"turn.clip"});
        fs::remove(out);
    }
}

TEST_F(ClipWriterFiles, AbandonedPngSequenceRemovesItsFrames) {
    settings.format = ClipFormat::PngSequence;
    ClipWriter clip;
    ASSERT_TRUE(clip.open((dir / "f_%02d.png").c_str(), settings, error, sizeof error));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(clip.addFrame(pixels.data(), error, sizeof error));
    // Frames reach the folder as they are added, under their final names or not, so abandon has
    // three files to remove.
    EXPECT_EQ(entries().size(), 3u);
    clip.abandon();
    EXPECT_TRUE(entries().empty());
}

TEST_F(ClipWriterFiles, OddSizesArePaddedForVideoOnly) {
    struct Case {
        ClipFormat format;
        double scale;
        int width, height;
    };
    // At scale 1 the height 35 becomes 36 for video and stays 35 for GIF. At 0.5 the height 17.5
    // becomes 18, already even, so both formats agree. At 0.3 the size 19.2 x 10.5 ends as 18 x
    // 12: the width comes down to an even number while the height goes up.
    const Case cases[] = {
        {ClipFormat::Mp4, 1.0, 64, 36}, {ClipFormat::Webm, 1.0, 64, 36},
        {ClipFormat::Gif, 1.0, 64, 35}, {ClipFormat::Mp4, 0.5, 32, 18},
        {ClipFormat::Gif, 0.5, 32, 18}, {ClipFormat::Mp4, 0.3, 18, 12},
    };
    for (const Case& c : cases) {
        settings.format = c.format;
        settings.scale = c.scale;
        ClipWriter clip;
        fs::path out = dir / (c.format == ClipFormat::Gif ? "t.gif" : "t.mp4");
        ASSERT_TRUE(clip.open(out.c_str(), settings, error, sizeof error)) << error;
        ASSERT_TRUE(clip.addFrame(pixels.data(), error, sizeof error)) << error;
        ASSERT_TRUE(clip.finish(error, sizeof error)) << error;
        // The size must still be readable after finish.
        EXPECT_EQ(clip.width(), c.width) << c.scale;
        EXPECT_EQ(clip.height(), c.height) << c.scale;
        EXPECT_TRUE(fs::file_size(out) > 0);
    }
}

}  // namespace
