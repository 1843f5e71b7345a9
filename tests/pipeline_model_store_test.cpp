// The model store and the frame path's stores sized for it: 32-bit indices past 65,535
// vertices, and the limits they are sized to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "pipeline/frame_testing.h"
#include "raster/raster.h"
#include "scene/mesh.h"
#include "tools/scene_fixture.h"

namespace {

// A grid of columns x rows vertices two pixels apart, placed so that the unturned frame 0
// projects vertex (i, j) to pixel (kLeft + 2 i, kTop + 2 j); two faces per cell.
constexpr int kLeft = 30, kTop = 20;

Float3 gridPoint(int i, int j) {
    return {float(kLeft + 2 * i - 600) / kStartScale, float(kTop + 2 * j - 337) / kStartScale, 0};
}

void fillGrid(int columns, int rows) {
    const uint32_t vertices = uint32_t(columns * rows);
    const uint32_t faces = uint32_t(2 * (columns - 1) * (rows - 1));
    ASSERT_TRUE(makeRoomForModel(vertices, faces));
    ModelStore& m = modelStoreForWriting();
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            m.vertices[j * columns + i] = gridPoint(i, j);
            m.vertexNormals[j * columns + i] = {0, 0, 1};
            m.texCoords[j * columns + i] = {256, 256};
        }
    }
    uint32_t f = 0;
    for (int j = 0; j + 1 < rows; ++j) {
        for (int i = 0; i + 1 < columns; ++i) {
            const uint32_t a = uint32_t(j * columns + i);
            m.faces[f++] = {a, a + 1, a + uint32_t(columns)};
            m.faces[f++] = {a + 1, a + 1 + uint32_t(columns), a + uint32_t(columns)};
        }
    }
    m.vertexCount = vertices;
    m.faceCount = f;
    showStore(ShownStore::Model);
}

uint32_t pixelAt(int x, int y) {
    return frameBuffer()[y * kFrameWidth + x];
}

}  // namespace

// 70,000 vertices: a 16-bit index would wrap the last 4,464 onto the first rows, leaving
// the bottom of the grid unlit and unfilled.
TEST(ModelStore, AModelPast16BitIndicesDrawsEveryFace) {
    constexpr int kColumns = 350, kRows = 200;  // pixels up to 728 and 418
    static_assert(kColumns * kRows == 70000);
    fixture::prepareStartShading();
    fillGrid(kColumns, kRows);

    FrameParams params;
    params.mode = RenderMode::Points;
    renderFrame(params);
    for (int j = 0; j < kRows; ++j) {
        for (int i = 0; i < kColumns; ++i) {
            ASSERT_EQ(pixelAt(kLeft + 2 * i, kTop + 2 * j), 0xFFFFFFFFu) << i << ", " << j;
        }
    }
    EXPECT_EQ(std::count(frameBuffer(), frameBuffer() + kFramePixels, 0xFFFFFFFFu), 70000);

    // Filled, the grid covers its rectangle: the top left corner of its last cell too.
    params.mode = RenderMode::GouraudShading;
    renderFrame(params);
    const int lastX = kLeft + 2 * (kColumns - 2), lastY = kTop + 2 * (kRows - 2);
    EXPECT_NE(pixelAt(lastX, lastY), 0u);
    EXPECT_NE(pixelAt(kLeft, kTop), 0u);
    EXPECT_EQ(pixelAt(lastX + 3, lastY), 0u);
    resetMesh();
    resetFrameStores();
}

// The stores are sized to any model up to the limits, all or nothing: a size one past
// either limit changes nothing.
TEST(ModelStore, TheStoresHoldAModelAtTheirLimitsAndRefuseOnePast) {
    ASSERT_TRUE(makeRoomForModel(kMaxModelVertices, kMaxModelFaces));
    const ModelStore& m = modelStore();
    EXPECT_EQ(m.vertexCapacity, kMaxModelVertices);
    EXPECT_EQ(m.faceCapacity, kMaxModelFaces);
    EXPECT_EQ(m.vertexCount, 0u);
    const Float3* vertices = m.vertices;
    // The last entries are there to be written.
    modelStoreForWriting().vertices[kMaxModelVertices - 1] = {1, 2, 3};
    modelStoreForWriting().faces[kMaxModelFaces - 1] = {0, 1, 2};

    EXPECT_FALSE(makeRoomForModel(kMaxModelVertices + 1, 3));
    EXPECT_FALSE(makeRoomForModel(3, kMaxModelFaces + 1));
    EXPECT_FALSE(sizeModelStore(kMaxModelVertices + 1, 1));
    EXPECT_EQ(m.vertices, vertices);
    EXPECT_EQ(m.vertexCapacity, kMaxModelVertices);
    EXPECT_EQ(m.vertices[kMaxModelVertices - 1].z, 3.0f);

    ASSERT_TRUE(makeRoomForModel(0, 0));
    EXPECT_EQ(m.vertices, nullptr);
    EXPECT_EQ(m.vertexCapacity, 0u);
    resetMesh();
    resetFrameStores();
}
