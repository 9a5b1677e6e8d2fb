pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick

// The colours, type sizes and window sizes of the views, named by what they are for.
QtObject {
    // Text
    readonly property color text: "white"
    readonly property color secondaryText: "#98989d"
    readonly property color placeholderText: "#8e8e93"
    readonly property color failureText: "#ff453a"
    readonly property int headingSize: 15
    readonly property int bodySize: 13
    readonly property int segmentSize: 12
    readonly property int captionSize: 11
    readonly property int detailSize: 10

    // The settings window
    readonly property size settingsWindowSize: Qt.size(480, 480)
    readonly property color windowBackground: "#0a0a0a"
    readonly property color divider: "#38383a"
    readonly property color groupBackground: "#1c1c1e"
    readonly property color groupBorder: "#2c2c2e"
    readonly property color controlBackground: "#2c2c2e"
    readonly property color controlHovered: "#3a3a3c"
    readonly property color controlSelected: "#636366"
    readonly property color controlLight: "#48484a"
    readonly property color controlDark: "#5a5a5e"
    readonly property color shadow: "#000000"
    readonly property color switchTrackOn: "#333333"
    readonly property color switchTrackOff: "#232325"
    readonly property color switchBorderOn: "#6e6e73"
    readonly property color switchBorderOff: "#3a3a3c"
    readonly property color switchKnobOn: "white"
    readonly property color switchKnobOff: "#b8b8bd"
    readonly property color recorderFill: Qt.rgba(235 / 255, 235 / 255, 245 / 255, 0.6 * 0.08)
    readonly property color recorderBorder: Qt.rgba(84 / 255, 84 / 255, 88 / 255, 0.6 * 0.5 + 0.2)

    // The panel's glass in window mode: a faint translucent plate with a thin light inner stroke
    readonly property color glassFill: "#661e1f24"
    readonly property color glassStroke: "#33ffffff"
}
