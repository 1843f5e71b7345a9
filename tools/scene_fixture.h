// Scenes for tests and benchmarks, made the way start-up makes them.
#pragma once

namespace fixture {

// The default lights normalised, the highlight and diffuse maps, the noise height map from
// the generator's start state and the stripe texture.
void prepareStartShading();

}  // namespace fixture
