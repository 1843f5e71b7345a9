// M: the model's own look (its materials' colours and images, its own texture
// coordinates) in every technique that reads the texture, through the same drawers. L:
// neutral lights in place of the coloured ones. Both off at start; with both off nothing
// here runs and every frame is what it always was.
#pragma once

// Whether M is on. While it is and the file source is shown, the model is drawn from the
// model store, split where its corners' coordinates differ, with its look in the texture.
bool ownLookOn();
// Sets M (for --materials and the key); the caller rebuilds the file source.
void setOwnLook(bool on);

// The file source filled with its own look and shown: the mesh prepared as the plain fill
// prepares it (same vertices, same normals), then each vertex split into one per texture
// coordinate its corners carry, each copy with its position's normal; the texture made
// from the materials (one block each, images resampled into their blocks) and the height
// map following it when it comes from the texture. False, with a line on stderr and in the
// title and the stores sized as before, when the model has no look to show; the caller then fills
// the file source as usual.
bool showOwnLook();
// While the texture holds a look but the look is not shown (M off, another source, or a
// failed showOwnLook), the texture (and a height map made from it) as the settings make
// them. Does nothing otherwise.
void restoreSettingsTexture();
// Whether the texture now holds the model's look (F5 and F7 then leave the texture and
// the coordinates alone).
bool ownLookShown();

// L: the neutral lights (a white key light from the viewer's side, up and to the left, and
// a dim fill from the right) in place of the lights there are, or back to those; the light
// maps rebuilt either way.
void toggleNeutralLights();
bool neutralLightsOn();
// Tab drew new lights over the neutral ones: L is off again.
void forgetNeutralLights();

// Both off, no look in the texture, no lights kept.
void resetOwnLook();
