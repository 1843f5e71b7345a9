// What the page reads of the web platform after each frame and what it feeds in: the
// window image in the canvas's byte order, the text drawn into it (the page draws the
// glyphs in the same font), the events of the keyboard, the pointer and dropped files, and
// the last message.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace platform::web {

// The character cell of the program's text: 14-pixel DejaVu Sans Mono, as the native window
// draws it, 8 pixels wide and 17 high with the baseline 13 pixels down.
constexpr int32_t kCellWidth = 8;
constexpr int32_t kCellHeight = 17;
constexpr int32_t kCellBaseline = 13;

// One text the window image shows: its cells are white in the image, and the page draws
// its glyphs over them. A text goes when a later text or a copy covers its cells.
constexpr int kMaxTexts = 64;
constexpr int kMaxTextLength = 160;
struct Text {
    int32_t x, y, length;
    char characters[kMaxTextLength + 1];
};
// The texts on the window image now, oldest first; textCount drops those a copy has
// painted over since, so call it before text().
int textCount();
const Text& text(int i);

// The window image as R, G, B, 255 bytes, 1200 x 705, converted on each call.
const uint8_t* windowImageRgba();

// Queues an event for pollEvent; returns false when the queue is full. Drop events keep a
// copy of the path.
bool pushEvent(const Event& event);
// The text of the last showMessage that the page has not taken yet, or null.
const char* takeMessage();
// The title the program set last.
const char* windowTitle();

}  // namespace platform::web
