// Events, the message box and the open dialog of a headless window. The events are
// pushed into SDL's queue as the desktop would deliver them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace {

using platform::EventType;
using platform::Key;

class EventTest : public testing::Test {
   protected:
    // A fatal failure here skips the test's body, so no test polls without a window. The error
    // text starts empty and can be printed even if nothing was written to it.
    void SetUp() override {
        char error[256] = "";
        ASSERT_TRUE(platform::openWindow("Quintarra test", true, error, sizeof error)) << error;
        platform::Event drained;
        // Opening a window can queue events of its own. They are taken out first, since the tests
        // compare the queue from its first event to its last.
        while (platform::pollEvent(drained)) {
        }
    }
    void TearDown() override { platform::closeWindow(); }
};

// SDL_PushEvent copies the event, so a local one will do. It returns 1 when the event was queued,
// 0 when a filter dropped it and a negative value on error, so comparing with 1 catches both
// failures. A failed ASSERT leaves only this helper; the calling test goes on and then fails at
// its own comparisons.
void pushKeyDown(SDL_Keycode sym, bool repeat = false) {
    SDL_Event sdl{};
    sdl.type = SDL_KEYDOWN;
    sdl.key.state = SDL_PRESSED;
    sdl.key.repeat = repeat ? 1 : 0;
    sdl.key.keysym.sym = sym;
    ASSERT_EQ(SDL_PushEvent(&sdl), 1) << SDL_GetError();
}

// Serves for press and release alike; the type given decides which.
void pushButton(Uint32 type, Uint8 button, Sint32 x, Sint32 y) {
    SDL_Event sdl{};
    sdl.type = type;
    sdl.button.button = button;
    sdl.button.x = x;
    sdl.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&sdl), 1) << SDL_GetError();
}

void pushWindowEvent(Uint8 event) {
    SDL_Event sdl{};
    sdl.type = SDL_WINDOWEVENT;
    sdl.window.event = event;
    ASSERT_EQ(SDL_PushEvent(&sdl), 1) << SDL_GetError();
}

void pushType(Uint32 type) {
    SDL_Event sdl{};
    sdl.type = type;
    ASSERT_EQ(SDL_PushEvent(&sdl), 1) << SDL_GetError();
}

// Keys without a meaning of their own still arrive, as Key::Other, rather than being dropped. The
// plus and minus of the main keyboard are among them, while those of the keypad have their own
// keys, and Down is Other although Up, Left and Right are not.
TEST_F(EventTest, KeysMapToTheProgramsKeysAndAllOthersToOther) {
    const struct {
        SDL_Keycode sym;
        Key key;
    } cases[] = {
        {SDLK_UP, Key::Up},
        {SDLK_SPACE, Key::Space},
        {SDLK_TAB, Key::Tab},
        {SDLK_F1, Key::F1},
        {SDLK_F2, Key::F2},
        {SDLK_F3, Key::F3},
        {SDLK_F4, Key::F4},
        {SDLK_F5, Key::F5},
        {SDLK_F6, Key::F6},
        {SDLK_F7, Key::F7},
        {SDLK_KP_PLUS, Key::KeypadPlus},
        {SDLK_KP_MINUS, Key::KeypadMinus},
        {SDLK_ESCAPE, Key::Escape},
        {SDLK_F12, Key::F12},
        {SDLK_s, Key::S},
        {SDLK_u, Key::U},
        {SDLK_r, Key::R},
        {SDLK_v, Key::V},
        {SDLK_i, Key::I},
        {SDLK_m, Key::M},
        {SDLK_l, Key::L},
        {SDLK_LEFT, Key::Left},
        {SDLK_RIGHT, Key::Right},
        {SDLK_a, Key::Other},
        {SDLK_PLUS, Key::Other},
        {SDLK_MINUS, Key::Other},
        {SDLK_DOWN, Key::Other},
        {SDLK_F8, Key::F8},
        {SDLK_F9, Key::Other},
    };
    // All keys are queued before the first is polled, so the loop below also checks that they come
    // out in the order they went in.
    for (const auto& c : cases) pushKeyDown(c.sym);
    for (const auto& c : cases) {
        platform::Event event;
        ASSERT_TRUE(platform::pollEvent(event)) << SDL_GetKeyName(c.sym);
        EXPECT_EQ(event.type, EventType::KeyDown) << SDL_GetKeyName(c.sym);
        EXPECT_EQ(event.key, c.key) << SDL_GetKeyName(c.sym);
    }
    platform::Event event;
    // An empty queue after the last case shows that each press gave exactly one event.
    EXPECT_FALSE(platform::pollEvent(event));
}

