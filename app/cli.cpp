/*
 * Turns argv into a CommandLine, or into one line of error text, driven by the constant table
 * kOptions. parseCommandLine walks argv once: takeOption records each option and its value in a
 * Parse, and the remaining arguments are kept as words. The checks that depend on the mode,
 * checkModes and takeWords, run only after the walk, because the option that sets the mode may
 * come last. Every failure goes through say, which writes the message and returns false, so the
 * first error found ends the parse. The value readers set their result only on success and accept
 * nothing but complete matches.
 */
#include "app/cli.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "pipeline/render_mode.h"

using platform::Event;
using platform::EventType;
using platform::Key;
using platform::MouseButton;

// The extern declaration in cli.h gives this array external linkage; a const at namespace scope
// would otherwise be private to its source file. The same holds for kUsage.
const char kUsageHint[] = "Try 'quintarra --help'.";

// The text itself contains %d and %04d, so it has to be printed as a plain string or through "%s",
// not used as a printf format. Option names, limits and defaults are repeated here by hand; a
// change in kOptions, kKeyNames or kModeWords does not reach this text.
const char kUsage[] =
    "usage: quintarra [--fit | --full] [START] [--no-watch] [--threads N] [MODEL]\n"
    "       quintarra --snapshot OUT.png [--framebuffer FB.png] [--frames N] [--keys LIST]\n"
    "                 [--seed S] [--grid] [--fit | --full] [START] [--threads N] [MODEL]\n"
    "       quintarra --record OUT [--frames N] [--fps F] [--scale K] [--window] [--keys LIST]\n"
    "                 [--seed S] [--grid] [--fit | --full] [START] [--threads N] [MODEL]\n"
    "       quintarra --info [--fit | --full] MODEL\n"
    "       quintarra --bench [--frames N] [--keys LIST] [--fit | --full] [--spin SPIN]\n"
    "                 [--up AXIS] [--view V] [--threads N] [MODEL]\n"
    "       quintarra --thumbnail [--fit] [--technique T] [--spin SPIN] [--up AXIS]\n"
    "                 [--materials] [--threads N] MODEL OUT.png SIZE\n"
    "       quintarra --help | --version\n"
    "MODEL: a .3ds file, or .obj .stl .ply .gltf .glb .dae .fbx .off (shown whole, up to\n"
    "       4,194,304 vertices and faces). A .3ds file is read up to 8,333 vertices and\n"
    "       faces; --full reads it whole too. --fit fits a model larger than 8,333 into\n"
    "       that, in any format. Without MODEL the window asks for one in the open dialog.\n"
    "START: [--technique T] [--spin SPIN] [--up AXIS] [--view V] [--materials], how the\n"
    "       frames start:\n"
    "  --technique T  0..13, or points flat gouraud env bump texture texgouraud doubletex\n"
    "                 bumptex lines flatfloat envlines texlines plainlines (default 11)\n"
    "  --spin SPIN    tumble (default), turntable (about the up axis, one turn in 256\n"
    "                 frames) or still\n"
    "  --up AXIS      the model file's axis that points up: +Y, +Z, -Y, -Z (the default,\n"
    "                 the file as it lies), +X or -X; Z is up in 3DS files, Y in glTF and OBJ\n"
    "  --view V       start (the default zoom) or fit (the model fills the frame's height\n"
    "                 with a margin, whatever its turn)\n"
    "  --materials    the model's own look from the start, as M shows it\n"
    "--no-watch: the window does not read the shown file again when it changes on disk\n"
    "--threads N: the threads that draw each frame, 1..256 (default: the processors the\n"
    "      program may run on); every count draws the same frames\n"
    "LIST: comma-separated events applied before the first frame: Space Tab F1 F2 F3 F4 F5\n"
    "      F6 F7 F8 Plus Minus Up S U R V I M L Left Right,\n"
    "      Press@X:Y Move@X:Y Release@X:Y (left button), RightPress@X:Y RightRelease@X:Y,\n"
    "      and Wheel@X:Y:N (N notches, negative away from the user), in window coordinates\n"
    "--record: N frames (default 256, one turn), each as --snapshot --framebuffer gives it\n"
    "      after that many frames, or the window image with --window, at F frames per second\n"
    "      (default 60). OUT.mp4 (H.264) and OUT.webm (VP9) are 4:2:0 video: the 675 rows\n"
    "      (705 with --window) become 676 (706) with one black row below. OUT.gif loops, with\n"
    "      its own palette per frame; its delays are whole hundredths of a second, so 60 fps\n"
    "      becomes 50. A name with %d (e.g. frames/turn_%04d.png) writes one exact PNG per\n"
    "      frame, numbered from 1. --scale K (0.1..1, e.g. 0.5) shrinks video and GIF frames.\n"
    "--grid: all fourteen techniques side by side, as F8 shows them\n"
    "--thumbnail: a SIZE x SIZE PNG preview of MODEL, as file managers ask for (no display),\n"
    "      of the whole model (a .3ds file too) unless --fit is given, upright on the format's\n"
    "      up axis (Z for .3ds and .stl, Y for the others, or --up's) from three quarters above\n"
    "      (--spin tumble: the tumbling turn); with --materials in the model's own look under\n"
    "      the neutral lights (Gouraud x texture unless --technique is given)\n"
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
    "  L             neutral lights (a white key light and a dim fill) on / off\n"
    "  M             the model's own look on / off: its colours and images in the\n"
    "                techniques that show the texture, with its own texture coordinates\n"
    "  S             spin: tumble, turntable, still\n"
    "  U             up axis: +Y, +Z, -Y, -Z, +X, -X\n"
    "  R             the start view again: no turn or pan, the start zoom (the spin goes on)\n"
    "  V             fit: the zoom at which no turn takes the model out of the frame\n"
    "  I             overlay: the file, its vertices and faces, the technique, the frame\n"
    "                time and frames per second, the spin, the up axis, the zoom\n"
    "  Left, Right   the previous / next model file in the shown file's folder\n"
    "  mouse         left drag: turn the model with the pointer (with the lathe shown, a\n"
    "                drag from the side panel moves its red control points or cyan axis\n"
    "                points); right or middle drag: pan; wheel: zoom about the pointer\n"
    "  drop a file   open it as the model\n"
    "  Escape        quit\n"
    "The shown model file is read again when it changes on disk (not with --no-watch).\n";

