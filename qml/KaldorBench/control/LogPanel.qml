import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// The control hub's system log with the communication log and poll CSV log switches.
Rectangle {
    id: root

    readonly property ControlPanelBackend hub: UserMainWindow.controlPanelBackend
    readonly property ConnectionBackend connection: UserMainWindow.connectionBackend

    color: Theme.surface
    radius: Theme.dp(6)
    border.width: 1
    border.color: Theme.border

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.dp(10)
        spacing: Theme.dp(8)

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.dp(12)

            Text {
                text: qsTr("系统日志")
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSubtitle()
                font.bold: true
            }
            PanelCheckBox {
                objectName: "comLogSwitch"
                text: "Com"
                checked: root.connection ? root.connection.comLogEnabled : false
                onToggled: if (root.connection) root.connection.comLogEnabled = checked
            }
            PanelCheckBox {
                objectName: "csvLogSwitch"
                text: qsTr("数据记录")
                checked: root.hub ? root.hub.csvLogEnabled : false
                onToggled: if (root.hub) root.hub.csvLogEnabled = checked
            }
            Text {
                objectName: "csvLogPath"
                Layout.fillWidth: true
                text: root.hub ? root.hub.csvLogPath : ""
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                color: Theme.textSecondary
                font.pixelSize: Theme.dp(10)
            }
            UserButton {
                text: qsTr("清空日志")
                onClicked: if (root.hub) root.hub.clearLog()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Theme.elevated
            radius: Theme.dp(4)

            ScrollView {
                anchors.fill: parent
                anchors.margins: Theme.dp(6)
                clip: true

                TextArea {
                    objectName: "logText"
                    readOnly: true
                    text: root.hub ? root.hub.logText : ""
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.WrapAnywhere
                    color: Theme.textPrimary
                    font.family: "Courier New"
                    font.pixelSize: Theme.dp(11)
                    background: null
                    onTextChanged: cursorPosition = length
                }
            }
        }
    }
}
