#pragma once

#include <QDir>
#include <QString>

#include <cstdio>
#include <cstdlib>

// Ends the run on a broken promise, so that libFuzzer keeps the input that broke it.
[[noreturn]] inline void fuzzFailure(const char* target, const char* what) {
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

// Where targets that go through files write them: memory-backed when the system offers it, so
// that a run measures the code rather than the disk.
inline QString fuzzScratchBase() {
    const QString shared = QStringLiteral("/dev/shm");
    return QDir(shared).exists() ? shared : QDir::tempPath();
}
