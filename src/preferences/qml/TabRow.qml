pragma ComponentBehavior: Bound
import QtQuick
import Murrelow.Theme

// One tab per page: symbol over title, the selected one white, the others secondary.
Row {
    id: row

    property string page
    signal chosen(string name)

    readonly property var pages: [
        { name: "appearance", title: "Appearance", symbol: "paintbrush" },
        { name: "playback", title: "Playback", symbol: "play.circle" },
        { name: "controls", title: "Controls", symbol: "keyboard" },
        { name: "general", title: "General", symbol: "gear" }
    ]

    spacing: 0

    Repeater {
        model: row.pages

        delegate: Item {
            id: tab
            required property var modelData
            readonly property bool selected: modelData.name === row.page
            readonly property color tint: selected ? Theme.text : Theme.secondaryText

            objectName: "tab-" + modelData.name
            width: row.width / row.pages.length
            height: Math.max(56, label.implicitHeight + 8)

            Column {
                id: label
                anchors.centerIn: parent
                spacing: 4

                SymbolImage {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: tab.modelData.symbol
                    size: 20
                    color: tab.tint
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: tab.modelData.title
                    font.pixelSize: Theme.captionSize
                    color: tab.tint
                }
            }

            MouseArea {
                anchors.fill: parent
                onClicked: row.chosen(tab.modelData.name)
            }
        }
    }
}
