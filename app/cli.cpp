#include "app/cli.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

using platform::Event;
using platform::EventType;
using platform::Key;

const char kUsage[] =
    "usage: quintarra [--fit] [MODEL]\n"
    "       quintarra --snapshot OUT.png [--framebuffer FB.png] [--frames N] [--keys LIST]\n"
    "                 [--seed S] [--grid] [--fit] [MODEL]\n"
    "       quintarra --record OUT [--frames N] [--fps F] [--scale K] [--window] [--keys LIST]\n"
    "                 [--seed S] [--grid] [--fit] [MODEL]\n"
    "       quintarra --info [--fit] MODEL\n"
    "       quintarra --bench [--frames N] [--keys LIST] [--fit] [MODEL]\n"
    "       quintarra --thumbnail [--fit] MODEL OUT.png SIZE\n"
    "       quintarra --help | --version\n"
    "MODEL: a .3ds file, or .obj .stl .ply .gltf .glb .dae .fbx .off (always fitted into\n"
    "       the store); --fit also fits a .3ds file larger than the store. Without MODEL\n"
    "       the window asks for one in the open dialog.\n"
    "LIST: comma-separated events applied before the first frame: Space Tab F1 F2 F3 F4 F5\n"
    "      F6 F7 F8 Plus Minus Up, and Press@X:Y Move@X:Y Release@X:Y (window coordinates)\n"
    "--record: N frames (default 256, one turn), each as --snapshot --framebuffer gives it\n"
    "      after that many frames, or the window image with --window, at F frames per second\n"
    "      (default 60). OUT.mp4 (H.264) and OUT.webm (VP9) are 4:2:0 video: the 675 rows\n"
    "      (705 with --window) become 676 (706) with one black row below. OUT.gif loops, with\n"
    "      its own palette per frame; its delays are whole hundredths of a second, so 60 fps\n"
    "      becomes 50. A name with %d (e.g. frames/turn_%04d.png) writes one exact PNG per\n"
    "      frame, numbered from 1. --scale K (0.1..1, e.g. 0.5) shrinks video and GIF frames.\n"
    "--grid: all fourteen techniques side by side, as F8 shows them\n"
    "--thumbnail: a SIZE x SIZE PNG preview of MODEL, as file managers ask for (no display)\n"
    "Keys in the window:\n"
    "  Space         next technique (in the grid view: the outline moves on)\n"
    "  F1            fading trail of earlier frames on / off\n"
    "  F2            next object: the model, the built-in shape, the tetrahedron, the lathe\n"
    "  F3, keypad +  zoom in\n"
    "  F4, keypad -  zoom out\n"
    "  F5            planar / spherical texture coordinates\n"
    "  F6            height map from noise / from the texture's brightness\n"
    "  F7            striped / wireframe texture\n"
    "  F8            grid view of all fourteen techniques on / off\n"
    "  F12           save the window image as quintarra-YYYYMMDD-HHMMSS.png in the Pictures\n"
    "                folder (the home folder when there is none)\n"
    "  Tab           three new random lights\n"
    "  mouse         with the lathe shown, drag its red control points or cyan axis points\n"
    "  drop a file   open it as the model\n"
    "  Escape        quit\n";

