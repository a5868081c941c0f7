import QtQuick
import QtQuick.Controls.Basic
import KaldorBench

// Text field over a plain framed rectangle; the frame looks the same in every state.
TextField {
    id: control

    property color borderColor: Theme.inputBorder
    property color bgColor: Theme.white
    property int radius: Math.round(3 * Theme.scaleFactor)

    font.pixelSize: Math.round(12 * Theme.scaleFactor)
    font.family: "Microsoft YaHei"
    implicitHeight: Math.round(24 * Theme.scaleFactor)

    background: Rectangle {
        color: control.bgColor
        border.width: 1
        border.color: control.borderColor
        radius: control.radius
    }
}
