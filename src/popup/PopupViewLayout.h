#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class PopupViewModel;
class SettingsStore;

// What the popup's root view shows around the cover flow: the margins of the window mode, and
// over the flow either the loading indicator or the load error, only while there are no albums.
class PopupViewLayout : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("model/SettingsStore.h")
    Q_MOC_INCLUDE("popup/PopupViewModel.h")
    Q_PROPERTY(PopupViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY changed)
    Q_PROPERTY(SettingsStore* settings READ settings WRITE setSettings NOTIFY changed)
    Q_PROPERTY(double horizontalMargin READ horizontalMargin NOTIFY changed)
    Q_PROPERTY(double verticalMargin READ verticalMargin NOTIFY changed)
    Q_PROPERTY(bool showsLoading READ showsLoading NOTIFY changed)
    // Empty unless the error shows.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    explicit PopupViewLayout(QObject* parent = nullptr);

    [[nodiscard]] PopupViewModel* viewModel() const { return m_viewModel; }
    void setViewModel(PopupViewModel* model);
    [[nodiscard]] SettingsStore* settings() const { return m_settings; }
    void setSettings(SettingsStore* settings);

    [[nodiscard]] double horizontalMargin() const;
    [[nodiscard]] double verticalMargin() const;
    [[nodiscard]] bool showsLoading() const;
    [[nodiscard]] QString errorText() const;

Q_SIGNALS:
    void changed();

private:
    QPointer<PopupViewModel> m_viewModel;
    QPointer<SettingsStore> m_settings;
    QList<QMetaObject::Connection> m_modelConnections;
    QMetaObject::Connection m_settingsConnection;
};