namespace {

// Which modes an option may be given in, one bit per RunMode.
using ModeSet = uint16_t;
// The bit's position is the enumerator's value: Info is 3, so only(RunMode::Info) is 1 << 3 = 8.
// ModeSet has 16 bits, which limits RunMode to 16 enumerators.
constexpr ModeSet only(RunMode mode) {
    return ModeSet(1u << unsigned(mode));
}
// The modes that replay a --keys list and draw a number of frames set by --frames.
constexpr ModeSet kScripted =
    only(RunMode::Snapshot) | only(RunMode::Record) | only(RunMode::Bench);
// The modes that can load a model, so --fit and --full mean something in them; Help and Version
// are left out.
constexpr ModeSet kWithModel =
    kScripted | only(RunMode::Demo) | only(RunMode::Info) | only(RunMode::Thumbnail);
// The modes that draw the model, and those that start in one technique.
constexpr ModeSet kDrawing = kScripted | only(RunMode::Demo) | only(RunMode::Thumbnail);
// The bench goes through all the techniques itself, so a starting technique has no meaning there.
// The ~ works on an int and sets the high bits; the cast brings the result back to 16 bits.
constexpr ModeSet kOneTechnique = kDrawing & ModeSet(~only(RunMode::Bench));

// The kind decides which member of Option takeValue uses: path, whole with lo and hi, fraction
// with lo and hi, or parser. A row must set the one that matches its kind, since takeValue uses it
// without testing for null.
enum class Value : uint8_t {
    None,      // a flag
    Path,      // a file name, not empty
    Whole,     // digits only, lo..hi
    Fraction,  // digits with one decimal point at most, lo..hi
    Custom,    // read by the option's own function
};

// An option's own reading of its value into `out`; false with a reason (without the
// option's name) in `error`.
using ValueParser = bool (*)(const char* text, CommandLine& out, char* error,
                             std::size_t errorSize);

// One option: its value, the modes it belongs to, the field it fills. A mode option
// (chooses other than Demo) belongs to its own mode alone.
struct Option {
    // Always a string literal in kOptions: the error messages pass name.data() to "%s", which
    // needs the terminating zero that a string_view by itself does not promise.
    std::string_view name;
    Value value = Value::None;
    const char* valueName = "";  // as the usage writes it
    // Tested against the final mode by checkModes. A row that leaves this 0 would be refused in
    // every mode.
    ModeSet modes = 0;
    // Demo doubles as "not a mode option", as it is the mode that applies when no option chooses
    // another.
    RunMode chooses = RunMode::Demo;
    // Set to true by takeOption as soon as the option is seen, whatever the kind of value.
    bool CommandLine::*flag = nullptr;
    const char* CommandLine::*path = nullptr;
    int CommandLine::*whole = nullptr;
    double CommandLine::*fraction = nullptr;
    // Both limits are inclusive. Whole options convert them to long, so their rows should hold
    // whole numbers.
    double lo = 0, hi = 0;
    ValueParser parser = nullptr;
};

// Declared ahead because the rows of kOptions take the addresses of these functions;
// parseEventList, the fifth parser, is declared in cli.h.
bool parseTechnique(const char* text, CommandLine& out, char* error, std::size_t errorSize);
bool parseSpin(const char* text, CommandLine& out, char* error, std::size_t errorSize);
bool parseUpAxis(const char* text, CommandLine& out, char* error, std::size_t errorSize);
bool parseView(const char* text, CommandLine& out, char* error, std::size_t errorSize);

// Every option, as the usage writes it; adding one is a row here and its field.
// clang-format off
constexpr Option kOptions[] = {
    {.name = "--snapshot", .value = Value::Path, .valueName = "OUT.png",
     .modes = only(RunMode::Snapshot), .chooses = RunMode::Snapshot,
     .path = &CommandLine::snapshotPath},
    {.name = "--record", .value = Value::Path, .valueName = "OUT",
     .modes = only(RunMode::Record), .chooses = RunMode::Record,
     .path = &CommandLine::recordPath},
    {.name = "--info", .modes = only(RunMode::Info), .chooses = RunMode::Info},
    {.name = "--bench", .modes = only(RunMode::Bench), .chooses = RunMode::Bench},
    {.name = "--thumbnail", .modes = only(RunMode::Thumbnail), .chooses = RunMode::Thumbnail},
    {.name = "--help", .modes = only(RunMode::Help), .chooses = RunMode::Help},
    {.name = "--version", .modes = only(RunMode::Version), .chooses = RunMode::Version},
    {.name = "--framebuffer", .value = Value::Path, .valueName = "FB.png",
     .modes = only(RunMode::Snapshot), .path = &CommandLine::framebufferPath},
    {.name = "--frames", .value = Value::Whole, .valueName = "N", .modes = kScripted,
     .whole = &CommandLine::frames, .lo = 1, .hi = 1000000},
    {.name = "--fps", .value = Value::Whole, .valueName = "F", .modes = only(RunMode::Record),
     .whole = &CommandLine::fps, .lo = 1, .hi = 240},
    {.name = "--scale", .value = Value::Fraction, .valueName = "K",
     .modes = only(RunMode::Record), .fraction = &CommandLine::scale, .lo = 0.1, .hi = 1},
    {.name = "--window", .modes = only(RunMode::Record), .flag = &CommandLine::recordWindow},
    {.name = "--keys", .value = Value::Custom, .valueName = "LIST", .modes = kScripted,
     .parser = parseEventList},
    {.name = "--seed", .value = Value::Whole, .valueName = "S",
     .modes = only(RunMode::Snapshot) | only(RunMode::Record), .whole = &CommandLine::seed,
     .lo = 0, .hi = 65535},
    {.name = "--grid", .modes = only(RunMode::Snapshot) | only(RunMode::Record),
     .flag = &CommandLine::grid},
    {.name = "--fit", .modes = kWithModel, .flag = &CommandLine::fit},
    {.name = "--technique", .value = Value::Custom, .valueName = "T",
     .modes = kOneTechnique, .parser = parseTechnique},
    {.name = "--spin", .value = Value::Custom, .valueName = "SPIN",
     .modes = kDrawing, .parser = parseSpin},
    {.name = "--up", .value = Value::Custom, .valueName = "AXIS", .modes = kDrawing,
     .parser = parseUpAxis},
    {.name = "--view", .value = Value::Custom, .valueName = "V",
     .modes = kDrawing & ModeSet(~only(RunMode::Thumbnail)), .parser = parseView},
    {.name = "--no-watch", .modes = only(RunMode::Demo), .flag = &CommandLine::noWatch},
    {.name = "--full", .modes = kWithModel, .flag = &CommandLine::full},
    {.name = "--materials", .modes = kDrawing, .flag = &CommandLine::materials},
    {.name = "--threads", .value = Value::Whole, .valueName = "N", .modes = kDrawing,
     .whole = &CommandLine::threads, .lo = 1, .hi = 256},
};
// clang-format on
constexpr std::size_t kOptionCount = std::size(kOptions);

// The words after the options that each mode takes.
struct ModeWords {
    RunMode mode;
    // Both counts are inclusive. most may not exceed 3, the number of words that Parse keeps.
    int least, most;
    const char* words;  // as the usage writes them
};

// One row for each RunMode. Demo stays first because wordsOf falls back to the first row.
constexpr ModeWords kModeWords[] = {
    {RunMode::Demo, 0, 1, "MODEL"},   {RunMode::Snapshot, 0, 1, "MODEL"},
    {RunMode::Record, 0, 1, "MODEL"}, {RunMode::Info, 1, 1, "MODEL"},
    {RunMode::Bench, 0, 1, "MODEL"},  {RunMode::Thumbnail, 3, 3, "MODEL OUT.png SIZE"},
    {RunMode::Help, 0, 0, ""},        {RunMode::Version, 0, 0, ""},
};

// Names are compared whole and with their case, so "space" or "f1" is refused. A key without a
// row, such as F12 or Escape, cannot be scripted.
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
    {"S", Key::S},
    {"U", Key::U},
    {"R", Key::R},
    {"V", Key::V},
    {"I", Key::I},
    {"M", Key::M},
    {"L", Key::L},
    {"Left", Key::Left},
    {"Right", Key::Right},
};
// clang-format on

