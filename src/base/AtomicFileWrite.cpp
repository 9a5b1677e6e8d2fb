#include "base/AtomicFileWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <unistd.h>

AtomicFileWrite::AtomicFileWrite(const QString& path) : m_file(path) {}

bool AtomicFileWrite::failed(QFileDevice::FileError error, const QString& message) {
    m_error = error;
    m_errorString = message;
    return false;
}

bool AtomicFileWrite::stage(const QByteArray& contents) {
    // Unbuffered, so every write reaches the file here, where its failure is seen: a buffered
    // QSaveFile writes the last bytes while committing and renames even when that write failed.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(m_file.error(), m_file.errorString());
    // A short write is followed by one more, which reports why the rest did not fit.
    for (qsizetype written = 0; written < contents.size();) {
        const qint64 count =
            m_file.write(contents.constData() + written, contents.size() - written);
        if (count <= 0)
            return failed(m_file.error() == QFileDevice::NoError ? QFileDevice::WriteError
                                                                 : m_file.error(),
                          m_file.errorString());
        written += count;
    }
    // QSaveFile syncs too, but goes on to the rename when its sync fails.
    if (::fdatasync(m_file.handle()) != 0)
        return failed(QFileDevice::WriteError, QString::fromLocal8Bit(std::strerror(errno)));
    m_staged = true;
    return true;
}

bool AtomicFileWrite::commit() {
    if (!m_staged)
        return false;
    m_staged = false;
    if (!m_file.commit())
        return failed(m_file.error(), m_file.errorString());
    return true;
}

void removeStaleTemporaryFiles(const QString& folder, const QString& targets,
                               const QDateTime& changedBefore) {
    const QRegularExpression leftover(QRegularExpression::anchoredPattern(
        QStringLiteral("(?:%1)\\.[A-Za-z0-9]{6}").arg(targets)));
    const QDir directory(folder);
    const QFileInfoList candidates = directory.entryInfoList(
        {QStringLiteral("*.??????")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& candidate : candidates) {
        if (!leftover.match(candidate.fileName()).hasMatch())
            continue;
        if (changedBefore.isValid() && candidate.lastModified() >= changedBefore)
            continue;
        QFile::remove(candidate.filePath());
    }
}

void removeLeftoverTemporaryFiles(const QString& folder, const QString& fileName) {
    removeStaleTemporaryFiles(folder, QRegularExpression::escape(fileName), QDateTime());
}
