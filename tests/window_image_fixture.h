// A headless window open for each test, and its image read pixel by pixel; for the tests
// of either platform.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/platform.h"

constexpr uint32_t kGrey = 0x00C0C0C0;   // the background
constexpr uint32_t kWhite = 0x00FFFFFF;  // a text cell

class WindowImageTest : public testing::Test {
   protected:
    void SetUp() override {
        char error[256] = "";
        ASSERT_TRUE(platform::openWindow("Quintarra test", true, error, sizeof error)) << error;
        image = platform::windowImage();
        ASSERT_NE(image, nullptr);
    }
    void TearDown() override { platform::closeWindow(); }

    uint32_t at(int32_t x, int32_t y) const { return image[y * platform::kWindowWidth + x]; }

    const uint32_t* image = nullptr;
};
