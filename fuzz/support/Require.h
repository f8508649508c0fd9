#pragma once

#include <cstdio>
#include <cstdlib>
#include <source_location>

// A fuzz target's check: a failure is a finding, told by its line and ended
// with an abort as the fuzzer expects.
inline void require(bool condition, std::source_location where = std::source_location::current())
{
    if (condition)
        return;
    std::fprintf(stderr, "finding: the check at %s:%u failed\n", where.file_name(), where.line());
    std::abort();
}
