// Everything the program keeps, back to its process-start values: the state of every
// module of app/ and of the core below it. For tests and for repeated headless runs in one
// process; a new module with state adds its own reset here.
#pragma once

void reset();
