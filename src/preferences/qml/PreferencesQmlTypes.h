#pragma once

#include "model/SettingsStore.h"
#include "preferences/KeyRecorderItem.h"
#include "preferences/PreferencesController.h"

#include <QtQml/qqml.h>

// The C++ types the settings window's views use, registered with the Murrelow.Preferences module.

struct PreferencesControllerForeign {
    Q_GADGET
    QML_FOREIGN(PreferencesController)
    QML_NAMED_ELEMENT(PreferencesController)
    QML_UNCREATABLE("The application owns the settings window's controller.")
};

struct PreferencesSettingsStoreForeign {
    Q_GADGET
    QML_FOREIGN(SettingsStore)
    QML_NAMED_ELEMENT(SettingsStore)
    QML_UNCREATABLE("The application owns the settings.")
};

// The settings' enumerations, the pickers' values.
namespace PreferencesChoiceForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(Choice)
QML_NAMED_ELEMENT(Choice)
} // namespace PreferencesChoiceForeign

struct KeyRecorderItemForeign {
    Q_GADGET
    QML_FOREIGN(KeyRecorderItem)
    QML_NAMED_ELEMENT(KeyRecorderItem)
};
