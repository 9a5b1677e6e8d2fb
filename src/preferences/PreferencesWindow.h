#pragma once

#include "shell/PreferencesPresenter.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class ActivationPolicy;
class PreferencesController;
class QQmlEngine;
class QQuickView;
class QQuickWindow;
class Scheduler;
class Workspace;

// The settings window: built on the first show and kept for the program's life. Showing it hides
// the cover-flow panel, makes the application a regular one and brings the window to the front;
// closing it makes the application an accessory again and gives the focus back to the panel.
class PreferencesWindow final : public QObject, public PreferencesPresenter {
    Q_OBJECT
public:
    static const QString title; // "Murrelow Settings"

    struct Panel {
        std::function<void()> hide;
        // Makes the panel take the keys again, when it is on screen.
        std::function<void()> refocus;
    };

    PreferencesWindow(PreferencesController& controller, ActivationPolicy& activation,
                      Workspace& workspace, Scheduler& scheduler, Panel panel,
                      QObject* parent = nullptr);
    ~PreferencesWindow() override;

    void show() override;

    // The window once built, else null.
    [[nodiscard]] QQuickWindow* window() const;

private:
    void build();
    void windowClosed();
    void bringToFront();

    PreferencesController& m_controller;
    ActivationPolicy& m_activation;
    Workspace& m_workspace;
    Scheduler& m_scheduler;
    Panel m_panel;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickView> m_view;
};
