/*
 * Draws a one-line progress bar that rewrites itself in place, with frame count, rate and time
 * left. The constructor settles whether the stream is a terminal and how wide it is; update then
 * redraws from the steps done and the time since construction, and finish replaces the bar with a
 * closing line.
 */
#include "app/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace {

constexpr double kRedrawIntervalMs = 100;

}  // namespace

// A total below 1 counts as 1, so the division by it in update is defined. The width is read once,
// here; without a usable answer columns_ stays 80.
ProgressBar::ProgressBar(std::FILE* out, int total)
    : out_(out), total_(std::max(total, 1)), terminal_(isatty(fileno(out)) != 0) {
    winsize size{};
    if (terminal_ && ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        columns_ = size.ws_col;
}

double ProgressBar::elapsedSeconds() const {
    return sinceStart_.seconds();
}

void ProgressBar::update(int done) {
    if (!terminal_) return;
    // The first call, the first after clear and the last step (done == total_) skip the interval.
    if (drawn_ && done < total_ && sinceDrawn_.milliseconds() < kRedrawIntervalMs) return;
    sinceDrawn_.restart();
    drawn_ = true;
    double seconds = elapsedSeconds();
    double rate = seconds > 0 ? done / seconds : 0;
    double left = rate > 0 ? (total_ - done) / rate : 0;
    char figures[96];
    // Fixed widths, so the bar keeps its length as the figures change.
    int digits = std::snprintf(nullptr, 0, "%d", total_);
    std::snprintf(figures, sizeof figures, " %*d/%d frames  %5.1f fps  %5.1f s left", digits, done,
                  total_, rate, left);
    // The bar takes what the figures leave of the line, and never wraps it.
    int barWidth = std::clamp(columns_ - int(std::string(figures).size()) - 3, 0, 50);
    int filled = int(double(barWidth) * done / total_);
    std::string bar = "\r[" + std::string(std::size_t(filled), '#') +
                      std::string(std::size_t(barWidth - filled), '.') + "]";
    std::fprintf(out_, "%s%s\033[K", bar.c_str(), figures);
    std::fflush(out_);
}

void ProgressBar::clear() {
    if (terminal_ && drawn_) std::fputs("\r\033[K", out_);
    drawn_ = false;
}

void ProgressBar::finish(const char* line) {
    clear();
    std::fprintf(out_, "%s\n", line);
    std::fflush(out_);
}
