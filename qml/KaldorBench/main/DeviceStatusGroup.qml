import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// The status group of the engineering main page's side panel: the link, the
// device's model, versions, motor state, error and id.
PanelGroup {
    id: groupStatus
    objectName: "groupStatus"
    required property MainPageBackend backend
    title: qsTr("状态")

    // A caption and a value of the group.
    component StatusRow: RowLayout {
        id: statusRow
        property string caption
        property string value
        Layout.fillWidth: true
        Label {
            Layout.fillWidth: true
            Layout.preferredWidth: Theme.dp(1)
            text: statusRow.caption
            color: Theme.panelText
            font.pixelSize: Theme.dp(13)
        }
        Label {
            objectName: statusRow.objectName + "Value"
            Layout.fillWidth: true
            Layout.preferredWidth: Theme.dp(2)
            horizontalAlignment: Text.AlignHCenter
            text: statusRow.value
            color: Theme.panelText
            font.pixelSize: Theme.dp(13)
        }
    }

    function infoText(key) {
        const value = backend.deviceInfo[key]
        return value === undefined || value === null ? "" : String(value)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.dp(7)
        StatusRow {
            objectName: "statusConnect"
            caption: qsTr("连接状态:")
            value: groupStatus.infoText("connectState")
        }
        StatusRow {
            objectName: "statusModel"
            caption: qsTr("设备型号:")
            value: groupStatus.infoText("deviceType")
        }
        StatusRow {
            objectName: "statusSoftware"
            caption: qsTr("软件版本:")
            value: groupStatus.infoText("softwareVersion")
        }
        StatusRow {
            objectName: "statusHardware"
            caption: qsTr("硬件版本:")
            value: groupStatus.infoText("hardwareVersion")
        }
        StatusRow {
            objectName: "statusMotor"
            caption: qsTr("电机状态:")
            value: groupStatus.backend.enableState
        }
        StatusRow {
            objectName: "statusError"
            caption: qsTr("错误信息:")
            value: groupStatus.infoText("errorCode")
        }
        StatusRow {
            objectName: "statusDeviceId"
            caption: qsTr("设备 ID :")
            value: groupStatus.infoText("deviceId")
        }
    }
}
