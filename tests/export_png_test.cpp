// PNG output: what libpng reads back from a written file, and what a snapshot whose file
// cannot be written says and leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/cli.h"
#include "app/run.h"
#include "export/png_writer.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

class PngFile : public ::testing::Test {
   protected:
    std::vector<std::string> entries() const { return folder.entries(); }

    TempFolder folder;
    // This is a reference into folder, which therefore has to be declared first.
    const fs::path& dir = folder.path;
};

std::vector<uint32_t> randomImage(std::size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> pixels(count);
    for (uint32_t& p : pixels) p = random();  // top bytes too: the writer must ignore them
    return pixels;
}

// A file that cannot be opened gives an empty string, which readPng then turns into a result that
// is not ok.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The flag turns true only after the whole image has been decoded; until then the other fields may
// be partly filled.
struct ReadBack {
    bool ok = false;
    uint8_t bitDepth = 0, colourType = 0;  // from the header, as stored
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows packed
};

ReadBack readPng(const fs::path& path) {
    ReadBack back;
    const std::string bytes = contents(path);
    // The signature takes 8 bytes, the chunk length and type 4 each, and width and height 4 each,
    // which puts the bit depth at offset 24 and the colour type at 25. Shorter input would make
    // those reads run past the end.
    if (bytes.size() < 26) return back;
    // IHDR's bit depth and colour type follow the signature, chunk header and the two sizes.
    back.bitDepth = uint8_t(bytes[24]);
    back.colourType = uint8_t(bytes[25]);
    png_image image{};
    // libpng checks the version before it reads, so it must be set before the begin call.
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return back;
    // Asking for RGB makes libpng convert whatever the file holds, which would hide a wrong stored
    // format; that is why the two header bytes are read separately above.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means packed rows, so the loop below can step through the buffer three
    // bytes at a time.
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return back;
    back.width = image.width;
    back.height = image.height;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        back.pixels.push_back(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
    }
    back.ok = true;
    return back;
}

TEST_F(PngFile, LibpngReadsBackEveryPixelAs8BitRgb) {
    struct Case {
        int width, height, pitch;
    };
    // The middle case has a pitch wider than the image: its second row starts at index 320 in the
    // source but at 301 in the pixels read back.
    const Case cases[] = {{1, 1, 1}, {301, 7, 320}, {1200, 705, 1200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " pitch " << c.pitch);
        const std::vector<uint32_t> image = randomImage(std::size_t(c.pitch) * c.height, c.width);
        const fs::path path = dir / "out.png";
        char error[256] = "";
        ASSERT_TRUE(
            writePng(path.c_str(), image.data(), c.width, c.height, c.pitch, error, sizeof error))
            << error;
        const ReadBack back = readPng(path);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.bitDepth, 8);
        EXPECT_EQ(back.colourType, PNG_COLOR_TYPE_RGB);
        ASSERT_EQ(back.width, uint32_t(c.width));
        ASSERT_EQ(back.height, uint32_t(c.height));
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const uint32_t want = image[std::size_t(y) * c.pitch + x] & 0xFFFFFF;
                // The counter goes up for every mismatch, but only the first five are reported one
                // by one, so a badly wrong image does not flood the output.
                if (back.pixels[std::size_t(y) * c.width + x] != want && wrong++ < 5) {
                    ADD_FAILURE() << "pixel " << x << ", " << y;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        // The same name is written again in each case, so this also shows that overwriting leaves
        // no extra file.
        EXPECT_EQ(entries(), std::vector<std::string>{"out.png"});
    }
}

TEST_F(PngFile, AFileThatCannotBeWrittenGivesTheReason) {
    const std::vector<uint32_t> image = randomImage(16 * 16, 2);
    fs::create_directory(dir / "folder");
    struct Case {
        std::string path, reason;
    };
    // The first two paths cannot be opened as files for writing, while /dev/full opens normally
    // and fails only when data is written, so an error that arrives late must be reported too.
    const Case cases[] = {
        {(dir / "missing" / "out.png").string(), "No such file or directory"},
        {(dir / "folder").string(), "Is a directory"},
        {"/dev/full", "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char error[256] = "";
        EXPECT_FALSE(writePng(c.path.c_str(), image.data(), 16, 16, 16, error, sizeof error));
        EXPECT_EQ(std::string(error), c.reason);
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"folder"});
}

