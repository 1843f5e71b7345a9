// Frames drawn from the vertices projected once per frame against the same frames drawn
// face by face, each face projected on its own and handed to setUpFace: every pixel and
// depth must agree, in every mode, whatever the zoom.
#include <gtest/gtest.h>

#include <cmath>

#include "app/settings.h"
#include "pipeline/frame.h"
#include "pipeline/setup.h"
#include "scene/mesh.h"
#include "scene/prepare.h"
#include "scene/reader.h"
#include "scene/texcoords.h"
#include "shading/lightmaps.h"
#include "shading/lights.h"
#include "shading/random.h"
#include "shading/texture.h"

namespace {

void prepareShading() {
    resetLights();
    normaliseLightDirections();
    buildHighlightMap();
    buildDiffuseMap();
    setRandomState(0);
    makeHeightMap(false);
    makeStripeTexture();
}

// The frame renderFrame has just drawn, drawn again one face at a time from its rotated
// vertices and normals.
uint64_t checksumFaceByFace(const ViewSettings& s) {
    clearFrameBuffers(s);
    const Mesh& m = mesh();
    for (int f = 0; f < m.faceCount; ++f) {
        const Face& face = m.faces[f];
        if (face.a >= m.vertexCount || face.b >= m.vertexCount || face.c >= m.vertexCount) continue;
        const ProjectedFace projected = projectFace(face, rotatedVertices(), s);
        if (s.mode == RenderMode::Points)
            plotCorners(projected);
        else
            setUpFace(projected, s.mode);
    }
    return frameChecksum();
}

void expectSameFrames(ObjectSource source, const char* name) {
    ViewSettings s;
    s.objectSource = source;
    // The start scale, a zoom that pushes faces across every border, and one at which
    // corners overflow 16 bits.
    for (double zoom : {1.0, std::pow(1.2, 5), std::pow(1.2, 14)}) {
        s.scale = float(kStartScale * zoom);
        for (uint32_t frame : {40u, 201u}) {
            s.frameCounter = frame;
            for (int mode = 0; mode < kRenderModeCount; ++mode) {
                s.mode = RenderMode(mode);
                renderFrame(s);
                const uint64_t perVertex = frameChecksum();
                EXPECT_EQ(perVertex, checksumFaceByFace(s))
                    << name << ", scale " << s.scale << ", frame " << frame << ", mode " << mode;
            }
        }
    }
}

}  // namespace

TEST(PipelineFaces, BuiltInShapeMatchesFaceByFace) {
    prepareShading();
    loadBuiltInShape();
    prepareMesh();
    computeTexCoords(false);
    expectSameFrames(ObjectSource::BuiltInShape, "built-in shape");
}

TEST(PipelineFaces, ModelFileMatchesFaceByFace) {
    prepareShading();
    ASSERT_EQ(readModelFile(QUINTARRA_EXAMPLES_DIR "/torus_knot.3ds"), ReadStatus::Ok);
    parseModel();
    prepareMesh();
    computeTexCoords(true);
    expectSameFrames(ObjectSource::FileModel, "torus knot");
}
