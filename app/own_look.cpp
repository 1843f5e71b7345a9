#include "app/own_look.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/model_file.h"
#include "app/settings.h"
#include "app/title_notice.h"
#include "import/image_decode.h"
#include "pipeline/frame.h"
#include "scene/look.h"
#include "scene/mesh.h"
#include "scene/prepare.h"
#include "shading/lightmaps.h"
#include "shading/lights.h"
#include "shading/look_texture.h"
#include "shading/texture.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

struct OwnLookState {
    bool on = false;
    bool textureIsLook = false;
    bool neutral = false;
    Light kept[kLightCount] = {};  // the lights L replaced
};
OwnLookState look;

// Key: white, from the viewer's side, a little up and to the left; fill: a dim grey from
// the right, so that faces turned from the key do not go black.
constexpr Light kKeyLight = {
    {-0.35f, -0.35f, -1.0f}, {255, 255, 255, 0}, {50, 50, 50, 0}, {250, 250, 250, 0}, 5};
constexpr Light kFillLight = {
    {0.6f, 0.2f, -0.5f}, {120, 120, 120, 0}, {20, 20, 20, 0}, {110, 110, 110, 0}, 5};
// The third light adds nothing: its colours stay below the fill's in every channel.
constexpr Light kQuietLight = {{0.0f, 0.0f, 0.0f}, {1, 1, 1, 0}, {1, 1, 1, 0}, {2, 2, 2, 0}, 5};

// The image file a material names, beside the model: as named, then its last part alone,
// then that part in any case (3DS files name their maps in capitals).
std::string findBeside(const std::string& folder, const std::string& name) {
    namespace fs = std::filesystem;
    std::string leaf = name;
    for (char& c : leaf) {
        if (c == '\\') c = '/';
    }
    const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
    std::error_code error;
    if (fs::path(leaf).is_absolute() && fs::is_regular_file(leaf, error)) return leaf;
    if (fs::is_regular_file(dir / leaf, error)) return (dir / leaf).string();
    const std::string base = fs::path(leaf).filename().string();
    if (base.empty()) return (dir / leaf).string();
    if (fs::is_regular_file(dir / base, error)) return (dir / base).string();
    const auto lower = [](std::string s) {
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (const fs::directory_entry& e : fs::directory_iterator(dir, error)) {
        if (lower(e.path().filename().string()) == lower(base)) return e.path().string();
    }
    return (dir / base).string();
}

// The material's image into `texels`, or false with a line on stderr.
bool materialImage(const LookMaterial& m, const std::string& folder, uint32_t* texels) {
    if (m.imagePath.empty() && m.imageBytes.empty()) return false;
    ImageStatus status;
    std::string shown = "the image held in the model file";
    if (!m.imageBytes.empty()) {
        status = decodeImage(nullptr, m.imageBytes, texels);
    } else {
        shown = findBeside(folder, m.imagePath);
        status = decodeImage(shown.c_str(), {}, texels);
    }
    if (status == ImageStatus::Ok) return true;
    std::fprintf(stderr, "quintarra: %s: %s; the material's colour is shown instead\n",
                 shown.c_str(), imageStatusText(status));
    return false;
}

// The blocks of the materials the faces use, in material order; faces without one share
// a block of their own, last.
struct Atlas {
    std::vector<int> blockOf;       // per material, -1 when unused; the last entry: no material
    std::vector<uint8_t> textured;  // per block: an image was put into it
    int blocks = 0;
};

Atlas makeAtlas(const ModelLook& l, const std::string& folder, std::vector<uint32_t>& texels) {
    Atlas a;
    const std::size_t n = l.materials.size();
    a.blockOf.assign(n + 1, -1);
    for (uint32_t m : l.faceMaterials) a.blockOf[m == kNoMaterial ? n : m] = 0;
    for (int& b : a.blockOf) {
        if (b == 0) b = a.blocks++;
    }
    a.textured.assign(std::size_t(a.blocks), 0);
    texels.assign(kMapTexels, 0);
    std::vector<uint32_t> image(kMapTexels);
    for (std::size_t m = 0; m <= n; ++m) {
        if (a.blockOf[m] < 0) continue;
        const AtlasBlock block = atlasBlock(a.blockOf[m], a.blocks);
        uint32_t* at = &texels[std::size_t(block.y) * kMapSize + std::size_t(block.x)];
        if (m < n && materialImage(l.materials[m], folder, image.data())) {
            resampleImage(image.data(), kMapSize, kMapSize, at, block.size, block.size, kMapSize);
            a.textured[std::size_t(a.blockOf[m])] = 1;
            continue;
        }
        const uint32_t colour = m < n ? l.materials[m].colour : kNoMaterialColour;
        for (int y = 0; y < block.size; ++y) {
            for (int x = 0; x < block.size; ++x)
                at[std::size_t(y) * kMapSize + std::size_t(x)] = colour;
        }
    }
    return a;
}

bool finiteUVs(const float* uv) {
    for (int k = 0; k < 6; ++k) {
        if (!std::isfinite(uv[k])) return false;
    }
    return true;
}

// Each corner's texel coordinates in its material's block.
std::vector<TexCoord> cornerTexels(const ModelLook& l, const Atlas& a) {
    std::vector<TexCoord> out(l.faceMaterials.size() * 3);
    const std::size_t n = l.materials.size();
    for (std::size_t f = 0; f < l.faceMaterials.size(); ++f) {
        const uint32_t m = l.faceMaterials[f];
        const int index = a.blockOf[m == kNoMaterial ? n : m];
        const AtlasBlock block = atlasBlock(index, a.blocks);
        const float* uv = &l.cornerUVs[6 * f];
        if (a.textured[std::size_t(index)] && finiteUVs(uv)) {
            placeFaceInBlock(uv, block, &out[3 * f]);
        } else {
            out[3 * f] = out[3 * f + 1] = out[3 * f + 2] = blockCentre(block);
        }
    }
    return out;
}

// A vertex per (position, texel coordinate) its corners carry, in the order first met.
struct Split {
    std::vector<uint32_t> sourceOf;  // per new vertex: the vertex it copies
    std::vector<TexCoord> texCoords;
    std::vector<uint32_t> corners;  // the faces' corners, renumbered
};

Split splitVertices(const std::vector<uint32_t>& triangles, uint32_t vertices,
                    const std::vector<TexCoord>& texels) {
    Split s;
    std::vector<uint32_t> head(vertices, kNone), next;
    s.corners.resize(triangles.size());
    for (std::size_t c = 0; c < triangles.size(); ++c) {
        const uint32_t v = triangles[c];
        const TexCoord t = texels[c];
        uint32_t found = head[v];
        while (found != kNone && (s.texCoords[found].u != t.u || s.texCoords[found].v != t.v)) {
            found = next[found];
        }
        if (found == kNone) {
            found = uint32_t(s.sourceOf.size());
            s.sourceOf.push_back(v);
            s.texCoords.push_back(t);
            next.push_back(head[v]);
            head[v] = found;
        }
        s.corners[c] = found;
    }
    return s;
}

bool failLook(const char* why) {
    char line[512];
    std::snprintf(line, sizeof line, "the model's own look cannot be shown: %s", why);
    std::fprintf(stderr, "quintarra: %s\n", line);
    showTitleNotice(line, kFailureNoticeMs);  // M pressed in the window changed nothing
    sizeStoresForModelFile();
    return false;
}

}  // namespace

