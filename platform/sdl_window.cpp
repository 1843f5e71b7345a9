// The window, its persistent image, events and sleeping, on SDL2.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace platform {
namespace {

constexpr uint32_t kBackgroundGrey = 0x00C0C0C0;
constexpr int32_t kImagePitchBytes = kWindowWidth * 4;
constexpr std::size_t kImagePixels = std::size_t{kWindowWidth} * kWindowHeight;
// The X11 window class; window managers group and match the window by it.
constexpr const char* kWindowClass = "morvel";

struct WindowState {
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    // Where drawing goes: the surface's own pixels when they are laid out as 0x00RRGGBB
    // with pitch 1200, otherwise `ownImage`, converted into the surface on every show.
    uint32_t* image = nullptr;
    std::unique_ptr<uint32_t[]> ownImage;
    SDL_Surface* ownSurface = nullptr;  // wraps ownImage for the converting copy
    bool headless = false;
    bool sdlStarted = false;
    bool ttfStarted = false;
};

WindowState state;

void setError(char* error, std::size_t errorSize, const char* format, ...) {
    if (error == nullptr || errorSize == 0) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(error, errorSize, format, args);
    va_end(args);
}

bool surfaceIsWindowImage(const SDL_Surface* surface) {
    return surface->w == kWindowWidth && surface->h == kWindowHeight &&
           surface->format->format == SDL_PIXELFORMAT_XRGB8888 &&
           surface->pitch == kImagePitchBytes && !SDL_MUSTLOCK(surface);
}

// Switches drawing to our own image, keeping what is drawn so far; shows then convert.
bool useOwnImage() {
    state.ownImage = std::make_unique<uint32_t[]>(kImagePixels);
    if (state.image != nullptr) {
        std::memcpy(state.ownImage.get(), state.image, kImagePixels * 4);
    } else {
        std::fill_n(state.ownImage.get(), kImagePixels, kBackgroundGrey);
    }
    state.image = state.ownImage.get();
    state.ownSurface =
        SDL_CreateRGBSurfaceWithFormatFrom(state.ownImage.get(), kWindowWidth, kWindowHeight, 32,
                                           kImagePitchBytes, SDL_PIXELFORMAT_XRGB8888);
    return state.ownSurface != nullptr;
}

// SDL invalidates the window surface when the window changes size; fetching it anew
// frees the old pixels, so the image moves to our own buffer first.
void renewSurface() {
    if (state.ownImage == nullptr && !useOwnImage()) return;
    state.surface = SDL_GetWindowSurface(state.window);
}

Key keyFromSdl(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_UP:
            return Key::Up;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_F1:
            return Key::F1;
        case SDLK_F2:
            return Key::F2;
        case SDLK_F3:
            return Key::F3;
        case SDLK_F4:
            return Key::F4;
        case SDLK_F5:
            return Key::F5;
        case SDLK_F6:
            return Key::F6;
        case SDLK_F7:
            return Key::F7;
        case SDLK_F8:
            return Key::F8;
        case SDLK_KP_PLUS:
            return Key::KeypadPlus;
        case SDLK_KP_MINUS:
            return Key::KeypadMinus;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_F12:
            return Key::F12;
        case SDLK_s:
            return Key::S;
        case SDLK_u:
            return Key::U;
        case SDLK_r:
            return Key::R;
        case SDLK_v:
            return Key::V;
        case SDLK_i:
            return Key::I;
        case SDLK_m:
            return Key::M;
        case SDLK_l:
            return Key::L;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        default:
            return Key::Other;
    }
}

bool buttonFromSdl(uint8_t button, MouseButton& out) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            out = MouseButton::Left;
            return true;
        case SDL_BUTTON_RIGHT:
            out = MouseButton::Right;
            return true;
        case SDL_BUTTON_MIDDLE:
            out = MouseButton::Middle;
            return true;
        default:
            return false;
    }
}

// The last dropped path, kept until the next event; a path too long to keep becomes an
// empty one, which names no file.
char droppedPath[4096];

const char* keepDroppedPath(char* file) {
    const std::size_t length = std::strlen(file);
    if (length < sizeof droppedPath) {
        std::memcpy(droppedPath, file, length + 1);
    } else {
        droppedPath[0] = '\0';
    }
    SDL_free(file);
    return droppedPath;
}

