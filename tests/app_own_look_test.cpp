// M, the model's own look: material colours and images in the texture technique, read from
// imported files and from 3DS files, with a missing or broken image falling back to the
// colour; the frames of every technique back to the bit once M is off, and the shading of
// those that do not read the texture unchanged while it is on. L, the neutral lights.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/model_file.h"
#include "app/own_look.h"
#include "app/reset.h"
#include "app/settings.h"
#include "app/startup.h"
#include "export/png_writer.h"
#include "import/image_decode.h"
#include "pipeline/frame_testing.h"
#include "program_run.h"
#include "raster/raster.h"
#include "scene/mesh.h"
#include "shading/lightmaps.h"
#include "shading/texture.h"
#include "temp_folder.h"
#include "tools/model_writer.h"

namespace fs = std::filesystem;
using platform::Key;

namespace {

constexpr uint32_t kRgb = 0x00FFFFFFu;
constexpr uint32_t kRed = 0x00FF0000u, kGreen = 0x0000FF00u, kBlue = 0x000000FFu;
constexpr uint32_t kWhite = 0x00FFFFFFu;

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

// A 2 x 2 image: red and green on top, blue and white below.
void writeQuarters(const fs::path& path) {
    const uint32_t quarters[4] = {kRed, kGreen, kBlue, kWhite};
    ASSERT_TRUE(writePng(path.c_str(), quarters, 2, 2, 2));
}

// The model at `path` shown as the file source, M on or off, at frame 0 (no turn).
bool show(const fs::path& path, bool ownLook) {
    reset();
    if (loadModelFile(path.c_str(), {}) != ModelFileStatus::Ok) return false;
    setOwnLook(ownLook);
    prepareScene();
    return true;
}

void drawFrame(RenderMode mode) {
    FrameParams params = viewSettings().frame;
    params.mode = mode;
    params.frameCounter = 0;
    renderFrame(params);
}

struct Point {
    double x, y;
};

Point screenOf(uint32_t vertex) {
    const ScreenPoint p = projectedVertices()[vertex].p;
    return {double(screenX(p)), double(screenY(p))};
}

template <typename Store>
ModelFace faceOf(const Store& m, uint32_t f) {
    return {m.faces[f].a, m.faces[f].b, m.faces[f].c};
}

// The shown face's corners.
ModelFace shownFace(uint32_t f) {
    return shownStore() == ShownStore::Model ? faceOf(modelStore(), f) : faceOf(mesh(), f);
}

// The frame's colours at the pixels at least `margin` inside face f's projection.
std::vector<uint32_t> pixelsInside(uint32_t f, double margin = 2.0) {
    const ModelFace face = shownFace(f);
    const Point p[3] = {screenOf(face.a), screenOf(face.b), screenOf(face.c)};
    const double area =
        (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    std::vector<uint32_t> out;
    if (std::abs(area) < 1.0) return out;
    const double sign = area > 0 ? 1.0 : -1.0;
    const int x0 = int(std::min({p[0].x, p[1].x, p[2].x})),
              x1 = int(std::max({p[0].x, p[1].x, p[2].x}));
    const int y0 = int(std::min({p[0].y, p[1].y, p[2].y})),
              y1 = int(std::max({p[0].y, p[1].y, p[2].y}));
    for (int y = std::max(y0, 0); y <= std::min(y1, kFrameHeight - 1); ++y) {
        for (int x = std::max(x0, 0); x <= std::min(x1, kFrameWidth - 1); ++x) {
            bool inside = true;
            for (int k = 0; k < 3 && inside; ++k) {
                const Point a = p[k], b = p[(k + 1) % 3];
                const double length = std::hypot(b.x - a.x, b.y - a.y);
                const double d =
                    sign * ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / length;
                inside = d >= margin;
            }
            if (inside) out.push_back(frameBuffer()[y * kFrameWidth + x] & kRgb);
        }
    }
    return out;
}

// The frame's colour a little inside corner `k` of face f, towards the face's centre.
uint32_t colourNearCorner(uint32_t f, int k) {
    const ModelFace face = shownFace(f);
    const uint32_t v[3] = {face.a, face.b, face.c};
    const Point c = screenOf(v[k]);
    Point centre{0, 0};
    for (uint32_t i : v) centre = {centre.x + screenOf(i).x / 3, centre.y + screenOf(i).y / 3};
    const int x = int(std::lround(c.x + 0.15 * (centre.x - c.x)));
    const int y = int(std::lround(c.y + 0.15 * (centre.y - c.y)));
    return frameBuffer()[y * kFrameWidth + x] & kRgb;
}

std::vector<uint64_t> everyTechnique() {
    std::vector<uint64_t> sums;
    for (int mode = 0; mode < kRenderModeCount; ++mode) {
        drawFrame(RenderMode(mode));
        sums.push_back(frameChecksum());
    }
    return sums;
}

// Two triangles side by side in the screen's plane (the importer's axes: the file's y, z
// become x, y), each in its own material.
void writeTwoColours(const fs::path& folder) {
    writeText(folder / "two.mtl", "newmtl left\nKd 1 0 0\nnewmtl right\nKd 0 0 1\n");
    writeText(folder / "two.obj",
              "mtllib two.mtl\n"
              "v 0 -1 -1\nv 0 -0.1 -1\nv 0 -1 1\nv 0 0.1 -1\nv 0 1 -1\nv 0 1 1\n"
              "usemtl left\nf 1 2 3\nusemtl right\nf 4 5 6\n");
}

// A square in the screen's plane mapping the whole image: corner vertex k carries the
// coordinates of the image's corner of kCornerColours[k].
void writeMappedSquare(const fs::path& folder, const std::string& mapLine) {
    writeText(folder / "sq.mtl", "newmtl m\nKd 0 1 0\n" + mapLine + "\n");
    writeText(folder / "sq.obj",
              "mtllib sq.mtl\n"
              "v 0 -1 1\nv 0 1 1\nv 0 -1 -1\nv 0 1 -1\n"
              "vt 0 1\nvt 1 1\nvt 0 0\nvt 1 0\n"
              "usemtl m\nf 1/1 3/3 2/2\nf 2/2 3/3 4/4\n");
}
// Vertex order of the square: top-left, top-right, bottom-left, bottom-right of the image.
constexpr uint32_t kCornerColours[4] = {kRed, kGreen, kBlue, kWhite};

// Each face's corners show the image's corner their coordinates name.
void expectImageCorners(const std::vector<uint32_t>& fileVertexOfShown) {
    for (uint32_t f = 0; f < shownCounts().faces; ++f) {
        const ModelFace face = shownFace(f);
        const uint32_t v[3] = {face.a, face.b, face.c};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(colourNearCorner(f, k), kCornerColours[fileVertexOfShown[v[k]]])
                << "face " << f << " corner " << k;
        }
    }
}

// The shown vertex's source vertex, by position among the source's.
std::vector<uint32_t> sourceVertices(const std::vector<Float3>& source) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < shownCounts().vertices; ++i) {
        const Float3 p = shownVertices()[i];
        uint32_t best = 0;
        double bestDistance = 1e30;
        for (uint32_t s = 0; s < source.size(); ++s) {
            const double d = std::hypot(p.x - source[s].x, p.y - source[s].y);
            if (d < bestDistance) bestDistance = d, best = s;
        }
        out.push_back(best);
    }
    return out;
}

}  // namespace

