pragma ComponentBehavior: Bound
import QtQuick
import Murrelow.Theme

FormPage {
    id: page

    FormSection {
        header: "Summon"

        KeyRow {
            title: "Keyboard shortcut"
            singleKey: false
            keyCode: page.controller.hotkeyCode
            modifiers: page.controller.hotkeyModifiers
            onTaken: (keyCode, modifiers) => page.controller.shortcut.setHotkey(keyCode, modifiers)
        }
        Note {
            objectName: "hotkeyMessage"
            readonly property bool failed: page.controller.shortcut.hotkeyError !== ""
            text: failed ? page.controller.shortcut.hotkeyError
                         : "Default is ⌥⌘J. Click the field and press a new shortcut."
            color: failed ? Theme.failureText : Theme.secondaryText
        }
        PopupPicker {
            label: "Trackpad gesture"
            options: page.controller.gestureOptions
            value: page.settings.summonGesture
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
            keyCode: page.controller.tracklistKeyCode
            modifiers: page.controller.tracklistKeyModifiers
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
            keyCode: page.controller.confirmKeyCode
            modifiers: page.controller.confirmKeyModifiers
            onTaken: (keyCode, modifiers) => page.controller.setConfirmKey(keyCode, modifiers)
        }
        Note {
            text: "Plays the centre album, or the selected track in the tracklist. Default is Return. Click the field and press a key."
        }
    }
}
