/*
 * Adds up the sizes of the known cache files in the application folder and of the finished covers
 * in its artwork folder. It also formats a byte count as B, KB or MB.
 */
#include "preferences/CacheSize.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

namespace {

qint64 regularFileSize(const QFileInfo& info) {
    // Links and anything that is not a file add 0, so a link never adds its target's size.
    if (info.isSymLink() || !info.isFile())
        return 0;
    return info.size();
}

// A cover is written beside its final name as "<hash>.jpg.XXXXXX" and renamed when complete.
bool isUnfinishedCover(const QString& name) {
    // Built once. It matches ".jpg." followed by exactly six letters or digits at the end:
    // "ab.jpg.x1Y2z3" is skipped, while "ab.jpg" is counted.
    static const QRegularExpression pattern(QStringLiteral("\\.jpg\\.[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

QString formatWhole(double value, const char* unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f %s", value, unit);
    return QString::fromLatin1(text);
}

} // namespace

qint64 cacheSize(const QString& applicationFolder) {
    // QDir resolves an empty path against the working directory, so an empty folder counts 0
    // instead.
    if (applicationFolder.isEmpty())
        return 0;
    const QDir folder(applicationFolder);
    qint64 total = 0;
    for (const char* name : {"album-cache-appleMusic.json", "album-cache-spotify.json",
                             "album-cache.json", "tracks.json"})
        total += regularFileSize(QFileInfo(folder.filePath(QString::fromLatin1(name))));

    const QDir artwork(folder.filePath(QStringLiteral("artwork")));
    // Hidden and System widen the listing to dot-files and special entries. Only the folder's own
    // entries are listed, with no descent into subfolders.
    const QFileInfoList entries = artwork.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                        QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries)
        if (!isUnfinishedCover(entry.fileName()))
            total += regularFileSize(entry);
    return total;
}

QString cacheSizeText(qint64 bytes) {
    constexpr qint64 kilobyte = 1024;
    constexpr qint64 megabyte = 1024 * 1024;
    // 1023 gives "1023 B", 1024 gives "1 KB" and 1048576 gives "1 MB".
    if (bytes < kilobyte)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < megabyte)
        return formatWhole(double(bytes) / double(kilobyte), "KB");
    return formatWhole(double(bytes) / double(megabyte), "MB");
}