TEST(OwnLook, EachFaceShowsItsMaterialsColour) {
    TempFolder folder;
    writeTwoColours(folder.path);
    ASSERT_TRUE(show(folder.path / "two.obj", true));
    drawFrame(RenderMode::TextureMapping);
    ASSERT_EQ(shownCounts().faces, 2u);
    const uint32_t expected[2] = {kRed, kBlue};
    for (uint32_t f = 0; f < 2; ++f) {
        const std::vector<uint32_t> pixels = pixelsInside(f);
        ASSERT_GT(pixels.size(), 1000u) << f;
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), expected[f]),
                  std::ptrdiff_t(pixels.size()))
            << "face " << f;
    }
}

// The image's corners where the coordinates put them, from a file beside an imported model
// and from a 3DS file whose map name is in capitals and the file's in small letters.
TEST(OwnLook, TheImageBesideTheModelShowsWhereItsCoordinatesPutIt) {
    TempFolder folder;
    writeQuarters(folder.path / "quarters.png");
    writeMappedSquare(folder.path, "map_Kd quarters.png");
    ASSERT_TRUE(show(folder.path / "sq.obj", true));
    drawFrame(RenderMode::TextureMapping);
    expectImageCorners(sourceVertices({{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}}));

    model::Writer w;
    model::beginModel(w);
    model::writeMaterial(w, "paint", kBlue, "");
    model::writeMaterial(w, "map", kGreen, "QUARTERS.PNG");
    model::MeshObject square;
    square.name = "square";
    square.vertices = {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
    square.faces = {{0, 2, 1}, {1, 2, 3}};
    square.material = "map";
    model::writeMeshObject(w, square, {.uvs = {0, 1, 1, 1, 0, 0, 1, 0}, .groups = {}});
    ASSERT_TRUE(model::saveFile((folder.path / "sq.3ds").c_str(), model::endModel(w)));
    ASSERT_TRUE(show(folder.path / "sq.3ds", true));
    drawFrame(RenderMode::TextureMapping);
    expectImageCorners(sourceVertices(square.vertices));
    reset();
}

TEST(OwnLook, AMissingOrBrokenImageLeavesTheColourWithAMessage) {
    struct Case {
        const char* what;
        const char* image;  // written with these bytes beside the model, or not at all
        const char* bytes;
    };
    const Case cases[] = {
        {"missing", "gone.png", nullptr},
        {"broken", "broken.png", "\x89PNG\r\n\x1a\n this is no image"},
        {"not an image at all", "text.jpg", "hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        if (c.bytes) writeText(folder.path / c.image, c.bytes);
        writeMappedSquare(folder.path, std::string("map_Kd ") + c.image);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(show(folder.path / "sq.obj", true));
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find(c.image), std::string::npos) << errors;
        EXPECT_NE(errors.find("colour is shown instead"), std::string::npos) << errors;
        drawFrame(RenderMode::TextureMapping);
        for (uint32_t f = 0; f < shownCounts().faces; ++f) {
            const std::vector<uint32_t> pixels = pixelsInside(f);
            ASSERT_GT(pixels.size(), 1000u);
            EXPECT_EQ(std::count(pixels.begin(), pixels.end(), kGreen),
                      std::ptrdiff_t(pixels.size()));
        }
    }
    reset();
}

// The corpus's textured box (its image a file beside it) and duck (its image held in the
// file): where a face is the nearest at its centre, the frame shows the texture at the
// face's own coordinates there; the box's one image fills the texture as it was decoded.
TEST(OwnLook, TexturedModelsShowTheirImageAtTheirCoordinates) {
    const fs::path box = fs::path(QUINTARRA_MODELS_DIR) / "a_boxtextured.gltf";
    const fs::path duck = fs::path(QUINTARRA_MODELS_DIR) / "t_duck.glb";
    if (!fs::exists(box) || !fs::exists(duck))
        GTEST_SKIP() << "no corpus at " << QUINTARRA_MODELS_DIR;
    std::vector<uint32_t> image(kMapTexels);
    ASSERT_EQ(decodeImage((box.parent_path() / "CesiumLogoFlat.png").c_str(), {}, image.data()),
              ImageStatus::Ok);
    for (const fs::path& path : {box, duck}) {
        SCOPED_TRACE(path.string());
        testing::internal::CaptureStderr();
        ASSERT_TRUE(show(path, true));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_TRUE(ownLookShown());
        if (path == box) {
            EXPECT_TRUE(std::equal(image.begin(), image.end(), texture()));
        }
        const std::vector<uint32_t> texels(texture(), texture() + kMapTexels);
        FrameParams params = viewSettings().frame;
        params.mode = RenderMode::TextureMapping;
        int compared = 0;
        for (uint32_t counter : {0u, 20u, 40u, 60u, 99u, 130u, 170u, 220u}) {
            params.frameCounter = counter;
            renderFrame(params);
            const ModelStore& m = modelStore();
            for (uint32_t f = 0; f < m.faceCount; ++f) {
                const ModelFace face = faceOf(m, f);
                const uint32_t v[3] = {face.a, face.b, face.c};
                double x = 0, y = 0, z = 0, u = 0, t = 0;
                for (uint32_t i : v) {
                    x += screenOf(i).x / 3, y += screenOf(i).y / 3;
                    z += projectedVertices()[i].z / 3.0;
                    u += m.texCoords[i].u / 3.0, t += m.texCoords[i].v / 3.0;
                }
                const int px = int(x), py = int(y);
                if (px < 0 || py < 0 || px >= kFrameWidth || py >= kFrameHeight) continue;
                // Another face in front there, or too close behind to tell apart: not this one's.
                if (std::abs(depthBuffer()[py * kFrameWidth + px] / 256.0 - z) > 3.0) continue;
                if (pixelsInside(f, 1.0).size() < 20) continue;  // too small for its centre
                const uint32_t pixel = frameBuffer()[py * kFrameWidth + px] & kRgb;
                // The centre's texel, give or take the rounding of the steps across the face.
                bool found = false;
                for (int dv = -2; dv <= 2; ++dv) {
                    for (int du = -2; du <= 2; ++du) {
                        const int tu = std::clamp(int(u) + du, 0, kMapSize - 1);
                        const int tv = std::clamp(int(t) + dv, 0, kMapSize - 1);
                        found = found || (texels[std::size_t(tv * kMapSize + tu)] & kRgb) == pixel;
                    }
                }
                EXPECT_TRUE(found)
                    << "frame " << counter << " face " << f << std::hex << " pixel " << pixel;
                ++compared;
            }
        }
        EXPECT_GE(compared, 16);
    }
    reset();
}

// While M is on, the techniques that read no texture coordinates draw what they drew (the
// split vertices keep their positions' normals); once M is off again every technique draws
// what it drew before.
TEST(OwnLook, FramesAreTheSameOnceOffAndTheShadingWhileOn) {
    TempFolder folder;
    writeQuarters(folder.path / "quarters.png");
    writeMappedSquare(folder.path, "map_Kd quarters.png");
    std::vector<fs::path> models = {folder.path / "sq.obj"};
    for (const char* name : {"a_boxtextured.gltf", "a_duck.dae"}) {
        const fs::path p = fs::path(QUINTARRA_MODELS_DIR) / name;
        if (fs::exists(p)) models.push_back(p);
    }
    const fs::path jeep = fs::path(QUINTARRA_CORPUS_DIR) / "a_jeep1.3ds";
    if (fs::exists(jeep)) models.push_back(jeep);
    const RenderMode untextured[] = {RenderMode::Points,
                                     RenderMode::FlatShading,
                                     RenderMode::GouraudShading,
                                     RenderMode::SphericalEnvironment,
                                     RenderMode::GouraudLine,
                                     RenderMode::FlatFloatDepth,
                                     RenderMode::TexturedLineEnvironment,
                                     RenderMode::SimpleLine};
    for (const fs::path& path : models) {
        SCOPED_TRACE(path.string());
        ASSERT_TRUE(show(path, false));
        const std::vector<uint64_t> before = everyTechnique();
        handleSceneKey(Key::M);
        ASSERT_TRUE(ownLookShown());
        const std::vector<uint64_t> on = everyTechnique();
        for (RenderMode mode : untextured) EXPECT_EQ(on[int(mode)], before[int(mode)]) << int(mode);
        EXPECT_NE(on[int(RenderMode::TextureMapping)], before[int(RenderMode::TextureMapping)]);
        handleSceneKey(Key::M);
        EXPECT_FALSE(ownLookShown());
        EXPECT_EQ(everyTechnique(), before);
    }
    reset();
}

// L: a white key and a dim fill give grey maps; L again gives the maps back to the bit; a
// Tab over the neutral lights draws new ones and leaves L off.
TEST(OwnLook, NeutralLightsAreGreyAndGoBackAsTheyWere) {
    reset();
    prepareScene();
    const std::vector<uint32_t> diffuse(diffuseMap(), diffuseMap() + kMapTexels);
    const std::vector<uint32_t> highlight(highlightMap(), highlightMap() + kMapTexels);
    handleSceneKey(Key::L);
    EXPECT_TRUE(neutralLightsOn());
    int lit = 0;
    for (int i = 0; i < kMapTexels; ++i) {
        for (const uint32_t t : {diffuseMap()[i], highlightMap()[i]}) {
            const uint32_t b = t & 0xFF, g = (t >> 8) & 0xFF, r = (t >> 16) & 0xFF;
            ASSERT_TRUE(b == g && g == r) << i << std::hex << " " << t;
        }
        lit += (diffuseMap()[i] & 0xFF) > 200;
    }
    EXPECT_GT(lit, 1000);  // the key light's side is bright
    handleSceneKey(Key::L);
    EXPECT_TRUE(std::equal(diffuse.begin(), diffuse.end(), diffuseMap()));
    EXPECT_TRUE(std::equal(highlight.begin(), highlight.end(), highlightMap()));
    useFixedSeeds(7);
    handleSceneKey(Key::L);
    handleSceneKey(Key::Tab);
    EXPECT_FALSE(neutralLightsOn());
    reset();
}

namespace {

// The pixels of an RGBA PNG whose red (or blue) is well above the other two channels.
struct Hues {
    int red = 0, blue = 0;
};
Hues huesOf(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Hues h;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return h;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) return h;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        const int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
        h.red += r > 60 && r > 3 * g && r > 3 * b;
        h.blue += b > 60 && b > 3 * g && b > 3 * r;
    }
    return h;
}

}  // namespace

