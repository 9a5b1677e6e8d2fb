/*
 * Registers existing C++ classes with QML through foreign gadget structs, so the classes
 * themselves carry no registration macros. The build's generated registration function collects
 * every struct here. Types marked uncreatable can be used from QML as property values and their
 * members called, but QML cannot instantiate them; QML refuses such a creation with the given
 * reason. The remaining named types can be declared as elements in the views.
 */
#pragma once

#include "model/ArtworkStore.h"
#include "model/SettingsStore.h"
#include "popup/AnimationClock.h"
#include "popup/CoverFlowSlotModel.h"
#include "popup/FeatureRegistry.h"
#include "popup/FirstVideoFrame.h"
#include "popup/InspectorTracker.h"
#include "popup/LoadingIndicatorState.h"
#include "popup/PanelGlass.h"
#include "popup/PopupViewLayout.h"
#include "popup/PopupViewModel.h"
#include "popup/TrackListModel.h"

#include <QtQml/qqml.h>

// The C++ types the popup's views use, registered with the Murrelow.Popup module.

// The list models' bases, so that the tools know them.
struct QAbstractItemModelForeign {
    // QML_ANONYMOUS registers the type without a name: no view can refer to it, yet QML knows it
    // as the base of the list models.
    Q_GADGET
    QML_FOREIGN(QAbstractItemModel)
    QML_ANONYMOUS
};

struct QAbstractListModelForeign {
    Q_GADGET
    QML_FOREIGN(QAbstractListModel)
    QML_ANONYMOUS
};

// The reason string is the message QML gives when a view tries to create this element.
struct PopupViewModelForeign {
    Q_GADGET
    QML_FOREIGN(PopupViewModel)
    QML_NAMED_ELEMENT(PopupViewModel)
    QML_UNCREATABLE("The panel owns the one view model.")
};

struct AlbumLoaderForeign {
    Q_GADGET
    QML_FOREIGN(AlbumLoader)
    QML_NAMED_ELEMENT(AlbumLoader)
    QML_UNCREATABLE("The view model owns the album loading.")
};

struct CoverFlowMotionForeign {
    Q_GADGET
    QML_FOREIGN(CoverFlowMotion)
    QML_NAMED_ELEMENT(CoverFlowMotion)
    QML_UNCREATABLE("The view model owns the motion.")
};

struct TrackListControllerForeign {
    Q_GADGET
    QML_FOREIGN(TrackListController)
    QML_NAMED_ELEMENT(TrackListController)
    QML_UNCREATABLE("The view model owns the tracklist.")
};

struct PlaybackControllerForeign {
    Q_GADGET
    QML_FOREIGN(PlaybackController)
    QML_NAMED_ELEMENT(PlaybackController)
    QML_UNCREATABLE("The view model owns confirm and play.")
};

struct SettingsStoreForeign {
    Q_GADGET
    QML_FOREIGN(SettingsStore)
    QML_NAMED_ELEMENT(SettingsStore)
    QML_UNCREATABLE("The application owns the settings.")
};

// The settings' enumerations, which the settings' properties carry.
namespace ChoiceForeign {
// Q_NAMESPACE with QML_FOREIGN_NAMESPACE exposes the enumerations declared in `Choice` to QML
// under that name, without adding macros to the namespace where they are declared.
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(Choice)
QML_NAMED_ELEMENT(Choice)
} // namespace ChoiceForeign

struct FeatureRegistryForeign {
    Q_GADGET
    QML_FOREIGN(FeatureRegistry)
    QML_NAMED_ELEMENT(FeatureRegistry)
    QML_UNCREATABLE("The application owns the module switches.")
};

struct ArtworkStoreForeign {
    Q_GADGET
    QML_FOREIGN(ArtworkStore)
    QML_NAMED_ELEMENT(ArtworkStore)
    QML_UNCREATABLE("The view model owns the artwork store.")
};

struct AnimationClockForeign {
    Q_GADGET
    QML_FOREIGN(AnimationClock)
    QML_NAMED_ELEMENT(AnimationClock)
    QML_UNCREATABLE("The host makes the clock over its scheduler.")
};

// With no QML_UNCREATABLE, a view can declare its own InspectorTracker element.
struct InspectorTrackerForeign {
    Q_GADGET
    QML_FOREIGN(InspectorTracker)
    QML_NAMED_ELEMENT(InspectorTracker)
};

// Creatable as well, so each view that needs slots declares its own model.
struct CoverFlowSlotModelForeign {
    Q_GADGET
    QML_FOREIGN(CoverFlowSlotModel)
    QML_NAMED_ELEMENT(CoverFlowSlotModel)
};

struct CoverFlowCaptionForeign {
    Q_GADGET
    QML_FOREIGN(CoverFlowCaption)
    QML_NAMED_ELEMENT(CoverFlowCaption)
    QML_UNCREATABLE("The slot model owns the caption.")
};

struct CoverFlowCardBackForeign {
    Q_GADGET
    QML_FOREIGN(CoverFlowCardBack)
    QML_NAMED_ELEMENT(CoverFlowCardBack)
    QML_UNCREATABLE("The slot model owns the card back.")
};

struct PopupViewLayoutForeign {
    Q_GADGET
    QML_FOREIGN(PopupViewLayout)
    QML_NAMED_ELEMENT(PopupViewLayout)
};

struct LoadingIndicatorStateForeign {
    Q_GADGET
    QML_FOREIGN(LoadingIndicatorState)
    QML_NAMED_ELEMENT(LoadingIndicatorState)
};

// Creatable: a view makes the model itself and hands it `viewModel`, `clock` and `viewportHeight`
// through its writable properties.
struct TrackListModelForeign {
    Q_GADGET
    QML_FOREIGN(TrackListModel)
    QML_NAMED_ELEMENT(TrackListModel)
};

struct PanelGlassForeign {
    Q_GADGET
    QML_FOREIGN(PanelGlass)
    QML_NAMED_ELEMENT(PanelGlass)
    QML_UNCREATABLE("The panel window owns its glass.")
};

// Creatable, like the other types without a reason string.
struct FirstVideoFrameForeign {
    Q_GADGET
    QML_FOREIGN(FirstVideoFrame)
    QML_NAMED_ELEMENT(FirstVideoFrame)
};
