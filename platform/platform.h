// The thin layer between the program and the desktop: one window with a persistent
// 1200 x 705 image, scaled copies and text into it, events, a message box and the open
// dialog. Only platform/ includes SDL or GTK headers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

constexpr int kWindowWidth = 1200;
constexpr int kWindowHeight = 705;

enum class Key : uint8_t {
    Other,
    Up,
    Space,
    Tab,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    KeypadPlus,
    KeypadMinus,
    Escape,
    F12,
    // Letters and arrows, which a web page gets as well as a window does.
    S,
    U,
    R,
    V,
    I,
    M,
    L,
    Left,
    Right,
};

enum class MouseButton : uint8_t { Left, Right, Middle };

enum class EventType : uint8_t {
    None,
    KeyDown,     // key; auto-repeat delivers one per repeat
    ButtonDown,  // button, x, y in client coordinates
    ButtonUp,    // button, x, y
    MouseMove,   // x, y in client coordinates
    Close,       // the window manager asked the window to close
    Drop,        // a file dropped on the window: path
    Wheel,       // notches at x, y: negative turned away from the user, positive towards
};

struct Event {
    EventType type = EventType::None;
    Key key = Key::Other;
    int32_t x = 0;
    int32_t y = 0;
    // Drop: the dropped file's zero-terminated path, valid until the next pollEvent.
    const char* path = nullptr;
    MouseButton button = MouseButton::Left;
    int32_t notches = 0;
};

struct Rect {
    int32_t x, y, w, h;
};

// Opens the 1200 x 705 window titled `title`, not resizable, its image filled with the
// light grey background. With headless set, SDL's dummy video driver is used: nothing
// appears on screen but the window image and text work the same. On failure returns
// false with a reason in `error`.
bool openWindow(const char* title, bool headless, char* error, std::size_t errorSize);
// Releases the window, the font and SDL.
void closeWindow();

// Nearest-pixel scaled copy of `src` of a top-down 32-bit image (blue in the low byte,
// row pitch `pitch` pixels) onto `dst` of the window image. Destination pixel (dx, dy)
// shows source pixel (src.x + (dx - dst.x) * src.w / dst.w, src.y + (dy - dst.y) * src.h
// / dst.h); destination pixels outside the window are left out.
void blitScaled(const uint32_t* pixels, int32_t pitch, Rect src, Rect dst);
// blitScaled's copy in parts of whole destination rows that may run side by side, on
// several threads: prepared once, then each of its parts 0 .. parts - 1 copied once, they
// leave the image blitScaled leaves. A copy stays valid until the next is prepared or
// blitScaled runs.
struct ScaledCopy {
    const uint32_t* pixels = nullptr;
    int32_t pitch = 0;
    Rect src{}, dst{};
    // The destination rows and columns inside the window; none when first == end.
    int32_t firstColumn = 0, endColumn = 0, firstRow = 0, endRow = 0;
};
ScaledCopy prepareScaledCopy(const uint32_t* pixels, int32_t pitch, Rect src, Rect dst);
void copyScaledPart(const ScaledCopy& copy, int part, int parts);
// Black monospace text on opaque white cells, top-left corner at (x, y).
void drawText(int32_t x, int32_t y, const char* text, int32_t length);
// The width and height in pixels of one character cell of drawText; 0 while no window is
// open.
int32_t textCellWidth();
int32_t textCellHeight();
// Shows the window image on screen (nothing when headless).
void showWindowImage();
// The window image, 1200 x 705, row pitch 1200, 0x00RRGGBB.
const uint32_t* windowImage();

void sleepMs(uint32_t ms);
// Milliseconds since the window was opened, from a clock that never goes back.
uint64_t ticksMs();
// Sets the window's title bar text (nothing when no window is open). The window image is
// not touched.
void setWindowTitle(const char* title);
// Takes the next waiting event, if any, without blocking.
bool pollEvent(Event& event);

// A modal message box captioned "Quintarra" with `text` and one OK button, over the
// window; returns once the user closes it (Return, Escape, OK or the window's close
// button), and the caller decides what follows. GTK draws it; where GTK cannot start,
// SDL's box does; where neither can, or the window is headless, `text` goes to stderr.
void showMessage(const char* text);

enum class ChooseResult : uint8_t { Chosen, Cancelled, Unavailable };
// The native open dialog with the filters "3ds objects (*.3ds)", "All models" (selected:
// .3ds and every extension in `modelPatterns`, a null-terminated list such as "*.obj") and
// "All files (*.*)". It opens in the folder of `shownModel`, the model file on screen, or
// without one in the current folder.
// On Chosen, `path` holds the zero-terminated path.
ChooseResult chooseModelFile(char* path, std::size_t capacity,
                             const char* const* modelPatterns = nullptr,
                             const char* shownModel = nullptr);

// The user's pictures folder as the desktop names it (XDG_PICTURES_DIR), else the home
// folder. Returns false, with `path` empty, when neither is known or `path` is too short.
bool picturesFolder(char* path, std::size_t capacity);

}  // namespace platform
