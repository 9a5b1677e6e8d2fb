#pragma once

#include "base/Scheduler.h"

#include <QObject>
#include <QString>

class CacheFiles;
class MusicServiceRegistry;
class PopupUpkeep;

// The General page's cache row: the size of the cached files, measured off the main thread, and
// clearing every cache.
class CacheClearing final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString cacheSizeText READ cacheSizeText NOTIFY cacheSizeTextChanged)

public:
    static constexpr Milliseconds cacheRemeasureDelay{300};

    CacheClearing(CacheFiles& files, MusicServiceRegistry& services, Scheduler& scheduler,
                  PopupUpkeep& popup, QObject* parent = nullptr);

    [[nodiscard]] QString cacheSizeText() const { return m_cacheSizeText; }

    // Measures the cached files; the text follows when the measure returns.
    void measure();

    // Empties the snapshots, the covers on disk and in memory and the current service's caches,
    // forgets the albums, and measures again a little later.
    Q_INVOKABLE void clearCache();

Q_SIGNALS:
    void cacheSizeTextChanged();

private:
    void setCacheSizeText(const QString& text);

    CacheFiles& m_files;
    MusicServiceRegistry& m_services;
    Scheduler& m_scheduler;
    // Beside the files and the service's caches, the popup's covers in memory and its albums go.
    PopupUpkeep& m_popup;
    QString m_cacheSizeText;
    // Counts measurements: an older one finishing late does not overwrite a newer text.
    quint64 m_measurement = 0;
};