// runSnapshot in this process, its standard error captured.
int snapshot(const std::string& shot, const std::string& frame, std::string& printed) {
    static CommandLine line;
    // The object is static and keeps the last call's values, among them pointers into strings that
    // may be gone, so it is reset before use.
    line = CommandLine{};
    line.mode = RunMode::Snapshot;
    line.snapshotPath = shot.c_str();
    // An empty frame means that no framebuffer image is asked for, which the command line
    // expresses as a null path.
    line.framebufferPath = frame.empty() ? nullptr : frame.c_str();
    testing::internal::CaptureStderr();
    const int code = runSnapshot(line);
    printed = testing::internal::GetCapturedStderr();
    return code;
}

// Either image's file failing leaves both paths as they were: the failure is found before
// the frames are drawn, so neither image is written.
TEST_F(PngFile, ASnapshotThatCannotBeWrittenSaysWhyAndWritesNeitherImage) {
    std::ofstream(dir / "shot.png") << "older";
    const std::string shot = (dir / "shot.png").string();
    const std::string frame = (dir / "missing" / "frame.png").string();
    std::string printed;
    EXPECT_EQ(snapshot(shot, frame, printed), 1);
    EXPECT_NE(printed.find("cannot write " + frame + ": No such file or directory"),
              std::string::npos)
        << printed;
    EXPECT_EQ(entries(), std::vector<std::string>{"shot.png"});
    EXPECT_EQ(contents(dir / "shot.png"), "older");
}

// A write cut short (here by the file size limit, as a full disk would) leaves neither a
// partial file nor a damaged older one.
TEST_F(PngFile, ASnapshotCutShortLeavesTheOlderFileAndNoPartOfTheNewOne) {
    std::ofstream(dir / "shot.png") << "older";
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
    // without privileges.
    small.rlim_cur = 1024;  // the window image takes over 4 KB even without a model
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, whose text
    // is the "File too large" expected below.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string printed;
    const int code = snapshot((dir / "shot.png").string(), "", printed);
    // The limit applies to the whole test process, so it is lifted before the checks, and before
    // the signal gets its old handling back.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(code, 1);
    EXPECT_NE(printed.find("shot.png: File too large"), std::string::npos) << printed;
    EXPECT_EQ(entries(), std::vector<std::string>{"shot.png"});
    EXPECT_EQ(contents(dir / "shot.png"), "older");
}

TEST_F(PngFile, ASnapshotReplacesTheFileALinkNamesKeepingItsPermissions) {
    const fs::path target = dir / "target.png";
    std::ofstream(target) << "older";
    // 0640 is neither the 0644 a new file gets under the common umask 022 nor the 0600 of mkstemp,
    // so finding it afterwards shows that the mode was carried over.
    fs::permissions(target, fs::perms(0640));
    fs::create_symlink(target, dir / "link.png");
    std::string printed;
    EXPECT_EQ(snapshot((dir / "link.png").string(), "", printed), 0) << printed;
    // Renaming a new file onto the link's own path would replace the link, so the target has to be
    // resolved first.
    EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640));
    EXPECT_TRUE(readPng(target).ok);
    EXPECT_EQ(entries(), (std::vector<std::string>{"link.png", "target.png"}));
}

// A pipe (like /dev/stdout) is written in place: nothing is made beside it, and it is
// neither replaced nor removed.
TEST_F(PngFile, ASnapshotIntoAPipeIsWrittenInPlace) {
    const fs::path pipe = dir / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Open before the program writes, so its open does not wait; give up after 10 s.
    const int fd = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    std::string received;
    // A pipe holds a limited amount, so it has to be emptied while runSnapshot writes; reading
    // afterwards could leave the writer blocked.
    std::thread reader([&] {
        char buffer[65536];
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) received.append(buffer, std::size_t(n));
            // A read of 0 also occurs before a writer has opened the pipe, so it counts as the end
            // only once data has arrived.
            if (n == 0 && !received.empty()) break;  // the writer closed it
            // With the pipe open but empty, the non-blocking read returns -1; the short sleep
            // keeps the loop from spinning.
            if (n <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        close(fd);
    });
    std::string printed;
    const int code = snapshot(pipe.string(), "", printed);
    // The thread appends to received, so it must have ended before the string is examined.
    reader.join();
    EXPECT_EQ(code, 0) << printed;
    EXPECT_EQ(received.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(entries(), std::vector<std::string>{"pipe"});
}

}  // namespace
