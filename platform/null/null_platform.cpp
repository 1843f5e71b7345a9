// The platform interface with no desktop behind it: the window image lives in memory,
// text cells are plain boxes of a fixed size, no event ever comes, messages go to stderr
// and there is no dialog. Everything that draws into the window image behaves as on the
// desktop, so tests and other hosts see the same pixels apart from the glyphs.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace platform {
namespace {

constexpr uint32_t kBackgroundGrey = 0x00C0C0C0;
constexpr std::size_t kImagePixels = std::size_t{kWindowWidth} * kWindowHeight;

// A text cell: white, with a black box inset by one pixel for every character that is not
// a space, so that what was written and where stays visible.
constexpr int32_t kCellWidth = 8;
constexpr int32_t kCellHeight = 16;
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kBlack = 0x00000000;

using Clock = std::chrono::steady_clock;

struct NullWindowState {
    bool open = false;
    Clock::time_point openedAt;
    uint32_t image[kImagePixels];
};

NullWindowState state;

uint32_t cellPixel(int32_t x, int32_t y, bool blank) {
    const bool box = !blank && x >= 1 && x < kCellWidth - 1 && y >= 1 && y < kCellHeight - 1;
    const bool edge = x == 1 || x == kCellWidth - 2 || y == 1 || y == kCellHeight - 2;
    return box && edge ? kBlack : kWhite;
}

void drawCell(int32_t x, int32_t y, bool blank) {
    const int32_t y0 = std::max(y, 0), y1 = std::min(y + kCellHeight, kWindowHeight);
    const int32_t x0 = std::max(x, 0), x1 = std::min(x + kCellWidth, kWindowWidth);
    for (int32_t row = y0; row < y1; ++row) {
        for (int32_t column = x0; column < x1; ++column) {
            state.image[std::size_t(row) * kWindowWidth + column] =
                cellPixel(column - x, row - y, blank);
        }
    }
}

}  // namespace

namespace internal {

uint32_t* mutableWindowImage() {
    return state.open ? state.image : nullptr;
}
bool windowIsHeadless() {
    return true;
}

}  // namespace internal

bool openWindow(const char*, bool, char* error, std::size_t errorSize) {
    if (state.open) {
        if (error != nullptr && errorSize > 0)
            std::snprintf(error, errorSize, "the window is already open");
        return false;
    }
    state.open = true;
    state.openedAt = Clock::now();
    std::fill_n(state.image, kImagePixels, kBackgroundGrey);
    return true;
}

void closeWindow() {
    state.open = false;
}

void drawText(int32_t x, int32_t y, const char* text, int32_t length) {
    if (!state.open || text == nullptr) return;
    for (int32_t i = 0; i < length; ++i) {
        const int64_t cellX = int64_t{x} + int64_t{i} * kCellWidth;
        if (cellX >= kWindowWidth) break;
        if (cellX + kCellWidth <= 0) continue;
        drawCell(int32_t(cellX), y, text[i] == ' ');
    }
}

int32_t textCellWidth() {
    return state.open ? kCellWidth : 0;
}
int32_t textCellHeight() {
    return state.open ? kCellHeight : 0;
}

void showWindowImage() {}

const uint32_t* windowImage() {
    return internal::mutableWindowImage();
}

void sleepMs(uint32_t ms) {
    const timespec wanted{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    nanosleep(&wanted, nullptr);
}

uint64_t ticksMs() {
    return uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - state.openedAt)
            .count());
}

void setWindowTitle(const char*) {}

bool pollEvent(Event&) {
    return false;
}

void showMessage(const char* text) {
    std::fprintf(stderr, "%s\n", text);
}

ChooseResult chooseModelFile(char*, std::size_t, const char* const*, const char*) {
    return ChooseResult::Unavailable;
}

// HOME is all there is to go by without the desktop's own settings.
bool picturesFolder(char* path, std::size_t capacity) {
    if (capacity == 0) return false;
    path[0] = '\0';
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0' || std::strlen(home) >= capacity) return false;
    std::memcpy(path, home, std::strlen(home) + 1);
    return true;
}

}  // namespace platform
