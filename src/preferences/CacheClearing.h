#pragma once

#include "base/Scheduler.h"

#include <QObject>
#include <QString>
#include <functional>

class CacheFiles;
class MusicServiceRegistry;

// The General page's cache row: the size of the cached files, measured off the main thread, and
// clearing every cache.
class CacheClearing final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString cacheSizeText READ cacheSizeText NOTIFY cacheSizeTextChanged)

public:
    static constexpr Milliseconds cacheRemeasureDelay{300};

    // What is cleared beside the files and the service's caches: the popup's artwork store, and
    // the view model's albums (so that the next show loads them anew). Either may be empty.
    struct Forget {
        std::function<void()> clearArtworkStore;
        std::function<void()> resetForReload;
    };

    CacheClearing(CacheFiles& files, MusicServiceRegistry& services, Scheduler& scheduler,
                  Forget forget, QObject* parent = nullptr);

    QString cacheSizeText() const { return m_cacheSizeText; }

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
    Forget m_forget;
    QString m_cacheSizeText;
    // Counts measurements: an older one finishing late does not overwrite a newer text.
    quint64 m_measurement = 0;
};
