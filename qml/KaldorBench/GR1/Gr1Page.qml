import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Control page of the single-axis gripper: one card per command slider, the
// action panel, the CAN-FD fault and state line and the motor calibration.
Item {
    id: root

    property Gr1Backend backend: null

    readonly property bool hasBackend: root.backend !== null
    readonly property bool isConnected: root.hasBackend && root.backend.connected

    Rectangle {
        anchors.fill: parent
        color: Theme.bg
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Math.round(16 * Theme.scaleFactor)
        spacing: Math.round(10 * Theme.scaleFactor)

        Text {
            objectName: "modeLine"
            text: !root.hasBackend ? "" : (root.backend.isUsbMode ? qsTr("USB 模式") : qsTr("CANFD 模式"))
            color: Theme.textSecondary
            font.pixelSize: Math.round(12 * Theme.scaleFactor)
            font.family: Theme.fontFamily
            visible: root.isConnected
        }

        Repeater {
            id: cards
            objectName: "sliderCards"
            model: root.hasBackend ? root.backend.sliderMeta : []

            delegate: Rectangle {
                id: card
                objectName: "sliderCard_" + index
                required property var modelData
                required property int index

                readonly property bool hasFeedback: root.hasBackend && !root.backend.isUsbMode && index < 3
                readonly property real displayedValue: {
                    if (root.hasBackend && root.backend.sliderValues.length > index)
                        return Number(root.backend.sliderValues[index])
                    return Number(modelData.defaultVal)
                }

                function submit(text) {
                    let v = parseFloat(text)
                    if (isNaN(v))
                        v = modelData.min
                    v = Math.max(modelData.min, Math.min(modelData.max, v))
                    if (root.hasBackend)
                        root.backend.setSliderValue(index, v)
                    // The field shows the value sent, also when the stored
                    // value did not change and so nothing re-evaluates it.
                    input.text = Qt.binding(function() { return card.displayedValue.toFixed(card.modelData.decimals) })
                }

                Layout.fillWidth: true
                Layout.preferredHeight: Math.round(78 * Theme.scaleFactor)
                radius: Math.round(6 * Theme.scaleFactor)
                color: Theme.surface
                border.width: 1
                border.color: Theme.border

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: Math.round(12 * Theme.scaleFactor)
                    spacing: Math.round(4 * Theme.scaleFactor)

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: Math.round(8 * Theme.scaleFactor)

                        Text {
                            objectName: "label"
                            text: card.modelData.label
                            textFormat: Text.PlainText
                            color: Theme.textPrimary
                            font.pixelSize: Math.round(13 * Theme.scaleFactor)
                            font.family: Theme.fontFamily
                            font.bold: true
                            Layout.preferredWidth: Math.round(40 * Theme.scaleFactor)
                        }

                        Item { Layout.fillWidth: true }

                        TextField {
                            id: input
                            objectName: "valueInput"
                            Layout.preferredWidth: Math.round(54 * Theme.scaleFactor)
                            Layout.preferredHeight: Math.round(24 * Theme.scaleFactor)
                            text: card.displayedValue.toFixed(card.modelData.decimals)
                            horizontalAlignment: TextInput.AlignHCenter
                            verticalAlignment: TextInput.AlignVCenter
                            font.pixelSize: Math.round(12 * Theme.scaleFactor)
                            font.family: "Courier New"
                            color: Theme.textPrimary
                            enabled: root.isConnected
                            padding: 0
                            background: Rectangle {
                                color: Theme.elevated
                                border.width: 1
                                border.color: input.activeFocus ? Theme.accent : Theme.border
                                radius: Math.round(4 * Theme.scaleFactor)
                            }
                            onAccepted: card.submit(text)
                        }

                        Text {
                            objectName: "feedbackValue"
                            visible: card.hasFeedback
                            Layout.preferredWidth: Math.round(40 * Theme.scaleFactor)
                            text: (root.hasBackend && root.backend.canfdFeedback.length > card.index)
                                  ? Number(root.backend.canfdFeedback[card.index]).toFixed(0) : "--"
                            horizontalAlignment: Text.AlignHCenter
                            color: Theme.accent
                            font.pixelSize: Math.round(12 * Theme.scaleFactor)
                            font.family: "Courier New"
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: Math.round(8 * Theme.scaleFactor)

                        Text {
                            objectName: "minLabel"
                            text: Number(card.modelData.min).toFixed(card.modelData.decimals)
                            color: Theme.textSecondary
                            font.pixelSize: Math.round(11 * Theme.scaleFactor)
                            font.family: Theme.fontFamily
                            horizontalAlignment: Text.AlignRight
                            Layout.preferredWidth: Math.round(32 * Theme.scaleFactor)
                        }

                        StyledSlider {
                            id: slider
                            objectName: "slider"
                            from: card.modelData.min
                            to: card.modelData.max
                            stepSize: card.modelData.step
                            value: card.displayedValue
                            enabled: root.isConnected
                            Layout.fillWidth: true
                            trackColor: Theme.userSliderTrack
                            fillColor: Theme.userSliderFill
                            handleColor: Theme.accent
                            handleBorderColor: Theme.accentPressed
                            trackHeight: 6
                            trackRadius: 3
                            handleWidth: 14
                            handleHeight: 14
                            handleRadius: 7
                            onMoved: {
                                if (root.hasBackend)
                                    root.backend.setSliderValue(card.index, slider.value)
                            }
                        }

                        Text {
                            objectName: "maxLabel"
                            text: Number(card.modelData.max).toFixed(card.modelData.decimals)
                            color: Theme.textSecondary
                            font.pixelSize: Math.round(11 * Theme.scaleFactor)
                            font.family: Theme.fontFamily
                            Layout.preferredWidth: Math.round(32 * Theme.scaleFactor)
                        }
                    }
                }
            }
        }

        ActionConfigPanel {
            objectName: "gr1ActionConfigPanel"
            backend: UserMainWindow.controlPanelBackend
            Layout.fillWidth: true
            Layout.preferredHeight: Math.round(150 * Theme.scaleFactor)
            Layout.maximumHeight: Math.round(150 * Theme.scaleFactor)
        }

        Rectangle {
            objectName: "faultPanel"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.round(40 * Theme.scaleFactor)
            radius: Math.round(6 * Theme.scaleFactor)
            color: Theme.surface
            border.width: 1
            border.color: Theme.border
            visible: root.hasBackend && !root.backend.isUsbMode && root.backend.connected

            RowLayout {
                anchors.fill: parent
                anchors.margins: Math.round(12 * Theme.scaleFactor)
                spacing: Math.round(16 * Theme.scaleFactor)

                Text {
                    objectName: "faultText"
                    readonly property string fault: root.hasBackend ? root.backend.canfdFaultCode : "--"
                    text: qsTr("故障: ") + fault
                    textFormat: Text.PlainText
                    color: fault === "NO_FAULT" ? Theme.textSecondary : Theme.statusError
                    font.pixelSize: Math.round(12 * Theme.scaleFactor)
                    font.family: "Courier New"
                }

                Text {
                    objectName: "stateText"
                    text: qsTr("状态: ") + (root.hasBackend ? root.backend.canfdState : "--")
                    textFormat: Text.PlainText
                    color: Theme.textSecondary
                    font.pixelSize: Math.round(12 * Theme.scaleFactor)
                    font.family: "Courier New"
                }

                Item { Layout.fillWidth: true }
            }
        }

        UserButton {
            objectName: "calibrationButton"
            variant: "primary"
            Layout.alignment: Qt.AlignHCenter
            text: (root.hasBackend && root.backend.calibrating) ? qsTr("校准中...") : qsTr("电机标定")
            enabled: root.isConnected && !root.backend.calibrating
            visible: root.hasBackend && root.backend.supportsCalibration
            onClicked: root.backend.startCalibration()
        }

        Item { Layout.fillHeight: true }
    }
}