// The mouse position goes in with the scroll, because the program's wheel event reports where the
// pointer was.
void pushWheel(Sint32 x, Sint32 y, Uint32 direction, Sint32 mouseX, Sint32 mouseY) {
    SDL_Event sdl{};
    sdl.type = SDL_MOUSEWHEEL;
    sdl.wheel.x = x;
    sdl.wheel.y = y;
    sdl.wheel.direction = direction;
    sdl.wheel.mouseX = mouseX;
    sdl.wheel.mouseY = mouseY;
    ASSERT_EQ(SDL_PushEvent(&sdl), 1) << SDL_GetError();
}

// Four of the pushed events must leave no trace: the key release, the X1 button, the focus gain
// and the sideways scroll. pollEvent has to pass over them and return the next event that counts,
// not report an empty queue.
TEST_F(EventTest, DeliversInOrderAndSkipsWhatTheProgramIgnores) {
    using platform::MouseButton;
    pushKeyDown(SDLK_SPACE);
    pushKeyDown(SDLK_SPACE, true);  // auto-repeat counts as another press
    pushType(SDL_KEYUP);
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5);
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 6, 6);
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 805, 320);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 830;
    motion.motion.y = 340;
    SDL_PushEvent(&motion);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 831, 341);
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 832, 342);
    // Away from the user counts negative, also where the system flips the wheel; a
    // sideways scroll is no zoom.
    pushWheel(0, 2, SDL_MOUSEWHEEL_NORMAL, 100, 200);
    // SDL reports the opposite sign when the direction is flipped, so 1 here means -1, and
    // negating that for the program gives 1 notch. The unflipped 2 above gives -2.
    pushWheel(0, 1, SDL_MOUSEWHEEL_FLIPPED, 101, 201);
    pushWheel(3, 0, SDL_MOUSEWHEEL_NORMAL, 102, 202);
    // The window's close event and SDL's quit each arrive as a Close of their own, so the program
    // must cope with getting two.
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    pushType(SDL_QUIT);

    // Every field is compared for every event, so those that don't apply to a type must hold their
    // resting values: Key::Other, position 0, MouseButton::Left and 0 notches.
    struct Expected {
        EventType type;
        Key key;
        int32_t x, y;
        MouseButton button;
        int32_t notches;
    };
    const Expected expected[] = {
        {EventType::KeyDown, Key::Space, 0, 0, MouseButton::Left, 0},
        {EventType::KeyDown, Key::Space, 0, 0, MouseButton::Left, 0},
        {EventType::ButtonDown, Key::Other, 5, 5, MouseButton::Right, 0},
        {EventType::ButtonDown, Key::Other, 805, 320, MouseButton::Left, 0},
        {EventType::MouseMove, Key::Other, 830, 340, MouseButton::Left, 0},
        {EventType::ButtonUp, Key::Other, 831, 341, MouseButton::Left, 0},
        {EventType::ButtonUp, Key::Other, 832, 342, MouseButton::Middle, 0},
        {EventType::Wheel, Key::Other, 100, 200, MouseButton::Left, -2},
        {EventType::Wheel, Key::Other, 101, 201, MouseButton::Left, 1},
        {EventType::Close, Key::Other, 0, 0, MouseButton::Left, 0},
        {EventType::Close, Key::Other, 0, 0, MouseButton::Left, 0},
    };
    for (const Expected& want : expected) {
        // A new event for each round, so that nothing left from the previous one can satisfy the
        // comparison.
        platform::Event event;
        ASSERT_TRUE(platform::pollEvent(event));
        EXPECT_EQ(event.type, want.type);
        EXPECT_EQ(event.key, want.key);
        EXPECT_EQ(event.x, want.x);
        EXPECT_EQ(event.y, want.y);
        EXPECT_EQ(event.button, want.button);
        EXPECT_EQ(event.notches, want.notches);
    }
    platform::Event event;
    EXPECT_FALSE(platform::pollEvent(event));
}

