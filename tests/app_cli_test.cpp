#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/cli.h"

using platform::EventType;
using platform::Key;

namespace {

struct Parsed {
    bool ok;
    std::unique_ptr<CommandLine> line = std::make_unique<CommandLine>();
    std::string error;
};

Parsed parse(std::vector<const char*> args) {
    args.insert(args.begin(), "quintarra");
    Parsed p;
    char error[256] = "";
    p.ok = parseCommandLine(int(args.size()), args.data(), *p.line, error, sizeof error);
    p.error = error;
    return p;
}

}  // namespace

TEST(CommandLine, ModesAndTheirOptions) {
    Parsed demo = parse({"model.3ds"});
    ASSERT_TRUE(demo.ok);
    EXPECT_EQ(demo.line->mode, RunMode::Demo);
    EXPECT_STREQ(demo.line->model, "model.3ds");

    Parsed snap = parse({"--snapshot", "out.png", "--framebuffer", "fb.png", "--frames", "3",
                         "--seed", "65535", "--keys", "Space,Tab", "m.3ds"});
    ASSERT_TRUE(snap.ok) << snap.error;
    EXPECT_EQ(snap.line->mode, RunMode::Snapshot);
    EXPECT_STREQ(snap.line->snapshotPath, "out.png");
    EXPECT_STREQ(snap.line->framebufferPath, "fb.png");
    EXPECT_EQ(snap.line->frames, 3);
    EXPECT_TRUE(snap.line->fixedSeed);
    EXPECT_EQ(snap.line->seed, 65535);
    EXPECT_EQ(snap.line->eventCount, 2);
    EXPECT_FALSE(snap.line->grid);
    EXPECT_TRUE(parse({"--grid", "--snapshot", "out.png"}).line->grid);

    Parsed record = parse({"--record", "t.gif", "--fps", "25", "--scale", "0.5", "--window",
                           "--frames", "1", "--keys", "Space", "m.3ds"});
    ASSERT_TRUE(record.ok) << record.error;
    EXPECT_EQ(record.line->mode, RunMode::Record);
    EXPECT_STREQ(record.line->recordPath, "t.gif");
    EXPECT_EQ(record.line->fps, 25);
    EXPECT_EQ(record.line->scale, 0.5);
    EXPECT_TRUE(record.line->recordWindow);
    EXPECT_EQ(record.line->frames, 1);

    Parsed info = parse({"--info", "m.3ds"});
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.line->mode, RunMode::Info);

    Parsed bench = parse({"--bench", "--frames", "10"});
    ASSERT_TRUE(bench.ok);
    EXPECT_EQ(bench.line->mode, RunMode::Bench);
    EXPECT_EQ(bench.line->model, nullptr);

    // The file managers' call: three values in a fixed order.
    Parsed thumb = parse({"--thumbnail", "m.obj", "t.png", "128"});
    ASSERT_TRUE(thumb.ok) << thumb.error;
    EXPECT_EQ(thumb.line->mode, RunMode::Thumbnail);
    EXPECT_STREQ(thumb.line->model, "m.obj");
    EXPECT_STREQ(thumb.line->thumbnailPath, "t.png");
    EXPECT_EQ(thumb.line->thumbnailSize, 128);
    EXPECT_TRUE(parse({"--thumbnail", "m.3ds", "t.png", "64", "--fit"}).line->fit);
    // The thumbnailer entry's order, as the usage shows it.
    Parsed fitted = parse({"--thumbnail", "--fit", "m.ply", "t.png", "256"});
    ASSERT_TRUE(fitted.ok) << fitted.error;
    EXPECT_TRUE(fitted.line->fit);
    EXPECT_STREQ(fitted.line->model, "m.ply");
    EXPECT_STREQ(fitted.line->thumbnailPath, "t.png");
    EXPECT_EQ(fitted.line->thumbnailSize, 256);
}

