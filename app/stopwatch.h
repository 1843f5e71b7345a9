// Time on the steady clock, for the timings the headless modes print.
#pragma once

#include <chrono>

class Stopwatch {
   public:
    // Starts now.
    Stopwatch() : start_(Clock::now()) {}
    // Since the start, the last restart or the last lap.
    double seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
    double milliseconds() const {
        return std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
    }
    // Starts again from now.
    void restart() { start_ = Clock::now(); }
    // milliseconds(), then starts again from the same moment: for steps timed one after
    // the other, so that no time falls between two of them.
    double lapMs() {
        const Clock::time_point now = Clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - start_).count();
        start_ = now;
        return ms;
    }

   private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start_;
};
