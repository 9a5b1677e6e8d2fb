#pragma once

#include <QObject>
#include <optional>

// The glass of window mode behind the panel's content: whether it shows, and its corner radius.
class PanelGlass : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(double radius READ radius NOTIFY radiusChanged)

public:
    using QObject::QObject;

    [[nodiscard]] bool shown() const { return m_shown; }
    [[nodiscard]] double radius() const { return m_radius; }

    // Shows the glass with the corner radius given, or hides it (keeping the last radius).
    void set(std::optional<double> cornerRadius);

Q_SIGNALS:
    void shownChanged();
    void radiusChanged();

private:
    bool m_shown = false;
    double m_radius = 0;
};
