/*
 * Loads the built-in shape and checks its counts and one coordinate each of its first and last
 * vertices.
 */
#include <gtest/gtest.h>

#include "scene/mesh.h"

TEST(MeshStore, BuiltInShapeLoadsItsTables) {
    loadBuiltInShape();
    const Mesh& m = mesh();
    EXPECT_EQ(m.vertexCount, 76);
    EXPECT_EQ(m.faceCount, 108);
    EXPECT_EQ(m.vertices[0].x, 125.0f);
    EXPECT_EQ(m.vertices[75].z, -125.0f);
}
