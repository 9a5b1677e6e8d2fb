import QtQuick

FormPage {
    id: page

    readonly property var settings: controller ? controller.settings : null

    FormSection {
        header: "Summon"

        KeyRow {
            title: "Keyboard shortcut"
            singleKey: false
            keyCode: page.controller ? page.controller.hotkeyCode : 0
            modifiers: page.controller ? page.controller.hotkeyModifiers : 0
            onTaken: (keyCode, modifiers) => page.controller.setHotkey(keyCode, modifiers)
        }
        Note {
            objectName: "hotkeyMessage"
            readonly property bool failed: page.controller !== null && page.controller.hotkeyError !== ""
            text: failed ? page.controller.hotkeyError
                         : "Default is ⌥⌘J. Click the field and press a new shortcut."
            color: failed ? "#ff453a" : "#98989d"
        }
        PopupPicker {
            label: "Trackpad gesture"
            options: page.controller ? page.controller.gestureOptions : []
            value: page.settings ? page.settings.summonGesture : -1
            onChosen: value => page.controller.setSummonGesture(value)
        }
        Note {
            text: "Opens Pendrel without the keyboard, alongside the shortcut above."
        }
    }

    FormSection {
        header: "Tracklist"

        KeyRow {
            title: "Tracklist key"
            singleKey: true
            keyCode: page.controller ? page.controller.tracklistKeyCode : 0
            modifiers: page.controller ? page.controller.tracklistKeyModifiers : 0
            onTaken: (keyCode, modifiers) => page.controller.setTracklistKey(keyCode, modifiers)
        }
        Note {
            text: "Opens the tracklist for the centre album. Default is Shift. Click the field and press a key."
        }
    }

    FormSection {
        header: "Confirm"

        KeyRow {
            title: "Confirm key"
            singleKey: true
            keyCode: page.controller ? page.controller.confirmKeyCode : 0
            modifiers: page.controller ? page.controller.confirmKeyModifiers : 0
            onTaken: (keyCode, modifiers) => page.controller.setConfirmKey(keyCode, modifiers)
        }
        Note {
            text: "Plays the centre album, or the selected track in the tracklist. Default is Return. Click the field and press a key."
        }
    }
}
