/*
 * Feeds events to the program's event handler without a window and reads the result back from the
 * state it changes: view settings, mesh, lights, maps and the lathe's control points. That state
 * is shared by the whole process, so the fixture resets it before each test. Within a test the
 * order of events matters, because each works on what the one before left. Where the picture
 * itself counts, a frame is rendered and its pixels are compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "app/commands.h"
#include "app/reset.h"
#include "app/settings.h"
#include "app/startup.h"
#include "lathe/panel.h"
#include "pipeline/frame.h"
#include "raster/raster.h"
#include "scene/mesh.h"
#include "shading/lights.h"
#include "shading/texture.h"

using platform::Event;
using platform::EventType;
using platform::Key;

namespace {

// A key press at position 0, 0.
Event key(Key k) {
    return {EventType::KeyDown, k, 0, 0};
}

// A fresh program state with an empty model, as the headless modes start without one.
class Commands : public ::testing::Test {
   protected:
    // reset() has to come first, since prepareScene() sets the scene up on the state it leaves.
    // Afterwards the source is the file model, with no vertices.
    void SetUp() override {
        reset();
        prepareScene();
    }
};

}  // namespace

TEST_F(Commands, SpaceCyclesTheFourteenModes) {
    // A reference to the live settings, not a copy, so each check below sees the effect of the
    // latest event.
    const FrameParams& s = viewSettings().frame;
    EXPECT_EQ(s.mode, RenderMode::TexturedLineEnvironment);
    for (int i = 0; i < 2; ++i) handleEvent(key(Key::Space));
    EXPECT_EQ(s.mode, RenderMode::SimpleLine);
    handleEvent(key(Key::Space));
    EXPECT_EQ(s.mode, RenderMode::Points);
    for (int i = 0; i < 11; ++i) handleEvent(key(Key::Space));  // fourteen in all
    EXPECT_EQ(s.mode, RenderMode::TexturedLineEnvironment);
}

TEST_F(Commands, TrailAndZoom) {
    const FrameParams& s = viewSettings().frame;
    handleEvent(key(Key::F1));
    EXPECT_TRUE(s.trail);
    handleEvent(key(Key::F1));
    EXPECT_FALSE(s.trail);

    EXPECT_EQ(s.scale, 337.0f);
    handleEvent(key(Key::F3));
    handleEvent(key(Key::F4));
    // Two roundings to float: neither 323.52 nor 337.
    EXPECT_EQ(s.scale, 323.52002f);
    // The expected product is rounded in the same order as the presses: first 337 * 1.2, then that
    // times 0.8. Another order could end on a neighbouring float.
    EXPECT_EQ(std::bit_cast<uint32_t>(s.scale), std::bit_cast<uint32_t>(337.0f * 1.2f * 0.8f));
    // The keypad keys must use the same factors as F3 and F4, and go on from the scale reached so
    // far.
    handleEvent(key(Key::KeypadPlus));
    handleEvent(key(Key::KeypadMinus));
    EXPECT_EQ(s.scale, 323.52002f * 1.2f * 0.8f);
}

TEST_F(Commands, UpAndUnknownKeysChangeNothingAndEscapeOrCloseQuit) {
    // A copy this time, because it has to keep the old values while the events are handled.
    ViewSettings before = viewSettings();
    EXPECT_EQ(handleEvent(key(Key::Up)), EventResult::Continue);
    EXPECT_EQ(handleEvent(key(Key::Other)), EventResult::Continue);
    // Comparing the whole struct as bytes covers every field, also ones added later.
    EXPECT_EQ(std::memcmp(&before, &viewSettings(), sizeof before), 0);
    // Quitting is only reported through the result; the caller has to act on it.
    EXPECT_EQ(handleEvent(key(Key::Escape)), EventResult::Quit);
    EXPECT_EQ(handleEvent({EventType::Close, Key::Other, 0, 0}), EventResult::Quit);
}

// Four presses go once round: file, built-in shape, tetrahedron, lathe, file. Each press also
// replaces the mesh, so the vertex count shows whether the new source was really built.
TEST_F(Commands, F2CyclesTheSourcesBackToTheFile) {
    const ViewSettings& s = viewSettings();
    handleEvent(key(Key::F2));
    EXPECT_EQ(s.objectSource, ObjectSource::BuiltInShape);
    EXPECT_EQ(mesh().vertexCount, 76);
    EXPECT_EQ(mesh().faceCount, 108);
    handleEvent(key(Key::F2));
    EXPECT_EQ(s.objectSource, ObjectSource::Tetrahedron);
    EXPECT_EQ(mesh().vertexCount, 4);
    handleEvent(key(Key::F2));
    EXPECT_EQ(s.objectSource, ObjectSource::Lathe);
    handleEvent(key(Key::F2));
    EXPECT_EQ(s.objectSource, ObjectSource::FileModel);
    EXPECT_EQ(mesh().vertexCount, 0);  // the empty model, parsed again
    EXPECT_EQ(mesh().faceCount, 0);
}

TEST_F(Commands, TogglesFlipAndRebuild) {
    const ViewSettings& s = viewSettings();
    handleEvent(key(Key::F5));
    EXPECT_EQ(s.sphericalUV, 1);
    handleEvent(key(Key::F6));
    EXPECT_EQ(s.heightFromTexture, 1);
    handleEvent(key(Key::F7));
    EXPECT_EQ(s.wireframeTexture, 1);
    // A second press must bring each flag back to 0. All three are on at this point, so no key may
    // depend on the others being off.
    for (Key k : {Key::F5, Key::F6, Key::F7}) handleEvent(key(k));
    EXPECT_EQ(s.sphericalUV, 0);
    EXPECT_EQ(s.heightFromTexture, 0);
    EXPECT_EQ(s.wireframeTexture, 0);
}

TEST_F(Commands, F7MakesANewNoiseHeightMap) {
    // A copy, as heightMap() points at the one array that F7 fills anew. F6 has not been pressed,
    // so the heights come from noise and not from the texture.
    std::vector<uint8_t> before(heightMap(), heightMap() + 512 * 512);
    handleEvent(key(Key::F7));
    std::vector<uint8_t> after(heightMap(), heightMap() + 512 * 512);
    EXPECT_NE(before, after);  // the generator runs on
}

TEST_F(Commands, TabChangesTheLightsAndNothingElse) {
    // Makes the lights that Tab draws the same on every run, so the comparison below cannot depend
    // on chance.
    useFixedSeeds(1234);
    std::vector<uint32_t> textureBefore(texture(), texture() + 512 * 512);
    std::vector<uint8_t> heightsBefore(heightMap(), heightMap() + 512 * 512);
    Light lightsBefore[kLightCount];
    std::memcpy(lightsBefore, lights(), sizeof lightsBefore);
    handleEvent(key(Key::Tab));
    EXPECT_NE(std::memcmp(lightsBefore, lights(), sizeof lightsBefore), 0);
    EXPECT_EQ(textureBefore, std::vector<uint32_t>(texture(), texture() + 512 * 512));
    EXPECT_EQ(heightsBefore, std::vector<uint8_t>(heightMap(), heightMap() + 512 * 512));
    // The lights change, but their shininess must be 5 for each of them whatever is drawn.
    for (int i = 0; i < kLightCount; ++i) EXPECT_EQ(lights()[i].shininess, 5);
}

TEST_F(Commands, FixedSeedsRepeatTheSameLights) {
    useFixedSeeds(77);
    handleEvent(key(Key::Tab));
    Light first[kLightCount];
    std::memcpy(first, lights(), sizeof first);
    // Setting the seeds again is what makes the second Tab repeat the first; two presses in a row
    // after one call are not promised to match.
    useFixedSeeds(77);
    handleEvent(key(Key::Tab));
    EXPECT_EQ(std::memcmp(first, lights(), sizeof first), 0);
}

TEST_F(Commands, DragMovesTheMarkedPointAndReleaseEndsIt) {
    handleEvent(key(Key::F2));
    handleEvent(key(Key::F2));
    handleEvent(key(Key::F2));  // the lathe: its panel is drawn
    ASSERT_EQ(viewSettings().objectSource, ObjectSource::Lathe);
    // A control point is one packed value in panel coordinates; panelX and panelY take it apart.
    // The panel's corner lies at 800, 305 in the window, so these are added to get a mouse
    // position.
    PanelPoint p3 = controlPoints()[3];
    int x = 800 + panelX(p3) - 3, y = 305 + panelY(p3);  // inside its marker, left of it
    // The lathe's surface has 380 vertices. They are copied because the drag rebuilds them in
    // place.
    std::vector<Float3> surfaceBefore(mesh().vertices, mesh().vertices + 380);
    handleEvent({EventType::ButtonDown, Key::Other, x, y});
    // The mouse at 1000, 605 is 200, 300 inside the panel, and the point goes exactly there: the 3
    // pixels between press and point are not kept as an offset.
    handleEvent({EventType::MouseMove, Key::Other, 800 + 200, 305 + 300});
    EXPECT_EQ(controlPoints()[3], packPanelPoint(200, 300));
    EXPECT_EQ(mesh().vertexCount, 380);
    // The surface was rebuilt from the moved profile.
    EXPECT_NE(std::memcmp(surfaceBefore.data(), mesh().vertices, 380 * sizeof(Float3)), 0);

    // Left of the panel, above it, or beyond the window: the point stays.
    for (auto [mx, my] : {std::pair{799, 400}, {900, 304}, {1300, 400}, {900, 800}}) {
        // The button is still down here, so only the position can stop the point from moving. 799
        // and 304 are one pixel outside the panel; 1300 and 800 are beyond the 1200 x 705 window.
        handleEvent({EventType::MouseMove, Key::Other, mx, my});
        EXPECT_EQ(controlPoints()[3], packPanelPoint(200, 300));
    }
    // A release far from the panel must end the drag too; otherwise the next move, which is inside
    // the panel, would take the point along.
    handleEvent({EventType::ButtonUp, Key::Other, 0, 0});
    handleEvent({EventType::MouseMove, Key::Other, 800 + 100, 305 + 100});
    EXPECT_EQ(controlPoints()[3], packPanelPoint(200, 300));
}

namespace {

Event mouse(EventType type, int x, int y) {
    return {type, Key::Other, x, y};
}

// The four control points and the two axis points in one list, so one comparison shows that none
// of the six has moved.
std::vector<PanelPoint> panelPoints() {
    std::vector<PanelPoint> points(controlPoints(), controlPoints() + 4);
    points.insert(points.end(), axisPoints(), axisPoints() + 2);
    return points;
}

// Returns a copy, because the next renderFrame draws into the same buffer.
std::vector<uint32_t> renderedFrame() {
    renderFrame(viewSettings().frame);
    return {frameBuffer(), frameBuffer() + kFramePixels};
}

// Where control point 3's marker is drawn, in client coordinates.
std::pair<int, int> markerOfPoint3() {
    PanelPoint p = controlPoints()[3];
    return {800 + panelX(p) - 3, 305 + panelY(p)};
}

}  // namespace

TEST_F(Commands, MouseOverThePanelAreaMovesNoPointWhileTheLatheIsHidden) {
    // The sources reached by F2 presses: before the panel was ever drawn (it reads marker 0
    // everywhere) and after, over a marker that would be dragged on the lathe. The drag
    // turns the model instead; the mesh stays the source's own.
    struct Case {
        int f2Presses;
        ObjectSource source;
        bool overMarker;
    };
    // The lathe is the third source, so it is passed on the way to 4 and 5 presses but not to 0, 1
    // and 2. Three presses are left out, since the lathe is then shown and a drag may move its
    // points.
    for (Case c : {Case{0, ObjectSource::FileModel, false},
                   {1, ObjectSource::BuiltInShape, false},
                   {2, ObjectSource::Tetrahedron, false},
                   {4, ObjectSource::FileModel, true},
                   {5, ObjectSource::BuiltInShape, true}}) {
        SCOPED_TRACE(c.f2Presses);
        // The fixture resets once per test, not per case. Without this the presses and the turned
        // view of one case would carry over into the next.
        reset();
        prepareScene();
        for (int i = 0; i < c.f2Presses; ++i) handleEvent(key(Key::F2));
        ASSERT_EQ(viewSettings().objectSource, c.source);
        auto [x, y] = c.overMarker ? markerOfPoint3() : std::pair{1000, 500};
        const std::vector<PanelPoint> pointsBefore = panelPoints();
        const std::vector<Float3> verticesBefore(mesh().vertices,
                                                 mesh().vertices + mesh().vertexCount);

        handleEvent(mouse(EventType::ButtonDown, x, y));
        handleEvent(mouse(EventType::MouseMove, x + 10, y + 10));
        handleEvent(mouse(EventType::MouseMove, 1100, 600));
        handleEvent(mouse(EventType::ButtonUp, 1100, 600));

        EXPECT_EQ(viewSettings().objectSource, c.source);
        EXPECT_EQ(panelPoints(), pointsBefore);
        // The counts must agree before the bytes are compared, or the comparison could read past
        // the shorter list. With the empty file model there is nothing to compare.
        ASSERT_EQ(mesh().vertexCount, verticesBefore.size());
        if (!verticesBefore.empty()) {
            EXPECT_EQ(std::memcmp(verticesBefore.data(), mesh().vertices,
                                  verticesBefore.size() * sizeof(Float3)),
                      0);
        }
        // Shows that the drag did reach the program: the model was turned, so the points did not
        // stay put merely because the events were ignored.
        EXPECT_FALSE(isIdentity(viewSettings().frame.view.user));
    }
}

TEST_F(Commands, ADragKeepsItsPointWhileAnotherSourceIsShownAndAnyReleaseEndsIt) {
    for (int i = 0; i < 3; ++i) handleEvent(key(Key::F2));
    ASSERT_EQ(viewSettings().objectSource, ObjectSource::Lathe);
    auto [x, y] = markerOfPoint3();
    handleEvent(mouse(EventType::ButtonDown, x, y));
    handleEvent(mouse(EventType::MouseMove, 800 + 200, 305 + 300));
    ASSERT_EQ(controlPoints()[3], packPanelPoint(200, 300));
    const std::vector<PanelPoint> dragged = panelPoints();

    // One press leaves the lathe for the file and three more come back to it. The two moves in
    // between fall inside the panel's area, where they would shift the point if the lathe were
    // shown.
    handleEvent(key(Key::F2));  // the file, with the button still held
    handleEvent(mouse(EventType::MouseMove, 800 + 50, 305 + 60));
    handleEvent(mouse(EventType::MouseMove, 800 + 120, 305 + 10));
    for (int i = 0; i < 3; ++i) handleEvent(key(Key::F2));
    ASSERT_EQ(viewSettings().objectSource, ObjectSource::Lathe);
    EXPECT_EQ(panelPoints(), dragged);

    // Back on the lathe the held button still drags; released while the file is shown,
    // the drag is over when the lathe returns.
    handleEvent(mouse(EventType::MouseMove, 800 + 210, 305 + 310));
    // No new press was needed: the drag begun before the switch still holds the same point.
    EXPECT_EQ(controlPoints()[3], packPanelPoint(210, 310));
    handleEvent(key(Key::F2));
    // Released outside the panel and with the lathe hidden. If this were missed, the move after
    // the lathe returns would take the point to 20, 30.
    handleEvent(mouse(EventType::ButtonUp, 10, 10));
    for (int i = 0; i < 3; ++i) handleEvent(key(Key::F2));
    handleEvent(mouse(EventType::MouseMove, 800 + 20, 305 + 30));
    EXPECT_EQ(controlPoints()[3], packPanelPoint(210, 310));
}

TEST_F(Commands, ZoomRefusesAStepPastTheFiniteNormalFloats) {
    constexpr float kMin = std::numeric_limits<float>::min();
    constexpr float kMax = std::numeric_limits<float>::max();
    struct Case {
        float scale;
        Key key;
        float expected;
    };
    // A step whose result would be subnormal or infinite leaves the scale as it was; every other
    // step is taken as usual. So kMax * 0.8 can still grow by 1.2, since 0.96 of the maximum is
    // finite.
    for (Case c : {
             Case{kMin, Key::F4, kMin},               // would be subnormal
             {kMin * 1.25f, Key::KeypadMinus, kMin},  // rounds to the smallest normal
             {kMin, Key::F3, kMin * 1.2f},            // up from there always works
             {kMax, Key::F3, kMax},                   // would be infinite
             {kMax * 0.8f, Key::KeypadPlus, kMax * 0.8f * 1.2f},
             {kMax, Key::F4, kMax * 0.8f},
         }) {
        SCOPED_TRACE(c.scale);
        setScale(c.scale);
        handleEvent(key(c.key));
        EXPECT_EQ(std::bit_cast<uint32_t>(viewSettings().frame.scale),
                  std::bit_cast<uint32_t>(c.expected));
    }
}

TEST_F(Commands, EveryZoomCanBeUndoneAndShowsTheModelAgain) {
    // The file model is empty here and would draw nothing, so a shape is needed to see whether the
    // picture comes back.
    handleEvent(key(Key::F2));  // the built-in shape
    const std::vector<uint32_t> start = renderedFrame();
    const auto drawn = [](const std::vector<uint32_t>& frame) {
        return std::count_if(frame.begin(), frame.end(), [](uint32_t p) { return p != 0; });
    };
    // Makes sure there is a real picture to compare with; against an almost empty frame the last
    // check would mean little.
    ASSERT_GT(drawn(start), 1000);
    // Far past either end of the floats, then back: 1.2 does not undo 0.8 exactly, so the
    // way back takes about 1.22 presses per press out.
    struct Case {
        Key out, back;
        int maxPressesBack;
    };
    // From a scale of 337 about 417 presses of F4 reach the smallest normal float, so 500 run into
    // the limit; the way back takes about 511 of F3. In the other direction about 454 presses
    // reach the top and about 372 lead back. Both stay below 600.
    for (Case c : {Case{Key::F4, Key::F3, 600}, {Key::F3, Key::F4, 600}}) {
        setScale(kStartScale);
        for (int i = 0; i < 500; ++i) {
            handleEvent(key(c.out));
            // Fails for zero, subnormal, infinite and NaN scales, from which multiplying might
            // never lead back.
            ASSERT_TRUE(std::isnormal(viewSettings().frame.scale)) << i;
        }
        int presses = 0;
        // The side to compare depends on the direction: coming back up, the scale is too small
        // until it reaches the start, and coming down it is too large.
        auto farFromStart = [&] {
            float s = viewSettings().frame.scale;
            return c.back == Key::F3 ? s < kStartScale : s > kStartScale;
        };
        // The bound of 1000 ends the loop even if the scale is stuck and would never reach the
        // start.
        while (farFromStart() && presses < 1000) {
            handleEvent(key(c.back));
            ++presses;
        }
        EXPECT_LE(presses, c.maxPressesBack);
        // The way back stops at or just past the start scale, not exactly on it. Coming down, the
        // model may end up to a fifth smaller, so half of the first pixel count is asked for
        // rather than the same frame.
        EXPECT_GT(drawn(renderedFrame()), drawn(start) / 2);
    }
}
