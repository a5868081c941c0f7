import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import KaldorBench

/*
  Reusable firmware page over a UniversalOtaBackend.

  1. With its own backend:  UniversalOtaPage { width: 760; height: 520 }
  2. With a backend of the owner:
         UniversalOtaBackend { id: ota; firmwareUrl: "https://updates.example.com/hand/firmware.bin" }
         UniversalOtaPage { backend: ota }
  3. The owner wires the backend: setConnectBackend(connection), setUpgradeCallback(flash the path),
     setExitUpgradeCallback(leave upgrade mode), setExitUpgradeButtonVisible(true for KaldorM2 only),
     and sends warningRequested / infoRequested to its own message dialogs.
  4. Actions: query version, online update (URL dialog, then startOnlineUpdate), local firmware
     (startOfflineUpdate, then the file dialog), exit upgrade, show/hide, save and clear the log.
  5. The page reads the backend's version, firmware, enable, busy, progress and log properties.
  6. It answers selectFirmwareFileRequested and saveLogFileRequested with its file dialogs;
     warnings and infos are the owner's to show.
  7. Stages: -1 failed, 0 waiting, 1 download, 2 request, 3 transmit, 4 finish, 5 restart, 6 complete.
  8. Lifecycle: the upgrade callback receives the image's path; the owner then calls
     markUpdateStarted(path), forwards handleOtaProgress(current, total, status) and ends with
     markUpdateFinished(success) or markUpdateFailed(message).
  9. Appearance: the colour, font size and font family properties below, from Theme by default.
 10. Dialogs: "固件文件 (*.bin)" to open, "文本文件 (*.txt)" to save the log.
*/
Item {
    id: root

    UniversalOtaBackend { id: internalBackend }

    property UniversalOtaBackend backend: internalBackend
    property color bgColor: Theme.darkBgDeep
    property color panelColor: Theme.darkSurfacePrimary
    property color panelAltColor: Theme.darkSurfaceSecondary
    property color textColor: Theme.darkText
    property color mutedTextColor: Theme.darkTextMuted
    property color dimTextColor: Theme.darkTextDim
    property color borderColor: Theme.darkBorder
    property color accentColor: Theme.darkAccentHover
    property color accentPressedColor: Theme.darkAccentPressed
    property color successColor: Theme.greenBtnNormal
    property color errorColor: Theme.redBtnNormal
    property color buttonColor: Theme.darkAccent
    property color buttonHoverColor: Theme.darkAccentHover
    property color buttonDisabledColor: Theme.darkControlBg
    property color buttonDisabledTextColor: Theme.darkTextWeak
    property color buttonTextColor: Theme.white
    property int baseFontSize: 13
    property int smallFontSize: 12
    property int stageTitleFontSize: 20
    property int percentFontSize: 30
    property int stageLabelFontSize: 11
    property string fontFamily: "Microsoft YaHei"
    property string logFontFamily: "Courier New"

    function px(n) { return Math.round(n * Theme.scaleFactor) }

    width: px(760)
    height: px(520)

    readonly property color stateColor: backend.failed ? errorColor
                                        : (backend.progressPercent >= 100 ? successColor : accentColor)

    component ActionButton: Button {
        id: button
        Layout.preferredHeight: root.px(36)
        background: Rectangle {
            radius: root.px(6)
            color: !button.enabled ? root.buttonDisabledColor
                   : button.down ? root.accentPressedColor
                   : button.hovered ? root.buttonHoverColor : root.buttonColor
        }
        contentItem: Text {
            text: button.text
            color: button.enabled ? root.buttonTextColor : root.buttonDisabledTextColor
            font.pixelSize: root.px(root.baseFontSize)
            font.family: root.fontFamily
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }

    component FieldLabel: Text {
        color: root.dimTextColor
        font.pixelSize: root.px(root.smallFontSize)
        font.family: root.fontFamily
    }

    component FieldValue: Text {
        Layout.fillWidth: true
        color: root.textColor
        font.pixelSize: root.px(root.baseFontSize)
        font.family: root.fontFamily
        textFormat: Text.PlainText
        elide: Text.ElideRight
    }

    Rectangle {
        anchors.fill: parent
        color: root.bgColor
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: root.px(18)
        spacing: root.px(12)

        RowLayout {
            Layout.fillWidth: true
            spacing: root.px(10)
            Label {
                objectName: "versionLine"
                Layout.fillWidth: true
                text: root.backend.versionDisplayText
                textFormat: Text.PlainText
                color: root.mutedTextColor
                font.pixelSize: root.px(root.baseFontSize)
                font.family: root.fontFamily
                elide: Text.ElideRight
            }
            ActionButton {
                objectName: "queryVersionButton"
                text: qsTr("查询版本")
                Layout.preferredWidth: root.px(96)
                Layout.preferredHeight: root.px(34)
                enabled: root.backend.queryEnabled && !root.backend.busy
                onClicked: root.backend.queryVersion()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: root.px(98)
            radius: root.px(6)
            color: root.panelColor
            border.width: 1
            border.color: root.borderColor
            GridLayout {
                anchors.fill: parent
                anchors.margins: root.px(14)
                columns: 4
                rowSpacing: root.px(10)
                columnSpacing: root.px(10)
                FieldLabel { text: qsTr("固件来源") }
                FieldValue { objectName: "firmwareSourceText"; text: root.backend.firmwareSource }
                FieldLabel { text: qsTr("文件大小") }
                FieldValue { objectName: "firmwareSizeText"; text: root.backend.firmwareFileSizeText }
                FieldLabel { text: qsTr("固件文件") }
                FieldValue {
                    objectName: "firmwareNameText"
                    Layout.columnSpan: 3
                    text: root.backend.firmwareFileName
                    elide: Text.ElideMiddle
                }
            }
        }

        Rectangle {
            objectName: "progressPanel"
            Layout.fillWidth: true
            Layout.preferredHeight: root.px(208)
            radius: root.px(6)
            color: root.panelColor
            border.width: 1
            border.color: root.backend.failed ? root.errorColor : root.borderColor

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: root.px(16)
                spacing: root.px(12)

                RowLayout {
                    Layout.fillWidth: true
                    spacing: root.px(12)
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: root.px(4)
                        Text {
                            objectName: "stageTitle"
                            Layout.fillWidth: true
                            text: root.backend.stageText
                            font.bold: true
                            font.pixelSize: root.px(root.stageTitleFontSize)
                            font.family: root.fontFamily
                            elide: Text.ElideRight
                            color: root.backend.failed ? root.errorColor
                                   : (root.backend.progressPercent >= 100 ? root.successColor : root.textColor)
                        }
                        Text {
                            objectName: "detailText"
                            Layout.fillWidth: true
                            text: root.backend.detailText
                            textFormat: Text.PlainText
                            color: root.mutedTextColor
                            font.pixelSize: root.px(root.baseFontSize)
                            font.family: root.fontFamily
                            elide: Text.ElideRight
                        }
                    }
                    Text {
                        objectName: "percentText"
                        text: root.backend.progressText
                        font.bold: true
                        font.pixelSize: root.px(root.percentFontSize)
                        font.family: root.fontFamily
                        horizontalAlignment: Text.AlignRight
                        color: root.backend.failed ? root.errorColor : root.textColor
                    }
                }

                ProgressBar {
                    id: updateProgress
                    objectName: "updateProgress"
                    Layout.fillWidth: true
                    Layout.preferredHeight: root.px(12)
                    from: 0
                    to: 100
                    value: root.backend.progressPercent
                    background: Rectangle {
                        radius: height / 2
                        color: root.panelAltColor
                        border.width: 1
                        border.color: root.borderColor
                    }
                    contentItem: Item {
                        clip: true
                        Rectangle {
                            objectName: "progressFill"
                            width: updateProgress.visualPosition * parent.width
                            height: parent.height
                            radius: height / 2
                            color: root.stateColor
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: root.px(8)
                    Repeater {
                        model: [qsTr("下载"), qsTr("请求"), qsTr("传输"), qsTr("收尾"), qsTr("重启"), qsTr("完成")]
                        ColumnLayout {
                            id: marker
                            required property int index
                            required property string modelData
                            readonly property bool reached: root.backend.stageIndex >= index + 1
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            spacing: root.px(5)
                            Rectangle {
                                objectName: "stageMarker"
                                Layout.alignment: Qt.AlignHCenter
                                width: root.px(14)
                                height: width
                                radius: width / 2
                                border.width: 1
                                border.color: marker.reached ? root.accentColor : root.borderColor
                                color: root.backend.failed && root.backend.stageIndex === -1 ? root.errorColor
                                       : (marker.reached ? root.accentColor : root.panelAltColor)
                            }
                            Text {
                                objectName: "stageLabel"
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignHCenter
                                text: marker.modelData
                                elide: Text.ElideRight
                                color: marker.reached ? root.textColor : root.dimTextColor
                                font.pixelSize: root.px(root.stageLabelFontSize)
                                font.family: root.fontFamily
                            }
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: root.px(10)
                    ActionButton {
                        objectName: "onlineUpdateButton"
                        text: qsTr("在线更新")
                        Layout.preferredWidth: root.px(112)
                        enabled: root.backend.startUpdateEnabled
                        onClicked: {
                            urlInputField.text = root.backend.firmwareUrl
                            onlineUpdateDialog.open()
                        }
                    }
                    ActionButton {
                        objectName: "localUpdateButton"
                        text: qsTr("本地固件")
                        Layout.preferredWidth: root.px(112)
                        enabled: root.backend.startUpdateEnabled
                        onClicked: root.backend.startOfflineUpdate()
                    }
                    ActionButton {
                        objectName: "exitUpgradeButton"
                        text: qsTr("退出升级")
                        Layout.preferredWidth: root.px(112)
                        visible: root.backend.exitUpgradeButtonVisible
                        enabled: root.backend.exitEnabled
                        onClicked: root.backend.exitUpgrade()
                    }
                    Item { Layout.fillWidth: true }
                    ActionButton {
                        objectName: "logToggleButton"
                        text: logPanel.visible ? qsTr("收起日志") : qsTr("查看日志")
                        Layout.preferredWidth: root.px(104)
                        onClicked: logPanel.visible = !logPanel.visible
                    }
                    ActionButton {
                        objectName: "saveLogButton"
                        text: qsTr("保存日志")
                        Layout.preferredWidth: root.px(104)
                        onClicked: root.backend.saveLog()
                    }
                }
            }
        }

        Rectangle {
            id: logPanel
            objectName: "logPanel"
            visible: false
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: root.px(6)
            color: root.panelAltColor
            border.width: 1
            border.color: root.borderColor
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: root.px(10)
                spacing: root.px(8)
                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("升级日志")
                        color: root.textColor
                        font.pixelSize: root.px(root.baseFontSize)
                        font.family: root.fontFamily
                        font.bold: true
                    }
                    ActionButton {
                        objectName: "clearLogButton"
                        text: qsTr("清空")
                        Layout.preferredWidth: root.px(72)
                        Layout.preferredHeight: root.px(30)
                        onClicked: root.backend.clearLog()
                    }
                }
                LogLinesView {
                    id: logView
                    objectName: "logArea"
                    model: root.backend ? root.backend.logLines : null
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    textColor: root.textColor
                    font.family: root.logFontFamily
                    font.pixelSize: root.px(root.smallFontSize)
                    placeholderText: qsTr("暂无日志")
                    placeholderTextColor: root.dimTextColor
                }
            }
        }

        Item {
            visible: !logPanel.visible
            Layout.fillHeight: true
        }
    }

    Dialog {
        id: onlineUpdateDialog
        objectName: "onlineUpdateDialog"
        title: qsTr("在线更新")
        modal: true
        anchors.centerIn: parent
        standardButtons: Dialog.Ok | Dialog.Cancel
        closePolicy: Popup.CloseOnEscape
        ColumnLayout {
            spacing: root.px(10)
            Label {
                text: qsTr("请输入固件下载 URL:")
                color: root.textColor
                font.pixelSize: root.px(root.baseFontSize)
            }
            TextField {
                id: urlInputField
                objectName: "urlInputField"
                Layout.minimumWidth: root.px(360)
                font.pixelSize: root.px(root.baseFontSize)
                selectByMouse: true
                placeholderText: "https://updates.example.com/hand/firmware.bin"
            }
        }
        onAccepted: {
            const entry = urlInputField.text.trim()
            if (entry.length === 0)
                return
            root.backend.firmwareUrl = entry
            root.backend.startOnlineUpdate()
        }
    }

    // Dialog answers go to the backend as local paths, so spaces, '%', '#' and
    // non-ASCII names arrive intact; the adapter keeps a typed log name as
    // typed where Qt draws the save dialog itself.
    FileDialog {
        id: firmwareFileDialog
        objectName: "firmwareFileDialog"
        title: qsTr("选择固件文件")
        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("固件文件 (*.bin)")]
        onAccepted: root.backend.onFirmwareFileSelected(FileDialogPaths.toLocalPath(selectedFile))
    }

    FileDialog {
        id: saveLogFileDialog
        objectName: "saveLogFileDialog"
        title: qsTr("保存日志")
        fileMode: FileDialog.SaveFile
        acceptLabel: qsTr("保存")
        nameFilters: [qsTr("文本文件 (*.txt)")]
        onAccepted: root.backend.onSaveLogFileSelected(FileDialogPaths.toLocalPath(selectedFile))
    }

    SaveDialogAdapter {
        dialog: saveLogFileDialog
    }

    Connections {
        target: root.backend
        function onSelectFirmwareFileRequested() { firmwareFileDialog.open() }
        function onSaveLogFileRequested() { saveLogFileDialog.open() }
    }
}
