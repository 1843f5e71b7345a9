// A model that cannot be opened: the cause kept in the load's status and the words the
// program shows for it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/model_file.h"
#include "app/reset.h"
#include "program_run.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(LoadFailure, TheCauseIsKeptAndNamedWithTheFile) {
    TempFolder folder;
    const fs::path& dir = folder.path;
    writeText(dir / "notes.3ds", "plain text");
    writeText(dir / "empty.3ds", "");
    writeText(dir / "m.3ds", "M");
    fs::create_directory(dir / "folder.3ds");
    fs::create_directory(dir / "folder.obj");
    ASSERT_EQ(mkfifo((dir / "fifo.3ds").c_str(), 0600), 0);
    writeText(dir / "bad.obj", "f 1 2 9\n");
    writeText(dir / "large.3ds", "MM");
    fs::resize_file(dir / "large.3ds", kMaxModelFileBytes + 1);

    // The importer reads the files with its extensions; the 3DS reader all others.
    struct Case {
        const char* name;
        ReadStatus read;
        const char* says;  // the cause, after "NAME: "
        ImportStatus import = ImportStatus::Ok;
    };
    // clang-format off
    const Case cases[] = {
        {"missing.3ds", ReadStatus::NoSuchFile, "no such file"},
        {"folder.3ds", ReadStatus::IsFolder, "is a folder"},
        {"fifo.3ds", ReadStatus::NotAFile, "is a FIFO, not a file"},
        {"notes.3ds", ReadStatus::NotA3ds, "not a 3DS file (starts with 0x70 0x6C, not 0x4D 0x4D)"},
        {"empty.3ds", ReadStatus::NotA3ds, "not a 3DS file (it is empty)"},
        {"m.3ds", ReadStatus::NotA3ds, "not a 3DS file (one byte long)"},
        {"large.3ds", ReadStatus::TooLarge,
         "larger than any model the program can hold (285212673 bytes, at most 285212672)"},
        {"missing.obj", ReadStatus::NoSuchFile, "no such file"},
        {"folder.obj", ReadStatus::IsFolder, "is a folder"},
        {"bad.obj", ReadStatus::Ok, "the importer cannot read the file", ImportStatus::Unreadable},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / c.name).string();
        const ModelFileStatus status = std::string_view(c.name).ends_with(".3ds")
                                           ? ModelFileStatus::ReadFailed
                                           : ModelFileStatus::ImportFailed;
        ModelLoadFailure why;
        ASSERT_EQ(loadModelFile(path.c_str(), {}, &why), status);
        EXPECT_EQ(why.read.status, c.read);
        EXPECT_EQ(why.import, c.import);

        LoadFailureText text;
        describeLoadFailure(path.c_str(), status, why, text);
        if (status == ModelFileStatus::ReadFailed) {
            // The 3DS reader's words stay; the cause comes on a line of its own.
            EXPECT_STREQ(text.headline, "Not an 3ds file or read error.");
            EXPECT_EQ(text.detail, path + ": " + c.says);
        } else {
            EXPECT_EQ(text.headline, "Cannot open " + path + ": " + c.says + ".");
            EXPECT_STREQ(text.detail, "");
        }
    }
    reset();
}

// A file of 2 GB is refused from its first bytes: in little time and memory, whether it
// starts with the signature or not. What --info prints is the headline, then the cause.
TEST(LoadFailure, AHugeFileIsRefusedWithoutReadingIt) {
    TempFolder folder;
    for (const char* start : {"", "MM"}) {
        SCOPED_TRACE(start);
        const fs::path model = folder.path / "huge.3ds";
        writeText(model, start);
        fs::resize_file(model, uint64_t(2) << 30);  // sparse: no room taken on the disk

        int errors[2];
        ASSERT_EQ(pipe(errors), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(errors[1], 2);
            close(errors[0]);
            close(errors[1]);
            execProgram({"--info", model.string()});
        }
        close(errors[1]);
        const std::string said = readAll(errors[0]);
        close(errors[0]);
        int status = 0;
        rusage usage{};
        ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);

        EXPECT_EQ(exitCodeOf(status), 1);
        EXPECT_LT(usage.ru_maxrss, 200 * 1024) << "peak resident KiB";
        const std::string cause = *start ? "larger than any model the program can hold"
                                         : "not a 3DS file (starts with 0x00 0x00";
        EXPECT_EQ(said.rfind("quintarra: Not an 3ds file or read error.\nquintarra: " +
                                 model.string() + ": " + cause,
                             0),
                  0u)
            << said;
    }
}
