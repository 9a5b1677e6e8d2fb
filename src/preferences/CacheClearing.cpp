/*
 * Clears every cache and keeps the shown size text current. Measurements finish asynchronously,
 * and a counter drops any result a newer measurement has overtaken.
 */
#include "preferences/CacheClearing.h"

#include "model/MusicServiceRegistry.h"
#include "preferences/CacheFiles.h"
#include "preferences/CacheSize.h"
#include "preferences/PreferencesReach.h"

CacheClearing::CacheClearing(CacheFiles& files, MusicServiceRegistry& services,
                             Scheduler& scheduler, PopupUpkeep& popup, QObject* parent)
    : QObject(parent), m_files(files), m_services(services), m_scheduler(scheduler),
      m_popup(popup) {}

void CacheClearing::clearCache() {
    m_files.clearSnapshots();
    m_files.clearArtwork();
    m_popup.clearArtworkStore();
    m_services.current().clearCaches();
    m_popup.resetForReload();
    m_scheduler.after(cacheRemeasureDelay, this, [this] { measure(); });
}

void CacheClearing::measure() {
    // Each call takes a new number and captures it in the continuation.
    const quint64 measurement = ++m_measurement;
    m_files.measure().then(this, [this, measurement](qint64 bytes) {
        // A result whose number is no longer the latest is dropped: if measures 1 and 2 are in
        // flight and 1 finishes last, its bytes never replace the text from 2.
        if (measurement == m_measurement)
            setCacheSizeText(::cacheSizeText(bytes));
    });
}

void CacheClearing::setCacheSizeText(const QString& text) {
    // Equal text emits nothing, so QML is told only of real changes.
    if (text == m_cacheSizeText)
        return;
    m_cacheSizeText = text;
    Q_EMIT cacheSizeTextChanged();
}
