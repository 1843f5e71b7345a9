// Welding and fitting into the store, and what the app does with fitted and dropped
// models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/model_file.h"
#include "app/reset.h"
#include "app/settings.h"
#include "app/startup.h"
#include "import/fit.h"
#include "pipeline/frame.h"
#include "raster/raster.h"
#include "scene/mesh.h"
#include "tests/model_info_text.h"
#include "tests/shown_model.h"

namespace {

// A wavy n x n grid of quads: 2 n^2 triangles over (n + 1)^2 vertices.
void makeGrid(int n, std::vector<Float3>& positions, std::vector<uint32_t>& triangles) {
    positions.clear();
    triangles.clear();
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const float x = float(i) / float(n), y = float(j) / float(n);
            // The sine wave keeps z within 0.05 either side of zero, so the grid is curved while x
            // and y still span exactly 0 to 1.
            positions.push_back({x, y, 0.05f * std::sin(6.0f * x) * std::cos(5.0f * y)});
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // Vertices were pushed row by row, n + 1 to a row, so adding n + 1 moves up one row.
            // With n = 64, i = 2, j = 1: a = 67, b = 68, c = 132, d = 133.
            const uint32_t a = uint32_t(j * (n + 1) + i), b = a + 1, c = a + uint32_t(n) + 1,
                           d = c + 1;
            // Both triangles share the diagonal a-d and turn the same way round.
            triangles.insert(triangles.end(), {a, b, d, a, d, c});
        }
    }
}

// Axis-aligned bounds, compared before and after fitting to show that the model kept its size.
struct Box {
    Float3 lo, hi;
};

// Grows from the first point, so `p` must not be empty.
Box boxOf(const std::vector<Float3>& p) {
    Box b{p[0], p[0]};
    for (const Float3& v : p) {
        b.lo = {std::min(b.lo.x, v.x), std::min(b.lo.y, v.y), std::min(b.lo.z, v.z)};
        b.hi = {std::max(b.hi.x, v.x), std::max(b.hi.y, v.y), std::max(b.hi.z, v.z)};
    }
    return b;
}

// ASSERT_LT returns from this helper only, so a bad corner fails the test but the caller goes on.
// It stops at the first bad corner instead of reporting thousands.
void expectWithinStore(const std::vector<Float3>& positions,
                       const std::vector<uint32_t>& triangles) {
    EXPECT_LE(positions.size(), std::size_t(kMaxVertices));
    EXPECT_LE(triangles.size() / 3, std::size_t(kMaxFaces));
    EXPECT_GT(triangles.size(), 0u);
    for (uint32_t c : triangles) ASSERT_LT(c, positions.size());
}

}  // namespace

// Positions 2 and 3 equal 0 and 1, so the second triangle turns into a repeat of the first and is
// still kept. The third uses the NaN corner and goes, which is the 1 returned. Position 5 is the
// third distinct one seen and gets index 2.
TEST(Weld, MergesEqualPositionsInFirstSeenOrderAndDropsNonFiniteCorners) {
    const float nan = std::nanf("");
    std::vector<Float3> p = {{0, 0, 0}, {1, 0, 0},   {-0.0f, 0, 0},
                             {1, 0, 0}, {nan, 0, 0}, {0, 1, 0}};
    std::vector<uint32_t> t = {0, 1, 5, 2, 3, 5, 4, 1, 5};
    EXPECT_EQ(weldPositions(p, t), 1u);
    ASSERT_EQ(p.size(), 3u);
    // -0.0f and 0.0f compare equal, so only the sign bit shows that the merged corner holds the
    // positive zero seen first.
    EXPECT_EQ(std::signbit(p[0].x), false);
    EXPECT_EQ(t, (std::vector<uint32_t>{0, 1, 2, 0, 1, 2}));
}

