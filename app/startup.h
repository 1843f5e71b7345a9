// The start-up sequence the demo and the headless modes share: the scene prepared from the
// file source in a fixed order before the first frame.
#pragma once

// How long each step of prepareScene took, in milliseconds.
struct StartupTimings {
    double parseMs, prepareMs, mapsMs, heightMs, uvMs, textureMs;
};

// Sets the zoom to its start value and prepares the scene, in this fixed order: the store
// filled from the file source (fillStoreFromModelFile), the mesh prepared, the lights
// normalised, the highlight map then the diffuse map, the height map (from noise or the
// texture's brightness, as the settings say; from noise at start, from the generator as it
// stands, which is its start state until the first Tab), the texture coordinates (planar
// or spherical, as the settings say), the stripe texture; then, when the view starts
// fitted, the zoom that fits the model (fitView). The fill's warnings go to stderr.
void prepareScene();
// The steps of the last prepareScene; all 0 before.
const StartupTimings& startupTimings();
void resetStartupTimings();
