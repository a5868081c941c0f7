import QtQuick
import QtQuick.Layouts
import KaldorBench

// The settings page of both layouts of the user main window: the full
// connection bar. Loaded the first time it is shown.
Rectangle {
    objectName: "settingsPage"
    color: Theme.bg

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.dp(16)
        spacing: Theme.dp(12)

        Text {
            text: qsTr("设备连接设置")
            color: Theme.textPrimary
            font.pixelSize: Theme.fontTitle()
            font.bold: true
            font.family: Theme.fontFamily
        }

        ConnectionPage {
            Layout.fillWidth: true
            backend: UserMainWindow.connectionBackend
        }

        Item { Layout.fillHeight: true }
    }
}