TEST(Fit, AModelWithinTheStoreIsNotTouched) {
    std::vector<Float3> p;
    std::vector<uint32_t> t;
    makeGrid(64, p, t);      // 8,192 faces, 4,225 vertices
    p.push_back({5, 5, 5});  // unused, and still kept: nothing is touched
    const std::vector<Float3> p0 = p;
    const std::vector<uint32_t> t0 = t;
    const FitReport r = fitModel(p, t);
    EXPECT_FALSE(r.fitted);
    EXPECT_EQ(t, t0);
    // Compares bytes, so even a zero that changed sign would count as a touched position.
    EXPECT_EQ(std::memcmp(p.data(), p0.data(), p.size() * sizeof(Float3)), 0);
}

// The model store's limit as the fit's: a model of exactly 4,194,304 faces stays whole, one
// of a face more is fitted within it.
TEST(Fit, AtTheModelStoresLimitAModelStaysWholeAndOnePastItIsFitted) {
    std::vector<Float3> p;
    std::vector<uint32_t> t;
    // The loop below adds the 896 triangles still needed to reach 4,194,304. Each repeats the
    // grid's first triangle (1450 is the corner diagonally across from vertex 0), so no vertex is
    // added.
    makeGrid(1448, p, t);  // 4,193,408 faces over 2,099,601 vertices
    while (t.size() / 3 < kMaxModelFaces) t.insert(t.end(), {0, 1, 1450});
    // fitModel works on the lists it is given, so the first call gets copies and `p` and `t` stay
    // as built for the call that goes one face over.
    std::vector<uint32_t> atLimit = t;
    std::vector<Float3> positions = p;
    EXPECT_FALSE(fitModel(positions, atLimit, kMaxModelVertices, kMaxModelFaces).fitted);
    EXPECT_EQ(atLimit.size(), 3 * std::size_t(kMaxModelFaces));

    t.insert(t.end(), {0, 1, 1450});
    const FitReport r = fitModel(p, t, kMaxModelVertices, kMaxModelFaces);
    EXPECT_TRUE(r.fitted);
    EXPECT_EQ(r.facesBefore, kMaxModelFaces + 1);
    EXPECT_LE(t.size() / 3, std::size_t(kMaxModelFaces));
    EXPECT_GT(t.size() / 3, std::size_t(kMaxModelFaces) * 9 / 10);  // a fit, not a cut
    for (uint32_t c : t) ASSERT_LT(c, p.size());
}

TEST(Fit, LargeModelsFitTheStoreAndKeepTheirExtent) {
    struct Case {
        const char* name;
        int grid;
        bool soup;  // every triangle its own three vertices: the simplifier cannot join them
    };
    // The grids have 45,000 faces over 22,801 vertices, and 8,450 over 4,356. The soup has only
    // 7,200 faces, fewer than the untouched model above, but 21,600 vertices once its corners are
    // split, so its vertices are what must be reduced.
    for (const Case c :
         {Case{"grid", 150, false}, Case{"just over", 65, false}, Case{"soup", 60, true}}) {
        SCOPED_TRACE(c.name);
        std::vector<Float3> p;
        std::vector<uint32_t> t;
        makeGrid(c.grid, p, t);
        if (c.soup) {
            std::vector<Float3> loose;
            // Corner k becomes index k with its own copy of the position. The old positions are
            // still read here, so the swap has to wait until the loop ends.
            for (uint32_t& corner : t) {
                loose.push_back(p[corner]);
                corner = uint32_t(loose.size() - 1);
            }
            p.swap(loose);
        }
        // Taken before fitModel, which changes `p` in place.
        const Box before = boxOf(p);
        const FitReport r = fitModel(p, t);
        EXPECT_TRUE(r.fitted);
        expectWithinStore(p, t);
        EXPECT_EQ(r.facesAfter, t.size() / 3);
        EXPECT_EQ(r.verticesAfter, p.size());
        const Box after = boxOf(p);
        // The grid is 1 by 1, so each side may move by about 0.01. Only x and y are checked; the
        // low wave in z is left out.
        const float extent = std::max(before.hi.x - before.lo.x, before.hi.y - before.lo.y);
        for (float d : {after.lo.x - before.lo.x, after.lo.y - before.lo.y,
                        before.hi.x - after.hi.x, before.hi.y - after.hi.y}) {
            EXPECT_LE(std::fabs(d), 0.01f * extent);
        }
        if (!c.soup) {
            EXPECT_LE(r.relativeError, 0.01f);
        }
    }
}

