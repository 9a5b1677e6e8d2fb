pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Murrelow.Preferences
import Murrelow.Theme

// The settings window's content: the tab row, a divider and the selected page, dark throughout.
Control {
    id: root

    required property PreferencesController controller

    implicitWidth: Theme.settingsWindowSize.width
    implicitHeight: Theme.settingsWindowSize.height
    padding: 0

    palette.window: Theme.windowBackground
    palette.windowText: Theme.text
    palette.base: Theme.groupBackground
    palette.alternateBase: Theme.controlBackground
    palette.text: Theme.text
    palette.button: Theme.controlHovered
    palette.buttonText: Theme.text
    palette.brightText: Theme.text
    palette.highlight: Theme.controlSelected
    palette.highlightedText: Theme.text
    palette.light: Theme.controlLight
    palette.midlight: Theme.controlHovered
    palette.mid: Theme.controlBackground
    palette.dark: Theme.controlDark
    palette.shadow: Theme.shadow
    palette.placeholderText: Theme.placeholderText
    palette.toolTipBase: Theme.controlBackground
    palette.toolTipText: Theme.text

    // What the window shows before the first frame and around the content.
    Binding {
        target: root.Window.window
        property: "color"
        value: Theme.windowBackground
    }

    background: Rectangle {
        color: Theme.windowBackground
    }

    // Not the contentItem: that is deferred, and the parts below find each other by id.
    Item {
        anchors.fill: parent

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
            color: Theme.divider
        }

        // The selected page; only it exists (Qt 6.4's Loader cannot make a bound component).
        Item {
            objectName: "page"
            anchors.top: divider.bottom
            anchors.bottom: saveFailure.visible ? saveFailure.top : parent.bottom
            width: parent.width

            Repeater {
                model: root.controller.page === "appearance" ? 1 : 0
                delegate: AppearancePage {
                    anchors.fill: parent
                    controller: root.controller
                }
            }
            Repeater {
                model: root.controller.page === "playback" ? 1 : 0
                delegate: PlaybackPage {
                    anchors.fill: parent
                    controller: root.controller
                }
            }
            Repeater {
                model: root.controller.page === "controls" ? 1 : 0
                delegate: ControlsPage {
                    anchors.fill: parent
                    controller: root.controller
                }
            }
            Repeater {
                model: root.controller.page === "general" ? 1 : 0
                delegate: GeneralPage {
                    anchors.fill: parent
                    controller: root.controller
                }
            }
        }

        // While the settings cannot be saved, under every page.
        Rectangle {
            id: saveFailure
            objectName: "saveFailure"
            visible: root.controller.saveFailure !== ""
            anchors.bottom: parent.bottom
            width: parent.width
            height: saveFailureText.implicitHeight + 16
            color: Theme.groupBackground

            Text {
                id: saveFailureText
                x: 16
                y: 8
                width: parent.width - 32
                wrapMode: Text.WordWrap
                text: root.controller.saveFailure
                color: Theme.failureText
                font.pixelSize: Theme.captionSize
            }
        }
    }
}
