// The message the importer's child sends: what is encoded decodes to the same model, and
// a message cut short, lying about a count or pointing a corner outside its mesh is
// refused before anything is kept.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "import/wire_format.h"

namespace {

// Two meshes, the first with a name that needs padding to whole words, the second with
// none; each corner inside its own mesh.
ImportedModel twoMeshes() {
    ImportedModel m;
    m.meshes = {{"first", 3, 1}, {"", 4, 2}};
    for (int v = 0; v < 7; ++v) m.positions.push_back({float(v), -0.0f, 0.5f * float(v)});
    m.positions[6].z = std::numeric_limits<float>::quiet_NaN();  // carried as its bits
    m.triangles = {2, 0, 1, 3, 4, 5, 6, 3, 5};
    return m;
}

// twoMeshes() with a look: two materials, one naming an image file and one holding an
// image's bytes (three, padded to a word), and the three triangles' materials and
// coordinates.
ImportedModel twoMeshesWithLook() {
    ImportedModel m = twoMeshes();
    LookMaterial named, held;
    named.colour = 0x00FF8000;
    named.imagePath = "maps/wood.png";
    held.imageBytes = {0x89, 'P', 'N'};
    m.look.materials = {named, held};
    m.look.faceMaterials = {1, kNoMaterial, 0};
    for (int k = 0; k < 18; ++k) m.look.cornerUVs.push_back(0.25f * float(k));
    m.look.cornerUVs[7] = std::numeric_limits<float>::quiet_NaN();
    return m;
}

// Where the words of twoMeshes()'s message sit.
constexpr std::size_t kWordMeshes = 1, kWordVertices = 2, kWordTriangles = 3;
constexpr std::size_t kWordFirstNameLength = 4, kWordFirstVertices = 7;
constexpr std::size_t kWordFirstCorner = 33, kWordSecondMeshCorner = 36;

void setWord(std::vector<uint8_t>& bytes, std::size_t word, uint32_t value) {
    std::memcpy(bytes.data() + word * 4, &value, 4);
}

bool sameBits(const std::vector<Float3>& a, const std::vector<Float3>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * 12) == 0;
}

}  // namespace

TEST(WireFormat, WhatIsEncodedDecodesToTheSameModel) {
    ImportedModel sent = twoMeshes();
    sent.meshes.push_back({std::string(kMaxWireNameLength + 5, 'n'), 0, 0});
    const std::vector<uint8_t> bytes = encodeModel(sent);
    ImportedModel got;
    ASSERT_EQ(decodeModel(bytes, got), WireStatus::Ok);
    EXPECT_TRUE(sameBits(got.positions, sent.positions));
    EXPECT_EQ(got.triangles, sent.triangles);
    ASSERT_EQ(got.meshes.size(), 3u);
    EXPECT_EQ(got.meshes[0].name, "first");
    EXPECT_EQ(got.meshes[1].name, "");
    EXPECT_EQ(got.meshes[2].name, std::string(kMaxWireNameLength, 'n'));  // cut when sent
    EXPECT_EQ(got.meshes[1].vertices, 4u);
    EXPECT_EQ(got.meshes[1].triangles, 2u);
}

TEST(WireFormat, EveryMessageCutShortIsRefused) {
    const std::vector<uint8_t> bytes = encodeModel(twoMeshes());
    ASSERT_EQ(bytes.size(), 44u * 4);  // the layout the word positions above assume
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        ImportedModel got = twoMeshes();
        EXPECT_NE(decodeModel({bytes.data(), size}, got), WireStatus::Ok) << size;
        EXPECT_EQ(got.triangles, twoMeshes().triangles) << "written on failure, size " << size;
    }
}

