/*
 * Tells the popup's root view the margins of the current window mode and whether the loading
 * indicator or the load error covers the cover flow. Every value is computed on read from the view
 * model and the settings. Each change of either source is funnelled into the one `changed` signal
 * that every property notifies on. The setters rewire connections: old ones are dropped before the
 * new object's signals are connected.
 */
#include "popup/PopupViewLayout.h"

#include "model/SettingsStore.h"
#include "popup/CoverFlowLayout.h"
#include "popup/PopupViewModel.h"

PopupViewLayout::PopupViewLayout(QObject* parent) : QObject(parent) {}

void PopupViewLayout::setViewModel(PopupViewModel* model) {
    // Same object: no rewiring and no `changed` signal.
    if (m_viewModel == model)
        return;
    // Drops the old model's connections, so a replaced model no longer fires `changed`.
    for (const auto& connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    m_viewModel = model;
    if (model) {
        m_modelConnections << connect(model, &PopupViewModel::albumsChanged, this,
                                      &PopupViewLayout::changed);
        // Loading and error are read through the loader, so its two signals are forwarded too;
        // `albumsChanged` covers the empty-list condition.
        for (auto signal : {&AlbumLoader::isLoadingChanged, &AlbumLoader::loadErrorChanged})
            m_modelConnections << connect(model->loader(), signal, this, &PopupViewLayout::changed);
    }
    // Emitted even for a null model, so bindings fall back to the empty defaults.
    Q_EMIT changed();
}

void PopupViewLayout::setSettings(SettingsStore* settings) {
    if (m_settings == settings)
        return;
    disconnect(m_settingsConnection);
    m_settings = settings;
    if (settings)
        m_settingsConnection =
            connect(settings, &SettingsStore::windowModeChanged, this, &PopupViewLayout::changed);
    Q_EMIT changed();
}

double PopupViewLayout::horizontalMargin() const {
    // Without settings both margins are zero.
    return m_settings ? coverFlowMargins(m_settings->windowMode()).width() : 0;
}

double PopupViewLayout::verticalMargin() const {
    return m_settings ? coverFlowMargins(m_settings->windowMode()).height() : 0;
}

bool PopupViewLayout::showsLoading() const {
    // Once one album is on show the indicator hides, even while loading goes on.
    return m_viewModel && m_viewModel->albums().isEmpty() && m_viewModel->loader()->isLoading();
}

QString PopupViewLayout::errorText() const {
    // Shown only with no albums and no load running, so it never shows together with
    // `showsLoading`; no error gives an empty string.
    if (!m_viewModel || !m_viewModel->albums().isEmpty() || m_viewModel->loader()->isLoading())
        return {};
    return m_viewModel->loader()->loadError().value_or(QString());
}
