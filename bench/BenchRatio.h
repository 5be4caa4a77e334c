#pragma once
// A benchmark's row of the summary table scripts/bench prints when every
// benchmark has run: the path's key (scripts/bench holds each key's words,
// baseline and goal) and the figure measured in this run.

#include <cstdio>

namespace bench {

inline void reportRatio(const char* key, double figure)
{
    std::printf("bench-ratio %s %.3f\n", key, figure);
    std::fflush(stdout);
}

}  // namespace bench
