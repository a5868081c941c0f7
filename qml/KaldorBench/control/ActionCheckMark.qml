import QtQuick
import QtQuick.Controls.Basic
import KaldorBench

// The small check box of the configured actions' rows: a box and its tick,
// the label standing beside it as a text of its own.
CheckBox {
    id: box
    implicitWidth: Theme.dp(16)
    implicitHeight: Theme.dp(16)
    padding: 0
    indicator: Rectangle {
        width: Theme.dp(12)
        height: Theme.dp(12)
        x: (box.width - width) / 2
        y: (box.height - height) / 2
        radius: Theme.dp(3)
        color: box.checked ? Theme.accent : Theme.elevated
        border.width: 1
        border.color: box.checked ? Theme.accentHover : Theme.border
        Text {
            anchors.centerIn: parent
            text: box.checked ? "\u2713" : ""
            color: Theme.textOnAccent
            font.pixelSize: Theme.dp(10)
            font.bold: true
        }
    }
    contentItem: Item {}
}
