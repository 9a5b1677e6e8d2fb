#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The whole contents of a file that is a regular file of at most `limit` bytes. The file is
// opened without blocking and checked on the open descriptor, so a FIFO, a device or a link to
// one in its place is refused at once instead of hanging or filling memory.
struct BoundedFileRead {
    enum class Status { read, missing, notRegularFile, tooLarge, unreadable };

    Status status = Status::missing;
    QByteArray contents;

    [[nodiscard]] bool ok() const { return status == Status::read; }
    // Why the file at `path` was not read, for the log; empty when it was read or is missing.
    [[nodiscard]] QString problem(const QString& path) const;
};

// `allocate(size)` gives the buffer for `size` bytes (it may reserve spare room beyond them).
BoundedFileRead readRegularFile(const QString& path, qint64 limit,
                                const std::function<QByteArray(qsizetype)>& allocate = {});
