// The window's title, and the notices it shows for a while: what F12 saved, a model that
// could not be opened after start-up. Only the title tells them, so the frame, the strip and
// the frame loop go on as they were.
#pragma once

#include <cstdint>

#include "app/model_file.h"

// The title of the program's window.
inline constexpr const char kWindowTitle[] = "Quintarra SSE2";
// How long the title shows what F12 did, and a failure to open a model.
constexpr uint64_t kSavedNoticeMs = 2000;
constexpr uint64_t kFailureNoticeMs = 6000;

// "Quintarra SSE2 - TEXT" in the title until `durationMs` have passed; a later notice
// replaces it at once.
void showTitleNotice(const char* text, uint64_t durationMs);
// The title at rest: "Quintarra SSE2 - SUBJECT" (the shown file's "NAME (3/45)"), or the
// plain title for an empty one. Shown at once unless a notice is up, else after it.
void setTitleSubject(const char* subject);
// The subject set last ("" for none), whether or not a notice hides it now.
const char* titleSubject();
// The title at rest again once the notice's time is up; called once per frame.
void expireTitleNotice();
// A model that could not be opened after start-up (a dropped file, and any later load):
// both lines of describeLoadFailure on stderr, and in the title for kFailureNoticeMs.
void noticeLoadFailure(const char* path, ModelFileStatus status, const ModelLoadFailure& why);
// No notice pending and no subject.
void resetTitleNotice();