// Fills `event` from an SDL event the program listens to; false for all others.
bool mapEvent(const SDL_Event& sdl, Event& event) {
    event = Event{};
    switch (sdl.type) {
        case SDL_KEYDOWN:
            event.type = EventType::KeyDown;
            event.key = keyFromSdl(sdl.key.keysym.sym);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (!buttonFromSdl(sdl.button.button, event.button)) return false;
            event.type =
                sdl.type == SDL_MOUSEBUTTONDOWN ? EventType::ButtonDown : EventType::ButtonUp;
            event.x = sdl.button.x;
            event.y = sdl.button.y;
            return true;
        case SDL_MOUSEWHEEL: {
            // SDL counts away from the user as positive, unless the system flips it.
            const int32_t away =
                sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -sdl.wheel.y : sdl.wheel.y;
            if (away == 0) return false;  // a sideways scroll
            event.type = EventType::Wheel;
            event.notches = -away;
            event.x = sdl.wheel.mouseX;
            event.y = sdl.wheel.mouseY;
            return true;
        }
        case SDL_MOUSEMOTION:
            event.type = EventType::MouseMove;
            event.x = sdl.motion.x;
            event.y = sdl.motion.y;
            return true;
        case SDL_QUIT:
            event.type = EventType::Close;
            return true;
        case SDL_DROPTEXT:
            SDL_free(sdl.drop.file);  // text is no file to open
            return false;
        case SDL_DROPFILE:
            if (sdl.drop.file == nullptr) return false;
            event.type = EventType::Drop;
            event.path = keepDroppedPath(sdl.drop.file);
            return true;
        case SDL_WINDOWEVENT:
            if (sdl.window.event != SDL_WINDOWEVENT_CLOSE) return false;
            event.type = EventType::Close;
            return true;
        default:
            return false;
    }
}

// The displays the environment names; null for one it leaves unset or empty.
struct DisplayNames {
    const char* x11;
    const char* wayland;
};

DisplayNames displayNames() {
    auto named = [](const char* variable) {
        const char* value = std::getenv(variable);
        return value != nullptr && *value != '\0' ? value : nullptr;
    };
    return {named("DISPLAY"), named("WAYLAND_DISPLAY")};
}

// Only drivers that put the window on a screen, for the displays the environment names:
// left to itself SDL falls back to its offscreen driver, and the demo would run unseen.
// A user's SDL_VIDEODRIVER still wins over this hint. False with the reason when the
// environment names no display at all.
bool chooseScreenDrivers(char* error, std::size_t errorSize) {
    const DisplayNames names = displayNames();
    if (names.x11 == nullptr && names.wayland == nullptr) {
        setError(error, errorSize,
                 "no X11 or Wayland display: neither DISPLAY nor WAYLAND_DISPLAY is set");
        return false;
    }
    const char* drivers = names.wayland == nullptr ? "x11"
                          : names.x11 == nullptr   ? "wayland"
                                                   : "x11,wayland";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
    return true;
}

// The displays named, none of which could be opened.
void sayNoDisplay(char* error, std::size_t errorSize) {
    const DisplayNames names = displayNames();
    char x11[256] = "", wayland[256] = "";
    if (names.x11 != nullptr) std::snprintf(x11, sizeof x11, "DISPLAY=%s", names.x11);
    if (names.wayland != nullptr) {
        std::snprintf(wayland, sizeof wayland, "WAYLAND_DISPLAY=%s", names.wayland);
    }
    setError(error, errorSize, "no X11 or Wayland display: cannot connect to %s%s%s (%s)", x11,
             names.x11 != nullptr && names.wayland != nullptr ? " or " : "", wayland,
             SDL_GetError());
}

