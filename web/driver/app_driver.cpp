// The page's entry points into the program: start-up with a model the page has put in the
// file system, the frame step with at most one event per frame, the events themselves, and
// what the page shows of the window (its image and texts) and of the program (messages).
// Everything here goes through the application's own public functions.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstring>

#include "app/bench_mode.h"
#include "app/cli.h"
#include "app/commands.h"
#include "app/frame_step.h"
#include "app/grid.h"
#include "app/model_file.h"
#include "app/reset.h"
#include "app/startup.h"
#include "app/title_notice.h"
#include "platform/platform.h"
#include "web/platform/web_platform.h"

namespace {

// The command line the page's start and bench stand for; large (every event), so kept out
// of the stack.
CommandLine script;
bool dropOpened = false;
platform::Key lastKey = platform::Key::Other;

}  // namespace

extern "C" {

// Opens the window, reads the model at `path` (null: none) and prepares the scene. With
// a fixed seed the n-th Tab draws lights from seed + n. `keys` (may be null) is a --keys
// list, applied at once, before the first frame, as the snapshot mode does; `grid` starts
// in the grid view. Returns 0, 1 when the model cannot be read, 2 for a bad key list (with
// the reason in the message).
EMSCRIPTEN_KEEPALIVE int webStart(const char* path, int fixedSeed, int seed, const char* keys,
                                  int grid) {
    openWindowOrSay(false);  // the page's window is memory, and opens every time
    // A new module's state is the reset state already, as at a process's start; resetting
    // it again would only write megabytes of zeros into pages never touched before.
    static bool startedBefore = false;
    if (startedBefore) reset();
    startedBefore = true;
    script = CommandLine{};
    dropOpened = false;
    lastKey = platform::Key::Other;
    char error[256] = "";
    if (keys != nullptr && keys[0] != '\0' && !parseEventList(keys, script, error, sizeof error)) {
        platform::showMessage(error);
        return 2;
    }
    // Read without a word on the console: the page says what failed.
    if (path != nullptr) {
        if (loadModelFile(path, {}) != ModelFileStatus::Ok) return 1;
        setGridFileName(path);
    }
    script.seed = fixedSeed != 0 ? int(uint16_t(seed)) : -1;
    script.grid = grid != 0;
    prepareScriptedScene(script);
    return 0;
}

// One frame: rendered, the counter advanced, presented, an expired title notice taken
// down; then at most one waiting event. The page's files change only through the page
// itself, so the shown file is never watched. Returns 1 once an event asks to quit
// (Escape), else 0.
EMSCRIPTEN_KEEPALIVE int webFrame() {
    frameStep();
    expireTitleNotice();
    platform::Event event;
    if (!platform::pollEvent(event)) return 0;
    if (event.type == platform::EventType::KeyDown) lastKey = event.key;
    if (event.type == platform::EventType::Drop) {
        dropOpened = openDroppedModel(event.path);
        return 0;
    }
    return handleEvent(event) == EventResult::Quit ? 1 : 0;
}

// 1 when the file of the last Drop event opened, 0 when it was refused (the model shown
// stayed), so that the page keeps only files that open in its folder.
EMSCRIPTEN_KEEPALIVE int webDropOpened() {
    return dropOpened ? 1 : 0;
}
// The platform::Key of the last key event the program took.
EMSCRIPTEN_KEEPALIVE int webLastKey() {
    return int(lastKey);
}
// The path of the model file shown as the file source ("" before any), and its place in
// its folder as the window title tells it ("NAME (3/5)", or "" for a file opened by hand).
EMSCRIPTEN_KEEPALIVE const char* webModelPath() {
    return modelFilePath();
}
EMSCRIPTEN_KEEPALIVE const char* webTitleSubject() {
    return titleSubject();
}

// The events the page turns its input into: a key (platform::Key); a button
// (platform::MouseButton) going down (1) or up (2), or the pointer moving (3), at window
// coordinates; the wheel at window coordinates, turned `notches` (negative away from the
// user); a file at `path`.
EMSCRIPTEN_KEEPALIVE int webKey(int key) {
    return platform::web::pushEvent({platform::EventType::KeyDown, platform::Key(key), 0, 0});
}
EMSCRIPTEN_KEEPALIVE int webPointer(int type, int x, int y, int button) {
    constexpr platform::EventType kTypes[] = {
        platform::EventType::None, platform::EventType::ButtonDown, platform::EventType::ButtonUp,
        platform::EventType::MouseMove};
    if (type < 1 || type > 3 || button < 0 || button > 2) return 0;
    platform::Event event{kTypes[type], platform::Key::Other, x, y};
    event.button = platform::MouseButton(button);
    return platform::web::pushEvent(event);
}
EMSCRIPTEN_KEEPALIVE int webWheel(int x, int y, int notches) {
    if (notches == 0) return 0;
    platform::Event event{platform::EventType::Wheel, platform::Key::Other, x, y};
    event.notches = notches;
    return platform::web::pushEvent(event);
}
EMSCRIPTEN_KEEPALIVE int webDrop(const char* path) {
    platform::Event event{platform::EventType::Drop};
    event.path = path;
    return platform::web::pushEvent(event);
}

// The window image as RGBA bytes, 1200 x 705.
EMSCRIPTEN_KEEPALIVE const uint8_t* webImage() {
    return platform::web::windowImageRgba();
}
// The texts on the image: how many, and each one's cell position and characters.
EMSCRIPTEN_KEEPALIVE int webTextCount() {
    return platform::web::textCount();
}
EMSCRIPTEN_KEEPALIVE int webTextX(int i) {
    return platform::web::text(i).x;
}
EMSCRIPTEN_KEEPALIVE int webTextY(int i) {
    return platform::web::text(i).y;
}
EMSCRIPTEN_KEEPALIVE const char* webTextCharacters(int i) {
    return platform::web::text(i).characters;
}
EMSCRIPTEN_KEEPALIVE int webCellWidth() {
    return platform::web::kCellWidth;
}
EMSCRIPTEN_KEEPALIVE int webCellHeight() {
    return platform::web::kCellHeight;
}
EMSCRIPTEN_KEEPALIVE int webCellBaseline() {
    return platform::web::kCellBaseline;
}
// The message the program showed since the last call, or null. The title at rest naming
// the shown file's place is no message: the page shows it as its own title.
EMSCRIPTEN_KEEPALIVE const char* webMessage() {
    const char* text = platform::web::takeMessage();
    return text != nullptr && std::strcmp(text, titleSubject()) == 0 ? nullptr : text;
}

// --bench on the model at `path`: every technique for `frames` frames, one line per
// technique on the console as the native program prints them.
EMSCRIPTEN_KEEPALIVE int webBench(const char* path, int frames) {
    reset();
    script = CommandLine{};
    script.mode = RunMode::Bench;
    script.model = path;
    script.frames = frames;
    return runBench(script);
}

}  // extern "C"
