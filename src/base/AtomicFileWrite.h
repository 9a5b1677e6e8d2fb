#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFileDevice>
#include <QSaveFile>
#include <QString>

// Replaces a file whole or not at all: the contents go to a temporary file beside it, which is
// synced to disk and only then renamed over the file. When any write or the sync fails (a full
// disk), the file keeps what it held and the temporary file goes.
class AtomicFileWrite {
public:
    explicit AtomicFileWrite(const QString& path);
    AtomicFileWrite(const AtomicFileWrite&) = delete;
    AtomicFileWrite& operator=(const AtomicFileWrite&) = delete;

    // Writes and syncs the temporary file, once; false when that failed.
    bool stage(const QByteArray& contents);
    // Puts the staged file in the target's place; false when nothing is staged or that failed.
    bool commit();

    // What went wrong, for the log; `error()` tells kinds of failure apart.
    [[nodiscard]] QFileDevice::FileError error() const { return m_error; }
    [[nodiscard]] QString errorString() const { return m_errorString; }

private:
    bool failed(QFileDevice::FileError error, const QString& message);

    QSaveFile m_file;
    bool m_staged = false;
    QFileDevice::FileError m_error = QFileDevice::NoError;
    QString m_errorString;
};

// Removes the temporary files that an atomic write of `fileName` in `folder` leaves behind
// when it is killed ("<fileName>.XXXXXX", six letters or digits).
void removeLeftoverTemporaryFiles(const QString& folder, const QString& fileName);
// The same for every target name that the regular expression `targets` matches whole, sparing
// the temporary files changed at or after a valid `changedBefore`: a write may still be filling
// them.
void removeStaleTemporaryFiles(const QString& folder, const QString& targets,
                               const QDateTime& changedBefore);
