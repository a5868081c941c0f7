import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// The control hub column of the user main page: the send debounce and one
// position slider per joint, with the position read back from the hand.
Rectangle {
    id: root
    required property ControlPanelBackend backend

    color: Theme.bg
    radius: Theme.dp(6)

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.dp(8)
        spacing: Theme.dp(6)

        Text {
            text: qsTr("手部控制")
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSubtitle()
            font.bold: true
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.dp(6)

            Text {
                text: qsTr("发送间隔(ms)")
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.dp(11)
            }
            TextField {
                id: debounceField
                objectName: "debounceField"
                Layout.preferredWidth: Theme.dp(60)
                Layout.preferredHeight: Theme.dp(22)
                padding: 0
                horizontalAlignment: TextInput.AlignHCenter
                font.pixelSize: Theme.dp(11)
                color: Theme.textPrimary
                text: String(UserMainWindow.debounceIntervalMs)
                validator: IntValidator { bottom: 0; top: 500 }
                background: Rectangle {
                    color: Theme.elevated
                    radius: Theme.dp(4)
                    border.width: 1
                    border.color: debounceField.activeFocus ? Theme.accent : Theme.border
                }
                onEditingFinished: {
                    const v = parseInt(text)
                    if (!isNaN(v))
                        UserMainWindow.debounceIntervalMs = v
                    text = String(UserMainWindow.debounceIntervalMs)
                }
            }
            Item { Layout.fillWidth: true }
        }

        ListView {
            id: jointList
            objectName: "jointSliders"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: Theme.dp(4)
            model: root.backend ? root.backend.jointCount : 0

            delegate: Rectangle {
                id: row
                required property int index
                width: jointList.width
                height: Theme.dp(44)
                radius: Theme.dp(4)
                color: Theme.surface
                border.width: 1
                border.color: Theme.border

                readonly property int commanded: root.backend.sliderValues.length > index
                                                 ? root.backend.sliderValues[index] : 0
                readonly property var readBack: root.backend.dataLabels.length > index
                                                ? root.backend.dataLabels[index] : undefined

                ColumnLayout {
                    anchors.fill: parent
                    anchors.leftMargin: Theme.dp(8)
                    anchors.rightMargin: Theme.dp(8)
                    spacing: 0

                    RowLayout {
                        Layout.fillWidth: true
                        Text {
                            text: root.backend.jointLabels.length > row.index ? root.backend.jointLabels[row.index]
                                                                               : String(row.index + 1)
                            color: Theme.textPrimary
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.dp(11)
                        }
                        Item { Layout.fillWidth: true }
                        Text {
                            text: row.commanded + " / " + (row.readBack === undefined ? "--" : row.readBack)
                            color: Theme.textSecondary
                            font.family: "Courier New"
                            font.pixelSize: Theme.dp(11)
                        }
                    }
                    StyledSlider {
                        Layout.fillWidth: true
                        from: root.backend.positionMin
                        to: root.backend.positionMax
                        stepSize: 1
                        value: row.commanded
                        enabled: root.backend.connected
                        trackColor: Theme.userSliderTrack
                        fillColor: Theme.userSliderFill
                        handleColor: Theme.accent
                        handleBorderColor: Theme.accentPressed
                        trackHeight: 6
                        trackRadius: 3
                        handleWidth: 14
                        handleHeight: 14
                        handleRadius: 7
                        onMoved: root.backend.setJointSlider(row.index, Math.round(value))
                    }
                }
            }
        }
    }
}