bool onScreenDriver(const char* driver) {
    return driver != nullptr &&
           (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

bool startSdl(bool headless, char* error, std::size_t errorSize) {
    if (headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        // Without a window to receive a quit, Ctrl-C and SIGTERM are the program's own.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    } else {
        if (!chooseScreenDrivers(error, errorSize)) return false;
        SDL_ResetHint(SDL_HINT_NO_SIGNAL_HANDLERS);  // SIGTERM ends the demo as a close does
    }
    // The frame is drawn in software already: the window surface goes to the screen as it
    // is, rather than through an OpenGL texture, which without a GPU means a second,
    // many-threaded software renderer. A user's SDL_FRAMEBUFFER_ACCELERATION still wins.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The X11 back end reads the class from the environment; a user's own setting wins.
    setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
    [[maybe_unused]] const internal::LibraryStartup startup;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        if (headless) {
            setError(error, errorSize, "cannot start SDL video: %s", SDL_GetError());
        } else {
            sayNoDisplay(error, errorSize);
        }
        return false;
    }
    state.sdlStarted = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    state.headless = driver != nullptr && std::strcmp(driver, "dummy") == 0;
    if (!headless && !onScreenDriver(driver)) {
        setError(error, errorSize, "no X11 or Wayland display: SDL chose its \"%s\" video driver",
                 driver != nullptr ? driver : "");
        return false;
    }
    if (TTF_Init() != 0) {
        setError(error, errorSize, "cannot start SDL_ttf: %s", TTF_GetError());
        return false;
    }
    state.ttfStarted = true;
    return true;
}

bool createWindow(const char* title, char* error, std::size_t errorSize) {
    [[maybe_unused]] const internal::LibraryStartup startup;
    state.window = SDL_CreateWindow(title, 0, 0, kWindowWidth, kWindowHeight, SDL_WINDOW_SHOWN);
    if (state.window == nullptr) {
        setError(error, errorSize, "cannot create the window: %s", SDL_GetError());
        return false;
    }
    state.surface = SDL_GetWindowSurface(state.window);
    if (state.surface == nullptr) {
        setError(error, errorSize, "cannot get the window surface: %s", SDL_GetError());
        return false;
    }
    if (surfaceIsWindowImage(state.surface)) {
        state.image = static_cast<uint32_t*>(state.surface->pixels);
        std::fill_n(state.image, kImagePixels, kBackgroundGrey);
    } else if (!useOwnImage()) {
        setError(error, errorSize, "cannot make the window image: %s", SDL_GetError());
        return false;
    }
    internal::tolerateForeignWindowErrors();
    // The background shows at once, also behind a dialog or message box that comes
    // before the first frame. (The first show also sets up X's shared-memory images.)
    showWindowImage();
    return true;
}

}  // namespace

namespace internal {

uint32_t* mutableWindowImage() {
    return state.image;
}
bool windowIsHeadless() {
    return state.headless;
}
SDL_Window* sdlWindow() {
    return state.window;
}

}  // namespace internal

bool openWindow(const char* title, bool headless, char* error, std::size_t errorSize) {
    if (state.sdlStarted) {
        setError(error, errorSize, "the window is already open");
        return false;
    }
    if (!startSdl(headless, error, errorSize) || !internal::openFont(error, errorSize) ||
        !createWindow(title, error, errorSize)) {
        closeWindow();
        return false;
    }
    return true;
}

void closeWindow() {
    internal::stopToleratingForeignWindowErrors();
    internal::closeFont();
    if (state.ownSurface != nullptr) SDL_FreeSurface(state.ownSurface);
    if (state.window != nullptr) SDL_DestroyWindow(state.window);
    if (state.ttfStarted) TTF_Quit();
    if (state.sdlStarted) SDL_Quit();
    state = WindowState{};
}

void showWindowImage() {
    if (state.window == nullptr || state.headless) return;
    if (state.ownSurface != nullptr && state.surface != nullptr) {
        SDL_BlitSurface(state.ownSurface, nullptr, state.surface, nullptr);
    }
    if (SDL_UpdateWindowSurface(state.window) != 0) renewSurface();
}

const uint32_t* windowImage() {
    return state.image;
}

void sleepMs(uint32_t ms) {
    SDL_Delay(ms);
}

uint64_t ticksMs() {
    return SDL_GetTicks64();
}

void setWindowTitle(const char* title) {
    if (state.window != nullptr) SDL_SetWindowTitle(state.window, title);
}

bool pollEvent(Event& event) {
    if (!state.sdlStarted) return false;
    SDL_Event sdl;
    while (SDL_PollEvent(&sdl) != 0) {
        if (mapEvent(sdl, event)) return true;
    }
    return false;
}

}  // namespace platform
