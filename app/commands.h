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
// start view), V (the view that fits the model).
void handleViewKey(platform::Key key);
// Tab, F2, F5, F6, F7.
void handleSceneKey(platform::Key key);
// While the lathe is the source, a left press, drag and release over the side panel at
// (800, 305) move its points. Any other left drag turns the model, a right or middle drag
// pans it, the wheel zooms (app/view.h). A release always ends a drag.
void handleMouse(const platform::Event& event);
// A file dropped on the window: loaded as the command line's model was and, on success,
// shown as the file source at once (prepared, texture coordinates, the technique kept). On
// failure the message box shows the failure text and the model shown stays.
void openDroppedModel(const char* path);

// The n-th Tab from now on seeds the lights with (base + n) mod 65536 instead of the
// time-stamp counter, so that runs can be repeated.
void useFixedSeeds(uint16_t base);

// Back to no drag and time-stamp seeds.
void resetCommandState();
