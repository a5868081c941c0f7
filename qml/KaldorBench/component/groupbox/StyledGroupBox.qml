import QtQuick
import QtQuick.Controls.Basic
import KaldorBench

// Group box with a full-width coloured title bar; the Basic frame below it stays.
GroupBox {
    id: control

    property color titleBg: Theme.debugGroupTitleBg
    property color titleTextColor: Theme.debugGroupTitleText
    // Design size: the component scales it, so pages pass an unscaled value.
    property int titleFontSize: 12
    property bool titleBold: true
    property int titleBarHeight: Math.round(22 * Theme.scaleFactor)
    property int titleBarRadius: Math.round(2 * Theme.scaleFactor)

    padding: Math.round(8 * Theme.scaleFactor)
    topPadding: titleBarHeight + Math.round(8 * Theme.scaleFactor)

    label: Rectangle {
        x: 0
        y: 0
        width: control.width
        height: control.titleBarHeight
        color: control.titleBg
        radius: control.titleBarRadius

        Text {
            x: Math.round(8 * Theme.scaleFactor)
            anchors.verticalCenter: parent.verticalCenter
            text: control.title
            color: control.titleTextColor
            font.family: control.font.family
            font.italic: control.font.italic
            font.pixelSize: Math.round(control.titleFontSize * Theme.scaleFactor)
            font.weight: control.titleBold ? Font.Bold : control.font.weight
        }
    }
}
