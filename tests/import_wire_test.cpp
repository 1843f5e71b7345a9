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
    ASSERT_EQ(bytes.size(), 42u * 4);  // the layout the word positions above assume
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
        {"a word left over", 42, 0, WireStatus::Inconsistent},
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
