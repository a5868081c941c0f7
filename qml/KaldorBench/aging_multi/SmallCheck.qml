import QtQuick
import QtQuick.Controls.Basic
import KaldorBench

// Small check box of the panel title row ("Com", endless repeat): a 12 × 12
// box, greyed while disabled.
CheckBox {
    id: box
    property color tickColor: Theme.buttonBlue
    property color borderColor: Theme.lightBorder

    padding: 0
    spacing: 2
    font.pixelSize: Theme.sp(9)
    font.family: "Microsoft YaHei"

    indicator: Rectangle {
        x: box.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.dp(12)
        height: Theme.dp(12)
        radius: Theme.dp(3)
        border.width: 1
        border.color: box.enabled ? box.borderColor : "#dddddd"
        color: !box.enabled ? "#eeeeee" : (box.checked ? box.tickColor : Theme.white)
        Text {
            anchors.centerIn: parent
            visible: box.checked
            text: "✓"
            font.pixelSize: Theme.sp(8)
            color: box.enabled ? Theme.white : "#cccccc"
        }
    }

    contentItem: Text {
        leftPadding: box.indicator.width + box.spacing
        verticalAlignment: Text.AlignVCenter
        text: box.text
        font: box.font
        color: box.enabled ? "#000000" : "#bbbbbb"
    }
}
