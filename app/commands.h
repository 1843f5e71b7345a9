// The keys and mouse commands, run between two frames.
#pragma once

#include <cstdint>

#include "platform/platform.h"

enum class EventResult : uint8_t { Continue, Quit };

// Routes one event: Escape and closing the window quit; Up does nothing; the view and
// scene keys change the settings and rebuild what depends on them; the mouse drags the
// side panel's points; a file dropped on the window becomes the file source.
EventResult handleEvent(const platform::Event& event);

// Space, F1, F3 / keypad +, F4 / keypad -, F8 (the grid), S (spin), U (up axis), R (the
// start view), V (the view that fits the model), I (the overlay of facts).
void handleViewKey(platform::Key key);
// Tab, F2, F5, F6, F7, M (the model's own look), L (neutral lights), and Left / Right (the
// previous / next model file in its folder).
void handleSceneKey(platform::Key key);
// While the lathe is the source, a left press, drag and release over the side panel at
// (800, 305) move its points. Any other left drag turns the model, a right or middle drag
// pans it, the wheel zooms (app/view.h). A release always ends a drag.
void handleMouse(const platform::Event& event);
// A file dropped on the window: loaded as the command line's model was and, on success,
// shown as the file source at once (prepared, texture coordinates, the technique and the
// view kept). On failure the title and stderr say why, the model shown stays, and it
// returns false.
bool openDroppedModel(const char* path);
// Left (step -1) and Right (+1): the previous or next model file by name in the shown
// file's folder (app/model_folder.h), wrapping around, shown as a dropped file is; the
// title says "NAME (3/45)". A file that cannot be opened is skipped, told on stderr and in
// the title; when none opens, the model shown stays.
void openNeighbourModel(int step);
// The shown model file read again (it changed on disk). The source shown stays; while it
// is the file, the next frame shows the new model. A failed read keeps the model and says
// why on stderr and in the title.
void reloadShownModel();

// The n-th Tab from now on seeds the lights with (base + n) mod 65536 instead of the
// time-stamp counter, so that runs can be repeated.
void useFixedSeeds(uint16_t base);

// Back to no drag and time-stamp seeds.
void resetCommandState();
