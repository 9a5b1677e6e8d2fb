#pragma once

#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

class QQuickWindow;
struct xcb_connection_t;

// Records every frame a window presents, as the screen shows it: at each synchronisation (the
// GUI thread waits then, so the scene may be read) it takes `sample`, a number that describes
// the scene, and after the frame's swap what the X server shows in `area` of the screen. Frames
// are kept in the order they were presented; times are milliseconds on one monotonic clock.
class FrameRecorder {
public:
    struct Frame {
        qint64 ms = 0;
        // When the scene was synchronised for it (the same as `ms` for a look between frames).
        qint64 syncedMs = 0;
        double sample = 0;
        QImage screen;
        // False for a look at the screen between frames (recordScreen).
        bool presented = true;
    };

    FrameRecorder(QQuickWindow& window, QRect area, std::function<double()> sample);
    ~FrameRecorder();

    // Milliseconds on the frames' clock.
    qint64 now() const;
    QList<Frame> frames() const;
    // What the screen shows in the area now.
    QImage capture() const;
    // Keeps what the screen shows now among the frames, as a look between two frames.
    void recordScreen();
    // From now on also looks at the screen just before each frame is drawn: what the window
    // manager's move and resize steps, or the X server, left there since the last frame.
    void recordScreenBeforeEachFrame();
    // The frames side by side, a few to a row, each scaled down and labelled with its time from
    // `zero`; saved as `name`.png in the screenshot folder.
    void saveFilmstrip(const QString& name, qint64 zero, qint64 until) const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    QQuickWindow& m_window;
    // Only its own: the window keeps the connections it made to itself.
    QList<QMetaObject::Connection> m_connections;
};

// A png in the screenshot folder of the build tree.
void saveScreenshot(const QImage& image, const QString& name);
