// Scenes for tests and benchmarks, made the way start-up makes them.
#pragma once

namespace fixture {

// The default lights normalised, the highlight and diffuse maps, the noise height map from
// the generator's start state and the stripe texture.
void prepareStartShading();

// A scene as the demo starts it: the model file at `path` (nullptr: the built-in shape) in
// the mesh store, prepared, with planar texture coordinates and the start shading; false
// when the file cannot be read.
bool loadStartScene(const char* path);
// The same with the model file read whole, as --full reads it, into the model store sized
// for it; false when the file cannot be read or the stores cannot be had.
bool loadWholeScene(const char* path);

}  // namespace fixture
