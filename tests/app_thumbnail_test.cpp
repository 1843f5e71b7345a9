// The preview's view, as a file manager shows it: each format's own up axis up, seen
// turned and from a little above. Pyramids tell up from down: drawn upright, their upper
// half covers far less than their lower half.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model_fixtures.h"
#include "program_run.h"
#include "temp_folder.h"
#include "tools/model_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSide = 128;

// A square pyramid in file axes, its apex 1 along axis `up` (0 X, 1 Y, 2 Z) times `sign`
// and its base at the other end, every face wound outwards.
struct Pyramid {
    std::vector<std::array<float, 3>> points;
    std::vector<std::array<int, 3>> faces;
};

Pyramid pyramid(int up, float sign) {
    // (a, b, up) is right-handed; turning half a turn about b points the apex down.
    const int a = (up + 1) % 3, b = (up + 2) % 3;
    auto point = [&](float pa, float pb, float pu) {
        std::array<float, 3> p{};
        p[a] = sign * pa;
        p[b] = pb;
        p[up] = sign * pu;
        return p;
    };
    Pyramid p;
    p.points = {point(1, -1, -1), point(1, 1, -1), point(-1, 1, -1), point(-1, -1, -1),
                point(0, 0, 1)};
    p.faces = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}, {0, 2, 1}, {0, 3, 2}};
    return p;
}

bool writeObj(const fs::path& path, const Pyramid& p) {
    std::string text;
    for (const auto& v : p.points) {
        text += "v " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " +
                std::to_string(v[2]) + "\n";
    }
    for (const auto& f : p.faces) {
        text += "f " + std::to_string(f[0] + 1) + " " + std::to_string(f[1] + 1) + " " +
                std::to_string(f[2] + 1) + "\n";
    }
    return fixtures::writeText(path, text);
}

bool writeStl(const fs::path& path, const Pyramid& p) {
    std::string text = "solid pyramid\n";
    for (const auto& f : p.faces) {
        text += " facet normal 0 0 0\n  outer loop\n";
        for (int k : f) {
            const auto& v = p.points[std::size_t(k)];
            text += "   vertex " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " +
                    std::to_string(v[2]) + "\n";
        }
        text += "  endloop\n endfacet\n";
    }
    return fixtures::writeText(path, text + "endsolid pyramid\n");
}

bool write3ds(const fs::path& path, const Pyramid& p) {
    model::MeshObject object{"pyramid", {}, {}, "", false};
    // The writer takes the mesh store's axes, (x, y, z) = (f1, f2, f0).
    for (const auto& v : p.points) object.vertices.push_back({v[1], v[2], v[0]});
    for (const auto& f : p.faces)
        object.faces.push_back({uint16_t(f[0]), uint16_t(f[1]), uint16_t(f[2])});
    return model::saveFile(path.c_str(), model::writeModel({&object, 1}));
}

// The alpha channel of an RGBA PNG, row by row; empty when it cannot be read.
std::vector<uint8_t> alphaOf(const fs::path& path, int side) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) return {};
    if (int(image.width) != side || int(image.height) != side) return {};
    std::vector<uint8_t> alpha;
    for (std::size_t i = 3; i < rgba.size(); i += 4) alpha.push_back(rgba[i]);
    return alpha;
}

struct Preview {
    std::vector<uint8_t> alpha;  // kSide x kSide
    double uprightness = 0.0;    // the upper half's coverage over the lower half's
};

Preview thumbnail(const fs::path& model, const std::vector<std::string>& options,
                  const fs::path& out) {
    std::vector<std::string> args = {"--thumbnail"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {model, out, std::to_string(kSide)});
    const ProgramRun r = run(args);
    EXPECT_EQ(r.code, 0) << r.errors;
    Preview p;
    p.alpha = alphaOf(out, kSide);
    if (p.alpha.empty()) return p;
    double upper = 0.0, lower = 0.0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            (y < kSide / 2 ? upper : lower) += p.alpha[std::size_t(y * kSide + x)];
        }
    }
    p.uprightness = upper / lower;
    return p;
}

// The drawn box's lower corners: empty where an upright pyramid's base is seen as a
// diamond, turned and tilted, and drawn where it is seen edge-on or square to the view.
bool lowerCornersEmpty(const Preview& p) {
    int left = kSide, right = -1, bottom = -1;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            if (p.alpha[std::size_t(y * kSide + x)] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = y;
        }
    }
    if (bottom < 0) return false;
    const uint8_t* row = &p.alpha[std::size_t(bottom * kSide)];
    return row[left] == 0 && row[right] == 0;
}

}  // namespace

TEST(ThumbnailView, EachFormatStandsOnItsOwnUpAxisUnlessUpIsGiven) {
    using Writer = std::function<bool(const fs::path&, const Pyramid&)>;
    struct Case {
        const char* file;
        Writer write;
        int up;  // the axis the apex points along, + or - by `sign`
        float sign;
        std::vector<std::string> options;
        bool upright;
    };
    const std::vector<Case> cases = {
        {"z.3ds", write3ds, 2, 1, {}, true},
        {"z.stl", writeStl, 2, 1, {}, true},
        {"y.obj", writeObj, 1, 1, {}, true},
        // A file that does not stand as its format does gets --up, which wins either way.
        {"y.obj", writeObj, 1, 1, {"--up", "-Y"}, false},
        {"z.obj", writeObj, 2, 1, {"--up", "z"}, true},
        {"x.3ds", write3ds, 0, -1, {"--up", "-X"}, true},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " " << c.options.size() << " options");
        const fs::path model = dir.path / c.file;
        ASSERT_TRUE(c.write(model, pyramid(c.up, c.sign)));
        const Preview p = thumbnail(model, c.options, dir.path / "t.png");
        ASSERT_FALSE(p.alpha.empty());
        if (c.upright) {
            EXPECT_LT(p.uprightness, 0.6);
        } else {
            EXPECT_GT(p.uprightness, 1 / 0.6);
        }
        EXPECT_TRUE(lowerCornersEmpty(p));
    }
}

TEST(ThumbnailView, TheTumblingTurnOnlyWhenAskedFor) {
    // The preview is a still turn about the up axis, which the spins about that axis
    // share; the tumble's is another.
    TempFolder dir;
    const fs::path model = dir.path / "z.3ds";
    ASSERT_TRUE(write3ds(model, pyramid(2, 1)));
    const Preview still = thumbnail(model, {}, dir.path / "d.png");
    ASSERT_FALSE(still.alpha.empty());
    EXPECT_NE(thumbnail(model, {"--spin", "tumble"}, dir.path / "t.png").alpha, still.alpha);
    for (const char* spin : {"turntable", "still"}) {
        SCOPED_TRACE(spin);
        EXPECT_EQ(thumbnail(model, {"--spin", spin}, dir.path / "s.png").alpha, still.alpha);
    }
}

TEST(ThumbnailView, TheCorpusCarStandsOnItsWheels) {
    const fs::path car = QUINTARRA_CORPUS_DIR "/h_ferrari40.3ds";
    if (!fs::exists(car)) GTEST_SKIP() << car << " is not here";
    TempFolder dir;
    const Preview p = thumbnail(car, {}, dir.path / "car.png");
    ASSERT_FALSE(p.alpha.empty());
    // Upright the roof is narrower than the body and wheels below it; upside down the
    // ratio is about 1.4.
    EXPECT_LT(p.uprightness, 0.85);
}
