import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Aging tab of the single-motor page: up to four stored actions with their
// intervals, the repeat count, start/stop, the captured log, and the motor
// temperature monitor. It only puts the start arguments together; the test,
// the monitor and the log belong to the model.
Item {
    id: agingRoot

    required property SingleMotorControlBackend backend
    required property color panelText
    required property color inputBorder
    required property color buttonHover
    required property color buttonPressed
    required property color sliderFill
    readonly property real fontSize: Math.round(12 * Theme.scaleFactor)

    function s(n) { return Math.round(n * Theme.scaleFactor) }

    // parseInt without a radix, as typed; NaN and 0 take the default.
    function intervalOf(text) { return parseInt(text) || 1000 }
    function repeatOf(text) { return parseInt(text) || 10 }

    function startStop() {
        var names = [agingCombo1.currentText, agingCombo2.currentText, agingCombo3.currentText,
                     agingCombo4.currentText]
        var intervals = [intervalOf(agingInterval1.text), intervalOf(agingInterval2.text),
                         intervalOf(agingInterval3.text), intervalOf(agingInterval4.text)]
        backend.agingStartStop(names, intervals, repeatOf(leRepeat.text), checkInfinite.checked,
                               checkAction.checked)
    }

    component WButton: StyledButton {
        normalColor: Theme.white
        hoverColor: agingRoot.buttonHover
        pressedColor: agingRoot.buttonPressed
        borderColor: agingRoot.inputBorder
        disabledColor: Theme.debugDisabledBg
        disabledTextColor: Theme.debugDisabledText
        radius: agingRoot.s(2)
        font.pixelSize: agingRoot.fontSize
        // English captions are longer than the Chinese the sizes were made for.
        fitText: true
        leftPadding: agingRoot.s(4)
        rightPadding: agingRoot.s(4)
        topPadding: agingRoot.s(2)
        bottomPadding: agingRoot.s(2)
    }

    // Narrow paddings, so the short number fields show five digits.
    component WTextField: StyledTextField {
        borderColor: agingRoot.inputBorder
        radius: agingRoot.s(2)
        leftPadding: agingRoot.s(4)
        rightPadding: agingRoot.s(4)
        topPadding: agingRoot.s(2)
        bottomPadding: agingRoot.s(2)
    }

    component WComboBox: StyledComboBox {
        borderColor: agingRoot.inputBorder
        radius: agingRoot.s(2)
    }

    component TabLabel: Label {
        color: agingRoot.panelText
        font.pixelSize: agingRoot.fontSize
        font.family: Theme.fontFamily
    }

    component UnitLabel: Label {
        color: agingRoot.panelText
        font.pixelSize: agingRoot.s(9)
        font.family: Theme.fontFamily
    }

    // Without a text the box is as wide as its square: the control's
    // implicit width would otherwise come from the empty content alone.
    component FlatCheckBox: CheckBox {
        id: box
        padding: 0
        implicitWidth: implicitIndicatorWidth + leftPadding + rightPadding
        indicator: Rectangle {
            implicitWidth: agingRoot.s(16)
            implicitHeight: agingRoot.s(16)
            x: box.leftPadding
            y: (box.height - height) / 2
            radius: agingRoot.s(2)
            border.width: 1
            border.color: agingRoot.inputBorder
            color: Theme.white
            Rectangle {
                anchors.centerIn: parent
                width: agingRoot.s(10)
                height: agingRoot.s(10)
                radius: agingRoot.s(1)
                color: Theme.buttonBlue
                visible: box.checked
            }
        }
        contentItem: Item {}
    }

    // One action slot: its label, action choice and interval field.
    component ActionSlot: RowLayout {
        property alias label: slotLabel.text
        property alias combo: slotCombo
        property alias interval: slotInterval
        property string comboName
        property string intervalName
        spacing: agingRoot.s(4)
        TabLabel {
            id: slotLabel
            Layout.preferredWidth: Math.max(agingRoot.s(45), implicitWidth)
        }
        WComboBox {
            id: slotCombo
            objectName: comboName
            Layout.preferredWidth: agingRoot.s(80)
            Layout.preferredHeight: agingRoot.s(25)
            model: agingRoot.backend.actionList
        }
        WTextField {
            id: slotInterval
            objectName: intervalName
            Layout.preferredWidth: agingRoot.s(60)
            Layout.preferredHeight: agingRoot.s(25)
            text: "1000"
            horizontalAlignment: TextInput.AlignRight
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: agingRoot.s(6)
        spacing: agingRoot.s(10)

        ColumnLayout {
            Layout.fillHeight: true
            Layout.preferredWidth: agingRoot.s(410)
            Layout.maximumWidth: agingRoot.s(420)
            spacing: agingRoot.s(6)

            RowLayout {
                spacing: agingRoot.s(4)
                ActionSlot {
                    id: slot1
                    label: qsTr("动作1：")
                    comboName: "agingCombo1"
                    intervalName: "agingInterval1"
                }
                Item {
                    Layout.preferredWidth: agingRoot.s(10)
                }
                ActionSlot {
                    id: slot3
                    label: qsTr("动作3：")
                    comboName: "agingCombo3"
                    intervalName: "agingInterval3"
                }
            }
            RowLayout {
                spacing: agingRoot.s(4)
                ActionSlot {
                    id: slot2
                    label: qsTr("动作2：")
                    comboName: "agingCombo2"
                    intervalName: "agingInterval2"
                }
                Item {
                    Layout.preferredWidth: agingRoot.s(10)
                }
                ActionSlot {
                    id: slot4
                    label: qsTr("动作4：")
                    comboName: "agingCombo4"
                    intervalName: "agingInterval4"
                }
            }

            RowLayout {
                spacing: agingRoot.s(4)
                TabLabel {
                    text: qsTr("时间间隔：")
                }
                // Only says where the intervals are set; never read.
                WTextField {
                    enabled: false
                    Layout.preferredWidth: Math.max(agingRoot.s(60), contentWidth + leftPadding + rightPadding)
                    Layout.preferredHeight: agingRoot.s(25)
                    text: qsTr("上面控制")
                    bgColor: Theme.debugDisabledBg
                }
                UnitLabel {
                    text: qsTr("毫秒")
                }
            }

            RowLayout {
                spacing: agingRoot.s(6)
                TabLabel {
                    text: qsTr("重复次数：")
                }
                WTextField {
                    id: leRepeat
                    objectName: "leRepeat"
                    Layout.preferredWidth: agingRoot.s(48)
                    Layout.preferredHeight: agingRoot.s(25)
                    text: "10"
                    maximumLength: 5
                    horizontalAlignment: TextInput.AlignRight
                }
                UnitLabel {
                    text: qsTr("次")
                }
                Item {
                    Layout.preferredWidth: agingRoot.s(20)
                }
                TabLabel {
                    text: qsTr("动作检查")
                }
                FlatCheckBox {
                    id: checkAction
                    objectName: "checkAction"
                }
                Item {
                    Layout.preferredWidth: agingRoot.s(10)
                }
                TabLabel {
                    text: qsTr("无限循环")
                }
                FlatCheckBox {
                    id: checkInfinite
                    objectName: "checkInfinite"
                }
            }

            RowLayout {
                spacing: agingRoot.s(6)
                WButton {
                    objectName: "agingStartStopButton"
                    text: agingRoot.backend.agingRunning ? qsTr("停止") : qsTr("开始")
                    Layout.preferredWidth: agingRoot.s(70)
                    Layout.preferredHeight: agingRoot.s(30)
                    onClicked: agingRoot.startStop()
                }
                WButton {
                    objectName: "agingSaveLogButton"
                    text: qsTr("保存日志")
                    Layout.preferredWidth: agingRoot.s(70)
                    Layout.preferredHeight: agingRoot.s(30)
                    onClicked: agingRoot.backend.agingSaveLog()
                }
                WButton {
                    objectName: "agingClearLogButton"
                    text: qsTr("清除日志")
                    Layout.preferredWidth: agingRoot.s(70)
                    Layout.preferredHeight: agingRoot.s(30)
                    onClicked: agingRoot.backend.agingClearLog()
                }
            }

            Item {
                Layout.preferredHeight: agingRoot.s(10)
            }

            RowLayout {
                spacing: agingRoot.s(6)
                TabLabel {
                    text: qsTr("设定时间：")
                }
                WTextField {
                    id: tempTimerField
                    objectName: "tempTimerField"
                    Layout.preferredWidth: agingRoot.s(48)
                    Layout.preferredHeight: agingRoot.s(25)
                    horizontalAlignment: TextInput.AlignRight
                    text: agingRoot.backend.tempTimerText
                    onTextChanged: {
                        if (agingRoot.backend.tempTimerText !== text)
                            agingRoot.backend.tempTimerText = text
                    }
                }
                UnitLabel {
                    text: "s"
                }
                WButton {
                    objectName: "startMonitorButton"
                    text: qsTr("开启温度监测")
                    Layout.preferredWidth: agingRoot.s(120)
                    Layout.preferredHeight: agingRoot.s(30)
                    enabled: !agingRoot.backend.tempMonitorRunning
                    onClicked: agingRoot.backend.startTempMonitor()
                }
                WButton {
                    objectName: "stopMonitorButton"
                    text: qsTr("停止温度监测")
                    Layout.preferredWidth: agingRoot.s(120)
                    Layout.preferredHeight: agingRoot.s(30)
                    enabled: agingRoot.backend.tempMonitorRunning
                    onClicked: agingRoot.backend.stopTempMonitor()
                }
            }

            Item {
                Layout.fillHeight: true
            }
        }

        // The captured output, an entry a row.
        LogLinesView {
            id: agingLogArea
            objectName: "agingLogArea"
            model: agingRoot.backend ? agingRoot.backend.agingLogLines : null
            Layout.fillWidth: true
            Layout.fillHeight: true
            follow: LogLinesView.Follow.Never
            padding: agingRoot.s(4)
            color: Theme.white
            border.width: 1
            border.color: Theme.lightBorder
            radius: agingRoot.s(3)
            font.pixelSize: agingRoot.fontSize
            font.family: Theme.fontFamily
            textColor: agingRoot.panelText
            wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
        }
    }

    // The slots' controls under the names the start arguments are read from.
    readonly property alias agingCombo1: slot1.combo
    readonly property alias agingCombo2: slot2.combo
    readonly property alias agingCombo3: slot3.combo
    readonly property alias agingCombo4: slot4.combo
    readonly property alias agingInterval1: slot1.interval
    readonly property alias agingInterval2: slot2.interval
    readonly property alias agingInterval3: slot3.interval
    readonly property alias agingInterval4: slot4.interval
}
