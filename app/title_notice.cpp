#include "app/title_notice.h"

#include <cstdio>

#include "platform/platform.h"

namespace {

// Room for any notice: a load failure's two lines joined.
constexpr std::size_t kNoticeCapacity = sizeof(LoadFailureText) + 2;

struct TitleNoticeState {
    uint64_t endMs = 0;  // when the title goes back to kWindowTitle; 0 while it shows it
};

TitleNoticeState notice;

}  // namespace

void showTitleNotice(const char* text, uint64_t durationMs) {
    char title[sizeof kWindowTitle + 3 + kNoticeCapacity];
    std::snprintf(title, sizeof title, "%s - %s", kWindowTitle, text);
    platform::setWindowTitle(title);
    notice.endMs = platform::ticksMs() + durationMs;
}

void expireTitleNotice() {
    if (notice.endMs == 0 || platform::ticksMs() < notice.endMs) return;
    platform::setWindowTitle(kWindowTitle);
    notice.endMs = 0;
}

void noticeLoadFailure(const char* path, ModelFileStatus status, const ModelLoadFailure& why) {
    LoadFailureText text;
    describeLoadFailure(path, status, why, text);
    printLoadFailure(text, stderr);
    char line[kNoticeCapacity];
    std::snprintf(line, sizeof line, "%s%s%s", text.headline, text.detail[0] ? " " : "",
                  text.detail);
    showTitleNotice(line, kFailureNoticeMs);
}

void resetTitleNotice() {
    notice = TitleNoticeState{};
}
