#pragma once

#include <QMatrix4x4>
#include <QObject>
#include <QPointF>
#include <QString>

// Where the back of the centre card stands at one frame; all zero while it is hidden.
struct CardBackFrame {
    bool shown = false;
    QPointF position;
    double size = 0;
    QMatrix4x4 transform;
    double glowOpacity = 0;
    QPointF glow;
    QString coverSource;
};

// The back of the centre card while the tracklist is open, as the view draws it: where it stands,
// its turn, and the glow that follows the pointer over a single track's cover.
class CoverFlowCardBack : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(double x READ x NOTIFY xChanged)
    Q_PROPERTY(double y READ y NOTIFY yChanged)
    Q_PROPERTY(double size READ size NOTIFY sizeChanged)
    Q_PROPERTY(QMatrix4x4 transform READ transform NOTIFY transformChanged)
    Q_PROPERTY(double glowOpacity READ glowOpacity NOTIFY glowOpacityChanged)
    Q_PROPERTY(double glowX READ glowX NOTIFY glowXChanged)
    Q_PROPERTY(double glowY READ glowY NOTIFY glowYChanged)
    Q_PROPERTY(QString coverSource READ coverSource NOTIFY coverSourceChanged)

public:
    explicit CoverFlowCardBack(QObject* parent = nullptr);

    [[nodiscard]] bool shown() const { return m_frame.shown; }
    [[nodiscard]] double x() const { return m_frame.position.x(); }
    [[nodiscard]] double y() const { return m_frame.position.y(); }
    [[nodiscard]] double size() const { return m_frame.size; }
    [[nodiscard]] QMatrix4x4 transform() const { return m_frame.transform; }
    [[nodiscard]] double glowOpacity() const { return m_frame.glowOpacity; }
    [[nodiscard]] double glowX() const { return m_frame.glow.x(); }
    [[nodiscard]] double glowY() const { return m_frame.glow.y(); }
    [[nodiscard]] QString coverSource() const { return m_frame.coverSource; }

    void setFrame(const CardBackFrame& frame);

Q_SIGNALS:
    void shownChanged();
    void xChanged();
    void yChanged();
    void sizeChanged();
    void transformChanged();
    void glowOpacityChanged();
    void glowXChanged();
    void glowYChanged();
    void coverSourceChanged();

private:
    CardBackFrame m_frame;
};