TEST_F(EventTest, HeadlessMessageGoesToStandardError) {
    // The capture has to start before the message is shown and be read back before any check, or
    // the output would be lost to the test. The text is searched for, not compared whole, which
    // leaves room for a prefix or a line end.
    testing::internal::CaptureStderr();
    platform::showMessage("Not an 3ds file or read error.");
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Not an 3ds file or read error."), std::string::npos) << printed;
}

TEST_F(EventTest, HeadlessWindowHasNoDialog) {
    // The buffer starts with text in it, to see that it is emptied even though no file was chosen.
    char path[260] = "stale";
    EXPECT_EQ(platform::chooseModelFile(path, sizeof path), platform::ChooseResult::Unavailable);
    EXPECT_EQ(path[0], '\0');
}

// Takes a variable out of the environment and puts it back as it was, so that the tests
// after this one still find their display.
class UnsetVariable {
   public:
    // Keeps the pointer to the name, not a copy, so the name must outlive the object; the string
    // literals used below do.
    explicit UnsetVariable(const char* name) : name_(name) {
        const char* value = std::getenv(name);
        had_ = value != nullptr;
        // The value is copied before unsetenv, which may invalidate the pointer that getenv
        // returned. had_ is kept apart from the text because a variable set to an empty value
        // differs from one that is not set.
        if (had_) saved_ = value;
        unsetenv(name);
    }
    ~UnsetVariable() {
        // A variable that was not set at the start is not created now. The 1 lets setenv replace a
        // value that was set in the meantime.
        if (had_) setenv(name_, saved_.c_str(), 1);
    }
    // A copy would put the old value back a second time, at the end of its own life.
    UnsetVariable(const UnsetVariable&) = delete;
    UnsetVariable& operator=(const UnsetVariable&) = delete;

   private:
    const char* name_;
    std::string saved_;
    bool had_ = false;
};

// No window is opened here, so the answer comes from the missing display variables and not from a
// headless window.
TEST(FileDialog, UnavailableWithoutADisplay) {
    const char* before = std::getenv("DISPLAY");
    // A copy, since the pointer in before may no longer be valid once the environment changes.
    // After that only its being null or not is used.
    const std::string display = before ? before : "";
    {
        // Both objects need names: an unnamed one would be destroyed at the end of its statement
        // and put the variable back before the dialog is asked for. They restore at the closing
        // brace, in reverse order.
        const UnsetVariable noX("DISPLAY");
        const UnsetVariable noWayland("WAYLAND_DISPLAY");
        char path[260] = "stale";
        EXPECT_EQ(platform::chooseModelFile(path, sizeof path),
                  platform::ChooseResult::Unavailable);
        EXPECT_EQ(path[0], '\0');
        // With a size of 0 there is no room even for the terminating zero, and the answer must be
        // the same.
        EXPECT_EQ(platform::chooseModelFile(path, 0), platform::ChooseResult::Unavailable);
    }
    // The tests that follow in this process see the display they started with.
    const char* after = std::getenv("DISPLAY");
    // Set before must mean set after, and unset must stay unset. The text is compared only when
    // there is one, as a std::string can't be compared with a null pointer.
    EXPECT_EQ(after != nullptr, before != nullptr);
    if (after) {
        EXPECT_EQ(display, after);
    }
}

}  // namespace