struct MouseName {
    // Ends in '@'; what follows it in the item is the coordinates.
    std::string_view prefix;
    EventType type;
    MouseButton button;
};

// No prefix is the beginning of another ("RightPress@" does not start with "Press@"), so the order
// of the rows does not matter. The button in the Move and Wheel rows is copied into the event like
// the others.
constexpr MouseName kMouseNames[] = {
    {"Press@", EventType::ButtonDown, MouseButton::Left},
    {"Move@", EventType::MouseMove, MouseButton::Left},
    {"Release@", EventType::ButtonUp, MouseButton::Left},
    {"RightPress@", EventType::ButtonDown, MouseButton::Right},
    {"RightRelease@", EventType::ButtonUp, MouseButton::Right},
    {"Wheel@", EventType::Wheel, MouseButton::Left},
};
// A scripted wheel turns at most this many notches either way.
constexpr long kMaxScriptedNotches = 100;

// True for an empty text as well, so callers that need at least one digit test for that
// themselves. The comparison with '0' and '9' does not depend on the locale.
bool isDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole decimal number in lo..hi: digits only, so no sign, space or base prefix.
bool parseWhole(std::string_view text, long lo, long hi, long& value) {
    // Leading zeros are allowed: "007" reads as 7. value is left alone on every failure.
    if (text.empty() || !isDigits(text)) return false;
    long v = 0;
    for (char c : text) {
        // With hi = 256, "300" goes 3, 30, 300 and stops there. However long the text is, v never
        // grows past about ten times hi.
        v = v * 10 + (c - '0');
        if (v > hi) return false;  // before it could overflow, as hi is small
    }
    // Tested only after the last digit, since a number may pass through values below lo on its
    // way: with lo = 8, "12" is first 1, then 12.
    if (v < lo) return false;
    value = v;
    return true;
}

