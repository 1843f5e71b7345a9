/*
 * Checks how a screenshot is named and saved, and what message comes back when saving fails. The
 * fixture gives each test a new folder under /tmp and a fixed UTC zone, then removes the folder
 * and puts the zone back. Every save passes the same fixed time and a 4 by 3 image, so names and
 * messages can be compared exactly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/screenshot.h"
#include "app/testing.h"

namespace {

class Screenshot : public testing::Test {
   protected:
    void SetUp() override {
        // The names are local time; fix the zone so the expected names hold everywhere.
        const char* tz = std::getenv("TZ");
        // Copied before setenv, which may invalidate the pointer getenv returned. hadTz keeps an
        // unset TZ apart from an empty one.
        savedTz = tz ? tz : "";
        hadTz = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
        char pattern[] = "/tmp/quintarra-shot-XXXXXX";
        // mkdtemp writes the final name over the X's, so pattern has to be a writable array.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        if (hadTz) {
            setenv("TZ", savedTz.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    std::string folder, savedTz;
    bool hadTz = false;
    std::vector<uint32_t> pixels = std::vector<uint32_t>(4 * 3, 0x336699);
};

// 2026-12-25 09:05:07 UTC
constexpr std::time_t kChristmasMorning = 1798189507;

}  // namespace

TEST_F(Screenshot, NamedAfterTheSecondAndNeverOverwriting) {
    char name[64];
    screenshotName(kChristmasMorning, 1, name, sizeof name);
    EXPECT_STREQ(name, "quintarra-20261225-090507.png");

    const char* expected[] = {"quintarra-20261225-090507.png", "quintarra-20261225-090507-2.png",
                              "quintarra-20261225-090507-3.png"};
    // Three saves within one second into an empty folder: the first gets the plain name, the next
    // two get -2 and -3.
    for (const char* want : expected) {
        ScreenshotResult r = saveScreenshot(folder.c_str(), pixels.data(), 4, 3, kChristmasMorning);
        ASSERT_TRUE(r.saved) << r.message;
        EXPECT_EQ(std::string(r.path), folder + "/" + want);
        EXPECT_EQ(std::string(r.message), std::string("saved ") + want);
        EXPECT_GT(std::filesystem::file_size(r.path), 8u);
    }
}

TEST_F(Screenshot, AFolderThatCannotBeWrittenGivesTheReason) {
    const std::string missing = folder + "/nowhere";
    ScreenshotResult r = saveScreenshot(missing.c_str(), pixels.data(), 4, 3, kChristmasMorning);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(std::string(r.message), "cannot save quintarra-20261225-090507.png in " + missing +
                                          ": No such file or directory");

    const std::string file = folder + "/plain";
    // An empty regular file, passed below as if it were the folder.
    std::fclose(std::fopen(file.c_str(), "w"));
    r = saveScreenshot(file.c_str(), pixels.data(), 4, 3, kChristmasMorning);
    EXPECT_FALSE(r.saved);
    EXPECT_NE(std::string(r.message).find(": Not a directory"), std::string::npos) << r.message;
}
