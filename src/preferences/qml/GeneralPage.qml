pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Murrelow.Theme

FormPage {
    id: page

    FormSection {
        TintedSwitch {
            objectName: "Open at login"
            width: parent.width
            padding: 0
            text: "Open at login"
            checked: page.controller.loginItem.loginItemEnabled
            onToggled: page.controller.loginItem.setLoginItemEnabled(checked)
        }
    }

    FormSection {
        header: "Menu bar icon"

        SegmentedPicker {
            label: "Menu bar icon"
            options: [{ value: true, text: "Dynamic" }, { value: false, text: "Static" }]
            value: page.settings.menuBarIconDynamic
            onChosen: value => page.controller.setMenuBarIconDynamic(value)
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
                    text: "Cache: " + page.controller.cache.cacheSizeText
                    color: Theme.text
                    font.pixelSize: Theme.bodySize
                }
                Note {
                    text: "Temporary files that Murrelow stores for a faster experience."
                }
            }
            Button {
                id: clearButton
                height: 28
                font.pixelSize: Theme.bodySize
                objectName: "clearCache"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "Clear cache"
                onClicked: page.controller.cache.clearCache()
            }
        }
    }
}