// A decimal fraction in lo..hi: digits with at most one decimal point, followed by a digit
// ("0.5", ".5", "1"); no sign, exponent, space or base prefix.
bool parseFraction(std::string_view text, double lo, double hi, double& value) {
    // Without a point, find returns npos and substr(0, npos) is the whole text, so "1" is read as
    // a whole part with no fraction. With "1.2.3" the fraction is "2.3", and its second point
    // fails isDigits.
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // Refuses a text without digits ("" or ".") and a point with nothing after it ("1."), while
    // ".5" passes with an empty whole part.
    if (!isDigits(whole) || !isDigits(fraction) || (whole.empty() && fraction.empty()) ||
        (point != std::string_view::npos && fraction.empty())) {
        return false;
    }
    // Digits and a point: strtod reads the point so in the C locale, which is the one the
    // program keeps (it never calls setlocale, and tells GTK not to).
    const double v = std::strtod(std::string(text).c_str(), nullptr);
    // A run of digits too long for a double comes back from strtod as infinity, which fails the
    // upper limit.
    if (!(v >= lo && v <= hi)) return false;
    value = v;
    return true;
}

// Formats the message and returns false, so that a caller can report and fail in one statement:
// return say(...). vsnprintf cuts a message that is too long for the buffer and still terminates
// it.
bool say(char* error, std::size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(error, size, format, args);
    va_end(args);
    return false;
}

