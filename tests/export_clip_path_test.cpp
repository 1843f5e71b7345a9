// The clip's output name: the format it asks for, the frame names of a PNG sequence, the
// folder it goes into; and the PNG sequence itself, which needs no video library.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "export/clip_path.h"
#include "export/png_sequence_writer.h"
#include "tests/temp_folder.h"

namespace fs = std::filesystem;

namespace {

TEST(ClipPath, FormatFromTheName) {
    struct Case {
        const char* path;
        ClipPathStatus status;
        ClipFormat format;
    };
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
        if (c.status == ClipPathStatus::Ok) {
            EXPECT_EQ(format, c.format) << c.path;
        }
    }
}

TEST(ClipPath, FrameNumbersExpandWithTheirWidth) {
    char name[64];
    expandFramePattern("f/turn_%04d.png", 7, name, sizeof name);
    EXPECT_STREQ(name, "f/turn_0007.png");
    expandFramePattern("100%%_%d.png", 12345, name, sizeof name);
    EXPECT_STREQ(name, "100%_12345.png");
    expandFramePattern("%02d.png", 256, name, sizeof name);
    EXPECT_STREQ(name, "256.png");
}

TEST(ClipPath, TheFolderMustExistAndTheNameBeNoFolder) {
    const TempFolder folder;
    fs::create_directory(folder.path / "sub");
    char error[256] = "";
    EXPECT_TRUE(checkClipFolder((folder.path / "turn.mp4").c_str(), error, sizeof error));
    EXPECT_TRUE(checkClipFolder("turn.mp4", error, sizeof error));  // the working folder
    EXPECT_FALSE(checkClipFolder((folder.path / "none/turn.mp4").c_str(), error, sizeof error));
    EXPECT_NE(std::string(error).find("does not exist"), std::string::npos) << error;
    EXPECT_FALSE(checkClipFolder((folder.path / "sub").c_str(), error, sizeof error));
    EXPECT_NE(std::string(error).find("is a folder"), std::string::npos) << error;
}

class PngSequence : public ::testing::Test {
   protected:
    void SetUp() override {
        settings.format = ClipFormat::PngSequence;
        settings.sourceWidth = 5;
        settings.sourceHeight = 3;
        settings.sourcePitch = 8;
        pattern = (folder.path / "f_%02d.png").string();
    }
    void writeFrames(PngSequenceWriter& writer, int count) {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(writer.addFrame(pixels.data(), error, sizeof error)) << error;
    }
    // The names a listing shows: the staging folder is hidden.
    std::vector<std::string> visibleEntries() const {
        std::vector<std::string> names = folder.entries();
        std::erase_if(names, [](const std::string& n) { return n.starts_with('.'); });
        return names;
    }
    std::string bytesOf(const std::string& name) const {
        std::ifstream in(folder.path / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempFolder folder;
    ClipSettings settings;
    std::string pattern;
    std::vector<uint32_t> pixels = std::vector<uint32_t>(8 * 3, 0x00123456);
    char error[256] = "";
};

// The frames replace older ones only when the whole sequence is there: an abandoned run
// leaves every older frame as it was, and nothing of its own.
TEST_F(PngSequence, FramesReplaceOlderOnesOnlyWhenTheSequenceIsFinished) {
    const std::vector<std::string> three = {"f_01.png", "f_02.png", "f_03.png"};
    {
        PngSequenceWriter writer;
        ASSERT_TRUE(writer.open(pattern.c_str(), settings, error, sizeof error)) << error;
        writeFrames(writer, 3);
        EXPECT_EQ(visibleEntries(), std::vector<std::string>{});
        ASSERT_TRUE(writer.finish(error, sizeof error)) << error;
        writer.abandon();  // too late: the sequence is finished
        EXPECT_EQ(writer.width(), 5);
        EXPECT_EQ(writer.height(), 3);
    }
    EXPECT_EQ(folder.entries(), three);
    std::vector<std::string> older;
    for (const std::string& name : three) older.push_back(bytesOf(name));

    pixels.assign(pixels.size(), 0x00ABCDEF);
    {
        PngSequenceWriter writer;
        ASSERT_TRUE(writer.open(pattern.c_str(), settings, error, sizeof error)) << error;
        writeFrames(writer, 4);
        // Destroyed unfinished, as on an error or an interrupt.
    }
    EXPECT_EQ(folder.entries(), three);
    for (std::size_t i = 0; i < three.size(); ++i) EXPECT_EQ(bytesOf(three[i]), older[i]);

    // Finished, the new frames replace all three and add the fourth.
    PngSequenceWriter writer;
    ASSERT_TRUE(writer.open(pattern.c_str(), settings, error, sizeof error)) << error;
    writeFrames(writer, 4);
    ASSERT_TRUE(writer.finish(error, sizeof error)) << error;
    EXPECT_EQ(folder.entries().size(), 4u);
    EXPECT_NE(bytesOf("f_01.png"), older[0]);
}

// A frame whose place is taken by a folder once it was written fails the finish, and every
// frame placed before it goes back to what it was.
TEST_F(PngSequence, AFinishThatFailsPutsEveryOlderFrameBack) {
    {
        PngSequenceWriter writer;
        ASSERT_TRUE(writer.open(pattern.c_str(), settings, error, sizeof error)) << error;
        writeFrames(writer, 1);
        ASSERT_TRUE(writer.finish(error, sizeof error)) << error;
    }
    const std::string older = bytesOf("f_01.png");
    pixels.assign(pixels.size(), 0x00ABCDEF);
    PngSequenceWriter writer;
    ASSERT_TRUE(writer.open(pattern.c_str(), settings, error, sizeof error)) << error;
    writeFrames(writer, 3);
    fs::create_directory(folder.path / "f_02.png");
    EXPECT_FALSE(writer.finish(error, sizeof error));
    EXPECT_NE(std::string(error).find("f_02.png: Is a directory"), std::string::npos) << error;
    EXPECT_EQ(bytesOf("f_01.png"), older);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"f_01.png", "f_02.png"}));
    EXPECT_TRUE(fs::is_directory(folder.path / "f_02.png"));
}

TEST_F(PngSequence, AScaleIsRefused) {
    settings.scale = 0.5;
    PngSequenceWriter writer;
    EXPECT_FALSE(writer.open(pattern.c_str(), settings, error, sizeof error));
    EXPECT_NE(std::string(error).find("--scale"), std::string::npos) << error;
}

// A frame that cannot be written fails, and abandoning removes what the frames before it left.
TEST_F(PngSequence, AFrameThatCannotBeWrittenFailsAndAbandonRemovesTheOthers) {
    PngSequenceWriter writer;
    ASSERT_TRUE(writer.open(pattern.c_str(), settings, error, sizeof error)) << error;
    writeFrames(writer, 1);
    fs::create_directory(folder.path / "f_02.png");  // the next frame's name is a folder
    EXPECT_FALSE(writer.addFrame(pixels.data(), error, sizeof error));
    EXPECT_NE(std::string(error).find("f_02.png"), std::string::npos) << error;
    fs::remove(folder.path / "f_02.png");
    writer.abandon();
    EXPECT_TRUE(folder.entries().empty());
}

}  // namespace
