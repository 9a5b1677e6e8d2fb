/*
 * Captures what the X server shows in a window's area around each frame Qt Quick presents, and
 * pairs each capture with a number sampled while the scene synchronised. Shared holds the clock, a
 * private X connection, the last sample and the frame list. The render-thread slots reach it only
 * through a weak_ptr and touch the sample and the frames under its mutex. afterSynchronizing
 * stores the sample and its time; frameSwapped then captures the screen and appends a Frame
 * carrying them. recordScreen and recordScreenBeforeEachFrame add looks that are not presented
 * frames, and saveFilmstrip tiles a time range of frames into one png.
 */
#include "FrameRecorder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QQuickWindow>
#include <xcb/xcb.h>

struct FrameRecorder::Shared {
    QElapsedTimer clock;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    QRect area;
    std::function<double()> sample;
    mutable QMutex mutex;
    double synced = 0;
    qint64 syncedMs = 0;
    QList<Frame> frames;

    ~Shared() {
        if (connection)
            xcb_disconnect(connection);
    }

    // Captures outside the lock, so a slow screen read never blocks the sync slot; only the copy
    // of the last sample and the append are locked.
    void lookBetweenFrames() {
        Frame frame;
        frame.presented = false;
        frame.ms = clock.elapsed();
        frame.syncedMs = frame.ms;
        frame.screen = capture();
        const QMutexLocker lock(&mutex);
        frame.sample = synced;
        frames << frame;
    }

    QImage capture() const {
        const xcb_get_image_cookie_t cookie =
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, qint16(area.x()),
                          qint16(area.y()), quint16(area.width()), quint16(area.height()), ~0u);
        xcb_get_image_reply_t* reply = xcb_get_image_reply(connection, cookie, nullptr);
        if (!reply)
            return {};
        const QImage image(xcb_get_image_data(reply), area.width(), area.height(), area.width() * 4,
                           QImage::Format_RGB32);
        // The QImage only wraps the reply's memory, so it is copied before free releases that
        // memory.
        QImage copy = image.copy();
        free(reply);
        return copy;
    }
};

FrameRecorder::FrameRecorder(QQuickWindow& window, QRect area, std::function<double()> sample)
    : m_shared(std::make_shared<Shared>()), m_window(window) {
    m_shared->clock.start();
    // A connection of its own: the render thread reads the screen through it.
    m_shared->connection = xcb_connect(nullptr, nullptr);
    // Reads from the first screen's root window, so `area` is in that screen's root coordinates.
    m_shared->root = xcb_setup_roots_iterator(xcb_get_setup(m_shared->connection)).data->root;
    m_shared->area = area;
    m_shared->sample = std::move(sample);
    std::weak_ptr<Shared> weak = m_shared;
    m_connections << QObject::connect(
        &window, &QQuickWindow::afterSynchronizing, &window,
        [weak] {
            if (const auto shared = weak.lock()) {
                const QMutexLocker lock(&shared->mutex);
                shared->syncedMs = shared->clock.elapsed();
                shared->synced = shared->sample ? shared->sample() : 0;
            }
        },
        Qt::DirectConnection);
    m_connections << QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [weak] {
            if (const auto shared = weak.lock()) {
                Frame frame;
                frame.ms = shared->clock.elapsed();
                frame.screen = shared->capture();
                const QMutexLocker lock(&shared->mutex);
                // Takes the sample and time of the last synchronisation, which belong to the frame
                // that has just been swapped.
                frame.sample = shared->synced;
                frame.syncedMs = shared->syncedMs;
                shared->frames << frame;
            }
        },
        Qt::DirectConnection);
}

FrameRecorder::~FrameRecorder() {
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    // The render thread may be inside a slot: the connection goes once it has let go.
    const QMutexLocker lock(&m_shared->mutex);
    // The afterSynchronizing slot calls sample only if it is set, so clearing it under the lock
    // stops any later call into captured test state.
    m_shared->sample = nullptr;
}

qint64 FrameRecorder::now() const {
    return m_shared->clock.elapsed();
}

QList<FrameRecorder::Frame> FrameRecorder::frames() const {
    const QMutexLocker lock(&m_shared->mutex);
    return m_shared->frames;
}

QImage FrameRecorder::capture() const {
    return m_shared->capture();
}

void FrameRecorder::recordScreen() {
    m_shared->lookBetweenFrames();
}

void FrameRecorder::recordScreenBeforeEachFrame() {
    std::weak_ptr<Shared> weak = m_shared;
    m_connections << QObject::connect(
        &m_window, &QQuickWindow::beforeRendering, &m_window,
        [weak] {
            if (const auto shared = weak.lock())
                shared->lookBetweenFrames();
        },
        Qt::DirectConnection);
}

void FrameRecorder::saveFilmstrip(const QString& name, qint64 zero, qint64 until) const {
    QList<Frame> shown;
    for (const Frame& frame : frames())
        if (frame.ms >= zero && frame.ms <= until)
            shown << frame;
    if (shown.isEmpty())
        return;
    constexpr int perRow = 8;
    const QSize tile = m_shared->area.size() / 3;
    // Rounds up, so 17 frames at 8 a row take 3 rows.
    const int rows = int((shown.size() + perRow - 1) / perRow);
    // Each tile takes 2 extra pixels on its right and below, leaving dark gray gaps between tiles.
    QImage strip(perRow * (tile.width() + 2), rows * (tile.height() + 2), QImage::Format_RGB32);
    strip.fill(Qt::darkGray);
    QPainter painter(&strip);
    painter.setPen(Qt::yellow);
    for (int i = 0; i < shown.size(); ++i) {
        const QRect place((i % perRow) * (tile.width() + 2), (i / perRow) * (tile.height() + 2),
                          tile.width(), tile.height());
        painter.drawImage(place, shown[i].screen);
        painter.drawText(place.adjusted(3, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("%1 ms%2")
                             .arg(shown[i].ms - zero)
                             .arg(shown[i].presented ? QString() : QStringLiteral(" (between)")));
    }
    painter.end();
    saveScreenshot(strip, name);
}

void saveScreenshot(const QImage& image, const QString& name) {
    QDir().mkpath(QStringLiteral(MURRELOW_SCREENSHOT_DIR));
    image.save(QStringLiteral(MURRELOW_SCREENSHOT_DIR "/%1.png").arg(name));
}
