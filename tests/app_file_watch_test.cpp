// The watch on the shown model file: a change counts once the file has been quiet for
// kQuietMs, whatever way it was written, and the read that follows shows the new model or
// keeps the old one. The clock is the test's own, so that "quiet" is exact.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/commands.h"
#include "app/file_watch.h"
#include "app/model_file.h"
#include "app/reset.h"
#include "app/settings.h"
#include "app/startup.h"
#include "model_fixtures.h"
#include "program_run.h"
#include "scene/mesh.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

class FileWatch : public ::testing::Test {
   protected:
    void SetUp() override {
        reset();
        ASSERT_TRUE(fixtures::write3ds(model, 1));
        ASSERT_EQ(loadModelFile(model.c_str(), {}), ModelFileStatus::Ok);
        prepareScene();
        ASSERT_TRUE(watchModelFile(model.c_str()));
    }
    void TearDown() override { reset(); }

    // What the frame loop does each frame at `nowMs`; true when it read the file again. The
    // changes on disk count from the frame that first sees them.
    bool frame(uint64_t nowMs) {
        if (!watchedFileSettled(nowMs)) return false;
        testing::internal::CaptureStderr();
        reloadShownModel();
        said = testing::internal::GetCapturedStderr();
        return true;
    }

    TempFolder folder;
    const fs::path& dir = folder.path;
    const fs::path model = dir / "model.3ds";
    std::string said;
};

}  // namespace

TEST_F(FileWatch, AFileWrittenInPiecesIsReadOnceItHasBeenQuiet) {
    std::vector<uint8_t> bytes;
    {
        const fs::path whole = dir / "whole";
        ASSERT_TRUE(fixtures::write3ds(whole, 4));
        const std::string text = fileBytes(whole);
        bytes.assign(text.begin(), text.end());
        fs::remove(whole);
    }
    EXPECT_FALSE(frame(1000));
    // Three pieces 150 ms apart: never quiet for 200 ms until the last.
    std::FILE* f = std::fopen(model.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::size_t third = bytes.size() / 3;
    uint64_t now = 1000;
    for (int piece = 0; piece < 3; ++piece) {
        const std::size_t from = piece * third, to = piece == 2 ? bytes.size() : from + third;
        ASSERT_EQ(std::fwrite(bytes.data() + from, 1, to - from, f), to - from);
        ASSERT_EQ(std::fflush(f), 0);
        EXPECT_FALSE(frame(now)) << "piece " << piece;
        now += 150;
        EXPECT_FALSE(frame(now)) << "piece " << piece;
    }
    std::fclose(f);  // closing after writing is a change too
    EXPECT_FALSE(frame(now));
    EXPECT_FALSE(frame(now + 199));
    EXPECT_TRUE(frame(now + 200));
    EXPECT_EQ(shownCounts().vertices, 12);  // the new model, in the store for the next frame
    EXPECT_FALSE(frame(now + 1000));        // once per change
}

TEST_F(FileWatch, AReplacedFileIsReadAndOtherFilesDoNotCount) {
    // Another file in the folder, and one beside it renamed over the model, as editors save.
    ASSERT_TRUE(fixtures::writeText(dir / "other.3ds", "x"));
    fs::rename(dir / "other.3ds", dir / "renamed.3ds");
    EXPECT_FALSE(frame(5000));
    EXPECT_FALSE(frame(6000));
    ASSERT_TRUE(fixtures::write3ds(dir / "new.tmp", 2));
    fs::rename(dir / "new.tmp", model);
    EXPECT_FALSE(frame(6100));
    EXPECT_TRUE(frame(6300));
    EXPECT_EQ(shownCounts().vertices, 6);
}

TEST_F(FileWatch, AFailedReadKeepsTheModelAndSaysWhy) {
    ASSERT_TRUE(fixtures::writeBroken(model));
    EXPECT_FALSE(frame(100));
    EXPECT_TRUE(frame(300));
    EXPECT_NE(said.find("model.3ds: not a 3DS file"), std::string::npos) << said;
    EXPECT_EQ(shownCounts().vertices, 3);
    // Removed, then written again: each settles once.
    fs::remove(model);
    EXPECT_FALSE(frame(400));
    EXPECT_TRUE(frame(600));
    EXPECT_NE(said.find("no such file"), std::string::npos) << said;
    EXPECT_EQ(shownCounts().vertices, 3);
    // While another source is shown it stays; the file source takes what was read.
    handleEvent({platform::EventType::KeyDown, platform::Key::F2, 0, 0});
    ASSERT_TRUE(fixtures::write3ds(model, 5));
    EXPECT_FALSE(frame(700));
    EXPECT_TRUE(frame(900));
    EXPECT_EQ(viewSettings().objectSource, ObjectSource::BuiltInShape);
    EXPECT_EQ(shownCounts().vertices, 76);
    for (int i = 0; i < 3; ++i)
        handleEvent({platform::EventType::KeyDown, platform::Key::F2, 0, 0});
    EXPECT_EQ(shownCounts().vertices, 15);
}

TEST_F(FileWatch, TheWatchFollowsTheShownFileAndEndsWithItsFolder) {
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directory(elsewhere);
    ASSERT_TRUE(fixtures::write3ds(elsewhere / "b.3ds", 2));
    ASSERT_TRUE(watchModelFile((elsewhere / "b.3ds").c_str()));
    ASSERT_TRUE(fixtures::write3ds(model, 3));  // no longer watched
    EXPECT_FALSE(frame(1000));
    EXPECT_FALSE(frame(2000));
    ASSERT_TRUE(fixtures::write3ds(elsewhere / "b.3ds", 3));
    EXPECT_FALSE(watchedFileSettled(3000));
    EXPECT_TRUE(watchedFileSettled(3200));
    // The folder removed: the watch ends, and its path is not tried again every frame.
    fs::remove_all(elsewhere);
    EXPECT_FALSE(watchedFileSettled(4000));
    EXPECT_FALSE(watchedFileSettled(5000));
    EXPECT_FALSE(watchModelFile((elsewhere / "b.3ds").c_str()));
    EXPECT_FALSE(watchModelFile((dir / "no such folder" / "c.3ds").c_str()));
    EXPECT_FALSE(watchedFileSettled(6000));
}
