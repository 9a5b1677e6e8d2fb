#pragma once

#include <QObject>

// The popup's module switches. All on; nothing in the program turns them off, but every module
// that one gates reads it, so a module can be taken out in one place.
class FeatureRegistry : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool soundsModuleEnabled READ soundsModuleEnabled WRITE setSoundsModuleEnabled NOTIFY
                   soundsModuleEnabledChanged)
    Q_PROPERTY(bool captionModuleEnabled READ captionModuleEnabled WRITE setCaptionModuleEnabled
                   NOTIFY captionModuleEnabledChanged)
    Q_PROPERTY(bool inspectorModuleEnabled READ inspectorModuleEnabled WRITE
                   setInspectorModuleEnabled NOTIFY inspectorModuleEnabledChanged)
    Q_PROPERTY(bool trackListModuleEnabled READ trackListModuleEnabled WRITE
                   setTrackListModuleEnabled NOTIFY trackListModuleEnabledChanged)
public:
    explicit FeatureRegistry(QObject* parent = nullptr);

    [[nodiscard]] bool soundsModuleEnabled() const { return m_sounds; }
    [[nodiscard]] bool captionModuleEnabled() const { return m_caption; }
    [[nodiscard]] bool inspectorModuleEnabled() const { return m_inspector; }
    [[nodiscard]] bool trackListModuleEnabled() const { return m_trackList; }

    void setSoundsModuleEnabled(bool on);
    void setCaptionModuleEnabled(bool on);
    void setInspectorModuleEnabled(bool on);
    void setTrackListModuleEnabled(bool on);

Q_SIGNALS:
    void soundsModuleEnabledChanged();
    void captionModuleEnabledChanged();
    void inspectorModuleEnabledChanged();
    void trackListModuleEnabledChanged();

private:
    bool m_sounds = true;
    bool m_caption = true;
    bool m_inspector = true;
    bool m_trackList = true;
};
