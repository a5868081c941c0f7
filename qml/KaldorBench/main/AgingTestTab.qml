import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// The aging test tab of the engineering main page: up to four actions with
// their pauses, a torque per joint, the run's options, its CSV statistics
// and its log.
Item {
    id: agingTab
    required property MainPageBackend backend

    // One action slot: label, action box, interval field.
    component AgingSlot: RowLayout {
        id: slot
        property int number: 1
        property alias combo: slotCombo
        property alias interval: slotInterval
        Layout.fillWidth: true
        Layout.preferredWidth: Theme.dp(1)
        spacing: Theme.dp(2)
        Label {
            text: qsTr("动作%1：").arg(slot.number)
            color: Theme.panelText
            font.pixelSize: Theme.dp(11)
        }
        StyledComboBox {
            id: slotCombo
            objectName: "agingCombo" + slot.number
            Layout.fillWidth: true
            Layout.preferredWidth: Theme.dp(1)
            Layout.minimumWidth: Theme.dp(50)
            model: agingTab.backend.agingActionList
        }
        StyledTextField {
            id: slotInterval
            objectName: "agingInterval" + slot.number
            Layout.preferredWidth: Theme.dp(55)
            text: "1000"
            horizontalAlignment: TextInput.AlignRight
            font.pixelSize: Theme.dp(11)
        }
        Label {
            text: "ms"
            color: Theme.panelText
            font.pixelSize: Theme.dp(9)
        }
    }

    // A number typed into the tab; `fallback` replaces text that reads no
    // number and a 0.
    function number(text, fallback) {
        const value = parseInt(text)
        return isNaN(value) || value === 0 ? fallback : value
    }

    // One torque per joint from the torque fields, held to 0..the maximum and
    // written back into the fields.
    function torques() {
        const maxT = backend ? backend.agingMixTorqueMax : 1000
        const defT = backend ? backend.agingMixTorqueDefault : 300
        const list = []
        for (let i = 0; i < torqueRepeater.count; ++i) {
            const entry = torqueRepeater.itemAt(i)
            if (!entry) {
                list.push(defT)
                continue
            }
            let value = parseInt(entry.field.text)
            if (isNaN(value))
                value = defT
            value = Math.min(maxT, Math.max(0, value))
            entry.field.text = String(value)
            list.push(value)
        }
        return list
    }

    function startStop() {
        const torqueList = torques()
        const slots = [agingSlot1, agingSlot2, agingSlot3, agingSlot4]
        const names = slots.map(slot => slot.combo.currentText)
        const intervals = slots.map(slot => number(slot.interval.text, 1000))
        const repeat = number(leAgingRepeat.text, 10)
        backend.agingStartStopClicked(names, intervals, repeat, torqueList, checkPositionControl.checked,
                                      checkInfiniteRepeat.checked)
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: Theme.dp(6)
        spacing: Theme.dp(8)

        // Rows stacked from the top; the torque groups wrap.
        Column {
            id: agingInputs
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: Theme.dp(3)
            spacing: Theme.dp(2)

            RowLayout {
                width: agingInputs.width
                spacing: Theme.dp(2)
                AgingSlot { id: agingSlot1; number: 1 }
                AgingSlot { id: agingSlot2; number: 2 }
                AgingSlot { id: agingSlot3; number: 3 }
                AgingSlot { id: agingSlot4; number: 4 }
            }

            Flow {
                id: torqueFlow
                objectName: "torqueFlow"
                width: agingInputs.width
                spacing: Theme.dp(2)
                Repeater {
                    id: torqueRepeater
                    objectName: "torqueRepeater"
                    model: agingTab.backend.jointCount
                    delegate: Row {
                        required property int index
                        readonly property alias field: torqueField
                        spacing: Theme.dp(2)
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: (index + 1) + "#" + qsTr("力矩：")
                            color: Theme.panelText
                            font.pixelSize: Theme.dp(11)
                        }
                        StyledTextField {
                            id: torqueField
                            objectName: "agingTorque" + (index + 1)
                            width: Theme.dp(42)
                            text: String(agingTab.backend ? agingTab.backend.agingMixTorqueDefault : 300)
                            maximumLength: 4
                            horizontalAlignment: TextInput.AlignRight
                            font.pixelSize: Theme.dp(11)
                            validator: IntValidator {
                                bottom: 0
                                top: agingTab.backend ? agingTab.backend.agingMixTorqueMax : 1000
                            }
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "1‰"
                            color: Theme.panelText
                            font.pixelSize: Theme.dp(9)
                        }
                    }
                }
            }

            RowLayout {
                spacing: Theme.dp(4)
                Label {
                    text: qsTr("重复次数：")
                    color: Theme.panelText
                    font.pixelSize: Theme.dp(11)
                }
                StyledTextField {
                    id: leAgingRepeat
                    objectName: "leAgingRepeat"
                    Layout.preferredWidth: Theme.dp(50)
                    text: "10"
                    maximumLength: 5
                    horizontalAlignment: TextInput.AlignRight
                    font.pixelSize: Theme.dp(11)
                }
                Label {
                    Layout.leftMargin: Theme.dp(6)
                    text: qsTr("位置控制")
                    color: Theme.panelText
                    font.pixelSize: Theme.dp(11)
                }
                TabCheckBox {
                    id: checkPositionControl
                    objectName: "checkPositionControl"
                }
                Label {
                    Layout.leftMargin: Theme.dp(6)
                    text: qsTr("一键带载老化")
                    color: Theme.panelText
                    font.pixelSize: Theme.dp(11)
                }
                TabCheckBox {
                    id: checkAutoAging
                    objectName: "checkAutoAging"
                }
                Label {
                    Layout.leftMargin: Theme.dp(6)
                    text: qsTr("当前次数：")
                    color: Theme.panelText
                    font.pixelSize: Theme.dp(11)
                }
                Label {
                    objectName: "agingCountLabel"
                    Layout.preferredWidth: Theme.dp(40)
                    text: agingTab.backend.agingCountText
                    color: Theme.panelText
                    font.pixelSize: Theme.dp(11)
                }
                Item { Layout.fillWidth: true }
            }

            RowLayout {
                spacing: Theme.dp(4)
                Label {
                    text: qsTr("无限循环")
                    color: Theme.panelText
                    font.pixelSize: Theme.dp(11)
                }
                TabCheckBox {
                    id: checkInfiniteRepeat
                    objectName: "checkInfiniteRepeat"
                }
                Label {
                    Layout.leftMargin: Theme.dp(6)
                    text: qsTr("日志记录")
                    color: Theme.panelText
                    font.pixelSize: Theme.dp(11)
                }
                TabCheckBox {
                    id: checkLogRecord
                    objectName: "checkLogRecord"
                    checked: agingTab.backend.agingLogRecordEnabled
                    onToggled: agingTab.backend.agingLogRecordEnabled = checked
                }
                StyledButton {
                    objectName: "agingStartStopButton"
                    implicitWidth: Theme.dp(100)
                    implicitHeight: Theme.dp(36)
                    font.pixelSize: Theme.dp(12)
                    text: agingTab.backend.agingRunning ? qsTr("停止测试") : qsTr("开始测试")
                    onClicked: agingTab.startStop()
                }
                StyledButton {
                    objectName: "agingSaveLogButton"
                    implicitWidth: Theme.dp(70)
                    implicitHeight: Theme.dp(28)
                    text: qsTr("保存日志")
                    onClicked: agingTab.backend.agingSaveLogClicked()
                }
                StyledButton {
                    objectName: "agingClearLogButton"
                    implicitWidth: Theme.dp(70)
                    implicitHeight: Theme.dp(28)
                    text: qsTr("清除日志")
                    onClicked: agingTab.backend.agingClearLogClicked()
                }
                Item { Layout.fillWidth: true }
            }

        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: Theme.dp(2)
            spacing: Theme.dp(4)

            Rectangle {
                objectName: "csvStatusStrip"
                Layout.fillWidth: true
                Layout.preferredHeight: Theme.dp(26)
                radius: Theme.dp(3)
                border.width: 1
                color: agingTab.backend.csvLogWriteErrorCount > 0 || agingTab.backend.csvLogWriteFailed
                       ? Theme.logErrorBg : Theme.white
                border.color: agingTab.backend.csvLogPendingQueueSize > 0
                              ? Theme.logPendingBorder : Theme.lightBorder
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: Theme.dp(8)
                    anchors.rightMargin: Theme.dp(8)
                    spacing: Theme.dp(8)
                    Text {
                        objectName: "csvStatusText"
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        text: agingTab.backend.csvLogStatusText
                        color: Theme.panelText
                        font.pixelSize: Theme.dp(11)
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "csvBacklogMark"
                        Layout.alignment: Qt.AlignVCenter
                        visible: agingTab.backend.csvLogPendingQueueSize > 0
                        text: qsTr("队列积压")
                        color: Theme.statusWarning
                        font.pixelSize: Theme.dp(11)
                    }
                    Text {
                        objectName: "csvErrorMark"
                        Layout.alignment: Qt.AlignVCenter
                        visible: agingTab.backend.csvLogWriteErrorCount > 0 || agingTab.backend.csvLogWriteFailed
                        text: qsTr("写入异常")
                        color: Theme.statusError
                        font.pixelSize: Theme.dp(11)
                    }
                }
            }

            // The test's log, its newest lines.
            LogLinesView {
                id: agingLogView
                objectName: "agingLogArea"
                Layout.fillWidth: true
                Layout.fillHeight: true
                follow: LogLinesView.Follow.Never
                model: agingTab.backend.agingLogLines
                padding: Theme.dp(4)
                color: Theme.white
                border.width: 1
                border.color: Theme.lightBorder
                radius: Theme.dp(3)
                textColor: Theme.panelText
                font.pixelSize: Theme.dp(11)
            }
        }
    }
}