namespace {

const std::filesystem::path kModels = QUINTARRA_MODELS_DIR;
const std::filesystem::path k3ds = QUINTARRA_CORPUS_DIR;

// Both folders must be there, since one test compares a model from each. A missing folder gives
// false rather than an exception, and the tests then skip.
bool haveCorpus() {
    return std::filesystem::is_directory(kModels) && std::filesystem::is_directory(k3ds);
}

// Loads a model as the demo does and prepares the scene from it.
void start(const std::filesystem::path& model, bool fit = false) {
    // Starts from the same state whatever an earlier test or an earlier call in the same test left
    // behind.
    reset();
    ASSERT_EQ(loadModelFile(model.c_str(), {fit}), ModelFileStatus::Ok) << model;
    prepareScene();
}

std::vector<uint32_t> frameAt(RenderMode mode, uint32_t frame) {
    // A copy, so drawing another mode or frame here leaves the view settings as they are.
    FrameParams p = viewSettings().frame;
    p.mode = mode;
    p.frameCounter = frame;
    renderFrame(p);
    const uint32_t* f = frameBuffer();
    // Two pointers cannot be uint32_t elements, so the braces pick the range constructor. The
    // pixels are copied and stay valid after the next renderFrame.
    return {f, f + kFrameWidth * kFrameHeight};
}

}  // namespace

// The same mesh saved as OBJ and as 3DS: the same positions and triangles, so the same
// frames except around the two corners the 3DS file keeps twice (welded from the OBJ),
// whose vertex normals differ.
TEST(ImportCorpusFrames, SuzanneFromObjDrawsAs3dsInEveryTechnique) {
    if (!haveCorpus()) GTEST_SKIP() << "no corpus";
    constexpr uint32_t kFrames[] = {0, 40, 200};
    // Filled mode by mode with the frames inside, three entries to a mode: mode 2 at frame 40 is
    // entry 2 * 3 + 1 = 7. The second pass must loop in the same order, because `k` just counts
    // up.
    std::vector<std::vector<uint32_t>> reference;
    start(k3ds / "h_suzanne.3ds");
    for (int m = 0; m < kRenderModeCount; ++m)
        for (uint32_t f : kFrames) reference.push_back(frameAt(RenderMode(m), f));
    start(kModels / "c_suzanne.obj");
    std::size_t k = 0;
    for (int m = 0; m < kRenderModeCount; ++m) {
        for (uint32_t f : kFrames) {
            const std::vector<uint32_t> frame = frameAt(RenderMode(m), f);
            std::size_t differ = 0;
            for (std::size_t i = 0; i < frame.size(); ++i) differ += frame[i] != reference[k][i];
            ++k;
            // Measured: at most 4,950 of the 810,000 pixels (0.6%), in flat shading.
            EXPECT_LE(differ, frame.size() / 100) << "mode " << m << " frame " << f;
        }
    }
    reset();
}

