import QtQuick
import QtQuick.Controls.Basic

FormPage {
    id: page

    readonly property var settings: controller ? controller.settings : null

    FormSection {
        TintedSwitch {
            objectName: "Open at login"
            width: parent.width
            padding: 0
            text: "Open at login"
            checked: page.controller ? page.controller.loginItemEnabled : false
            onToggled: page.controller.setLoginItemEnabled(checked)
        }
    }

    FormSection {
        header: "Menu bar icon"

        SegmentedPicker {
            label: "Menu bar icon"
            options: [{ value: "true", text: "Dynamic" }, { value: "false", text: "Static" }]
            value: page.settings ? String(page.settings.menuBarIconDynamic) : ""
            onChosen: value => page.controller.setMenuBarIconDynamic(value === "true")
        }
    }

    FormSection {
        header: "Cache"

        Item {
            width: parent.width
            implicitHeight: Math.max(cacheTexts.implicitHeight, clearButton.implicitHeight)

            Column {
                id: cacheTexts
                anchors.left: parent.left
                anchors.right: clearButton.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                Text {
                    objectName: "cacheSize"
                    text: "Cache: " + (page.controller ? page.controller.cacheSizeText : "")
                    color: "white"
                    font.pixelSize: 13
                }
                Note {
                    text: "Temporary files that Murrelow stores for a faster experience."
                }
            }
            Button {
                id: clearButton
                height: 28
                font.pixelSize: 13
                objectName: "clearCache"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "Clear cache"
                onClicked: page.controller.clearCache()
            }
        }
    }
}
