import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Single-motor tab of the SDK debug page: one joint's position commands and
// readouts, the temperatures of up to ten joints, and the aging, speed and
// gesture tabs below. Everything shown is bound to the page's own model.
Rectangle {
    id: page

    readonly property SingleMotorControlBackend smcBackend: smcBackendObj
    readonly property color panelBg: Theme.debugPanelBg
    readonly property color panelText: Theme.panelText
    readonly property color inputBorder: Theme.debugInputBorder
    readonly property color btnBorder: Theme.debugBtnBorder
    readonly property color btnHover: Theme.debugBtnHover
    readonly property color btnPressed: Theme.debugBtnPressed
    readonly property real fontSize: Math.round(12 * Theme.scaleFactor)

    function s(n) { return Math.round(n * Theme.scaleFactor) }
    // The four labels before the sliders and readouts share one width, so
    // both sliders start in line; a longer (English) label widens all four.
    readonly property real rowLabelWidth: Math.max(s(80), actualLabel.implicitWidth, actualValueLabel.implicitWidth,
                                                   percentageLabel.implicitWidth, percentageValueLabel.implicitWidth)

    color: panelBg

    SingleMotorControlBackend {
        id: smcBackendObj
    }

    component WButton: StyledButton {
        normalColor: Theme.white
        hoverColor: page.btnHover
        pressedColor: page.btnPressed
        borderColor: page.btnBorder
        radius: page.s(2)
        font.pixelSize: page.fontSize
        // English captions are longer than the Chinese the sizes were made for.
        fitText: true
        leftPadding: page.s(4)
        rightPadding: page.s(4)
        topPadding: page.s(2)
        bottomPadding: page.s(2)
    }

    component WSpinBox: SpinBox {
        id: spin
        editable: true
        stepSize: 1
        font.pixelSize: page.fontSize
        font.family: Theme.fontFamily

        background: Rectangle {
            color: Theme.white
            border.width: 1
            border.color: page.inputBorder
            radius: page.s(2)
        }
        contentItem: TextInput {
            text: spin.displayText
            font: spin.font
            color: page.panelText
            horizontalAlignment: Qt.AlignHCenter
            verticalAlignment: Qt.AlignVCenter
            readOnly: !spin.editable
            validator: spin.validator
            inputMethodHints: Qt.ImhFormattedNumbersOnly
        }
        up.indicator: Rectangle {
            x: spin.width - width
            y: 0
            implicitWidth: page.s(18)
            implicitHeight: page.s(12)
            height: spin.height / 2
            color: spin.up.pressed ? page.btnPressed : Theme.debugSpinBoxBg
            border.color: page.inputBorder
            Text {
                anchors.centerIn: parent
                text: "+"
                font.pixelSize: page.s(10)
                color: page.panelText
            }
        }
        down.indicator: Rectangle {
            x: spin.width - width
            y: spin.height / 2
            implicitWidth: page.s(18)
            implicitHeight: page.s(12)
            height: spin.height / 2
            color: spin.down.pressed ? page.btnPressed : Theme.debugSpinBoxBg
            border.color: page.inputBorder
            Text {
                anchors.centerIn: parent
                text: "-"
                font.pixelSize: page.s(10)
                color: page.panelText
            }
        }
    }

    component WSlider: Slider {
        id: slider
        orientation: Qt.Horizontal
        live: true

        background: Rectangle {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            implicitWidth: page.s(200)
            implicitHeight: page.s(6)
            width: slider.availableWidth
            height: implicitHeight
            radius: page.s(3)
            color: Theme.sliderTrack

            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: page.s(3)
                color: Theme.buttonBlue
            }
        }
        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            implicitWidth: page.s(12)
            implicitHeight: page.s(18)
            radius: page.s(3)
            color: Theme.white
            border.width: 1
            border.color: Theme.sliderHandleBorder
        }
    }

    component PageLabel: Label {
        color: page.panelText
        font.pixelSize: page.fontSize
        font.family: Theme.fontFamily
    }

    // One temperature cell: "<n>#温度", the value, "°C".
    component TemperatureCell: RowLayout {
        id: cell
        required property int number
        spacing: page.s(4)
        Layout.fillWidth: true

        PageLabel {
            text: cell.number + qsTr("#温度")
            font.bold: true
        }
        PageLabel {
            objectName: "tempValue" + cell.number
            Layout.preferredWidth: page.s(25)
            horizontalAlignment: Text.AlignRight
            text: cell.number - 1 < smcBackendObj.temperatures.length
                  ? String(smcBackendObj.temperatures[cell.number - 1]) : ""
        }
        PageLabel {
            text: "°C"
        }
        // Lets the cell take its share of the row.
        Item {
            Layout.fillWidth: true
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // ---- joint control ----
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: 1

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: page.s(10)
                spacing: page.s(6)

                RowLayout {
                    spacing: page.s(6)
                    PageLabel {
                        text: qsTr("当前关节：")
                    }
                    WSpinBox {
                        id: spinJoint
                        objectName: "spinJoint"
                        from: 1
                        to: 10
                        Layout.preferredWidth: page.s(70)
                        Layout.preferredHeight: page.s(30)
                        value: smcBackendObj.currentJoint
                        onValueModified: smcBackendObj.currentJoint = value
                    }
                    WButton {
                        objectName: "refreshButton"
                        text: qsTr("刷新")
                        Layout.preferredWidth: page.s(70)
                        Layout.preferredHeight: page.s(30)
                        onClicked: smcBackendObj.flashNode()
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    WButton {
                        objectName: "selfCheckButton"
                        text: qsTr("关节自检")
                        Layout.preferredWidth: page.s(110)
                        Layout.preferredHeight: page.s(40)
                        onClicked: smcBackendObj.youCheck()
                    }
                }

                RowLayout {
                    spacing: page.s(6)
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: page.s(2)
                        RowLayout {
                            spacing: page.s(6)
                            PageLabel {
                                id: actualLabel
                                text: qsTr("实际位置")
                                Layout.preferredWidth: page.rowLabelWidth
                            }
                            WSlider {
                                id: sliderActual
                                objectName: "sliderActual"
                                Layout.fillWidth: true
                                from: 0
                                to: 4096
                                value: smcBackendObj.actualPosition
                                onMoved: smcBackendObj.setActualPosFromUi(Math.round(value))
                            }
                            WSpinBox {
                                id: spinActual
                                objectName: "spinActual"
                                from: 0
                                to: 4096
                                Layout.preferredWidth: page.s(80)
                                Layout.preferredHeight: page.s(28)
                                value: smcBackendObj.actualPosition
                                onValueModified: smcBackendObj.setActualPosFromUi(value)
                            }
                        }
                        RowLayout {
                            spacing: page.s(6)
                            PageLabel {
                                id: actualValueLabel
                                text: qsTr("当前值")
                                Layout.preferredWidth: page.rowLabelWidth
                            }
                            PageLabel {
                                objectName: "positionReadout"
                                text: smcBackendObj.positionText
                            }
                        }
                    }
                    WButton {
                        objectName: "initialPosButton"
                        text: qsTr("回初始位置")
                        Layout.preferredWidth: page.s(110)
                        Layout.preferredHeight: page.s(40)
                        onClicked: smcBackendObj.goToInitialPos()
                    }
                }

                ColumnLayout {
                    spacing: page.s(2)
                    RowLayout {
                        spacing: page.s(6)
                        PageLabel {
                            id: percentageLabel
                            text: qsTr("百分比位置")
                            Layout.preferredWidth: page.rowLabelWidth
                        }
                        WSlider {
                            id: sliderPercentage
                            objectName: "sliderPercentage"
                            Layout.fillWidth: true
                            from: 0
                            to: 4096
                            value: smcBackendObj.percentagePosition
                            onMoved: smcBackendObj.setPercentagePosFromUi(Math.round(value))
                        }
                        WSpinBox {
                            id: spinPercentage
                            objectName: "spinPercentage"
                            from: 0
                            to: 4096
                            Layout.preferredWidth: page.s(80)
                            Layout.preferredHeight: page.s(28)
                            value: smcBackendObj.percentagePosition
                            onValueModified: smcBackendObj.setPercentagePosFromUi(value)
                        }
                        // Ends this row where the row above ends, beside its button.
                        Item {
                            Layout.preferredWidth: page.s(110)
                        }
                    }
                    RowLayout {
                        spacing: page.s(6)
                        PageLabel {
                            id: percentageValueLabel
                            text: qsTr("当前值")
                            Layout.preferredWidth: page.rowLabelWidth
                        }
                        PageLabel {
                            objectName: "velocityReadout"
                            text: smcBackendObj.velocityText
                        }
                    }
                }

                RowLayout {
                    spacing: page.s(20)
                    PageLabel {
                        text: qsTr("负载信息")
                    }
                    PageLabel {
                        objectName: "loadReadout"
                        text: smcBackendObj.loadText
                        Layout.preferredWidth: page.s(60)
                    }
                    PageLabel {
                        text: qsTr("当前电压")
                    }
                    PageLabel {
                        objectName: "currentReadout"
                        text: smcBackendObj.currentText
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                }

                RowLayout {
                    objectName: "tempRow1"
                    spacing: 0
                    Layout.fillWidth: true
                    Repeater {
                        objectName: "tempRepeater1"
                        model: Math.min(smcBackendObj.visibleAxisCount, 5)
                        delegate: TemperatureCell {
                            required property int index
                            number: index + 1
                        }
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                }

                RowLayout {
                    objectName: "tempRow2"
                    spacing: 0
                    Layout.fillWidth: true
                    visible: smcBackendObj.visibleAxisCount > 5
                    Repeater {
                        objectName: "tempRepeater2"
                        model: Math.max(0, Math.min(smcBackendObj.visibleAxisCount, 10) - 5)
                        delegate: TemperatureCell {
                            required property int index
                            number: index + 6
                        }
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                }

                Item {
                    Layout.fillHeight: true
                }
            }
        }

        // ---- test tabs ----
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: 1
            spacing: 0

            TabBar {
                id: tabBar
                objectName: "tabBar"
                Layout.alignment: Qt.AlignHCenter
                currentIndex: 0
                background: Rectangle {
                    color: page.panelBg
                }

                Repeater {
                    model: [qsTr("老化测试"), qsTr("速度测试"), qsTr("自定义手势检查")]
                    delegate: TabButton {
                        id: tabButton
                        required property string modelData
                        required property int index
                        text: modelData
                        width: implicitWidth
                        font.pixelSize: page.fontSize
                        font.family: Theme.fontFamily
                        background: Rectangle {
                            color: tabBar.currentIndex === tabButton.index ? Theme.white : page.panelBg
                            border.width: 1
                            border.color: page.inputBorder
                        }
                        contentItem: Text {
                            text: tabButton.text
                            font: tabButton.font
                            color: page.panelText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
            }

            StackLayout {
                objectName: "testStack"
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: tabBar.currentIndex

                SingleMotorAgingTab {
                    objectName: "agingTab"
                    backend: smcBackendObj
                    panelText: page.panelText
                    inputBorder: page.inputBorder
                    buttonHover: page.btnHover
                    buttonPressed: page.btnPressed
                    sliderFill: Theme.buttonBlue
                }
                SingleMotorSpeedTab {
                    objectName: "speedTab"
                    backend: smcBackendObj
                    panelText: page.panelText
                    inputBorder: page.inputBorder
                    buttonHover: page.btnHover
                    buttonPressed: page.btnPressed
                    sliderFill: Theme.buttonBlue
                }
                SingleMotorGestureTab {
                    objectName: "gestureTab"
                    backend: smcBackendObj
                    panelText: page.panelText
                    inputBorder: page.inputBorder
                    buttonHover: page.btnHover
                    buttonPressed: page.btnPressed
                    sliderFill: Theme.buttonBlue
                }
            }
        }
    }
}
