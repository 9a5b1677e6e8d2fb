#pragma once

#include "shell/MainMenu.h"

#include <QObject>
#include <functional>

// Application-wide shortcuts for the main menu's own actions (Settings, Quit). The Edit entries
// are left to the focused text field, which already answers Ctrl+X/C/V/A, and a focus item that
// claims a key as a shortcut would be claimed (a recorder field while it records) keeps it.
class MainMenuShortcuts final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(MenuAction)>;
    explicit MainMenuShortcuts(Handler handler, QObject* parent = nullptr);

    // The action a key press stands for, if it is one of the application's own entries.
    static MenuAction actionForKey(const QKeyCombination& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler m_handler;
};