// Reads one item of a --keys list. Key names are tried first and must match whole; then the mouse
// prefixes, where the first one that fits decides the outcome. event is written only when the item
// is valid.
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
        // The wheel's notches after a second colon: a sign for those away from the user.
        std::string_view notches;
        // Splits "Wheel@600:350:-3" into at = "600:350" and notches = "-3", so the coordinates are
        // read below just as for the other mouse events. A wheel item without its second colon is
        // refused. For the other events a second colon stays in the y part and fails there as a
        // non-digit.
        if (m.type == EventType::Wheel && colon != std::string_view::npos) {
            const std::size_t second = at.find(':', colon + 1);
            if (second == std::string_view::npos) return false;
            notches = at.substr(second + 1);
            at = at.substr(0, second);
        }
        // x and y need no starting value: the code after the test below is reached only when
        // parseWhole has set both.
        long x, y, n = 0;
        if (colon == std::string_view::npos ||
            !parseWhole(at.substr(0, colon), 0, platform::kWindowWidth - 1, x) ||
            !parseWhole(at.substr(colon + 1), 0, platform::kWindowHeight - 1, y)) {
            return false;
        }
        // parseWhole takes no sign, so the minus is cut off first and applied afterwards: "-3" is
        // read as 3 and becomes -3. The lower limit of 1 refuses zero notches, and a plus sign is
        // refused as a non-digit.
        if (m.type == EventType::Wheel) {
            const bool away = notches.starts_with('-');
            if (!parseWhole(notches.substr(away ? 1 : 0), 1, kMaxScriptedNotches, n)) return false;
            if (away) n = -n;
        }
        event = {m.type, Key::Other, int32_t(x), int32_t(y)};
        event.button = m.button;
        event.notches = int32_t(n);
        return true;
    }
    return false;
}

// "points, flat, ..., plainlines" into `out`.
void techniqueWords(char* out, std::size_t size) {
    // Characters written so far, without the terminating zero. It stays below size, so size - used
    // cannot wrap around.
    std::size_t used = 0;
    out[0] = '\0';
    for (const RenderModeInfo& m : kRenderModes) {
        const int n = std::snprintf(out + used, size - used, "%s%s", used ? ", " : "", m.benchWord);
        // snprintf returns the length the text would have needed. When that does not fit, the list
        // ends here, cut short but terminated.
        if (n < 0 || std::size_t(n) >= size - used) return;
        used += std::size_t(n);
    }
}

// Accepts a technique by number or by its word in kRenderModes. The limit of kRenderModeCount - 1
// keeps a number inside that table.
bool parseTechnique(const char* text, CommandLine& out, char* error, std::size_t errorSize) {
    long number = 0;
    if (parseWhole(text, 0, kRenderModeCount - 1, number)) {
        out.technique = int(number);
        return true;
    }
    for (const RenderModeInfo& m : kRenderModes) {
        if (std::string_view(text) == m.benchWord) {
            // The row's distance from the start of the table is the technique's number, so the
            // order of kRenderModes carries meaning: its first row is technique 0.
            out.technique = int(&m - kRenderModes);
            return true;
        }
    }
    char words[200];
    techniqueWords(words, sizeof words);
    return say(error, errorSize, "'%s' is neither 0 to %d nor one of %s", text,
               kRenderModeCount - 1, words);
}

bool parseSpin(const char* text, CommandLine& out, char* error, std::size_t errorSize) {
    for (int i = 0; i < kSpinCount; ++i) {
        if (std::string_view(text) == spinName(Spin(i))) {
            out.spin = Spin(i);
            // Needed because spin alone cannot tell "--spin tumble" from the default, which is
            // Tumble too.
            out.spinGiven = true;
            return true;
        }
    }
    return say(error, errorSize, "'%s' is not tumble, turntable or still", text);
}