namespace {
struct KeyName {
    std::string_view name;
    Key key;
};

// One key a line, so that adding a key is a one-line change.
// clang-format off
constexpr KeyName kKeyNames[] = {
    {"Space", Key::Space},
    {"Tab", Key::Tab},
    {"F1", Key::F1},
    {"F2", Key::F2},
    {"F3", Key::F3},
    {"F4", Key::F4},
    {"F5", Key::F5},
    {"F6", Key::F6},
    {"F7", Key::F7},
    {"F8", Key::F8},
    {"Plus", Key::KeypadPlus},
    {"Minus", Key::KeypadMinus},
    {"Up", Key::Up},
};
// clang-format on

struct MouseName {
    std::string_view prefix;
    EventType type;
};

constexpr MouseName kMouseNames[] = {
    {"Press@", EventType::ButtonDown},
    {"Move@", EventType::MouseMove},
    {"Release@", EventType::ButtonUp},
};

// A whole decimal number in lo..hi.
bool parseNumber(std::string_view text, long lo, long hi, long& value) {
    if (text.empty() || text.size() > 12) return false;
    char buffer[16];
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(buffer, &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    value = v;
    return true;
}

// A decimal fraction in 0.1..1.
bool parseScale(std::string_view text, double& value) {
    if (text.empty() || text.size() > 12) return false;
    char buffer[16];
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    char* end = nullptr;
    double v = std::strtod(buffer, &end);
    if (*end != '\0' || !(v >= 0.1 && v <= 1.0)) return false;
    value = v;
    return true;
}

bool fail(char* error, std::size_t size, const char* what, std::string_view item) {
    std::snprintf(error, size, "%s: '%.*s'", what, int(item.size()), item.data());
    return false;
}

bool parseEvent(std::string_view item, Event& event) {
    for (const KeyName& k : kKeyNames) {
        if (item == k.name) {
            event = {EventType::KeyDown, k.key, 0, 0};
            return true;
        }
    }
    for (const MouseName& m : kMouseNames) {
        if (!item.starts_with(m.prefix)) continue;
        std::string_view at = item.substr(m.prefix.size());
        std::size_t colon = at.find(':');
        long x, y;
        if (colon == std::string_view::npos ||
            !parseNumber(at.substr(0, colon), 0, platform::kWindowWidth - 1, x) ||
            !parseNumber(at.substr(colon + 1), 0, platform::kWindowHeight - 1, y)) {
            return false;
        }
        event = {m.type, Key::Other, int32_t(x), int32_t(y)};
        return true;
    }
    return false;
}

}  // namespace

bool parseEventList(const char* list, CommandLine& out, char* error, std::size_t errorSize) {
    std::string_view rest(list);
    while (true) {
        std::size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        if (out.eventCount == kMaxScriptedEvents)
            return fail(error, errorSize, "too many events", item);
        if (!parseEvent(item, out.events[out.eventCount])) {
            return fail(error, errorSize, "unknown event or coordinates outside the window", item);
        }
        ++out.eventCount;
        if (comma == std::string_view::npos) return true;
        rest = rest.substr(comma + 1);
    }
}

bool parseCommandLine(int argc, const char* const* argv, CommandLine& out, char* error,
                      std::size_t errorSize) {
    out = CommandLine{};
    bool modeChosen = false;
    auto chooseMode = [&](RunMode mode, std::string_view option) {
        if (modeChosen)
            return fail(error, errorSize,
                        "only one of --snapshot, --record, --info, --bench, --thumbnail", option);
        out.mode = mode;
        modeChosen = true;
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        std::string_view arg(argv[i]);
        bool hasValue = i + 1 < argc;
        if (arg == "--help") {
            out.mode = RunMode::Help;
            return true;
        }
        if (arg == "--version") {
            out.mode = RunMode::Version;
            return true;
        }
        if (arg == "--snapshot" || arg == "--framebuffer" || arg == "--frames" || arg == "--keys" ||
            arg == "--seed" || arg == "--record" || arg == "--fps" || arg == "--scale") {
            if (!hasValue) return fail(error, errorSize, "missing value for", arg);
            const char* value = argv[++i];
            long number;
            if (arg == "--snapshot") {
                if (!chooseMode(RunMode::Snapshot, arg)) return false;
                out.snapshotPath = value;
            } else if (arg == "--record") {
                if (!chooseMode(RunMode::Record, arg)) return false;
                out.recordPath = value;
            } else if (arg == "--framebuffer") {
                out.framebufferPath = value;
            } else if (arg == "--fps") {
                if (!parseNumber(value, 1, 240, number))
                    return fail(error, errorSize, "bad frame rate (1..240)", value);
                out.fps = int(number);
            } else if (arg == "--scale") {
                if (!parseScale(value, out.scale))
                    return fail(error, errorSize, "bad scale (0.1..1)", value);
            } else if (arg == "--frames") {
                if (!parseNumber(value, 1, 1000000, number))
                    return fail(error, errorSize, "bad frame count", value);
                out.frames = int(number);
            } else if (arg == "--keys") {
                if (!parseEventList(value, out, error, errorSize)) return false;
            } else {
                if (!parseNumber(value, 0, 65535, number))
                    return fail(error, errorSize, "bad seed (0..65535)", value);
                out.fixedSeed = true;
                out.seed = uint16_t(number);
            }
            continue;
        }
        if (arg == "--thumbnail") {
            if (!chooseMode(RunMode::Thumbnail, arg)) return false;
            // As the usage writes it (and the thumbnailer entry calls it), --fit may come
            // between the option and its values.
            for (; i + 1 < argc && std::string_view(argv[i + 1]) == "--fit"; ++i) out.fit = true;
            if (i + 3 >= argc)
                return fail(error, errorSize, "missing MODEL OUT.png SIZE after", arg);
            long size;
            if (!parseNumber(argv[i + 3], kMinThumbnailSize, kMaxThumbnailSize, size))
                return fail(error, errorSize, "bad thumbnail size (8..2048)", argv[i + 3]);
            if (out.model) return fail(error, errorSize, "more than one model", argv[i + 1]);
            out.model = argv[i + 1];
            out.thumbnailPath = argv[i + 2];
            out.thumbnailSize = int(size);
            i += 3;
            continue;
        }
        if (arg == "--window") {
            out.recordWindow = true;
            continue;
        }
        if (arg == "--info") {
            if (!chooseMode(RunMode::Info, arg)) return false;
            continue;
        }
        if (arg == "--fit") {
            out.fit = true;
            continue;
        }
        if (arg == "--bench") {
            if (!chooseMode(RunMode::Bench, arg)) return false;
            continue;
        }
        if (arg == "--grid") {
            out.grid = true;
            continue;
        }
        if (arg.starts_with("-") && arg != "-")
            return fail(error, errorSize, "unknown option", arg);
        if (out.model) return fail(error, errorSize, "more than one model", arg);
        out.model = argv[i];
    }
    bool headless =
        out.mode == RunMode::Snapshot || out.mode == RunMode::Record || out.mode == RunMode::Bench;
    if (!headless && (out.framebufferPath || out.frames || out.eventCount || out.fixedSeed)) {
        return fail(error, errorSize, "option needs --snapshot or --bench", "");
    }
    if (out.mode != RunMode::Record && (out.fps || out.scale != 1.0 || out.recordWindow))
        return fail(error, errorSize, "option needs --record", "");
    if (out.mode != RunMode::Snapshot && out.framebufferPath) {
        return fail(error, errorSize, "--framebuffer needs --snapshot", "");
    }
    if (out.mode != RunMode::Snapshot && out.mode != RunMode::Record && out.grid) {
        return fail(error, errorSize, "--grid needs --snapshot or --record", "");
    }
    if (out.mode == RunMode::Info && !out.model)
        return fail(error, errorSize, "--info needs a model", "");
    return true;
}