TEST(CommandLine, RefusesWhatItCannotUse) {
    const std::vector<std::vector<const char*>> bad = {
        {"--bogus"},
        {"a.3ds", "b.3ds"},
        {"--snapshot"},
        {"--snapshot", "o.png", "--frames", "0"},
        {"--snapshot", "o.png", "--frames", "ten"},
        {"--snapshot", "o.png", "--seed", "65536"},
        {"--snapshot", "o.png", "--keys", "Escape"},
        {"--snapshot", "o.png", "--keys", "Space,,Tab"},
        {"--info"},
        {"--frames", "2", "m.3ds"},
        {"--bench", "--framebuffer", "fb.png"},
        {"--grid", "m.3ds"},
        {"--bench", "--grid"},
        {"--snapshot", "a.png", "--bench"},
        {"--thumbnail", "m.3ds", "t.png"},
        {"--thumbnail", "--fit", "m.3ds", "t.png"},
        {"--thumbnail", "m.3ds", "t.png", "7"},
        {"--thumbnail", "m.3ds", "t.png", "2049"},
        {"--thumbnail", "m.3ds", "t.png", "big"},
        {"--thumbnail", "m.3ds", "t.png", "64", "other.3ds"},
        {"--thumbnail", "m.3ds", "t.png", "64", "--frames", "2"},
        {"--snapshot", "a.png", "--thumbnail", "m.3ds", "t.png", "64"},
        {"--record", "a.mp4", "--snapshot", "b.png"},
        {"--record", "a.mp4", "--fps", "0"},
        {"--record", "a.mp4", "--fps", "241"},
        {"--record", "a.mp4", "--scale", "0.05"},
        {"--record", "a.mp4", "--scale", "1.5"},
        {"--record", "a.mp4", "--scale", "nan"},
        {"--record", "a.mp4", "--scale", "0.5x"},
        {"--record", "a.mp4", "--framebuffer", "fb.png"},
        {"--snapshot", "a.png", "--window"},
        {"--bench", "--fps", "30"},
        {"--scale", "0.5", "m.3ds"},
    };
    for (const auto& args : bad) {
        Parsed p = parse(args);
        EXPECT_FALSE(p.ok) << args[0];
        EXPECT_FALSE(p.error.empty());
    }
}

TEST(CommandLine, EventListNamesEveryKeyAndMouseEventsInsideTheWindow) {
    auto line = std::make_unique<CommandLine>();
    char error[256];
    ASSERT_TRUE(parseEventList("Space,Tab,F1,F2,F3,F4,F5,F6,F7,F8,Plus,Minus,Up", *line, error,
                               sizeof error));
    const Key expected[] = {Key::Space,      Key::Tab,         Key::F1, Key::F2, Key::F3,
                            Key::F4,         Key::F5,          Key::F6, Key::F7, Key::F8,
                            Key::KeypadPlus, Key::KeypadMinus, Key::Up};
    ASSERT_EQ(line->eventCount, 13);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(line->events[i].type, EventType::KeyDown);
        EXPECT_EQ(line->events[i].key, expected[i]);
    }

    ASSERT_TRUE(
        parseEventList("Press@805:320,Move@1199:704,Release@0:0", *line, error, sizeof error));
    EXPECT_EQ(line->events[13].type, EventType::ButtonDown);
    EXPECT_EQ(line->events[13].x, 805);
    EXPECT_EQ(line->events[13].y, 320);
    EXPECT_EQ(line->events[14].type, EventType::MouseMove);
    EXPECT_EQ(line->events[15].type, EventType::ButtonUp);

    // The panel relies on the window's bounds: nothing outside it is accepted.
    for (const char* outside :
         {"Move@1200:10", "Move@10:705", "Press@-1:5", "Move@3", "Move@a:b"}) {
        EXPECT_FALSE(parseEventList(outside, *line, error, sizeof error)) << outside;
    }
}