bool ownLookOn() {
    return look.on;
}

void setOwnLook(bool on) {
    look.on = on;
}

bool ownLookShown() {
    return look.textureIsLook;
}

bool showOwnLook() {
    ModelLookSource source;
    const char* why = nullptr;
    if (!modelFileLookSource(source, why)) return failLook(why);
    const uint32_t vertices = uint32_t(source.vertices.size());
    const uint32_t faces = uint32_t(source.triangles.size() / 3);
    if (source.look.faceMaterials.size() != faces ||
        source.look.cornerUVs.size() != 6 * std::size_t(faces))
        return failLook("its look is not one per face");

    // The plain fill's mesh, prepared in the model store: its vertices and normals are the
    // ones the split copies, so the shading stays what it was.
    if (!makeRoomForModel(vertices, faces)) return failLook("not enough memory");
    ModelStore& m = modelStoreForWriting();
    std::copy(source.vertices.begin(), source.vertices.end(), m.vertices);
    for (uint32_t f = 0; f < faces; ++f) {
        const uint32_t* c = &source.triangles[3 * std::size_t(f)];
        m.faces[f] = {c[0], c[1], c[2]};
    }
    m.vertexCount = vertices;
    m.faceCount = faces;
    prepareMesh(m);
    std::vector<Float3> positions(m.vertices, m.vertices + vertices);
    std::vector<Float3> normals(m.vertexNormals, m.vertexNormals + vertices);
    std::vector<Float3> faceNormals(m.faceNormals, m.faceNormals + faces);

    std::vector<uint32_t> texels;
    const Atlas atlas = makeAtlas(source.look, source.folder, texels);
    const Split split = splitVertices(source.triangles, vertices, cornerTexels(source.look, atlas));
    const uint32_t splitCount = uint32_t(split.sourceOf.size());
    if (split.sourceOf.size() > kMaxModelVertices) return failLook("too many vertices once split");
    if (!makeRoomForModel(splitCount, faces)) return failLook("not enough memory");

    ModelStore& s = modelStoreForWriting();
    for (uint32_t v = 0; v < splitCount; ++v) {
        s.vertices[v] = positions[split.sourceOf[v]];
        s.vertexNormals[v] = normals[split.sourceOf[v]];
        s.texCoords[v] = split.texCoords[v];
    }
    for (uint32_t f = 0; f < faces; ++f) {
        const uint32_t* c = &split.corners[3 * std::size_t(f)];
        s.faces[f] = {c[0], c[1], c[2]};
        s.faceNormals[f] = faceNormals[f];
    }
    s.vertexCount = splitCount;
    s.faceCount = faces;
    showStore(ShownStore::Model);

    setTexture(texels.data());
    look.textureIsLook = true;
    if (viewSettings().heightFromTexture) makeHeightMap(true);
    return true;
}

void restoreSettingsTexture() {
    if (!look.textureIsLook) return;
    look.textureIsLook = false;
    const ViewSettings& s = viewSettings();
    if (s.wireframeTexture) {
        makeWireframeTexture();
    } else {
        makeStripeTexture();
    }
    if (s.heightFromTexture) makeHeightMap(true);
}

void toggleNeutralLights() {
    if (!look.neutral) {
        for (int i = 0; i < kLightCount; ++i) look.kept[i] = lights()[i];
        setLight(0, kKeyLight);
        setLight(1, kFillLight);
        setLight(2, kQuietLight);
        normaliseLightDirections();
    } else {
        for (int i = 0; i < kLightCount; ++i) setLight(i, look.kept[i]);
    }
    look.neutral = !look.neutral;
    buildDiffuseMap();
    buildHighlightMap();
}

bool neutralLightsOn() {
    return look.neutral;
}

void forgetNeutralLights() {
    look.neutral = false;
}

void resetOwnLook() {
    look = OwnLookState{};
}
