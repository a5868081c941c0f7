import QtQuick
import QtQuick.Controls.Basic
import KaldorBench

// The engineering main page's editable number box of its tabs: its text
// centred, "+" over "-" at the right edge.
SpinBox {
    id: box
    // The preset box is drawn on white; the detail joint box keeps the
    // style's own background.
    property bool framed: true
    editable: true
    rightPadding: Theme.dp(18)
    background: Rectangle {
        visible: box.framed
        implicitWidth: Theme.dp(60)
        implicitHeight: Theme.dp(24)
        color: Theme.white
        border.width: 1
        border.color: Theme.inputBorder
        radius: Theme.dp(3)
    }
    contentItem: TextInput {
        text: box.displayText
        font: box.font
        color: Theme.panelText
        horizontalAlignment: Qt.AlignHCenter
        verticalAlignment: Qt.AlignVCenter
        readOnly: !box.editable
        validator: box.validator
        inputMethodHints: Qt.ImhFormattedNumbersOnly
    }
    up.indicator: Rectangle {
        x: box.width - width
        width: Theme.dp(18)
        height: box.height / 2
        color: box.up.pressed ? Theme.buttonPressed : Theme.spinBoxBg
        border.color: Theme.inputBorder
        Text { anchors.centerIn: parent; text: "+" }
    }
    down.indicator: Rectangle {
        x: box.width - width
        y: box.height / 2
        width: Theme.dp(18)
        height: box.height / 2
        color: box.down.pressed ? Theme.buttonPressed : Theme.spinBoxBg
        border.color: Theme.inputBorder
        Text { anchors.centerIn: parent; text: "-" }
    }
}
