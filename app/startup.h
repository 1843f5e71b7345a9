// The start-up the demo and the headless modes share: the window, the model read into
// memory, and the scene prepared from the file source in a fixed order before the first
// frame.
#pragma once

#include "app/cli.h"
#include "app/model_file.h"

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

// Opens the window titled kWindowTitle (headless: nothing on screen); on failure says why on
// stderr and returns false.
bool openWindowOrSay(bool headless);
// How the command line's model is read: --fit, --full, and --thumbnail's whole model.
ModelFileOptions modelFileOptions(const CommandLine& commandLine);
// Loads the command line's model as every mode does (3DS reader or importer, --fit,
// --full); on failure says why on stderr and returns false, for the headless modes' exit
// code 1.
bool readModelOrSay(const CommandLine& commandLine);
// The headless window and the command line's model read into memory. On failure says why
// on stderr, with nothing left open, and returns false (exit code 1).
bool startHeadless(const CommandLine& commandLine);
// What the command line sets of the start: --technique, --spin, --up and --view, before
// the scene is prepared (a fitted view is fitted to the prepared mesh).
void applyViewOptions(const CommandLine& commandLine);
// The scene prepared, the fixed seed taken and the scripted events applied, in that order.
void prepareScriptedScene(const CommandLine& commandLine);
