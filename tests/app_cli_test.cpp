/*
 * Checks how a command line becomes settings: the mode, the model, each option's value, and the
 * message when a line is refused. Nearly all cases go through one helper that puts a program name
 * in front, parses into a fresh CommandLine and keeps the message, so no case sees what another
 * has parsed. The event list is also parsed directly, and there one CommandLine takes several
 * lists in turn, its events adding up. Most refusals are compared by how the message begins, so
 * the tables need not repeat it whole. Only the last test runs the program itself and compares its
 * exit code and both streams.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/startup.h"
#include "program_run.h"

using platform::EventType;
using platform::Key;

namespace {

// The outcome of one parse. It owns its line through a pointer, so it can be returned and moved
// but not copied. `ok` has no value until parse() sets it.
struct Parsed {
    bool ok;
    std::unique_ptr<CommandLine> line = std::make_unique<CommandLine>();
    std::string error;
};

// Takes the words by value because the program name has to go in front, where argv has it. The
// vector is gone on return, so the words themselves must outlive the call; the cases pass string
// literals, which do.
Parsed parse(std::vector<const char*> args) {
    args.insert(args.begin(), "quintarra");
    Parsed p;
    // Starts as an empty string, so that reading it after a successful parse is valid even if
    // nothing was written to it.
    char error[512] = "";
    p.ok = parseCommandLine(int(args.size()), args.data(), *p.line, error, sizeof error);
    p.error = error;
    return p;
}

}  // namespace

// A model with no mode option means Demo; every other mode here is asked for by its own option.
TEST(CommandLine, ModesAndTheirOptions) {
    Parsed demo = parse({"model.3ds"});
    ASSERT_TRUE(demo.ok);
    EXPECT_EQ(demo.line->mode, RunMode::Demo);
    EXPECT_STREQ(demo.line->model, "model.3ds");
    // -1 stands for no seed given. It lies outside the accepted 0 to 65535, so it cannot be
    // mistaken for `--seed 0`.
    EXPECT_EQ(demo.line->seed, -1);

    // 65535 is the largest seed accepted. The two names after --keys, split at the comma, make two
    // events.
    Parsed snap = parse({"--snapshot", "out.png", "--framebuffer", "fb.png", "--frames", "3",
                         "--seed", "65535", "--keys", "Space,Tab", "m.3ds"});
    ASSERT_TRUE(snap.ok) << snap.error;
    EXPECT_EQ(snap.line->mode, RunMode::Snapshot);
    EXPECT_STREQ(snap.line->snapshotPath, "out.png");
    EXPECT_STREQ(snap.line->framebufferPath, "fb.png");
    EXPECT_EQ(snap.line->frames, 3);
    EXPECT_EQ(snap.line->seed, 65535);
    EXPECT_EQ(snap.line->eventCount, 2);
    EXPECT_FALSE(snap.line->grid);
    // The flag follows the option: false in the line above, true here. This line also shows that a
    // snapshot parses without a model.
    EXPECT_TRUE(parse({"--grid", "--snapshot", "out.png"}).line->grid);

    // --window takes no value, so the --frames behind it must still be read as an option of its
    // own.
    Parsed record = parse({"--record", "t.gif", "--fps", "25", "--scale", "0.5", "--window",
                           "--frames", "1", "--keys", "Space", "m.3ds"});
    ASSERT_TRUE(record.ok) << record.error;
    EXPECT_EQ(record.line->mode, RunMode::Record);
    EXPECT_STREQ(record.line->recordPath, "t.gif");
    EXPECT_EQ(record.line->fps, 25);
    // An exact comparison is enough, since 0.5 has an exact binary form.
    EXPECT_EQ(record.line->scale, 0.5);
    EXPECT_TRUE(record.line->recordWindow);
    EXPECT_EQ(record.line->frames, 1);

    Parsed info = parse({"--info", "m.3ds"});
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.line->mode, RunMode::Info);

    // Unlike --info, a benchmark may go without a model; the pointer then stays null, which code
    // using it has to expect.
    Parsed bench = parse({"--bench", "--frames", "10"});
    ASSERT_TRUE(bench.ok);
    EXPECT_EQ(bench.line->mode, RunMode::Bench);
    EXPECT_EQ(bench.line->model, nullptr);

    // The temporary Parsed lives until the end of the whole statement, so its line can still be
    // read here.
    EXPECT_EQ(parse({"--help"}).line->mode, RunMode::Help);
    EXPECT_EQ(parse({"--version"}).line->mode, RunMode::Version);
}

// The usage's order is one of many: options and the words after them may come in any order.
TEST(CommandLine, OptionsComeInAnyOrder) {
    // Only the order of the three plain words among themselves counts: model, output file, size.
    // --fit may stand before, between or after them and must not be taken for one of them.
    const std::vector<std::vector<const char*>> thumbnails = {
        {"--thumbnail", "--fit", "m.ply", "t.png", "256"},  // as the usage writes it
        {"--fit", "--thumbnail", "m.ply", "t.png", "256"},
        {"--thumbnail", "m.ply", "t.png", "256", "--fit"},
        {"--thumbnail", "m.ply", "--fit", "t.png", "256"},
    };
    for (const auto& args : thumbnails) {
        Parsed p = parse(args);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.line->mode, RunMode::Thumbnail);
        EXPECT_TRUE(p.line->fit);
        EXPECT_STREQ(p.line->model, "m.ply");
        EXPECT_STREQ(p.line->thumbnailPath, "t.png");
        EXPECT_EQ(p.line->thumbnailSize, 256);
    }
    // --frames comes before the mode that permits it, so whether an option suits its mode can be
    // settled only when the whole line has been read.
    Parsed late = parse({"m.3ds", "--frames", "2", "--fit", "--snapshot", "o.png"});
    ASSERT_TRUE(late.ok) << late.error;
    EXPECT_EQ(late.line->mode, RunMode::Snapshot);
    EXPECT_STREQ(late.line->model, "m.3ds");
    EXPECT_EQ(late.line->frames, 2);
    EXPECT_TRUE(late.line->fit);
}

// How each mode reads its model: a .3ds file up to the Mesh's capacity unless --full or
// --fit says otherwise; a preview whole unless --fit is given.
TEST(CommandLine, FullAndFitChooseHowTheModelIsRead) {
    struct Case {
        std::vector<const char*> args;
        bool fit, full;
    };
    // No row expects both flags at once. A thumbnail is read whole by default, so adding --full
    // changes nothing there, while --fit turns that default off. The other modes give false for
    // both until an option says otherwise.
    const Case cases[] = {
        {{"m.3ds"}, false, false},
        {{"--full", "m.3ds"}, false, true},
        {{"--fit", "m.3ds"}, true, false},
        {{"--snapshot", "o.png", "--full", "m.3ds"}, false, true},
        {{"--record", "o.mp4", "--full", "m.3ds"}, false, true},
        {{"--bench", "--full", "m.3ds"}, false, true},
        {{"--info", "--full", "m.3ds"}, false, true},
        {{"--thumbnail", "m.3ds", "t.png", "64"}, false, true},
        {{"--thumbnail", "--full", "m.3ds", "t.png", "64"}, false, true},
        {{"--thumbnail", "--fit", "m.3ds", "t.png", "64"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        Parsed p = parse(c.args);
        ASSERT_TRUE(p.ok) << p.error;
        // The flags are taken from modelFileOptions rather than from the line, because the answer
        // depends on the mode as well: for a thumbnail `full` is true with no option given.
        const ModelFileOptions options = modelFileOptions(*p.line);
        EXPECT_EQ(options.fit, c.fit);
        EXPECT_EQ(options.full, c.full);
    }
}

// Numbers are digits only, and fractions only where a fraction is meant.
TEST(CommandLine, NumbersAreStrict) {
    struct Number {
        const char* option;
        const char* value;
        bool ok;
    };
    // The values sit on both sides of the limits: 0 and 1000001 frames fail while 1000000 passes,
    // 240 fps passes and 241 fails, a scale of 0.1 passes and 0.05 fails. Leading zeros are
    // digits, so 007 is accepted. The long row of nines exceeds a signed 64-bit integer and must
    // be refused, not wrapped into the range. A fraction needs a digit after its point: .5 passes,
    // 5. does not.
    const Number numbers[] = {
        {"--frames", "5", true},
        {"--frames", "007", true},
        {"--frames", "1000000", true},
        {"--frames", " 5", false},
        {"--frames", "5 ", false},
        {"--frames", "+5", false},
        {"--frames", "-5", false},
        {"--frames", "0", false},
        {"--frames", "1000001", false},
        {"--frames", "5.0", false},
        {"--frames", "0x10", false},
        {"--frames", "", false},
        {"--frames", "99999999999999999999", false},
        {"--seed", "0", true},
        {"--seed", "-0", false},
        {"--seed", "65536", false},
        {"--fps", " 5", false},
        {"--fps", "240", true},
        {"--fps", "241", false},
        {"--scale", "0.5", true},
        {"--scale", ".5", true},
        {"--scale", "1", true},
        {"--scale", "0.1", true},
        {"--scale", "0.05", false},
        {"--scale", "1.5", false},
        {"--scale", "0x0.8", false},
        {"--scale", "5e-1", false},
        {"--scale", "0.5.1", false},
        {"--scale", "5.", false},
        {"--scale", ".", false},
        {"--scale", " 0.5", false},
        {"--scale", "+0.5", false},
        {"--scale", "nan", false},
        {"--scale", "inf", false},
    };
    for (const Number& n : numbers) {
        SCOPED_TRACE(std::string(n.option) + " '" + n.value + "'");
        // --record accepts all four of these options, so a refusal can come only from the value.
        Parsed p = parse({"--record", "a.mp4", n.option, n.value});
        EXPECT_EQ(p.ok, n.ok) << p.error;
        if (!n.ok) {
            // rfind with position 0 can match only at the very start, so 0 means "begins with" and
            // anything else gives npos.
            EXPECT_EQ(p.error.rfind(std::string(n.option) + ": ", 0), 0u) << p.error;
        }
    }
    // Accepting a value is not enough; it must also arrive. Seed 0 in particular has to stay 0 and
    // not turn into the -1 for no seed.
    EXPECT_EQ(parse({"--record", "a.mp4", "--scale", "0.25"}).line->scale, 0.25);
    EXPECT_EQ(parse({"--record", "a.mp4", "--seed", "0"}).line->seed, 0);
}

namespace {

// A command line that must fail and the beginning of its message. The view options' test further
// down uses it too.
struct Refusal {
    std::vector<const char*> args;
    const char* starts;
};

}  // namespace

// Each refusal is one line that starts with what it is about.
TEST(CommandLine, RefusalsNameTheirOption) {
    // Some rows fix a choice between readings. `--frames=2` is one unknown word, as a value must
    // be a word of its own. After --snapshot, `--frames` is not taken as the file name, so the
    // name is reported missing. `Space,,Tab` has an empty name in the middle, which counts as an
    // unknown event. With two modes the later one is named: `--snapshot a.png --bench` complains
    // about --bench. Thumbnail sizes 7 and 2049 lie just outside what is allowed.
    const std::vector<Refusal> refusals = {
        {{"--bogus"}, "--bogus: unknown option"},
        {{"-h"}, "-h: unknown option"},
        {{"--frames=2", "--bench"}, "--frames=2: unknown option"},
        {{"a.3ds", "b.3ds"}, "a second MODEL: 'b.3ds' (the first is 'a.3ds')"},
        {{"--info", "a.3ds", "b.3ds"}, "--info: takes MODEL; 'b.3ds' is one too many"},
        {{"--snapshot"}, "--snapshot: OUT.png is missing"},
        {{"--snapshot", "--frames", "2"}, "--snapshot: OUT.png is missing"},
        {{"--snapshot", "o.png", "--framebuffer", ""}, "--framebuffer: the file name is empty"},
        {{"--snapshot", "o.png", "--framebuffer", "o.png"}, "--framebuffer: the same file"},
        {{"--snapshot", "o.png", "--keys", "Escape"}, "--keys: unknown event"},
        {{"--snapshot", "o.png", "--keys", "Space,,Tab"}, "--keys: unknown event"},
        {{"--snapshot", "o.png", "--keys", "Space", "--keys", "Tab"}, "--keys: given twice"},
        {{"--bench", "--frames", "2", "--frames", "3"}, "--frames: given twice"},
        {{"--fit", "--fit", "m.3ds"}, "--fit: given twice"},
        {{"--full", "m.3ds", "--fit"}, "--full: not with --fit"},
        {{"--bench", "--bench"}, "--bench: given twice"},
        {{"--info"}, "--info: needs MODEL"},
        {{"--frames", "2", "m.3ds"}, "--frames: only with --snapshot, --record or --bench"},
        {{"--bench", "--framebuffer", "fb.png"}, "--framebuffer: only with --snapshot"},
        {{"--bench", "--seed", "3"}, "--seed: only with --snapshot or --record"},
        {{"--grid", "m.3ds"}, "--grid: only with --snapshot or --record"},
        {{"--snapshot", "a.png", "--bench"}, "--bench: not with --snapshot"},
        {{"--record", "a.mp4", "--snapshot", "b.png"}, "--snapshot: not with --record"},
        {{"--snapshot", "a.png", "--window"}, "--window: only with --record"},
        {{"--help", "--fit"}, "--fit: not with --help"},
        {{"--version", "m.3ds"}, "--version: takes nothing else ('m.3ds')"},
        {{"--thumbnail", "m.3ds", "t.png"}, "--thumbnail: needs MODEL OUT.png SIZE"},
        {{"--thumbnail", "--fit", "m.3ds", "t.png"}, "--thumbnail: needs MODEL OUT.png SIZE"},
        {{"--thumbnail", "m.3ds", "t.png", "7"}, "--thumbnail: SIZE '7' is not a whole number"},
        {{"--thumbnail", "m.3ds", "t.png", "2049"}, "--thumbnail: SIZE '2049'"},
        {{"--thumbnail", "m.3ds", "", "64"}, "--thumbnail: the file name OUT.png is empty"},
        {{"--thumbnail", "m.3ds", "t.png", "64", "o.3ds"}, "--thumbnail: takes MODEL OUT.png SIZE"},
        {{"--thumbnail", "m.3ds", "t.png", "64", "--frames", "2"}, "--frames: only with"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.args[0]);
        Parsed p = parse(r.args);
        EXPECT_FALSE(p.ok);
        EXPECT_EQ(p.error.rfind(r.starts, 0), 0u) << p.error;
        // The message itself must hold no newline, because the program prints its name before it
        // and the hint on a line after it.
        EXPECT_EQ(p.error.find('\n'), std::string::npos) << p.error;
    }
}

// The start of the view: technique, spin, up axis, fitted or not, and the watch.
TEST(CommandLine, ViewOptionsTakeTheirWordsAndBelongToTheModesThatDraw) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
    };
    // A technique is a number from 0 to 13 or a lower-case name. An axis is one letter in either
    // case with at most one sign, so `+`, `ZZ` and `+-Z` fail. `-Z` and `-1` start with a dash but
    // are still read as the option's value; the first is accepted, the second is refused as out of
    // range.
    const std::vector<Case> cases = {
        {{"--technique", "0"}, true},
        {{"--technique", "13"}, true},
        {{"--technique", "gouraud"}, true},
        {{"--technique", "plainlines"}, true},
        {{"--technique", "14"}, false},
        {{"--technique", "-1"}, false},
        {{"--technique", "Gouraud"}, false},
        {{"--technique", ""}, false},
        {{"--spin", "turntable"}, true},
        {{"--spin", "still"}, true},
        {{"--spin", "spin"}, false},
        {{"--up", "-Z"}, true},
        {{"--up", "z"}, true},
        {{"--up", "+x"}, true},
        {{"--up", "W"}, false},
        {{"--up", "+"}, false},
        {{"--up", "ZZ"}, false},
        {{"--up", "+-Z"}, false},
        {{"--view", "fit"}, true},
        {{"--view", "start"}, true},
        {{"--view", "all"}, false},
        {{"--no-watch"}, true},
    };
    for (const Case& c : cases) {
        // A copy, since the table is constant. The model goes last so that it cannot slip between
        // an option and its value.
        std::vector<const char*> args = c.args;
        args.push_back("m.3ds");
        SCOPED_TRACE(std::string(c.args[0]) + " " + (c.args.size() > 1 ? c.args[1] : ""));
        Parsed p = parse(args);
        EXPECT_EQ(p.ok, c.ok) << p.error;
        if (!c.ok) {
            // The refused word must follow in quotes, so that even an empty value shows up in the
            // message.
            EXPECT_EQ(p.error.rfind(std::string(c.args[0]) + ": '", 0), 0u) << p.error;
        }
    }
    // All four view settings together on a mode that draws. The name envlines ends up as number
    // 11, so names and numbers fill the same field.
    Parsed all = parse({"--snapshot", "o.png", "--technique", "envlines", "--spin", "turntable",
                        "--up", "+Z", "--view", "fit", "m.3ds"});
    ASSERT_TRUE(all.ok) << all.error;
    EXPECT_EQ(all.line->technique, 11);
    EXPECT_EQ(all.line->spin, Spin::Turntable);
    EXPECT_EQ(all.line->up, UpAxis::PlusZ);
    EXPECT_TRUE(all.line->fitView);
    // A letter without a sign means the positive axis, and lower case gives the same axis as upper
    // case.
    EXPECT_EQ(parse({"--up", "y", "m.3ds"}).line->up, UpAxis::PlusY);
    EXPECT_EQ(parse({"--up", "-x", "m.3ds"}).line->up, UpAxis::MinusX);
    // What a line without view options leaves behind. 0 is a valid technique, so "none chosen" has
    // to be -1.
    Parsed none = parse({"m.3ds"});
    EXPECT_EQ(none.line->technique, -1);
    EXPECT_EQ(none.line->spin, Spin::Tumble);
    EXPECT_EQ(none.line->up, kDefaultUpAxis);
    EXPECT_FALSE(none.line->fitView);
    EXPECT_FALSE(none.line->noWatch);

    // Each option here has a value that would be accepted elsewhere, so the mode alone is the
    // cause of the refusal.
    const std::vector<Refusal> refusals = {
        {{"--bench", "--technique", "2"},
         "--technique: only with --snapshot, --record or --thumbnail"},
        {{"--info", "--spin", "still", "m.3ds"}, "--spin: only with"},
        {{"--thumbnail", "--view", "fit", "m.3ds", "t.png", "64"}, "--view: only with"},
        {{"--snapshot", "o.png", "--no-watch"}, "--no-watch: only with"},
    };
    for (const Refusal& r : refusals) {
        Parsed p = parse(r.args);
        EXPECT_FALSE(p.ok);
        EXPECT_EQ(p.error.rfind(r.starts, 0), 0u) << p.error;
    }
    // The counterparts that must pass: a thumbnail takes a technique and an up axis though it
    // refuses --view, and a benchmark takes a spin and a view though it refuses --technique.
    EXPECT_TRUE(
        parse({"--thumbnail", "--technique", "flat", "--up", "Z", "m.3ds", "t.png", "64"}).ok);
    EXPECT_TRUE(parse({"--bench", "--spin", "still", "--view", "fit"}).ok);
}

// parseEventList adds to the events already in the line. The thirteen keys take places 0 to 12,
// and the next call on the same line puts its three mouse events at 13 to 15.
TEST(CommandLine, EventListNamesEveryKeyAndMouseEventsInsideTheWindow) {
    auto line = std::make_unique<CommandLine>();
    char error[256];
    ASSERT_TRUE(parseEventList("Space,Tab,F1,F2,F3,F4,F5,F6,F7,F8,Plus,Minus,Up", *line, error,
                               sizeof error));
    const Key expected[] = {Key::Space,      Key::Tab,         Key::F1, Key::F2, Key::F3,
                            Key::F4,         Key::F5,          Key::F6, Key::F7, Key::F8,
                            Key::KeypadPlus, Key::KeypadMinus, Key::Up};
    // Stops the test here if the count is wrong, before the loop reads thirteen entries.
    ASSERT_EQ(line->eventCount, 13);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(line->events[i].type, EventType::KeyDown);
        EXPECT_EQ(line->events[i].key, expected[i]);
    }

    // 1199:704 is the last accepted position, as the window is 1200 x 705; 1200 and 705 are
    // refused below.
    ASSERT_TRUE(
        parseEventList("Press@805:320,Move@1199:704,Release@0:0", *line, error, sizeof error));
    EXPECT_EQ(line->events[13].type, EventType::ButtonDown);
    EXPECT_EQ(line->events[13].x, 805);
    EXPECT_EQ(line->events[13].y, 320);
    EXPECT_EQ(line->events[14].type, EventType::MouseMove);
    EXPECT_EQ(line->events[15].type, EventType::ButtonUp);

    // The panel relies on the window's bounds: nothing outside it is accepted, and the
    // coordinates are digits only.
    for (const char* outside :
         {"Move@1200:10", "Move@10:705", "Press@-1:5", "Move@3", "Move@a:b", "Move@+3:4",
          "Move@ 3:4", "Wheel@10:10", "Wheel@10:10:0", "Wheel@10:10:+1", "Wheel@10:10:101",
          "Wheel@10:10:--1", "Wheel@10:705:1", "RightPress@5", "Press@1:2:3"}) {
        // A wheel event needs a third part, the notches: leaving it out, 0, a plus sign and 101
        // all fail, while -3 and 100 pass below. Press refuses a third part.
        EXPECT_FALSE(parseEventList(outside, *line, error, sizeof error)) << outside;
    }

    // The view's letters and arrows, the wheel and the right button.
    line = std::make_unique<CommandLine>();
    // The line is new, so places count from 0 again: nine keys at 0 to 8, two wheel events at 9
    // and 10, the right button at 11 and 12.
    ASSERT_TRUE(
        parseEventList("S,U,R,V,I,M,L,Left,Right,Wheel@600:350:-3,Wheel@0:0:100,"
                       "RightPress@10:40,RightRelease@1199:704",
                       *line, error, sizeof error))
        << error;
    const Key letters[] = {Key::S, Key::U, Key::R,    Key::V,    Key::I,
                           Key::M, Key::L, Key::Left, Key::Right};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(line->events[i].key, letters[i]);
    EXPECT_EQ(line->events[9].type, EventType::Wheel);
    EXPECT_EQ(line->events[9].x, 600);
    EXPECT_EQ(line->events[9].y, 350);
    EXPECT_EQ(line->events[9].notches, -3);
    EXPECT_EQ(line->events[10].notches, 100);
    // RightPress has the same event type as Press; only the button field tells them apart, so both
    // are checked.
    EXPECT_EQ(line->events[11].type, EventType::ButtonDown);
    EXPECT_EQ(line->events[11].button, platform::MouseButton::Right);
    EXPECT_EQ(line->events[11].y, 40);
    EXPECT_EQ(line->events[12].type, EventType::ButtonUp);
    EXPECT_EQ(line->events[12].button, platform::MouseButton::Right);
}

// What the user sees: one line and the hint, exit 2, for the program's refusals and the
// recorder's alike.
TEST(CommandLine, AUsageErrorIsOneLineAndAHint) {
    struct Case {
        std::vector<std::string> args;
        const char* line;
    };
    // One value the number check refuses and one file name whose ending is not supported. The
    // quotes keep the leading space of ' 5' visible.
    const std::vector<Case> cases = {
        {{"--snapshot", "o.png", "--frames", " 5"},
         "quintarra: --frames: ' 5' is not a whole number from 1 to 1000000\n"},
        {{"--record", "turn.avi"},
         "quintarra: --record: 'turn.avi': cannot record that kind of file (.mp4, .webm, .gif, "
         "or a name with %d ending in .png)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const ProgramRun r = run(c.args);
        EXPECT_EQ(r.code, 2);
        // The text must match in full, and nothing may reach the standard output, so whoever reads
        // that output never gets an error message in it.
        EXPECT_EQ(r.errors, std::string(c.line) + "Try 'quintarra --help'.\n");
        EXPECT_EQ(r.output, "");
    }
    // Help that was asked for is no error: it exits with 0 and goes to the standard output, as
    // exactly the usage text.
    const ProgramRun help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.output, kUsage);
}
