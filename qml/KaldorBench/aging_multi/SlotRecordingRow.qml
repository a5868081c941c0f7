import QtQuick
import QtQuick.Layouts
import KaldorBench

// Whether a slot's run records its data, and the file it records into.
RowLayout {
    id: recordingRow
    property alias checked: devCsvLog.checked
    property string csvPath: ""
    property bool csvFailed: false

    Layout.fillWidth: true
    Layout.preferredHeight: Theme.dp(18)
    spacing: Theme.dp(2)
    MonitorSwitch {
        id: devCsvLog
        objectName: "devCsvLog"
        label: qsTr("数据记录")
        fillColor: Theme.buttonBlue
    }
    Text {
        visible: devCsvLog.checked
        text: "Data path: "
        color: "#666"
        font.pixelSize: Theme.sp(9)
        font.family: "Microsoft YaHei"
    }
    Text {
        objectName: "csvPathLabel"
        visible: devCsvLog.checked
        Layout.fillWidth: true
        text: recordingRow.csvPath !== "" ? recordingRow.csvPath : qsTr("等待测试开始...")
        // A file that could not be written is not shown as a good one.
        color: recordingRow.csvPath === "" ? "#999"
               : (recordingRow.csvFailed ? "#C62828" : "#1565C0")
        font.family: "Consolas"
        font.pixelSize: Theme.sp(9)
        elide: Text.ElideMiddle
        textFormat: Text.PlainText
    }
    Item { Layout.fillWidth: !devCsvLog.checked }
}
