// The start-up sequence and the frame step the demo and the headless modes share.
#pragma once

#include <cstdint>

// How long each step of prepareScene took, in milliseconds.
struct StartupTimings {
    double parseMs, prepareMs, mapsMs, heightMs, uvMs, textureMs;
};

// Sets the zoom to its start value and prepares the scene from the file source
// (loadModelFile's model, or the 3DS reader's buffer, or nothing), in the fixed order:
// fill the store (parse), prepare, normalise the lights, highlight
// map then diffuse map, height map from noise from the generator's start state, texture
// coordinates, stripe texture. Parse warnings go to stderr.
void prepareScene();
const StartupTimings& startupTimings();

// Everything the program keeps, back to its process-start values (for tests and for
// repeated headless runs in one process).
void resetProgramState();

// One frame: render (every technique while the grid is shown), advance the counter modulo
// 256, present into the window image.
void frameStep();
