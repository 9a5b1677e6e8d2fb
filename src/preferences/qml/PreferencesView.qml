import QtQuick
import QtQuick.Controls.Basic
import Murrelow.Preferences

// The settings window's content: the tab row, a divider and the selected page, dark throughout.
Control {
    id: root

    required property PreferencesController controller

    width: 480
    height: 480
    padding: 0

    palette.window: "#0a0a0a"
    palette.windowText: "white"
    palette.base: "#1c1c1e"
    palette.alternateBase: "#2c2c2e"
    palette.text: "white"
    palette.button: "#3a3a3c"
    palette.buttonText: "white"
    palette.brightText: "white"
    palette.highlight: "#636366"
    palette.highlightedText: "white"
    palette.light: "#48484a"
    palette.midlight: "#3a3a3c"
    palette.mid: "#2c2c2e"
    palette.dark: "#5a5a5e"
    palette.shadow: "#000000"
    palette.placeholderText: "#8e8e93"
    palette.toolTipBase: "#2c2c2e"
    palette.toolTipText: "white"

    background: Rectangle {
        color: "#0a0a0a"
    }

    contentItem: Item {
        TabRow {
            id: tabs
            width: parent.width
            page: root.controller.page
            onChosen: name => root.controller.page = name
        }

        Rectangle {
            id: divider
            anchors.top: tabs.bottom
            width: parent.width
            height: 1
            color: "#38383a"
        }

        Loader {
            id: pageLoader
            objectName: "page"
            anchors.top: divider.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            source: {
                switch (root.controller.page) {
                case "playback": return "PlaybackPage.qml"
                case "controls": return "ControlsPage.qml"
                case "general": return "GeneralPage.qml"
                default: return "AppearancePage.qml"
                }
            }
            onLoaded: item.controller = root.controller
        }
    }
}