TEST(WireFormat, AMessageThatLiesIsRefusedWithItsReason) {
    struct Case {
        const char* what;
        std::size_t word;  // the word changed, or past the end for one word appended
        uint32_t value;
        WireStatus status;
    };
    const Case cases[] = {
        {"no magic", 0, 0x12345678, WireStatus::NotAModel},
        {"too many meshes", kWordMeshes, kMaxWireCount + 1, WireStatus::TooLarge},
        {"too many vertices", kWordVertices, kMaxWireCount + 1, WireStatus::TooLarge},
        {"a name too long", kWordFirstNameLength, kMaxWireNameLength + 1, WireStatus::TooLarge},
        // More than the bytes hold: refused before anything is sized by it.
        {"triangles past the bytes", kWordTriangles, 1000000, WireStatus::Short},
        {"a name past the bytes", kWordFirstNameLength, 1000, WireStatus::Short},
        {"one mesh more than the lists", kWordMeshes, 1, WireStatus::Inconsistent},
        {"a mesh's vertices off by one", kWordFirstVertices, 4, WireStatus::Inconsistent},
        {"a word left over", 44, 0, WireStatus::Inconsistent},
        {"a corner in the next mesh", kWordFirstCorner, 3, WireStatus::CornerOutside},
        {"a corner in the mesh before", kWordSecondMeshCorner, 2, WireStatus::CornerOutside},
        {"a corner past every vertex", kWordSecondMeshCorner, 7, WireStatus::CornerOutside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = encodeModel(twoMeshes());
        if (c.word * 4 >= bytes.size()) bytes.resize(c.word * 4 + 4);
        setWord(bytes, c.word, c.value);
        ImportedModel got;
        EXPECT_EQ(int(decodeModel(bytes, got)), int(c.status));
        EXPECT_TRUE(got.positions.empty() && got.triangles.empty() && got.meshes.empty());
    }
}

TEST(WireFormat, ALookTravelsWithItsModel) {
    const ImportedModel sent = twoMeshesWithLook();
    ImportedModel got;
    ASSERT_EQ(decodeModel(encodeModel(sent), got), WireStatus::Ok);
    ASSERT_EQ(got.look.materials.size(), 2u);
    EXPECT_EQ(got.look.materials[0].colour, 0x00FF8000u);
    EXPECT_EQ(got.look.materials[0].imagePath, "maps/wood.png");
    EXPECT_TRUE(got.look.materials[0].imageBytes.empty());
    EXPECT_EQ(got.look.materials[1].imageBytes, sent.look.materials[1].imageBytes);
    EXPECT_EQ(got.look.faceMaterials, sent.look.faceMaterials);
    ASSERT_EQ(got.look.cornerUVs.size(), 18u);
    EXPECT_EQ(std::memcmp(got.look.cornerUVs.data(), sent.look.cornerUVs.data(), 18 * 4), 0);
}

TEST(WireFormat, ALookThatLiesIsRefused) {
    const std::vector<uint8_t> good = encodeModel(twoMeshesWithLook());
    // The look starts after the 42 words of the model: the material count, then the first
    // material's colour, path length, path (13 bytes in 4 words), bytes length, ...
    constexpr std::size_t kMaterials = 42, kPathLength = 44, kImageLength = 49;
    const std::size_t faceCount = good.size() / 4 - 1 - 3 - 18;
    const std::size_t firstMaterial = faceCount + 1;
    struct Case {
        const char* what;
        std::size_t word;
        uint32_t value;
        WireStatus status;
    };
    const Case cases[] = {
        {"too many materials", kMaterials, kMaxWireMaterials + 1, WireStatus::TooLarge},
        {"materials past the bytes", kMaterials, 1000, WireStatus::Short},
        {"a path too long", kPathLength, kMaxWirePathLength + 1, WireStatus::TooLarge},
        {"an image too large", kImageLength, kMaxWireImageBytes + 1, WireStatus::TooLarge},
        {"an image past the bytes", kImageLength, 4096, WireStatus::Short},
        {"a look for fewer faces", faceCount, 2, WireStatus::BadLook},
        {"a material past the table", firstMaterial, 2, WireStatus::BadLook},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        setWord(bytes, c.word, c.value);
        ImportedModel got;
        EXPECT_EQ(int(decodeModel(bytes, got)), int(c.status));
        EXPECT_TRUE(got.triangles.empty() && got.look.empty());
    }
    for (std::size_t size = 42 * 4; size < good.size(); ++size) {
        ImportedModel got;
        EXPECT_NE(decodeModel({good.data(), size}, got), WireStatus::Ok) << size;
    }
}
