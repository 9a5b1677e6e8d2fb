/*
 * Exposes existing C++ classes to the settings window's QML without changing them. Each
 * QML_FOREIGN wrapper lends its target a QML name, so views can use its properties, signals and
 * enumerations. All wrappers but the last are marked uncreatable: views can use instances handed
 * to them but cannot construct their own. The Choice namespace is exposed the same way, so pickers
 * can name the settings' enumeration values.
 */
#pragma once

#include "model/SettingsStore.h"
#include "preferences/CacheClearing.h"
#include "preferences/HotkeyRegistration.h"
#include "preferences/KeyRecorderItem.h"
#include "preferences/LoginItemSwitch.h"
#include "preferences/PlaylistChoices.h"
#include "preferences/PreferencesController.h"
#include "preferences/SpotifyAccount.h"

#include <QtQml/qqml.h>

// The C++ types the settings window's views use, registered with the Murrelow.Preferences module.

struct PreferencesControllerForeign {
    // Q_GADGET gives the empty struct the meta-object that the QML macros attach to; the struct
    // holds no data of its own.
    Q_GADGET
    QML_FOREIGN(PreferencesController)
    QML_NAMED_ELEMENT(PreferencesController)
    QML_UNCREATABLE("The application owns the settings window's controller.")
};

struct PlaylistChoicesForeign {
    Q_GADGET
    QML_FOREIGN(PlaylistChoices)
    QML_NAMED_ELEMENT(PlaylistChoices)
    QML_UNCREATABLE("The settings window's controller owns it.")
};

struct HotkeyRegistrationForeign {
    Q_GADGET
    QML_FOREIGN(HotkeyRegistration)
    QML_NAMED_ELEMENT(HotkeyRegistration)
    QML_UNCREATABLE("The settings window's controller owns it.")
};

struct LoginItemSwitchForeign {
    Q_GADGET
    QML_FOREIGN(LoginItemSwitch)
    QML_NAMED_ELEMENT(LoginItemSwitch)
    QML_UNCREATABLE("The settings window's controller owns it.")
};

struct SpotifyAccountForeign {
    Q_GADGET
    QML_FOREIGN(SpotifyAccount)
    QML_NAMED_ELEMENT(SpotifyAccount)
    QML_UNCREATABLE("The settings window's controller owns it.")
};

struct CacheClearingForeign {
    Q_GADGET
    QML_FOREIGN(CacheClearing)
    QML_NAMED_ELEMENT(CacheClearing)
    QML_UNCREATABLE("The settings window's controller owns it.")
};

struct PreferencesSettingsStoreForeign {
    Q_GADGET
    QML_FOREIGN(SettingsStore)
    QML_NAMED_ELEMENT(SettingsStore)
    QML_UNCREATABLE("The application owns the settings.")
};

// The settings' enumerations, the pickers' values.
namespace PreferencesChoiceForeign {
// Q_NAMESPACE lets moc process this namespace, which QML_FOREIGN_NAMESPACE needs in order to
// publish Choice's enumerations under the name Choice.
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(Choice)
QML_NAMED_ELEMENT(Choice)
} // namespace PreferencesChoiceForeign

// Unlike the other wrappers this one has no QML_UNCREATABLE, so views may declare KeyRecorderItem
// elements themselves.
struct KeyRecorderItemForeign {
    Q_GADGET
    QML_FOREIGN(KeyRecorderItem)
    QML_NAMED_ELEMENT(KeyRecorderItem)
};
