/*
 * Tracks whether the current video sink has received a valid frame. Setting a different sink drops
 * the old connection, resets shown to false and starts listening to the new sink. The first valid
 * frame, queued over to this object's thread, then sets shown.
 */
#include "popup/FirstVideoFrame.h"

#include <QVideoFrame>

void FirstVideoFrame::setVideoSink(QVideoSink* sink) {
    // Setting the same sink again keeps both the connection and shown as they are.
    if (m_sink == sink)
        return;
    disconnect(m_connection);
    m_sink = sink;
    setShown(false);
    // The media backend hands frames over on a thread of its own.
    if (sink)
        m_connection = connect(
            sink, &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame& frame) {
                // Invalid frames leave shown false.
                if (frame.isValid())
                    setShown(true);
            },
            Qt::QueuedConnection);
    Q_EMIT videoSinkChanged();
}

void FirstVideoFrame::setShown(bool shown) {
    if (m_shown == shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
}
