/*
 * Drives ClipWriter through open, addFrame, finish and abandon in a temporary folder, and judges
 * it by the folder's contents, the error text and the reported size. The fixture supplies one
 * flat-coloured frame and matching settings; a test changes format, scale or encoder before open,
 * then sends that same frame as often as it needs. A clip counts as delivered only after finish:
 * until then an older file must survive, and abandon or destruction must clear away what the
 * writer made.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "record/clip_writer.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture for each test, so folder, settings and error start fresh there.
// Loops inside one test share them, which is why some remove their output before the next round.
class ClipWriterFiles : public ::testing::Test {
   protected:
    void SetUp() override {
        // Pitch equals width, so 64 * 35 = 2240 pixels are the whole frame with no gap between
        // rows.
        pixels.assign(std::size_t(kWidth) * kHeight, 0x00336699);
        settings.sourceWidth = kWidth;
        settings.sourceHeight = kHeight;
        settings.sourcePitch = kWidth;
    }
    std::vector<std::string> entries() const { return folder.entries(); }

    // The height is odd on purpose: padding shows as 36 where a format needs even sizes, and 35
    // where it does not.
    static constexpr int kWidth = 64, kHeight = 35;
    TempFolder folder;
    // Bound to a member of folder, so it is declared after it.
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
        // The extension names no format: settings.format alone decides, so one path serves all
        // three.
        fs::path out = dir / "turn.clip";
        std::ofstream(out) << "the good take";
        settings.format = format;
        {
            // The inner scope ends before the checks, so the destructor has already run when the
            // folder is read.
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
    // The frames wait in the hidden staging folder.
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_TRUE(entries()[0].starts_with(".quintarra-")) << entries()[0];
    clip.abandon();
    EXPECT_TRUE(entries().empty());
}

TEST_F(ClipWriterFiles, OddSizesArePaddedForVideoOnly) {
    struct Case {
        ClipFormat format;
        double scale;
        int width, height;
    };
    // At scale 0.5 the height 17.5 becomes 18 even for GIF. At 0.3 the exact size is 19.2 x 10.5
    // and 18 x 12 is expected, so the width goes down while the height goes up.
    const Case cases[] = {
        {ClipFormat::Mp4, 1.0, 64, 36}, {ClipFormat::Webm, 1.0, 64, 36},
        {ClipFormat::Gif, 1.0, 64, 35}, {ClipFormat::Mp4, 0.5, 32, 18},
        {ClipFormat::Gif, 0.5, 32, 18}, {ClipFormat::Mp4, 0.3, 18, 12},
    };
    for (const Case& c : cases) {
        settings.format = c.format;
        settings.scale = c.scale;
        ClipWriter clip;
        // WebM also goes to t.mp4, so its finish has to replace the clip the case before it left.
        fs::path out = dir / (c.format == ClipFormat::Gif ? "t.gif" : "t.mp4");
        ASSERT_TRUE(clip.open(out.c_str(), settings, error, sizeof error)) << error;
        ASSERT_TRUE(clip.addFrame(pixels.data(), error, sizeof error)) << error;
        ASSERT_TRUE(clip.finish(error, sizeof error)) << error;
        EXPECT_EQ(clip.width(), c.width) << c.scale;
        EXPECT_EQ(clip.height(), c.height) << c.scale;
        EXPECT_TRUE(fs::file_size(out) > 0);
    }
}

// Out of order, every call fails cleanly with its reason and touches no file: before
// open, after a failed open, after abandon, after finish, and after a failed frame.
TEST_F(ClipWriterFiles, CallsOutOfOrderFailCleanly) {
    auto expectRefused = [&](ClipWriter& clip, const char* reason) {
        // Cleared before each call, so a message left by an earlier one cannot satisfy the
        // comparison.
        error[0] = '\0';
        EXPECT_FALSE(clip.addFrame(pixels.data(), error, sizeof error));
        EXPECT_STREQ(error, reason);
        error[0] = '\0';
        EXPECT_FALSE(clip.finish(error, sizeof error));
        EXPECT_STREQ(error, reason);
    };
    for (ClipFormat format : {ClipFormat::Mp4, ClipFormat::Gif, ClipFormat::PngSequence}) {
        SCOPED_TRACE(int(format));
        settings.format = format;
        const std::string out =
            (dir / (format == ClipFormat::PngSequence ? "f_%d.png" : "turn.clip")).string();
        // One writer goes through the failed open, the abandoned clip and the finished one, so it
        // must be able to open again after each failure or abandon.
        ClipWriter clip;
        expectRefused(clip, "the clip is not open");
        EXPECT_FALSE(clip.open((dir / "none" / "t.gif").c_str(), settings, error, sizeof error));
        expectRefused(clip, "the clip is not open");

        ASSERT_TRUE(clip.open(out.c_str(), settings, error, sizeof error)) << error;
        ASSERT_TRUE(clip.addFrame(pixels.data(), error, sizeof error)) << error;
        clip.abandon();
        expectRefused(clip, "the clip is not open");
        EXPECT_EQ(clip.width(), 0);
        EXPECT_TRUE(entries().empty());

        ASSERT_TRUE(clip.open(out.c_str(), settings, error, sizeof error)) << error;
        ASSERT_TRUE(clip.addFrame(pixels.data(), error, sizeof error)) << error;
        ASSERT_TRUE(clip.finish(error, sizeof error)) << error;
        // Holds turn.clip, or the numbered frame for a sequence; the late abandon must leave this
        // list unchanged.
        const std::vector<std::string> finished = entries();
        expectRefused(clip, "the clip is not open");
        clip.abandon();  // a finished clip stays
        EXPECT_EQ(entries(), finished);
        EXPECT_EQ(clip.width(), kWidth);  // 64 x 35: only the height is padded
        // The next format expects an empty folder after its own abandon.
        for (const std::string& name : finished) fs::remove(dir / name);
    }
}

TEST_F(ClipWriterFiles, AfterAFailedFrameOnlyAbandonIsLeft) {
    settings.format = ClipFormat::PngSequence;
    ClipWriter clip;
    ASSERT_TRUE(clip.open((dir / "f_%d.png").c_str(), settings, error, sizeof error)) << error;
    ASSERT_TRUE(clip.addFrame(pixels.data(), error, sizeof error)) << error;
    // Numbering starts at 1, so the second frame wants this name.
    fs::create_directory(dir / "f_2.png");  // the next frame's name is a folder
    EXPECT_FALSE(clip.addFrame(pixels.data(), error, sizeof error));
    // With the obstacle gone the write itself could succeed, so the refusals below show that the
    // writer remembers the failure.
    fs::remove(dir / "f_2.png");
    EXPECT_FALSE(clip.addFrame(pixels.data(), error, sizeof error));
    EXPECT_STREQ(error, "the clip has failed");
    EXPECT_FALSE(clip.finish(error, sizeof error));
    EXPECT_STREQ(error, "the clip has failed");
    ASSERT_EQ(entries().size(), 1u);  // the staging folder with frame 1
    EXPECT_TRUE(entries()[0].starts_with(".quintarra-")) << entries()[0];
    clip.abandon();
    EXPECT_TRUE(entries().empty());
}

}  // namespace
