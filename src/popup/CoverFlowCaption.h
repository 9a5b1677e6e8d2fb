/*
 * A QObject that holds the caption's state as read-only properties for the view. The owner pushes
 * values through the four setters, and each property announces its own change. The four sizes live
 * together in one CaptionLook and are read field by field.
 */
#pragma once

#include "popup/CardLook.h"

#include <QObject>
#include <QString>

// The caption under the centre card as the view draws it: whether it shows, its fade, the album
// it names and the sizes it is set in.
class CoverFlowCaption : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(double opacity READ opacity NOTIFY opacityChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString artist READ artist NOTIFY artistChanged)
    Q_PROPERTY(double titleSize READ titleSize NOTIFY titleSizeChanged)
    Q_PROPERTY(double artistSize READ artistSize NOTIFY artistSizeChanged)
    Q_PROPERTY(double offsetY READ offsetY NOTIFY offsetYChanged)
    Q_PROPERTY(double maxWidth READ maxWidth NOTIFY maxWidthChanged)

public:
    explicit CoverFlowCaption(QObject* parent = nullptr);

    [[nodiscard]] bool shown() const { return m_shown; }
    [[nodiscard]] double opacity() const { return m_opacity; }
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString artist() const { return m_artist; }
    [[nodiscard]] double titleSize() const { return m_look.titleSize; }
    [[nodiscard]] double artistSize() const { return m_look.artistSize; }
    [[nodiscard]] double offsetY() const { return m_look.offsetY; }
    [[nodiscard]] double maxWidth() const { return m_look.maxWidth; }

    void setShown(bool shown);
    void setOpacity(double opacity);
    // Title and artist signal apart, so a new album by the same artist emits only titleChanged.
    void setText(const QString& title, const QString& artist);
    // Copies each of the four sizes in turn; a size equal to the stored one stays silent.
    void setLook(const CaptionLook& look);

Q_SIGNALS:
    void shownChanged();
    void opacityChanged();
    void titleChanged();
    void artistChanged();
    void titleSizeChanged();
    void artistSizeChanged();
    void offsetYChanged();
    void maxWidthChanged();

private:
    // Starts hidden and fully faded, with empty text and zero sizes, until the setters run.
    bool m_shown = false;
    double m_opacity = 0;
    QString m_title;
    QString m_artist;
    CaptionLook m_look;
};
