import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// A button of a slot card's control row: small text on a rounded fill, framed
// where it sits on white.
Button {
    id: button
    property color fillColor: Theme.white
    property color textColor: Theme.white
    property bool framed: false

    Layout.preferredHeight: Theme.dp(22)
    // A longer caption (as in English) widens the button past its set width
    // rather than running into its rounded ends.
    Layout.minimumWidth: Math.ceil(implicitContentWidth) + leftPadding + rightPadding + Theme.dp(4)
    leftPadding: 1
    rightPadding: 1
    font.pixelSize: Theme.sp(9)
    font.family: "Microsoft YaHei"
    background: Rectangle {
        radius: Theme.dp(3)
        color: button.fillColor
        border.width: button.framed ? 1 : 0
        border.color: Theme.lightBorder
    }
    contentItem: Text {
        text: button.text
        font: button.font
        color: button.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