TEST(ImportCorpusFrames, FitOpensA3dsModelWholeAndF2BringsTheFittedListsBack) {
    if (!haveCorpus()) GTEST_SKIP() << "no corpus";
    start(k3ds / "h_ferrari40.3ds");
    // Kept as a number, because the second start loads the store again.
    const int facesCut = mesh().faceCount;
    start(k3ds / "h_ferrari40.3ds", true);
    // A reference to the live store, so the checks after the key presses see what F2 brought back;
    // `copy` holds the fitted lists to compare with.
    const Mesh& m = mesh();
    EXPECT_LE(m.faceCount, kMaxFaces);
    EXPECT_LE(m.vertexCount, kMaxVertices);
    auto copy = std::make_unique<Mesh>(m);
    // The load without fitting filled the store to its last face, so the file really is too large
    // for it.
    EXPECT_EQ(facesCut, kMaxFaces);
    const std::string info = modelFileInfoText();
    // Every face of the file before, the store's after, and the simplifier's error.
    const std::size_t fitAt = info.rfind("\nfit ") + 1;
    // The line is cut out with its newline, which the ends_with check needs. Without a fit line,
    // npos + 1 wraps to 0, the text's first line is taken instead, and starts_with fails and
    // prints it.
    const std::string fitLine = info.substr(fitAt, info.find('\n', fitAt) + 1 - fitAt);
    EXPECT_TRUE(fitLine.starts_with("fit faces 44835 " + std::to_string(m.faceCount) +
                                    " vertices 26328 " + std::to_string(m.vertexCount) + " error "))
        << fitLine;
    EXPECT_TRUE(fitLine.ends_with(" method simplify\n")) << fitLine;
    // Four presses go once round the object sources and end at the file again.
    for (int i = 0; i < 4; ++i) handleEvent({platform::EventType::KeyDown, platform::Key::F2});
    EXPECT_EQ(viewSettings().objectSource, ObjectSource::FileModel);
    EXPECT_EQ(m.faceCount, copy->faceCount);
    EXPECT_EQ(std::memcmp(m.vertices, copy->vertices, sizeof(Float3) * m.vertexCount), 0);
    EXPECT_EQ(std::memcmp(m.faces, copy->faces, sizeof(Face) * m.faceCount), 0);
    reset();
}

TEST(ImportCorpusFrames, ADroppedModelReplacesTheShownOneAndABrokenDropChangesNothing) {
    if (!haveCorpus()) GTEST_SKIP() << "no corpus";
    start(k3ds / "h_suzanne.3ds");
    const ViewSettings& s = viewSettings();
    handleEvent({platform::EventType::KeyDown, platform::Key::Space});
    handleEvent({platform::EventType::KeyDown, platform::Key::F2});  // the built-in shape
    // Read after both key presses, so the later comparison shows what the drop alone does to the
    // mode.
    const RenderMode mode = s.frame.mode;

    platform::Event drop{platform::EventType::Drop};
    const std::string good = (kModels / "c_cow.obj").string();
    // The event holds a bare pointer into `good`, so the string must live until handleEvent
    // returns; a temporary would leave it dangling.
    drop.path = good.c_str();
    handleEvent(drop);
    EXPECT_EQ(s.objectSource, ObjectSource::FileModel);
    EXPECT_EQ(s.frame.mode, mode);
    const ShownModel shown = shownModel();
    EXPECT_EQ(shown.store, ShownStore::Model);
    EXPECT_EQ(shown.faces.size(), 5804u);

    const std::string broken = (kModels / "broken_truncated.glb").string();
    drop.path = broken.c_str();
    handleEvent(drop);  // headless: the message goes to stderr
    const ShownModel after = shownModel();
    EXPECT_EQ(after.store, ShownStore::Model);
    // ASSERT, not EXPECT: with fewer faces after the drop, the memcmp below would read past the
    // end.
    ASSERT_EQ(after.faces.size(), shown.faces.size());
    EXPECT_EQ(
        std::memcmp(after.faces.data(), shown.faces.data(), sizeof(ModelFace) * shown.faces.size()),
        0);
    handleEvent({platform::EventType::KeyDown, platform::Key::F2});
    EXPECT_EQ(shownStore(), ShownStore::Fixed);  // the built-in shape
    // With the press above, these three complete the round of four back to the file.
    handleEvent({platform::EventType::KeyDown, platform::Key::F2});
    handleEvent({platform::EventType::KeyDown, platform::Key::F2});
    handleEvent({platform::EventType::KeyDown, platform::Key::F2});
    EXPECT_EQ(shownModel().faces.size(), 5804u);  // the cow is still the file source
    reset();
}
