import QtQuick
import QtQuick.Controls.Basic
import KaldorBench

// The engineering main page's check boxes of its tabs: no text of their own,
// a 16 x 16 box with a filled square while checked.
CheckBox {
    id: check
    padding: 0
    indicator: Rectangle {
        x: check.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: Theme.dp(16)
        implicitHeight: Theme.dp(16)
        radius: Theme.dp(3)
        color: Theme.white
        border.width: 1
        border.color: Theme.inputBorder
        Rectangle {
            anchors.centerIn: parent
            width: Theme.dp(10)
            height: Theme.dp(10)
            radius: Theme.dp(2)
            color: Theme.sliderFill
            visible: check.checked
        }
    }
}
