#pragma once

#include <QDir>
#include <QLoggingCategory>
#include <QString>

#include <cstdio>
#include <cstdlib>

// Ends the run on a broken promise, so that libFuzzer keeps the input that broke it.
[[noreturn]] inline void fuzzFailure(const char* target, const char* what) {
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

// The program's log lines (a damaged file set aside, say) would drown the fuzzer's own output.
inline const bool fuzzProgramLogsSilenced = [] {
    QLoggingCategory::setFilterRules(QStringLiteral("murrelow.*=false"));
    return true;
}();

// Where targets that go through files write them: memory-backed when the system offers it, so
// that a run measures the code rather than the disk.
inline QString fuzzScratchBase() {
    const QString shared = QStringLiteral("/dev/shm");
    return QDir(shared).exists() ? shared : QDir::tempPath();
}