// +X, -X, +Y, -Y, +Z, -Z; X, Y and Z alone are the + axes. Either case.
bool parseUpAxis(const char* text, CommandLine& out, char* error, std::size_t errorSize) {
    // Examples: "z" keeps the '+' and matches "+Z"; "-y" gives '-' and 'Y' and matches "-Y"; "xy"
    // has two characters but no sign, so it goes straight to the error.
    std::string_view axis(text);
    char sign = '+';
    if (axis.size() == 2 && (axis[0] == '+' || axis[0] == '-')) {
        sign = axis[0];
        axis.remove_prefix(1);
    }
    if (axis.size() == 1) {
        // Clearing bit 0x20 turns an ASCII small letter into its capital. Two characters that
        // differ only in that bit give the same result, so nothing but 'x' and 'X' can match an
        // axis named X.
        const char letter = char(axis[0] & ~0x20);  // to upper case
        for (int i = 0; i < kUpAxisCount; ++i) {
            const char* name = upAxisName(UpAxis(i));
            if (name[0] == sign && name[1] == letter) {
                out.up = UpAxis(i);
                // Set even when the axis named is the default one, so that an explicit choice can
                // be told from none.
                out.upGiven = true;
                return true;
            }
        }
    }
    return say(error, errorSize, "'%s' is not an axis (+X, -X, +Y, -Y, +Z or -Z)", text);
}

bool parseView(const char* text, CommandLine& out, char* error, std::size_t errorSize) {
    const std::string_view view(text);
    if (view == "start" || view == "fit") {
        out.fitView = view == "fit";
        return true;
    }
    return say(error, errorSize, "'%s' is not start or fit", text);
}

// Compares the whole name: abbreviations and the form "--frames=2" are not found and give null.
// The pointer leads into kOptions, so it stays valid, and takeOption can recognise a repeated
// option by comparing pointers.
const Option* findOption(std::string_view name) {
    for (const Option& o : kOptions) {
        if (o.name == name) return &o;
    }
    return nullptr;
}

// Finds the mode's row in kModeWords. The last line only completes the function, as each
// enumerator has its row.
const ModeWords& wordsOf(RunMode mode) {
    for (const ModeWords& w : kModeWords) {
        if (w.mode == mode) return w;
    }
    return kModeWords[0];
}

// "--snapshot, --record or --bench": the mode options of `modes`.
void nameModes(ModeSet modes, char* out, std::size_t size) {
    // Collected first and written afterwards, because the joint before a name depends on whether
    // it is the last one.
    const Option* named[kOptionCount];
    std::size_t count = 0;
    for (const Option& o : kOptions) {
        if (o.chooses != RunMode::Demo && (modes & only(o.chooses))) named[count++] = &o;
    }
    out[0] = '\0';
    // With three names the joints are "", ", " and " or ". used adds up the lengths that snprintf
    // asked for, so it can pass size when the text is cut; the loop condition then ends the loop
    // before size - used could wrap.
    for (std::size_t i = 0, used = 0; i < count && used < size; ++i) {
        const char* joint = i == 0 ? "" : i + 1 == count ? " or " : ", ";
        const int n = std::snprintf(out + used, size - used, "%s%.*s", joint,
                                    int(named[i]->name.size()), named[i]->name.data());
        used += n > 0 ? std::size_t(n) : 0;
    }
}

// The parse in progress: what was given so far.
struct Parse {
    CommandLine& out;
    char* error;
    std::size_t errorSize;
    // Large enough for every option once; takeOption refuses repeats before it adds an entry.
    const Option* given[kOptionCount] = {};  // in the order given
    std::size_t givenCount = 0;
    // Null as long as no mode option was given, which means that out.mode is still Demo.
    const Option* modeOption = nullptr;
    const char* words[3] = {};  // the words after the options, as far as any mode takes
    // Goes on counting past the three words kept, so that takeWords can see there were too many.
    int wordCount = 0;
    const char* extraWord = nullptr;  // the first word past those
};

