/*
 * Answers the platform calls without any display: drawing does nothing, no event arrives and the
 * window image is null.
 */
#include "platform/platform.h"

namespace platform {

// Fails without writing a reason to the error buffer.
bool openWindow(const char*, bool, char*, std::size_t) { return false; }
void closeWindow() {}
void blitScaled(const uint32_t*, int32_t, Rect, Rect) {}
void drawText(int32_t, int32_t, const char*, int32_t) {}
void showWindowImage() {}
const uint32_t* windowImage() { return nullptr; }
void sleepMs(uint32_t) {}
bool pollEvent(Event&) { return false; }
void showMessage(const char*) {}
ChooseResult chooseModelFile(char*, std::size_t) { return ChooseResult::Unavailable; }

}  // namespace platform
