import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Live table of the joints (position, current, temperature, error code) with
// the poll switch and the poll interval of the main window.
Rectangle {
    id: root
    required property JointMatrixBackend backend
    signal parameterClicked(var cell)

    readonly property var params: [
        { id: "position", name: qsTr("位置"), color: "#5E9BE0" },
        { id: "current", name: qsTr("电流(mA)"), color: "#E0A35E" },
        { id: "temperature", name: qsTr("温度(℃)"), color: "#D65C5C" },
        { id: "error", name: qsTr("错误码"), color: "#9A9CA1" }
    ]

    function listFor(paramId) {
        if (!root.backend)
            return []
        switch (paramId) {
        case "position": return root.backend.allPositions
        case "current": return root.backend.allCurrents
        case "temperature": return root.backend.allTemperatures
        }
        return root.backend.allErrorCodes
    }

    function cellFor(jointIndex, param) {
        const list = root.listFor(param.id)
        const value = (root.backend && root.backend.connected && list.length > jointIndex) ? list[jointIndex] : "--"
        const yId = "j" + (jointIndex + 1)
        return {
            xId: param.id, yId: yId, value: value,
            status: (param.id === "error" && value !== "--" && value > 0) ? "error" : "normal",
            chartKey: yId + ":" + param.id,
            jointIndex: jointIndex + 1,
            jointName: qsTr("关节") + (jointIndex + 1),
            paramId: param.id, paramName: param.name, curveColor: param.color,
            seriesList: [{ id: yId + ":" + param.id, name: param.name, color: param.color, width: 2.0,
                           source: "poll-" + param.id }]
        }
    }

    color: Theme.surface
    radius: Theme.dp(6)
    clip: true

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.dp(6)
        spacing: Theme.dp(4)

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.dp(6)

            PanelCheckBox {
                objectName: "pollSwitch"
                text: qsTr("轮询")
                checked: UserMainWindow.pollTimerEnabled
                onToggled: UserMainWindow.pollTimerEnabled = checked
            }
            Text {
                text: qsTr("间隔(ms)")
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.dp(11)
            }
            TextField {
                id: intervalField
                objectName: "pollIntervalField"
                Layout.preferredWidth: Theme.dp(52)
                Layout.preferredHeight: Theme.dp(22)
                padding: 0
                horizontalAlignment: TextInput.AlignHCenter
                font.pixelSize: Theme.dp(11)
                color: Theme.textPrimary
                text: String(UserMainWindow.mainPollIntervalMs)
                validator: IntValidator { bottom: 50; top: 2000 }
                background: Rectangle {
                    color: Theme.elevated
                    radius: Theme.dp(4)
                    border.width: 1
                    border.color: intervalField.activeFocus ? Theme.accent : Theme.border
                }
                function apply() {
                    if (acceptableInput)
                        UserMainWindow.mainPollIntervalMs = parseInt(text)
                    text = String(UserMainWindow.mainPollIntervalMs)
                }
                onAccepted: apply()
            }
            UserButton {
                text: qsTr("确认")
                onClicked: intervalField.apply()
            }
            Item { Layout.fillWidth: true }
        }

        // Header row
        RowLayout {
            Layout.fillWidth: true
            spacing: 0
            Text {
                Layout.preferredWidth: Theme.dp(44)
                text: qsTr("关节")
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.dp(10)
            }
            Repeater {
                model: root.params
                Text {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: modelData.name
                    horizontalAlignment: Text.AlignHCenter
                    color: Theme.textSecondary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.dp(10)
                }
            }
        }

        ListView {
            id: rows
            objectName: "jointRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.backend ? root.backend.jointCount : 0

            delegate: RowLayout {
                id: jointRow
                required property int index
                width: rows.width
                height: Theme.dp(20)
                spacing: 0

                Text {
                    Layout.preferredWidth: Theme.dp(44)
                    text: "J" + (jointRow.index + 1)
                    color: Theme.textPrimary
                    font.pixelSize: Theme.dp(10)
                }
                Repeater {
                    model: root.params
                    Rectangle {
                        id: cellRect
                        required property var modelData
                        readonly property var cell: root.cellFor(jointRow.index, modelData)
                        objectName: "cell_" + cell.chartKey
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.fillHeight: true
                        color: cellMouse.containsMouse ? Theme.elevated : "transparent"
                        radius: Theme.dp(3)

                        Text {
                            objectName: "cellText"
                            anchors.centerIn: parent
                            text: String(cellRect.cell.value)
                            color: cellRect.cell.status === "error" ? Theme.statusError : Theme.textPrimary
                            font.family: "Courier New"
                            font.pixelSize: Theme.dp(10)
                        }
                        MouseArea {
                            id: cellMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.parameterClicked(cellRect.cell)
                        }
                    }
                }
            }
        }
    }
}
