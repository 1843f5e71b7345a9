// The look of a 3DS file, read apart from the reader: materials, each face's material and
// the mapping coordinates, lined up with the faces the reader's whole parse gives.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scene/look_3ds.h"
#include "scene/reader.h"
#include "tools/model_writer.h"

namespace {

model::MeshObject triangle(const char* name, float x) {
    model::MeshObject t;
    t.name = name;
    t.vertices = {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}};
    t.faces = {{0, 1, 2}};
    return t;
}

// A textured quad whose second face is red paint, a triangle with no material and no
// mapping, and before them a face that names a vertex past its object (the reader drops
// it, so the look must too).
std::vector<uint8_t> lookFixture() {
    model::Writer w;
    model::beginModel(w);
    model::writeMaterial(w, "paint", 0x00FF0000, "");
    model::writeMaterial(w, "logo", 0x00808080, "LOGO.PNG");
    model::MeshObject quad;
    quad.name = "quad";
    quad.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    quad.faces = {{0, 1, 7}, {0, 1, 2}, {0, 2, 3}};
    quad.material = "logo";
    model::writeMeshObject(w, quad, {.uvs = {0, 0, 1, 0, 1, 1, 0, 1}, .groups = {{"paint", {2}}}});
    model::writeMeshObject(w, triangle("bare", 2));
    return model::endModel(w);
}

std::vector<uint32_t> wholeTriangles(const std::vector<uint8_t>& bytes) {
    WholeModel whole;
    ParseReport report;
    parseWholeModel(bytes.data(), bytes.size(), whole, report);
    return whole.triangles;
}

}  // namespace

TEST(Look3ds, MaterialsFacesAndCoordinatesLineUpWithTheReadersFaces) {
    const std::vector<uint8_t> bytes = lookFixture();
    const std::vector<uint32_t> triangles = wholeTriangles(bytes);
    ASSERT_EQ(triangles, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6}));
    ModelLook look;
    ASSERT_EQ(read3dsLook(bytes.data(), bytes.size(), triangles, look), Look3dsStatus::Ok);
    ASSERT_EQ(look.materials.size(), 2u);
    EXPECT_EQ(look.materials[0].colour, 0x00FF0000u);
    EXPECT_EQ(look.materials[0].imagePath, "");
    EXPECT_EQ(look.materials[1].imagePath, "LOGO.PNG");
    EXPECT_EQ(look.faceMaterials, (std::vector<uint32_t>{1, 0, kNoMaterial}));
    ASSERT_EQ(look.cornerUVs.size(), 18u);
    const float second[6] = {0, 0, 1, 1, 0, 1};  // the quad's vertices 0, 2, 3
    for (int k = 0; k < 6; ++k) EXPECT_EQ(look.cornerUVs[6 + std::size_t(k)], second[k]) << k;
    for (int k = 12; k < 18; ++k) EXPECT_TRUE(std::isnan(look.cornerUVs[std::size_t(k)])) << k;
}

TEST(Look3ds, FacesThatDoNotLineUpGiveNoLook) {
    const std::vector<uint8_t> bytes = lookFixture();
    std::vector<uint32_t> triangles = wholeTriangles(bytes);
    ModelLook look;
    look.faceMaterials = {7};
    triangles[4] = 3;
    EXPECT_EQ(read3dsLook(bytes.data(), bytes.size(), triangles, look), Look3dsStatus::Mismatched);
    triangles.resize(6);
    EXPECT_EQ(read3dsLook(bytes.data(), bytes.size(), triangles, look), Look3dsStatus::Mismatched);
    EXPECT_EQ(look.faceMaterials, std::vector<uint32_t>{7});  // untouched
    const std::vector<uint8_t> plain =
        model::writeModel(std::vector<model::MeshObject>{triangle("plain", 0)});
    EXPECT_EQ(read3dsLook(plain.data(), plain.size(), wholeTriangles(plain), look),
              Look3dsStatus::NoLook);
}

// Every prefix of the file, and every byte of it changed, read by both passes: the look
// pass reads nothing outside the bytes (the sanitizers watch) and gives a look only for
// the faces the reader gave.
TEST(Look3ds, CutOrDamagedFilesAreReadSafely) {
    const std::vector<uint8_t> bytes = lookFixture();
    for (std::size_t size = 0; size <= bytes.size(); ++size) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(size));
        ModelLook look;
        const std::vector<uint32_t> triangles = wholeTriangles(cut);
        if (read3dsLook(cut.data(), cut.size(), triangles, look) == Look3dsStatus::Ok) {
            EXPECT_EQ(look.faceMaterials.size() * 3, triangles.size()) << size;
        }
    }
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::vector<uint8_t> damaged = bytes;
        damaged[at] ^= 0xA5;
        ModelLook look;
        const std::vector<uint32_t> triangles = wholeTriangles(damaged);
        if (read3dsLook(damaged.data(), damaged.size(), triangles, look) == Look3dsStatus::Ok) {
            EXPECT_EQ(look.cornerUVs.size(), triangles.size() * 2) << at;
        }
    }
}
