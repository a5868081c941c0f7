import QtQuick
import QtQuick.Controls.Basic
import KaldorBench

// Compact check box of the dark user panels: a small rounded box and a label.
CheckBox {
    id: control

    padding: 0
    spacing: Theme.dp(4)
    implicitHeight: Theme.dp(20)

    indicator: Rectangle {
        x: control.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.dp(12)
        height: Theme.dp(12)
        radius: Theme.dp(3)
        color: control.checked ? Theme.accent : "transparent"
        border.width: 1
        border.color: control.checked ? Theme.accent : Theme.textSecondary

        Text {
            anchors.centerIn: parent
            visible: control.checked
            text: "\u2713"
            color: Theme.bg
            font.pixelSize: Theme.dp(10)
            font.bold: true
        }
    }

    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        color: control.checked ? Theme.textPrimary : Theme.textSecondary
        font.family: Theme.fontFamily
        font.pixelSize: Theme.dp(11)
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
