#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVideoSink>

// Whether a video sink has been given a picture yet: until it has, the view goes on showing
// what stood in for the video, so that no empty frame comes between the two.
class FirstVideoFrame : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVideoSink* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

public:
    explicit FirstVideoFrame(QObject* parent = nullptr) : QObject(parent) {}

    [[nodiscard]] QVideoSink* videoSink() const { return m_sink; }
    void setVideoSink(QVideoSink* sink);
    [[nodiscard]] bool shown() const { return m_shown; }

Q_SIGNALS:
    void videoSinkChanged();
    void shownChanged();

private:
    void setShown(bool shown);

    QPointer<QVideoSink> m_sink;
    QMetaObject::Connection m_connection;
    bool m_shown = false;
};
