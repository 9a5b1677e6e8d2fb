/*
 * Caches one opening's Canvas clips by URL. show either finds a clip or inserts an empty entry and
 * starts fetch. fetch downloads the clip, writes it to a temporary file on the thread pool and
 * publishes it if its URL is still shown. fail marks a clip so that it is not fetched again. Each
 * fetch carries the opening counter and cancellation token of the opening that started it; reset
 * replaces both, so late results are dropped and their files removed.
 */
#include "popup/CanvasClips.h"

#include "base/Detached.h"
#include "base/Error.h"
#include "base/Log.h"
#include "platform/HttpCancellation.h"
#include "platform/HttpClient.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QtConcurrent>
#include <qcoro/qcorofuture.h>

namespace {

// A new temporary file holding `bytes`; its path, or empty when it could not be written.
QString writeTemporaryFile(const QByteArray& bytes) {
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/murrelow-canvas-XXXXXX"));
    // The file must outlive this object for the player to use it, so it is removed explicitly
    // through removeInBackground. A partial write is removed here instead.
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.remove();
        return {};
    }
    return file.fileName();
}

// On the thread pool, as every file operation is.
void removeInBackground(const QString& file) {
    if (!file.isEmpty())
        QThreadPool::globalInstance()->start([file] { QFile::remove(file); });
}

// For the log only: user info, query and fragment are left out.
QString shownForm(const QUrl& url) {
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

} // namespace

CanvasClips::CanvasClips(HttpClient& http, QObject* parent)
    : QObject(parent), m_http(http), m_cancellation(std::make_shared<HttpCancellation>()) {}

CanvasClips::~CanvasClips() {
    // Fetches in flight are ended before the files are queued for removal.
    m_cancellation->cancelNow();
    for (const Clip& clip : std::as_const(m_clips))
        removeInBackground(clip.file);
}

void CanvasClips::show(const QUrl& url, const UrlFilter& mayFetchFrom) {
    m_shown = url;
    if (url.isEmpty()) {
        setPlayableFile({});
        return;
    }
    const auto found = m_clips.constFind(url);
    if (found == m_clips.constEnd()) {
        // The empty entry marks the URL as in flight. A repeated show of it while it downloads
        // starts no second fetch and publishes no file.
        m_clips.insert(url, Clip{});
        setPlayableFile({});
        // The current opening is captured by value, so the fetch can later tell whether reset has
        // happened since it started.
        startDetached(this, QStringLiteral("Canvas clip fetch"),
                      [this, url, mayFetchFrom, opening = m_opening] {
                          return fetch(url, mayFetchFrom, opening);
                      });
        return;
    }
    setPlayableFile(found->failed || found->file.isEmpty() ? QUrl()
                                                           : QUrl::fromLocalFile(found->file));
}

QUrl CanvasClips::playableFile() const {
    return m_playableFile;
}

void CanvasClips::playbackFailed(const QUrl& file, const QString& reason) {
    // An error of a player that was still on the clip shown before is not this clip's.
    if (!file.isEmpty() && file == m_playableFile)
        fail(m_shown, reason);
}

void CanvasClips::reset() {
    // The old token is cancelled and replaced, so new fetches get a fresh token. Bumping m_opening
    // also catches any result that arrives despite the cancellation.
    m_cancellation->cancel();
    m_cancellation = std::make_shared<HttpCancellation>();
    ++m_opening;
    for (const Clip& clip : std::as_const(m_clips))
        removeInBackground(clip.file);
    m_clips.clear();
    m_shown.clear();
    setPlayableFile({});
}

QCoro::Task<> CanvasClips::fetch(QUrl url, UrlFilter mayFetchFrom, quint64 opening) {
    // The coroutine can resume after this object is destroyed; the guarded pointer is checked
    // before any member is touched after the awaits.
    QPointer<CanvasClips> self(this);
    HttpRequest request;
    request.url = url;
    request.limits = HttpLimits{maxClipSize, fetchDeadline};
    // A clip carries no credentials: it may be redirected wherever a clip may come from.
    request.mayRedirectTo = mayFetchFrom;
    request.cancellation = m_cancellation;
    QString file;
    QString failure;
    try {
        const HttpResponse response = co_await m_http.send(request);
        // Only status 200 counts as success; any other status, other 2xx codes included, is a
        // failure.
        if (response.status != 200) {
            failure = QStringLiteral("HTTP status %1").arg(response.status);
        } else {
            // The file is written on the thread pool, so disk I/O does not block the main thread.
            file = co_await QtConcurrent::run(writeTemporaryFile, response.body);
            if (file.isEmpty())
                failure = QStringLiteral("it could not be written to a temporary file");
        }
    } catch (const CancelledError&) {
        co_return; // a new opening, or this object going away
    } catch (const Error& error) {
        failure = error.description();
    }
    // A result for a destroyed object or an earlier opening is dropped, and its file is removed.
    // An empty path, as after a failure, is ignored.
    if (!self || opening != m_opening) {
        removeInBackground(file);
        co_return;
    }
    if (!failure.isEmpty()) {
        fail(url, failure);
        co_return;
    }
    // The file is stored even if another URL is shown now, so a later show of this URL plays it
    // without fetching again.
    m_clips[url].file = file;
    if (url == m_shown)
        setPlayableFile(QUrl::fromLocalFile(file));
}

void CanvasClips::fail(const QUrl& url, const QString& reason) {
    Clip& clip = m_clips[url];
    // A clip fails only once. A later report, for example from the player after a fetch failure,
    // neither logs again nor changes anything.
    if (clip.failed)
        return;
    clip.failed = true;
    // The entry's path is cleared and its file removed, so a failed clip keeps no file on disk.
    removeInBackground(std::exchange(clip.file, QString()));
    qCWarning(lcPopup).noquote() << "The Canvas video" << shownForm(url)
                                 << "cannot play:" << reason;
    if (url == m_shown)
        setPlayableFile({});
}

void CanvasClips::setPlayableFile(const QUrl& file) {
    // Emits only on a real change, so repeated shows of the same clip raise no signal.
    if (m_playableFile == file)
        return;
    m_playableFile = file;
    Q_EMIT playableFileChanged();
}
