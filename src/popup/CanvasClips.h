#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class HttpCancellation;
class HttpClient;

// The Canvas clips of one opening of the tracklist. Each clip is fetched once, through the
// program's HTTP client, into a temporary file that the player loops, so that a clip is not
// downloaded again at every loop. A clip that cannot be fetched or played is not tried again
// until the list opens anew. Main thread only.
class CanvasClips final : public QObject {
    Q_OBJECT
public:
    // Canvas clips are a few megabytes.
    static constexpr qint64 maxClipSize = 16 * 1024 * 1024;
    static constexpr std::chrono::milliseconds fetchDeadline{60000};

    using UrlFilter = std::function<bool(const QUrl&)>;

    explicit CanvasClips(HttpClient& http, QObject* parent = nullptr);
    // Ends the fetches in flight and removes the clips' files.
    ~CanvasClips() override;

    // The clip at `url` is the one to show (empty: none); it is fetched unless this opening has
    // it or gave up on it. `mayFetchFrom` tells where it, and each redirect, may be fetched from.
    void show(const QUrl& url, const UrlFilter& mayFetchFrom);
    // The clip to show as a local file ready to play; empty while there is none, while it is
    // fetched and once it has failed.
    [[nodiscard]] QUrl playableFile() const;
    // The player could not play `file`, the clip shown.
    void playbackFailed(const QUrl& file, const QString& reason);
    // The list opens or closes: the clips, failures and fetches of the last opening are let go.
    void reset();

Q_SIGNALS:
    void playableFileChanged();

private:
    struct Clip {
        QString file; // empty while it is fetched
        bool failed = false;
    };

    QCoro::Task<> fetch(QUrl url, UrlFilter mayFetchFrom, quint64 opening);
    void fail(const QUrl& url, const QString& reason);
    void setPlayableFile(const QUrl& file);

    HttpClient& m_http;
    std::shared_ptr<HttpCancellation> m_cancellation;
    quint64 m_opening = 0;
    QHash<QUrl, Clip> m_clips;
    QUrl m_shown;
    QUrl m_playableFile;
};
