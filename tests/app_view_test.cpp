// The view commands against the frames they make: the user's turn, the pan, the wheel, the
// spin, the up axis, and the two ways back, R and V.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/grid.h"
#include "app/layout.h"
#include "app/model_file.h"
#include "app/model_folder.h"
#include "app/reset.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/view.h"
#include "pipeline/frame_testing.h"
#include "program_run.h"
#include "raster/raster.h"
#include "scene/mesh.h"
#include "temp_folder.h"

using platform::Event;
using platform::EventType;
using platform::Key;
using platform::MouseButton;
namespace fs = std::filesystem;

namespace {

void press(Key k) {
    handleEvent({EventType::KeyDown, k, 0, 0});
}

Event button(EventType type, MouseButton b, int x, int y) {
    Event e{type, Key::Other, x, y};
    e.button = b;
    return e;
}

// A drag from (x0, y0) to (x1, y1) in three movements with `b` held.
void drag(MouseButton b, int x0, int y0, int x1, int y1) {
    handleEvent(button(EventType::ButtonDown, b, x0, y0));
    for (int step = 1; step <= 3; ++step) {
        handleEvent({EventType::MouseMove, Key::Other, x0 + (x1 - x0) * step / 3,
                     y0 + (y1 - y0) * step / 3});
    }
    handleEvent(button(EventType::ButtonUp, b, x1, y1));
}

void wheel(int x, int y, int notches) {
    Event e{EventType::Wheel, Key::Other, x, y};
    e.notches = notches;
    handleEvent(e);
}

uint64_t frameSum() {
    renderFrame(viewSettings().frame);
    return frameChecksum();
}

// The program as it starts with `model` (none: the empty file source).
void start(const char* model = nullptr) {
    reset();
    if (model != nullptr) {
        ASSERT_EQ(loadModelFile(model, {}), ModelFileStatus::Ok);
    }
    prepareScene();
}

// The mesh store holding just these points (normals the same), after start-up.
void usePoints(std::initializer_list<Float3> points) {
    Mesh& m = meshForWriting();
    m.vertexCount = 0;
    for (Float3 p : points) {
        m.vertexNormals[m.vertexCount] = p;
        m.vertices[m.vertexCount++] = p;
    }
    m.faceCount = 0;
}

ScreenPoint projectedAt(int vertex) {
    renderFrame(viewSettings().frame);
    return projectedVertices()[vertex].p;
}

const char* const kKnot = QUINTARRA_EXAMPLES_DIR "/torus_knot.3ds";

}  // namespace

