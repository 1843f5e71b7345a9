// For tests: the outputs' way for file systems without unnamed files, taken on any file
// system. Nothing in the program calls it.
#pragma once

// While on, beginOutput makes a named, locked NAME.quintarra-PID-N.part as it does where
// O_TMPFILE is not offered.
void useNamedTemporaries(bool on);
