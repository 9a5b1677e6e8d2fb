#pragma once

#include "model/SettingsStore.h"
#include "popup/AnimationClock.h"
#include "popup/CoverFlowDisplay.h"
#include "popup/CoverFlowHover.h"
#include "popup/FeatureRegistry.h"
#include "popup/InspectorTracker.h"
#include "popup/PopupViewModel.h"

#include <QList>
#include <QObject>
#include <QPointer>

// The objects the cover flow lays out from, watched for what calls for a new layout. Also keeps
// the hover inspector switched on only while both its setting and its module are, and reads off
// them what the displayed values move to and what hovering the cards means.
class CoverFlowInputs : public QObject {
    Q_OBJECT

public:
    explicit CoverFlowInputs(QObject* parent = nullptr);

    [[nodiscard]] PopupViewModel* viewModel() const { return m_viewModel; }
    void setViewModel(PopupViewModel* model);
    [[nodiscard]] SettingsStore* settings() const { return m_settings; }
    void setSettings(SettingsStore* settings);
    [[nodiscard]] FeatureRegistry* registry() const { return m_registry; }
    void setRegistry(FeatureRegistry* registry);
    [[nodiscard]] InspectorTracker* inspector() const { return m_inspector; }
    void setInspector(InspectorTracker* inspector);
    [[nodiscard]] AnimationClock* clock() const { return m_clock; }
    void setClock(AnimationClock* clock);

    // Whether the tracklist is open or still turning.
    [[nodiscard]] bool trackListShown() const;
    // Only with a view model and settings.
    [[nodiscard]] CoverFlowDisplay::Targets displayTargets() const;
    [[nodiscard]] HoverContext hoverContext(QSizeF view, double card) const;

Q_SIGNALS:
    // One of the inputs is now another object.
    void rewired();
    // Something an input publishes changed.
    void changed();

private:
    template <typename Input> void replace(QPointer<Input>& stored, Input* input);
    void connectInputs();
    void followInspectorSetting();

    QPointer<PopupViewModel> m_viewModel;
    QPointer<SettingsStore> m_settings;
    QPointer<FeatureRegistry> m_registry;
    QPointer<InspectorTracker> m_inspector;
    QPointer<AnimationClock> m_clock;
    QList<QMetaObject::Connection> m_connections;
};
