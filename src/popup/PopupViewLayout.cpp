#include "popup/PopupViewLayout.h"

#include "model/SettingsStore.h"
#include "popup/CoverFlowLayout.h"
#include "popup/PopupViewModel.h"

PopupViewLayout::PopupViewLayout(QObject* parent) : QObject(parent) {}

void PopupViewLayout::setViewModel(PopupViewModel* model) {
    if (m_viewModel == model)
        return;
    disconnect(m_modelConnection);
    m_viewModel = model;
    if (model)
        m_modelConnection =
            connect(model, &PopupViewModel::changed, this, &PopupViewLayout::changed);
    emit changed();
}

void PopupViewLayout::setSettings(SettingsStore* settings) {
    if (m_settings == settings)
        return;
    disconnect(m_settingsConnection);
    m_settings = settings;
    if (settings)
        m_settingsConnection =
            connect(settings, &SettingsStore::windowModeChanged, this, &PopupViewLayout::changed);
    emit changed();
}

double PopupViewLayout::horizontalMargin() const {
    return m_settings ? coverFlowMargins(m_settings->windowMode()).width() : 0;
}

double PopupViewLayout::verticalMargin() const {
    return m_settings ? coverFlowMargins(m_settings->windowMode()).height() : 0;
}

bool PopupViewLayout::showsLoading() const {
    return m_viewModel && m_viewModel->albums().isEmpty() && m_viewModel->isLoading();
}

QString PopupViewLayout::errorText() const {
    if (!m_viewModel || !m_viewModel->albums().isEmpty() || m_viewModel->isLoading())
        return {};
    return m_viewModel->loadError().value_or(QString());
}
