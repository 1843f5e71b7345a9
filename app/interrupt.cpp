#include "app/interrupt.h"

#include <csignal>

namespace {

// Written only by the handler; a signal-safe store of the number of the first signal.
volatile std::sig_atomic_t caughtSignal = 0;

constexpr int kSignalExitBase = 128;

void noteSignal(int signal) {
    if (caughtSignal == 0) caughtSignal = signal;
}

}  // namespace

void watchInterrupts() {
    caughtSignal = 0;
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // a file being written goes on; the loop stops after it
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool interrupted() {
    return caughtSignal != 0;
}

int interruptExitCode() {
    const int signal = caughtSignal;
    return signal == 0 ? 0 : kSignalExitBase + signal;
}

void resetInterrupts() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    caughtSignal = 0;
}
