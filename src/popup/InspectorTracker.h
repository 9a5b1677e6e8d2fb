#pragma once

#include <QObject>
#include <QPointF>
#include <QString>
#include <optional>

// Which card the mouse is over and how the hovered centre card is tilted; the cover-flow view
// owns one and writes it from its hover handling.
class InspectorTracker : public QObject {
    Q_OBJECT
    // A null string while the mouse is over no card.
    Q_PROPERTY(QString hoveredAlbumID READ hoveredAlbumIDText WRITE setHoveredAlbumIDText NOTIFY
                   hoveredAlbumIDChanged)
    Q_PROPERTY(double tiltX READ tiltX WRITE setTiltX NOTIFY tiltXChanged)
    Q_PROPERTY(double tiltY READ tiltY WRITE setTiltY NOTIFY tiltYChanged)
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY isEnabledChanged)
public:
    explicit InspectorTracker(QObject* parent = nullptr);

    [[nodiscard]] const std::optional<QString>& hoveredAlbumID() const { return m_hoveredAlbumID; }
    void setHoveredAlbumID(std::optional<QString> id);
    [[nodiscard]] double tiltX() const { return m_tiltX; }
    void setTiltX(double tilt);
    [[nodiscard]] double tiltY() const { return m_tiltY; }
    void setTiltY(double tilt);
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    [[nodiscard]] const std::optional<QPointF>& suppressedLocation() const {
        return m_suppressedLocation;
    }
    void setSuppressedLocation(std::optional<QPointF> location) { m_suppressedLocation = location; }

    // Only the centre card (less than half a card from the centre) counts as hovered.
    Q_INVOKABLE [[nodiscard]] bool isHovered(const QString& albumID, double distance) const;

Q_SIGNALS:
    void hoveredAlbumIDChanged();
    void tiltXChanged();
    void tiltYChanged();
    void isEnabledChanged();

private:
    [[nodiscard]] QString hoveredAlbumIDText() const {
        return m_hoveredAlbumID.value_or(QString());
    }
    void setHoveredAlbumIDText(const QString& id);

    std::optional<QString> m_hoveredAlbumID;
    double m_tiltX = 0;
    double m_tiltY = 0;
    bool m_enabled = false;
    std::optional<QPointF> m_suppressedLocation;
};
