import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Text field in the look of the dark drop-downs (adapter host and port).
TextField {
    Layout.preferredHeight: Theme.dp(22)
    leftPadding: 1
    rightPadding: 1
    color: Theme.comboText
    font.family: "Microsoft YaHei"
    font.pixelSize: Theme.sp(9)
    verticalAlignment: Text.AlignVCenter
    background: Rectangle {
        implicitHeight: Theme.dp(22)
        color: Theme.comboBg
        border.width: 1
        border.color: Theme.comboBorder
        radius: Theme.dp(3)
    }
}
