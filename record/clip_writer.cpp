/*
 * Forwards clip calls to one of two writers, a PNG sequence or an ffmpeg one, held in a variant
 * whose monostate means no writer. A phase decides which calls are accepted: open() picks the
 * writer, and frames and finish() are refused unless the phase is Open. A failed frame or finish
 * moves the phase to Failed, after which a new clip needs open() again. Size, rate and timings
 * come from the held writer, so they can still be read after finishing or failing.
 */
#include "record/clip_writer.h"

#include <cstdio>
#include <type_traits>

namespace {

// Calls `use` with the writer the clip was opened with; `none` when there is none.
template <class Writers, class Use, class None>
decltype(auto) withWriter(Writers& writers, Use use, None none) {
    return std::visit(
        [&](auto& writer) -> decltype(auto) {
            // Chosen at compile time, so `use` is not instantiated for monostate, which has no
            // such methods; both callables must return the same type, as std::visit requires.
            if constexpr (std::is_same_v<std::decay_t<decltype(writer)>, std::monostate>) {
                return none();
            } else {
                return use(writer);
            }
        },
        writers);
}

}  // namespace

bool ClipWriter::open(const char* path, const ClipSettings& settings, char* error,
                      std::size_t errorSize) {
    // Runs before the checks, so even a refused open() drops the previous writer.
    reset();
    // Written as a negated range so that a NaN scale is refused too.
    if (!(settings.scale > 0.0 && settings.scale <= 1.0) || settings.fps < 1) {
        std::snprintf(error, errorSize, "bad scale or frame rate");
        return false;
    }
    if (!checkClipFolder(path, error, errorSize)) return false;
    bool opened;
    if (settings.format == ClipFormat::PngSequence) {
        opened = writer_.emplace<PngSequenceWriter>().open(path, settings, error, errorSize);
    } else {
        opened = writer_.emplace<FfmpegClipWriter>().open(path, settings, error, errorSize);
    }
    if (!opened) {
        reset();
        return false;
    }
    phase_ = Phase::Open;
    return true;
}

bool ClipWriter::usable(char* error, std::size_t errorSize) const {
    if (phase_ == Phase::Open) return true;
    std::snprintf(error, errorSize, "%s",
                  phase_ == Phase::Failed ? "the clip has failed" : "the clip is not open");
    return false;
}

bool ClipWriter::addFrame(const uint32_t* pixels, char* error, std::size_t errorSize) {
    if (!usable(error, errorSize)) return false;
    const bool ok = withWriter(
        writer_, [&](auto& w) { return w.addFrame(pixels, error, errorSize); },
        [] { return false; });
    // The writer stays held here; reset() destroys it later.
    if (!ok) phase_ = Phase::Failed;
    return ok;
}

bool ClipWriter::finish(char* error, std::size_t errorSize) {
    if (!usable(error, errorSize)) return false;
    const bool ok = withWriter(
        writer_, [&](auto& w) { return w.finish(error, errorSize); }, [] { return false; });
    phase_ = ok ? Phase::Finished : Phase::Failed;
    return ok;
}

void ClipWriter::reset() {
    // Each writer removes what it wrote when it is destroyed unfinished.
    writer_.emplace<std::monostate>();
    phase_ = Phase::Closed;
}

void ClipWriter::abandon() {
    // A finished clip stays, and so do its size and timings.
    if (phase_ != Phase::Finished) reset();
}

int ClipWriter::width() const {
    return withWriter(
        writer_, [](const auto& w) { return w.width(); }, [] { return 0; });
}

int ClipWriter::height() const {
    return withWriter(
        writer_, [](const auto& w) { return w.height(); }, [] { return 0; });
}

double ClipWriter::storedFps() const {
    return withWriter(
        writer_, [](const auto& w) { return w.storedFps(); }, [] { return 0.0; });
}

const ClipTimings& ClipWriter::timings() const {
    // Static because a reference to it is returned and must outlive the call.
    static const ClipTimings none;
    return withWriter(
        writer_, [](const auto& w) -> const ClipTimings& { return w.timings(); },
        []() -> const ClipTimings& { return none; });
}
