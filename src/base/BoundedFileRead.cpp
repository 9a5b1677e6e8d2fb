/*
 * Reads a whole file through a raw descriptor. It opens without blocking, checks on that
 * descriptor that it is a regular file within the limit, sizes the buffer from fstat and reads
 * until the buffer is full. Each failure becomes a Status, which problem() turns into log text.
 */
#include "base/BoundedFileRead.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owns a descriptor and closes it on every return path; a negative value from a failed open is
// left alone.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    [[nodiscard]] int get() const { return m_fd; }

private:
    int m_fd;
};

BoundedFileRead failed(BoundedFileRead::Status status) {
    return BoundedFileRead{status, {}};
}

// Reads until `size` bytes are in or the file ends early.
bool readFully(int fd, char* buffer, qint64 size) {
    qint64 done = 0;
    while (done < size) {
        const ssize_t count = ::read(fd, buffer + done, size_t(size - done));
        // A read interrupted by a signal is retried, not taken as a failure.
        if (count < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before `size` bytes, for example because it shrank after
        // fstat, and that counts as unreadable.
        if (count <= 0)
            return false;
        done += count;
    }
    return true;
}

} // namespace

QString BoundedFileRead::problem(const QString& path) const {
    switch (status) {
    case Status::read:
    case Status::missing:
        return {};
    case Status::notRegularFile:
        return QStringLiteral("%1 is not a regular file").arg(path);
    case Status::tooLarge:
        return QStringLiteral("%1 is too large to read").arg(path);
    case Status::unreadable:
        return QStringLiteral("%1 could not be read").arg(path);
    }
    return {};
}

BoundedFileRead readRegularFile(const QString& path, qint64 limit,
                                const std::function<QByteArray(qsizetype)>& allocate) {
    const QByteArray nativePath = QFile::encodeName(path);
    const Descriptor fd(
        ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return failed(errno == ENOENT || errno == ENOTDIR ? BoundedFileRead::Status::missing
                                                          : BoundedFileRead::Status::unreadable);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        return failed(BoundedFileRead::Status::unreadable);
    if (!S_ISREG(status.st_mode))
        return failed(BoundedFileRead::Status::notRegularFile);
    // Checked before allocating, so an oversized file never reaches memory; a file of exactly
    // `limit` bytes is read.
    if (status.st_size > limit)
        return failed(BoundedFileRead::Status::tooLarge);
    const qint64 size = status.st_size;
    // A size of 0 gives an empty buffer and an ok result. Bytes added after fstat are not read.
    QByteArray contents = allocate ? allocate(qsizetype(size)) : QByteArray(qsizetype(size), '\0');
    if (!readFully(fd.get(), contents.data(), size))
        return failed(BoundedFileRead::Status::unreadable);
    return BoundedFileRead{BoundedFileRead::Status::read, std::move(contents)};
}