TEST(View, ResetAfterTurnsPansAndZoomsGivesTheStartFrameToTheBit) {
    struct Case {
        const char* name;
        int f2Presses;  // 3: the lathe, whose panel the drags keep clear of
        void (*input)();
    };
    const Case cases[] = {
        {"turn, pan, wheel", 0,
         [] {
             drag(MouseButton::Left, 300, 200, 420, 260);
             drag(MouseButton::Right, 600, 300, 640, 280);
             wheel(200, 500, -3);
         }},
        {"keys, middle pan, wheel out, turn", 0,
         [] {
             press(Key::F3);
             press(Key::F3);
             drag(MouseButton::Middle, 100, 100, 90, 130);
             wheel(1000, 600, 2);
             drag(MouseButton::Left, 700, 400, 650, 420);
         }},
        {"fit, then a turn", 1,
         [] {
             press(Key::V);
             drag(MouseButton::Left, 600, 100, 600, 200);
         }},
        {"lathe: turn beside the panel, wheel over it", 3,
         [] {
             drag(MouseButton::Left, 400, 300, 500, 350);
             wheel(1000, 500, -1);
             drag(MouseButton::Right, 100, 600, 150, 650);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(kKnot);
        for (int i = 0; i < c.f2Presses; ++i) press(Key::F2);
        for (int i = 0; i < 5; ++i) advanceFrameCounter();
        const uint64_t before = frameSum();
        const ViewSettings startView = viewSettings();
        c.input();
        ASSERT_NE(frameSum(), before);
        press(Key::R);
        EXPECT_TRUE(isCounterTurnOnly(viewSettings().frame.view));
        EXPECT_EQ(viewSettings().frame.scale, startView.frame.scale);
        EXPECT_EQ(viewSettings().frame.centreX, startView.frame.centreX);
        EXPECT_EQ(viewSettings().frame.centreY, startView.frame.centreY);
        EXPECT_EQ(frameSum(), before);
    }
}

TEST(View, DragsOfNoLengthChangeNothing) {
    start(kKnot);
    press(Key::F2);  // the built-in shape, whose frames show any turn
    const uint64_t before = frameSum();
    for (MouseButton b : {MouseButton::Left, MouseButton::Right, MouseButton::Middle}) {
        handleEvent(button(EventType::ButtonDown, b, 500, 300));
        handleEvent({EventType::MouseMove, Key::Other, 500, 300});
        handleEvent(button(EventType::ButtonUp, b, 500, 300));
    }
    wheel(500, 300, 0);
    // Movements with no button held, and a drag begun in the strip above the frame.
    handleEvent({EventType::MouseMove, Key::Other, 700, 500});
    drag(MouseButton::Left, 500, 10, 700, 400);
    EXPECT_TRUE(isCounterTurnOnly(viewSettings().frame.view));
    EXPECT_EQ(viewSettings().frame.centreX, 600);
    EXPECT_EQ(viewSettings().frame.centreY, 337);
    EXPECT_EQ(frameSum(), before);
}

TEST(View, DragsTurnAboutTheScreensAxesWithThePointer) {
    start();
    setSpin(Spin::Still);
    // On the vertical axis, on the horizontal axis, and the near side (smaller z is
    // nearer).
    usePoints({{0.0f, 0.5f, 0.0f}, {0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, -0.5f}});
    const ScreenPoint vertical = projectedAt(0), horizontal = projectedAt(1),
                      nearSide = projectedAt(2);

    drag(MouseButton::Left, 400, 300, 480, 300);  // to the right
    EXPECT_EQ(projectedAt(0), vertical);
    EXPECT_NE(projectedAt(1), horizontal);
    EXPECT_GT(screenX(projectedAt(2)), screenX(nearSide));
    EXPECT_EQ(screenY(projectedAt(2)), screenY(nearSide));

    press(Key::R);
    drag(MouseButton::Left, 400, 300, 400, 250);  // upwards
    EXPECT_EQ(projectedAt(1), horizontal);
    EXPECT_NE(projectedAt(0), vertical);
    EXPECT_LT(screenY(projectedAt(2)), screenY(nearSide));
    EXPECT_EQ(screenX(projectedAt(2)), screenX(nearSide));
}

TEST(View, ThePanAndTheWheelFollowThePointerInEachView) {
    struct Case {
        const char* name;
        int f2Presses;
        bool grid;
        double columnsPerPixel, rowsPerPixel;  // frame pixels per window pixel
        platform::Rect view;                   // where the frame is shown
    };
    const Case cases[] = {
        {"single", 0, false, 1.0, 675.0 / 705.0, kFrameView},
        {"lathe", 3, false, 1.5, 675.0 / 705.0, kLatheFrameView},
        {"grid", 0, true, 4.0, 675.0 / 168.0, gridTileRect(2, ObjectSource::FileModel)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        for (int i = 0; i < c.f2Presses; ++i) press(Key::F2);
        showGrid(c.grid);
        usePoints({{0.0f, 0.0f, 0.0f}, {0.25f, -0.125f, 0.0f}});
        // The pan moves the model by the pointer's motion, in frame pixels.
        const int x = c.view.x + c.view.w / 2, y = c.view.y + c.view.h / 3;
        drag(MouseButton::Right, x, y, x + 30, y + 40);
        EXPECT_NEAR(screenX(projectedAt(0)), 600 + 30 * c.columnsPerPixel, 0.5);
        EXPECT_NEAR(screenY(projectedAt(0)), 337 + 40 * c.rowsPerPixel, 0.5);

        // The wheel keeps the frame point under the pointer where it is: put the pointer
        // on vertex 1, three notches in, one out.
        const ScreenPoint p = projectedAt(1);
        const int wx = c.view.x + int(std::lround((screenX(p) + 0.5) / c.columnsPerPixel));
        const int wy = c.view.y + int(std::lround((screenY(p) + 0.5) / c.rowsPerPixel));
        const float scale = viewSettings().frame.scale;
        wheel(wx, wy, -3);
        EXPECT_EQ(viewSettings().frame.scale, scale * 1.2f * 1.2f * 1.2f);
        wheel(wx, wy, 1);
        EXPECT_EQ(viewSettings().frame.scale, scale * 1.2f * 1.2f * 1.2f * 0.8f);
        // Within the pointer's own pixel, as many frame pixels wide as the view shrinks.
        EXPECT_NEAR(screenX(projectedAt(1)), screenX(p), 1.0 + c.columnsPerPixel);
        EXPECT_NEAR(screenY(projectedAt(1)), screenY(p), 1.0 + c.rowsPerPixel);
    }
}

TEST(View, TheWheelIsRefusedWhereTheZoomKeysAre) {
    start();
    constexpr float kMax = std::numeric_limits<float>::max();
    constexpr float kMin = std::numeric_limits<float>::min();
    setScale(kMax * 0.8f);
    wheel(600, 350, -5);  // one step, then refused
    EXPECT_EQ(viewSettings().frame.scale, kMax * 0.8f * 1.2f);
    setScale(kMin * 1.25f);
    wheel(600, 350, 4);
    EXPECT_EQ(viewSettings().frame.scale, kMin);
}

TEST(View, SpinAndUpAxisCycleAndTheSpinHoldsTheCounterWhileStill) {
    start();
    const ViewTurn& v = viewSettings().frame.view;
    EXPECT_EQ(v.spin, Spin::Tumble);
    EXPECT_EQ(v.up, UpAxis::MinusZ);
    for (Spin want : {Spin::Turntable, Spin::Still, Spin::Tumble}) {
        press(Key::S);
        EXPECT_EQ(v.spin, want);
    }
    for (UpAxis want : {UpAxis::PlusX, UpAxis::MinusX, UpAxis::PlusY, UpAxis::PlusZ, UpAxis::MinusY,
                        UpAxis::MinusZ}) {
        press(Key::U);
        EXPECT_EQ(v.up, want);
    }
    advanceFrameCounter();
    press(Key::S);
    press(Key::S);  // still
    press(Key::U);
    for (int i = 0; i < 10; ++i) advanceFrameCounter();
    EXPECT_EQ(viewSettings().frame.frameCounter, 1u);
    // R brings the view back, not the spin or the up axis.
    press(Key::R);
    EXPECT_EQ(v.spin, Spin::Still);
    EXPECT_EQ(v.up, UpAxis::PlusX);
    // M and L are no command yet.
    const ViewSettings before = viewSettings();
    press(Key::M);
    press(Key::L);
    EXPECT_EQ(std::memcmp(&before.frame.view, &v, sizeof v), 0);
}

TEST(View, FitAndTheFittedStart) {
    start();
    usePoints({{0.5f, 0.0f, 0.0f}, {0.0f, -0.25f, 0.75f}, {0.1f, 0.1f, 0.1f}});
    drag(MouseButton::Right, 600, 300, 650, 350);
    press(Key::V);
    EXPECT_EQ(viewSettings().frame.scale, float(kFitRadius / std::sqrt(0.25 * 0.25 + 0.75 * 0.75)));
    EXPECT_EQ(viewSettings().frame.centreX, 600);
    EXPECT_EQ(viewSettings().frame.centreY, 337);
    // Nothing to fit: the zoom stays.
    usePoints({{0.0f, 0.0f, 0.0f}});
    press(Key::F3);
    const float zoomed = viewSettings().frame.scale;
    press(Key::V);
    EXPECT_EQ(viewSettings().frame.scale, zoomed);
    usePoints({});
    press(Key::V);
    EXPECT_EQ(viewSettings().frame.scale, zoomed);

    // Started fitted, the start view is the fitted one, and R comes back to it.
    reset();
    ASSERT_EQ(loadModelFile(kKnot, {}), ModelFileStatus::Ok);
    setFitAtStart(true);
    prepareScene();
    const float fitted = fitScale();
    EXPECT_EQ(viewSettings().frame.scale, fitted);
    EXPECT_NE(fitted, kStartScale);
    wheel(300, 300, -2);
    press(Key::R);
    EXPECT_EQ(viewSettings().frame.scale, fitted);
}

namespace {

// The drawn pixels in the frame's outermost rows and columns.
int pixelsOnTheEdge() {
    const uint32_t* f = frameBuffer();
    int found = 0;
    for (int x = 0; x < kFrameWidth; ++x)
        found += (f[x] != 0) + (f[(kFrameHeight - 1) * kFrameWidth + x] != 0);
    for (int y = 0; y < kFrameHeight; ++y)
        found += (f[y * kFrameWidth] != 0) + (f[y * kFrameWidth + kFrameWidth - 1] != 0);
    return found;
}

}  // namespace

// Every vertex of a fitted model, in every frame of a turn, projected strictly inside the
// frame's outermost rows and columns: what the faces draw lies between their corners, so
// no drawn pixel touches the edge. The drawn pixels are checked as well on the examples.
TEST(View, AFittedModelNeverTouchesTheFramesEdgeInAWholeTurn) {
    std::vector<fs::path> files = {fs::path(QUINTARRA_EXAMPLES_DIR) / "torus_knot.3ds",
                                   fs::path(QUINTARRA_EXAMPLES_DIR) / "dense_torus.3ds"};
    const std::size_t examples = files.size();
    for (const char* folder : {QUINTARRA_CORPUS_DIR, QUINTARRA_MODELS_DIR}) {
        std::error_code error;
        for (const fs::directory_entry& e : fs::directory_iterator(folder, error)) {
            if (opensAsModel(e.path().filename().string())) files.push_back(e.path());
        }
    }
    std::sort(files.begin() + std::ptrdiff_t(examples), files.end());
    if (files.size() == examples) std::printf("no corpus beside the checkout: the examples only\n");
    int fitted = 0;
    for (std::size_t f = 0; f < files.size(); ++f) {
        const fs::path& file = files[f];
        SCOPED_TRACE(file.filename().string());
        reset();
        if (loadModelFile(file.c_str(), {}) != ModelFileStatus::Ok) continue;  // a broken one
        prepareScene();
        if (fitScale() == 0.0f) continue;  // nothing with an extent
        ++fitted;
        const bool drawn = f < examples;
        setRenderMode(drawn ? RenderMode::FlatShading : RenderMode::Points);
        press(Key::V);
        double reach = 0.0;
        for (int frame = 0; frame < 256; ++frame) {
            renderFrame(viewSettings().frame);
            for (uint32_t i = 0; i < shownCounts().vertices; ++i) {
                const ScreenPoint p = projectedVertices()[i].p;
                ASSERT_TRUE(screenX(p) > 0 && screenX(p) < kFrameWidth - 1 && screenY(p) > 0 &&
                            screenY(p) < kFrameHeight - 1)
                    << "frame " << frame << " vertex " << i << " at " << screenX(p) << ", "
                    << screenY(p);
                reach = std::max(reach, std::hypot(screenX(p) - 600.0, screenY(p) - 337.0));
            }
            if (drawn) {
                ASSERT_EQ(pixelsOnTheEdge(), 0) << "frame " << frame;
            }
            advanceFrameCounter();
        }
        // And it is a fit, not just small: some vertex comes close to the sphere.
        EXPECT_GT(reach, 0.9 * kFitRadius);
        EXPECT_LE(reach, kFitRadius + 1.0);
    }
    EXPECT_GE(fitted, int(examples));
}

// What the command line starts with is what its keys would have made of the start: the
// same frame, and but for the strip Space blackens, the same window image, to the byte.
TEST(View, StartOptionsGiveWhatTheirKeysGive) {
    TempFolder folder;
    const fs::path& dir = folder.path;
    struct Case {
        std::vector<std::string> options;
        const char* keys;
        bool sameWindow;
    };
    const std::vector<Case> cases = {
        {{"--technique", "gouraud"}, "Space,Space,Space,Space,Space", false},
        {{"--technique", "1"}, "Space,Space,Space,Space", false},
        {{"--spin", "still"}, "S,S", true},
        {{"--spin", "turntable", "--up", "+z"}, "S,U,U,U,U", true},
        {{"--up", "-X", "--view", "fit"}, "U,U,V", true},
    };
    struct Snapshot {
        std::string window, frame;
    };
    auto snapshot = [&](const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"--snapshot",  dir / "w.png", "--framebuffer",
                                         dir / "f.png", "--frames",    "7"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(kKnot);
        const ProgramRun r = run(args);
        EXPECT_EQ(r.code, 0) << r.errors;
        return Snapshot{fileBytes(dir / "w.png"), fileBytes(dir / "f.png")};
    };
    const Snapshot plain = snapshot({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options[0] + " " + c.options[1]);
        const Snapshot options = snapshot(c.options);
        const Snapshot keys = snapshot({"--keys", c.keys});
        EXPECT_TRUE(options.frame == keys.frame);
        EXPECT_EQ(options.window == keys.window, c.sameWindow);
        EXPECT_FALSE(options.frame == plain.frame);
    }
    // The preview in another technique, or with another axis up than the file's own (Z for
    // 3DS), is another picture; in Gouraud shading, its own, it is the same.
    auto thumbnail = [&](std::vector<std::string> options) {
        std::vector<std::string> args = {"--thumbnail"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {kKnot, dir / "t.png", "64"});
        const ProgramRun r = run(args);
        EXPECT_EQ(r.code, 0) << r.errors;
        return fileBytes(dir / "t.png");
    };
    const std::string preview = thumbnail({});
    EXPECT_TRUE(thumbnail({"--technique", "2"}) == preview);
    EXPECT_FALSE(thumbnail({"--technique", "flat"}) == preview);
    EXPECT_TRUE(thumbnail({"--up", "Z"}) == preview);
    EXPECT_FALSE(thumbnail({"--up", "-Z"}) == preview);
}
