#include "app/title_notice.h"

#include <cstdio>

#include "platform/platform.h"

namespace {

// Room for any notice: a load failure's two lines joined.
constexpr std::size_t kNoticeCapacity = sizeof(LoadFailureText) + 2;

// A subject is a file name and its place in the folder.
constexpr std::size_t kSubjectCapacity = 512;

struct TitleNoticeState {
    uint64_t endMs = 0;  // when the title goes back to the title at rest; 0 while it shows it
    char subject[kSubjectCapacity] = "";
};

TitleNoticeState notice;

void showTitleAtRest() {
    if (notice.subject[0] == '\0') {
        platform::setWindowTitle(kWindowTitle);
        return;
    }
    char title[sizeof kWindowTitle + 3 + kSubjectCapacity];
    std::snprintf(title, sizeof title, "%s - %s", kWindowTitle, notice.subject);
    platform::setWindowTitle(title);
}

}  // namespace

void showTitleNotice(const char* text, uint64_t durationMs) {
    char title[sizeof kWindowTitle + 3 + kNoticeCapacity];
    std::snprintf(title, sizeof title, "%s - %s", kWindowTitle, text);
    platform::setWindowTitle(title);
    notice.endMs = platform::ticksMs() + durationMs;
}

void setTitleSubject(const char* subject) {
    std::snprintf(notice.subject, sizeof notice.subject, "%s", subject);
    if (notice.endMs == 0) showTitleAtRest();
}

const char* titleSubject() {
    return notice.subject;
}

void expireTitleNotice() {
    if (notice.endMs == 0 || platform::ticksMs() < notice.endMs) return;
    showTitleAtRest();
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
