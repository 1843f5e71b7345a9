// Ctrl-C and SIGTERM for the headless modes, which have no window to receive a quit: the
// signal only raises a flag, and the mode's own loop looks at it between frames.
#pragma once

// Installs the SIGINT and SIGTERM handlers and clears the flag. Call once, before the work
// that must be stoppable; installing them before opening a headless window also keeps
// SDL's own handlers out. Interrupted system calls are restarted.
void watchInterrupts();
// True once SIGINT or SIGTERM has arrived since watchInterrupts.
bool interrupted();
// The exit code for the signal that arrived: 130 for SIGINT, 143 for SIGTERM (128 + the
// signal number, as shells report it); 0 while none has.
int interruptExitCode();
// Back to the signals' default actions and no signal caught.
void resetInterrupts();
