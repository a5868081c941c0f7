import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Dialogs
import KaldorBench

// The user role's system log: the hub log, the switches of the hand
// library's communication log ("Com") and of the poll CSV log, the open CSV
// file, and saving and clearing the log.
Rectangle {
    id: root
    objectName: "logPanel"

    readonly property ControlPanelBackend cpBackend: UserMainWindow.controlPanelBackend
    readonly property ConnectionBackend connBackend: UserMainWindow.connectionBackend
    readonly property real s: Theme.scaleFactor

    color: Theme.surface
    radius: Math.round(4 * s)

    component LogCheckBox: CheckBox {
        id: box
        font.pixelSize: Math.round(10 * root.s)
        font.family: Theme.fontFamily
        indicator: Rectangle {
            x: box.leftPadding
            anchors.verticalCenter: parent.verticalCenter
            width: Math.round(14 * root.s)
            height: Math.round(14 * root.s)
            radius: Math.round(3 * root.s)
            border.width: 1
            border.color: Theme.borderStrong
            color: box.checked ? Theme.accentHover : Theme.elevated
            Text {
                anchors.centerIn: parent
                visible: box.checked
                text: "\u2713"
                color: Theme.textOnAccent
                font.pixelSize: Math.round(9 * root.s)
            }
        }
        contentItem: Text {
            leftPadding: box.indicator.width + box.spacing
            text: box.text
            font: box.font
            color: Theme.textPrimary
            verticalAlignment: Text.AlignVCenter
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Math.round(8 * root.s)
        spacing: Math.round(4 * root.s)

        RowLayout {
            Layout.fillWidth: true
            spacing: Math.round(6 * root.s)
            Text {
                text: qsTr("系统日志")
                color: Theme.textPrimary
                font.pixelSize: Math.round(12 * root.s)
                font.bold: true
                font.family: Theme.fontFamily
            }
            LogCheckBox {
                id: comLogCheckBox
                objectName: "comLogCheckBox"
                text: "Com"
                checked: root.connBackend ? root.connBackend.comLogEnabled : false
                onToggled: if (root.connBackend) root.connBackend.comLogEnabled = checked
            }
            LogCheckBox {
                id: csvLogCheckBox
                objectName: "csvLogCheckBox"
                text: qsTr("数据记录")
                checked: root.cpBackend ? root.cpBackend.csvLogEnabled : false
                onToggled: if (root.cpBackend) root.cpBackend.csvLogEnabled = checked
            }
            Text {
                objectName: "csvLogPath"
                Layout.fillWidth: true
                text: root.cpBackend && root.cpBackend.csvLogPath !== "" ? root.cpBackend.csvLogPath : ""
                textFormat: Text.PlainText
                elide: Text.ElideLeft
                color: Theme.textSecondary
                font.pixelSize: Math.round(9 * root.s)
                font.family: root.cpBackend ? root.cpBackend.logFontFamily : Theme.fontFamily
            }
        }

        // The hub's system log, its newest lines.
        LogLinesView {
            id: logView
            objectName: "logTextArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: root.cpBackend ? root.cpBackend.logLines : null
            padding: Math.round(6 * root.s)
            color: Theme.elevated
            border.width: 1
            border.color: Theme.border
            radius: Math.round(4 * root.s)
            textColor: Theme.textPrimary
            font.pixelSize: Math.round(10 * root.s)
            font.family: root.cpBackend ? root.cpBackend.logFontFamily : Theme.fontFamily
            placeholderText: qsTr("系统日志将显示在这里...")
            placeholderTextColor: Theme.borderStrong
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Math.round(6 * root.s)
            Item { Layout.fillWidth: true }
            UserButton {
                objectName: "saveLogButton"
                text: qsTr("保存日志")
                onClicked: {
                    if (root.cpBackend) {
                        saveLogDialog.currentFolder = root.cpBackend.toFileDialogUrl(root.cpBackend.getSystemLogDirectory())
                        saveLogDialog.selectedFile = root.cpBackend.suggestManualSaveFileName()
                    }
                    saveLogDialog.open()
                }
            }
            UserButton {
                objectName: "clearLogButton"
                text: qsTr("清屏")
                onClicked: if (root.cpBackend) root.cpBackend.clearLog()
            }
        }
    }

    // The answer goes on as a local path; the adapter keeps a typed name as
    // typed where Qt draws the dialog itself.
    FileDialog {
        id: saveLogDialog
        objectName: "saveLogDialog"
        title: qsTr("保存日志文件")
        fileMode: FileDialog.SaveFile
        acceptLabel: qsTr("保存")
        defaultSuffix: "txt"
        nameFilters: ["Log Files (*.txt)", "All Files (*)"]
        onAccepted: if (root.cpBackend) root.cpBackend.saveLog(FileDialogPaths.toLocalPath(selectedFile))
    }

    SaveDialogAdapter {
        dialog: saveLogDialog
    }
}
