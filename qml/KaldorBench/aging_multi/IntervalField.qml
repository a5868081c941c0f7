import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// The wait after an action, in ms; no validator: the panel reads the number
// the text begins with.
TextField {
    Layout.preferredWidth: Theme.dp(38)
    Layout.preferredHeight: Theme.dp(22)
    leftPadding: 1
    rightPadding: 1
    font.pixelSize: Theme.sp(9)
    horizontalAlignment: Text.AlignHCenter
    text: "1000"
}