// Checks the value by its kind and stores it through the member pointer of the option's row. It is
// reached only with a value present, or not at all for flags, which takeOption finishes itself.
bool takeValue(Parse& p, const Option& o, const char* text) {
    const std::string_view value(text);
    long whole = 0;
    switch (o.value) {
        case Value::None:
            return true;
        case Value::Path:
            if (value.empty())
                return say(p.error, p.errorSize, "%s: the file name is empty", o.name.data());
            // Stores the pointer, not a copy: the argv strings must outlive the CommandLine. The
            // model and thumbnail paths are kept the same way.
            p.out.*o.path = text;
            return true;
        case Value::Whole:
            if (!parseWhole(value, long(o.lo), long(o.hi), whole)) {
                return say(p.error, p.errorSize, "%s: '%s' is not a whole number from %ld to %ld",
                           o.name.data(), text, long(o.lo), long(o.hi));
            }
            p.out.*o.whole = int(whole);
            return true;
        case Value::Fraction:
            if (!parseFraction(value, o.lo, o.hi, p.out.*o.fraction)) {
                return say(p.error, p.errorSize, "%s: '%s' is not a decimal number from %g to %g",
                           o.name.data(), text, o.lo, o.hi);
            }
            return true;
        case Value::Custom: {
            // The parser's reason does not name the option, so it goes into a buffer of its own
            // and the name is put in front: "--spin: 'fast' is not tumble, turntable or still".
            char reason[256];
            if (o.parser(text, p.out, reason, sizeof reason)) return true;
            return say(p.error, p.errorSize, "%s: %s", o.name.data(), reason);
        }
    }
    return true;
}

// One option and its value at argv[i]; moves i past the value.
bool takeOption(Parse& p, const Option& o, int argc, const char* const* argv, int& i) {
    // Comes before the test for a second mode option, so "--bench --bench" is reported as given
    // twice and not as "--bench: not with --bench".
    for (std::size_t k = 0; k < p.givenCount; ++k) {
        if (p.given[k] == &o) return say(p.error, p.errorSize, "%s: given twice", o.name.data());
    }
    p.given[p.givenCount++] = &o;
    // At most one mode option is allowed: "--bench --info" ends with "--info: not with --bench".
    if (o.chooses != RunMode::Demo) {
        if (p.modeOption) {
            return say(p.error, p.errorSize, "%s: not with %s", o.name.data(),
                       p.modeOption->name.data());
        }
        p.modeOption = &o;
        p.out.mode = o.chooses;
    }
    if (o.flag) p.out.*o.flag = true;
    if (o.value == Value::None) return true;
    // A value is never an option: "--snapshot --frames 2" lacks the file name.
    if (i + 1 >= argc || std::string_view(argv[i + 1]).starts_with("--")) {
        return say(p.error, p.errorSize, "%s: %s is missing", o.name.data(), o.valueName);
    }
    // Only a leading "--" counts as a missing value, so "--up -Z" works, and "--frames -5" gets as
    // far as parseWhole, which refuses the sign. Advancing i here makes the loop in
    // parseCommandLine skip the value.
    return takeValue(p, o, argv[++i]);
}

// Every option given belongs to the mode chosen.
bool checkModes(Parse& p) {
    // Goes through the options in the order given, so the first misplaced one is reported.
    for (std::size_t k = 0; k < p.givenCount; ++k) {
        const Option& o = *p.given[k];
        if (o.modes & only(p.out.mode)) continue;
        // Help and Version go with no other option, so the message names the conflict: "--frames:
        // not with --help". modeOption cannot be null here, as only a mode option sets these two
        // modes.
        if (p.out.mode == RunMode::Help || p.out.mode == RunMode::Version) {
            return say(p.error, p.errorSize, "%s: not with %s", o.name.data(),
                       p.modeOption->name.data());
        }
        char modes[128];
        // For --fps given with --bench this yields "--record", and the message reads "--fps: only
        // with --record".
        nameModes(o.modes, modes, sizeof modes);
        return say(p.error, p.errorSize, "%s: only with %s", o.name.data(), modes);
    }
    return true;
}

