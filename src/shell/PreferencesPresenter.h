#pragma once

// The settings window as the shell sees it.
class PreferencesPresenter {
public:
    virtual ~PreferencesPresenter() = default;
    virtual void show() = 0;
};
