// The platform layer of the page: the window image lives here and the page puts it in a
// canvas; text is left to the page's own font; events come from the page's handlers.
// Nothing blocks: the page's animation frame calls the program's frame step.
#include "web/platform/web_platform.h"

#include <emmintrin.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/platform_internal.h"

namespace platform {
namespace {

constexpr uint32_t kBackgroundGrey = 0x00C0C0C0;
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr std::size_t kImagePixels = std::size_t{kWindowWidth} * kWindowHeight;
constexpr int kMaxEvents = 256;
constexpr int kPathCapacity = 512;
constexpr int kMessageCapacity = 512;
constexpr int kTitleCapacity = 512;

struct EventQueue {
    Event events[kMaxEvents];
    char paths[kMaxEvents][kPathCapacity];
    int first = 0, count = 0;
    char polledPath[kPathCapacity];  // the path of the Drop event handed out last
};

struct WebWindow {
    bool open = false;
    alignas(16) uint32_t image[kImagePixels];
    alignas(16) uint8_t rgba[kImagePixels * 4];
    web::Text texts[web::kMaxTexts];
    int textCount = 0;
    EventQueue queue;
    char message[kMessageCapacity];
    bool messageWaiting = false;
    char title[kTitleCapacity];
    char openedTitle[kTitleCapacity];  // what openWindow named the window
    double openedMs = 0.0;
};

WebWindow window;

bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The part of a text's cells inside the window.
Rect visibleCells(const web::Text& t) {
    const int32_t x0 = std::max(t.x, 0),
                  x1 = std::min(t.x + t.length * web::kCellWidth, kWindowWidth);
    const int32_t y0 = std::max(t.y, 0), y1 = std::min(t.y + web::kCellHeight, kWindowHeight);
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

// Drops the texts whose cells `area` touches: their pixels are no longer the text's.
void forgetTextsUnder(const Rect& area) {
    int kept = 0;
    for (int i = 0; i < window.textCount; ++i) {
        if (!overlaps(visibleCells(window.texts[i]), area)) window.texts[kept++] = window.texts[i];
    }
    window.textCount = kept;
}

// The copies (platform/blit.cpp) write the image without telling the texts: a text whose
// white cells a copy has painted is gone.
bool cellsStillWhite(const web::Text& t) {
    const Rect r = visibleCells(t);
    for (int32_t row = r.y; row < r.y + r.h; ++row) {
        const uint32_t* line = window.image + row * kWindowWidth;
        for (int32_t x = r.x; x < r.x + r.w; ++x) {
            if (line[x] != kWhite) return false;
        }
    }
    return true;
}

}  // namespace

namespace internal {

uint32_t* mutableWindowImage() {
    return window.open ? window.image : nullptr;
}
bool windowIsHeadless() {
    return false;
}

}  // namespace internal

bool openWindow(const char* title, bool, char*, std::size_t) {
    std::fill_n(window.image, kImagePixels, kBackgroundGrey);
    window.textCount = 0;
    window.queue.first = window.queue.count = 0;
    window.messageWaiting = false;
    std::snprintf(window.title, sizeof window.title, "%s", title ? title : "");
    std::snprintf(window.openedTitle, sizeof window.openedTitle, "%s", window.title);
    window.openedMs = emscripten_get_now();
    window.open = true;
    return true;
}

void closeWindow() {
    window.open = false;
}

void drawText(int32_t x, int32_t y, const char* text, int32_t length) {
    if (!window.open || text == nullptr || length <= 0) return;
    length = std::min<int32_t>(length, web::kMaxTextLength);
    const web::Text t = [&] {
        web::Text made{x, y, length, {}};
        for (int32_t i = 0; i < length; ++i) {
            const auto c = static_cast<uint8_t>(text[i]);
            made.characters[i] = c >= 32 && c < 127 ? char(c) : ' ';  // as the native cells
        }
        return made;
    }();
    // The cells are white in the image, as the native window draws them.
    const Rect cells = visibleCells(t);
    if (cells.w == 0 || cells.h == 0) return;
    for (int32_t row = cells.y; row < cells.y + cells.h; ++row) {
        uint32_t* line = window.image + row * kWindowWidth;
        std::fill(line + cells.x, line + cells.x + cells.w, kWhite);
    }
    forgetTextsUnder(cells);
    if (window.textCount == web::kMaxTexts) forgetTextsUnder(visibleCells(window.texts[0]));
    window.texts[window.textCount++] = t;
}

int32_t textCellWidth() {
    return window.open ? web::kCellWidth : 0;
}
int32_t textCellHeight() {
    return window.open ? web::kCellHeight : 0;
}

void showWindowImage() {}

const uint32_t* windowImage() {
    return window.image;
}

void sleepMs(uint32_t) {}  // the page's animation frames pace the frames

uint64_t ticksMs() {
    return uint64_t(emscripten_get_now() - window.openedMs);
}

// The program tells passing notices (a file that failed to open, a saved image) in the
// title, as "TITLE - NOTICE"; a page's title is rarely looked at, so the notice also goes
// to the page's message line.
void setWindowTitle(const char* title) {
    std::snprintf(window.title, sizeof window.title, "%s", title ? title : "");
    const std::size_t opened = std::strlen(window.openedTitle);
    if (std::strncmp(window.title, window.openedTitle, opened) == 0 &&
        std::strncmp(window.title + opened, " - ", 3) == 0) {
        showMessage(window.title + opened + 3);
    }
}

bool pollEvent(Event& event) {
    EventQueue& q = window.queue;
    if (q.count == 0) return false;
    event = q.events[q.first];
    if (event.type == EventType::Drop) {
        std::memcpy(q.polledPath, q.paths[q.first], sizeof q.polledPath);
        event.path = q.polledPath;
    }
    q.first = (q.first + 1) % kMaxEvents;
    --q.count;
    return true;
}

void showMessage(const char* text) {
    std::snprintf(window.message, sizeof window.message, "%s", text ? text : "");
    window.messageWaiting = true;
}

ChooseResult chooseModelFile(char*, std::size_t, const char* const*, const char*) {
    return ChooseResult::Unavailable;  // the page has its own open button
}

bool picturesFolder(char* path, std::size_t capacity) {
    if (capacity > 0) path[0] = '\0';
    return false;
}

namespace web {

int textCount() {
    int kept = 0;
    for (int i = 0; i < window.textCount; ++i) {
        if (cellsStillWhite(window.texts[i])) window.texts[kept++] = window.texts[i];
    }
    window.textCount = kept;
    return kept;
}
const Text& text(int i) {
    return window.texts[i];
}

const uint8_t* windowImageRgba() {
    // 0x00RRGGBB words are B, G, R, 0 bytes; the canvas wants R, G, B, 255.
    const __m128i opaque = _mm_set1_epi32(int32_t(0xFF000000u));
    const __m128i green = _mm_set1_epi32(0x0000FF00);
    for (std::size_t i = 0; i < kImagePixels; i += 4) {
        const __m128i p = _mm_load_si128(reinterpret_cast<const __m128i*>(window.image + i));
        const __m128i red = _mm_and_si128(_mm_srli_epi32(p, 16), _mm_set1_epi32(0xFF));
        const __m128i blue = _mm_slli_epi32(_mm_and_si128(p, _mm_set1_epi32(0xFF)), 16);
        const __m128i out =
            _mm_or_si128(_mm_or_si128(red, blue), _mm_or_si128(_mm_and_si128(p, green), opaque));
        _mm_store_si128(reinterpret_cast<__m128i*>(window.rgba + i * 4), out);
    }
    return window.rgba;
}

bool pushEvent(const Event& event) {
    EventQueue& q = window.queue;
    if (q.count == kMaxEvents) return false;
    const int slot = (q.first + q.count) % kMaxEvents;
    q.events[slot] = event;
    if (event.type == EventType::Drop) {
        std::snprintf(q.paths[slot], sizeof q.paths[slot], "%s", event.path ? event.path : "");
    }
    ++q.count;
    return true;
}

const char* takeMessage() {
    if (!window.messageWaiting) return nullptr;
    window.messageWaiting = false;
    return window.message;
}

const char* windowTitle() {
    return window.title;
}

}  // namespace web
}  // namespace platform