// --materials: the preview shows the model's own colours (in Gouraud x texture, under the
// neutral lights); without it, the shading alone.
TEST(OwnLook, ThePreviewWithMaterialsShowsTheModelsColours) {
    TempFolder folder;
    writeTwoColours(folder.path);
    const fs::path out = folder.path / "preview.png";
    for (const bool materials : {true, false}) {
        std::vector<std::string> args = {"--thumbnail"};
        if (materials) args.push_back("--materials");
        args.insert(args.end(), {(folder.path / "two.obj").string(), out.string(), "64"});
        const ProgramRun r = run(args);
        ASSERT_EQ(r.code, 0) << r.errors;
        const Hues h = huesOf(out);
        EXPECT_EQ(h.red > 100 && h.blue > 100, materials) << h.red << " " << h.blue;
    }
}

// A fitted model's faces are no longer the file's, so it has no look to show: M says so and
// every frame stays what it is without M.
TEST(OwnLook, AModelWithoutALookIsShownAsItIsWithAMessage) {
    TempFolder folder;
    writeTwoColours(folder.path);
    const fs::path path = folder.path / "two.obj";
    reset();
    ASSERT_EQ(loadModelFile(path.c_str(), {.fit = true}), ModelFileStatus::Ok);
    prepareScene();
    const std::vector<uint64_t> before = everyTechnique();
    testing::internal::CaptureStderr();
    handleSceneKey(Key::M);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("own look cannot be shown: the model was fitted"), std::string::npos)
        << errors;
    EXPECT_FALSE(ownLookShown());
    EXPECT_EQ(everyTechnique(), before);
    reset();
}
