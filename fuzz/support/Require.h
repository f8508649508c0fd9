#pragma once

#include <cstdio>
#include <cstdlib>

// A fuzz target's check: a failure is a finding, told by its line and ended
// with an abort as the fuzzer expects. (The builtins stand in for
// std::source_location, which clang 14 cannot build with this library.)
inline void require(bool condition, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (condition)
        return;
    std::fprintf(stderr, "finding: the check at %s:%d failed\n", file, line);
    std::abort();
}
