#pragma once

#include <cstdio>
#include <cstdlib>

// Ends the run on a broken promise, so that libFuzzer keeps the input that broke it.
[[noreturn]] inline void fuzzFailure(const char* target, const char* what) {
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}