// The words after the options: MODEL, or --thumbnail's three.
bool takeWords(Parse& p) {
    const ModeWords& w = wordsOf(p.out.mode);
    const char* mode = p.modeOption ? p.modeOption->name.data() : "MODEL";
    if (p.wordCount > w.most) {
        // The first word too many. If the mode takes fewer than three, it is among the words kept,
        // at index most; if it takes three, it is the fourth word, which is kept in extraWord.
        const char* extra = w.most < 3 ? p.words[w.most] : p.extraWord;
        if (w.most == 0)
            return say(p.error, p.errorSize, "%s: takes nothing else ('%s')", mode, extra);
        if (!p.modeOption) {
            return say(p.error, p.errorSize, "a second MODEL: '%s' (the first is '%s')", extra,
                       p.words[0]);
        }
        return say(p.error, p.errorSize, "%s: takes %s; '%s' is one too many", mode, w.words,
                   extra);
    }
    // From here on a thumbnail has exactly three words, so words[1] and words[2] below are not
    // null.
    if (p.wordCount < w.least) return say(p.error, p.errorSize, "%s: needs %s", mode, w.words);
    if (w.most > 0 && p.wordCount > 0) p.out.model = p.words[0];
    if (p.out.mode != RunMode::Thumbnail) return true;
    if (*p.words[1] == '\0') {
        return say(p.error, p.errorSize, "%s: the file name OUT.png is empty", mode);
    }
    p.out.thumbnailPath = p.words[1];
    long size = 0;
    if (!parseWhole(p.words[2], kMinThumbnailSize, kMaxThumbnailSize, size)) {
        return say(p.error, p.errorSize, "%s: SIZE '%s' is not a whole number from %d to %d", mode,
                   p.words[2], kMinThumbnailSize, kMaxThumbnailSize);
    }
    p.out.thumbnailSize = int(size);
    return true;
}

}  // namespace

// Appends to the events already in out and resets nothing. On failure the events before the bad
// item remain in out.
bool parseEventList(const char* list, CommandLine& out, char* error, std::size_t errorSize) {
    std::string_view rest(list);
    while (true) {
        // Without a comma, item is all that is left. Empty items are not skipped: an empty list,
        // "Space,,Tab" and a trailing comma all fail in parseEvent.
        std::size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        // Tested before parseEvent writes to events[eventCount], so a list of exactly
        // kMaxScriptedEvents is accepted and one more item is refused without a write past the
        // array.
        if (out.eventCount == kMaxScriptedEvents) {
            return say(error, errorSize, "more than %d events", kMaxScriptedEvents);
        }
        if (!parseEvent(item, out.events[out.eventCount])) {
            return say(error, errorSize, "unknown event or coordinates outside the window: '%.*s'",
                       int(item.size()), item.data());
        }
        ++out.eventCount;
        if (comma == std::string_view::npos) return true;
        rest = rest.substr(comma + 1);
    }
}

bool parseCommandLine(int argc, const char* const* argv, CommandLine& out, char* error,
                      std::size_t errorSize) {
    // Resets every field to its default, so nothing of an earlier parse remains and "not given"
    // values such as seed = -1 can be relied on.
    out = CommandLine{};
    Parse p{out, error, errorSize};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        // A lone "-" and an empty argument count as words. "--" has no special meaning and is
        // reported as an unknown option, so a model whose name starts with '-' needs a path in
        // front, such as "./-name".
        if (arg.size() > 1 && arg.starts_with('-')) {
            const Option* o = findOption(arg);
            if (!o) return say(error, errorSize, "%s: unknown option", argv[i]);
            if (!takeOption(p, *o, argc, argv, i)) return false;
            continue;
        }
        if (p.wordCount < int(std::size(p.words))) {
            p.words[p.wordCount] = argv[i];
        } else if (!p.extraWord) {
            p.extraWord = argv[i];
        }
        ++p.wordCount;
    }
    // Options are checked before words, so a misplaced option is reported ahead of a missing or
    // surplus word.
    if (!checkModes(p) || !takeWords(p)) return false;
    // Both options are allowed in the same modes, so the mode sets cannot rule out the pair; it
    // needs this test.
    if (out.fit && out.full) return say(error, errorSize, "--full: not with --fit");
    // A path that was not given is null, and strcmp must not receive one, hence the two tests in
    // front.
    if (out.snapshotPath && out.framebufferPath &&
        std::strcmp(out.snapshotPath, out.framebufferPath) == 0) {
        return say(error, errorSize, "--framebuffer: the same file as --snapshot");
    }
    return true;
}

void printUsageError(const char* line) {
    // The message is passed as an argument and not as the format, so a percent sign taken over
    // from the command line prints as it is.
    std::fprintf(stderr, "quintarra: %s\n%s\n", line, kUsageHint);
}
