import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// The strip of prepared motions: the built-in gestures of the hand.
Rectangle {
    id: root
    required property ControlPanelBackend backend

    color: Theme.surface
    radius: Theme.dp(6)
    border.width: 1
    border.color: Theme.border
    clip: true

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.dp(8)
        spacing: Theme.dp(6)

        Text {
            Layout.fillWidth: true
            text: qsTr("预设动作")
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSubtitle()
            font.bold: true
            elide: Text.ElideRight
        }

        // The buttons wrap onto a second line when the column is narrow.
        Flow {
            objectName: "presetButtons"
            Layout.fillWidth: true
            spacing: Theme.dp(8)
            UserButton {
                objectName: "gestureOpenButton"
                text: qsTr("张开")
                enabled: root.backend !== null && root.backend.connected
                onClicked: root.backend.gestureOpen()
            }
            UserButton {
                objectName: "gestureFistButton"
                text: qsTr("握拳")
                enabled: root.backend !== null && root.backend.connected
                onClicked: root.backend.gestureFist()
            }
            UserButton {
                objectName: "stopAllButton"
                text: qsTr("停止")
                variant: "danger"
                enabled: root.backend !== null && root.backend.connected
                onClicked: root.backend.stopAllMotion()
            }
        }

        Item { Layout.fillHeight: true }
    }
}
