#include "app/bench_mode.h"

#include <cstdio>

int runBench(const CommandLine&) {
    std::fprintf(stderr, "quintarra: --bench is not built yet\n");
    return 1;
}
