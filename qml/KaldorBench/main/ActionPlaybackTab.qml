import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// The action playback tab of the engineering main page: the control mode,
// stored actions into the position fields, the fields to the hand, and the
// preset gestures.
Item {
    id: playbackTab
    required property MainPageBackend backend

    // A row of action position entries.
    component PositionRow: RowLayout {
        Layout.fillWidth: true
        spacing: Theme.dp(4)
    }

    // One action position entry: "#n" and its field, which a loaded action
    // fills.
    component PositionEntry: RowLayout {
        id: entry
        required property int index
        property int firstJoint: 1
        readonly property int joint: firstJoint + index
        property alias field: posField
        spacing: Theme.dp(2)
        Label {
            text: "#" + entry.joint
            color: Theme.panelText
            font.pixelSize: Theme.dp(12)
        }
        StyledTextField {
            id: posField
            objectName: "actionPos" + entry.joint
            Layout.fillWidth: true
            Layout.preferredWidth: Theme.dp(60)
            text: "0"
            horizontalAlignment: TextInput.AlignRight
            font.pixelSize: Theme.dp(12)
            Connections {
                target: playbackTab.backend
                function onActionPositionsLoaded(positions) {
                    if (entry.joint - 1 < positions.length)
                        posField.text = String(positions[entry.joint - 1])
                }
            }
        }
    }

    // The positions typed into the fields, joint 1 first, each read with
    // parseInt (0 where it reads no number).
    function positions() {
        const list = []
        for (const row of [actionPosRow1, actionPosRow2]) {
            for (let i = 0; i < row.count; ++i) {
                const entry = row.itemAt(i)
                const value = entry ? parseInt(entry.field.text) : NaN
                list.push(isNaN(value) ? 0 : value)
            }
        }
        return list
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.dp(6)
        spacing: Theme.dp(6)

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.dp(6)
            Label {
                text: qsTr("控制模式")
                visible: playbackTab.backend.controlModeSupported
                color: Theme.panelText
                font.pixelSize: Theme.dp(12)
            }
            StyledComboBox {
                id: comboControlMode
                objectName: "comboControlMode"
                Layout.preferredWidth: Theme.dp(120)
                visible: playbackTab.backend.controlModeSupported
                model: playbackTab.backend.controlModeOptions
                currentIndex: playbackTab.backend.currentControlModeIndex
                onActivated: playbackTab.backend.applyControlMode(currentIndex)
            }
            Item {
                Layout.preferredWidth: Theme.dp(10)
                visible: playbackTab.backend.controlModeSupported
            }
            Label {
                text: qsTr("配置动作选取：")
                color: Theme.panelText
                font.pixelSize: Theme.dp(12)
            }
            StyledComboBox {
                id: comboAction
                objectName: "comboAction"
                Layout.preferredWidth: Theme.dp(160)
                model: playbackTab.backend.actionList
            }
            StyledButton {
                objectName: "loadActionButton"
                text: qsTr("加载")
                implicitWidth: Theme.dp(60)
                onClicked: playbackTab.backend.loadActionClicked(comboAction.currentText)
            }
            StyledButton {
                objectName: "playActionButton"
                text: qsTr("播放")
                implicitWidth: Theme.dp(60)
                onClicked: playbackTab.backend.playActionClicked(playbackTab.positions())
            }
            Item { Layout.preferredWidth: Theme.dp(20) }
            Label {
                text: qsTr("预设动作选取：")
                color: Theme.panelText
                font.pixelSize: Theme.dp(12)
            }
            TabSpinBox {
                id: spinInternalAction
                objectName: "spinInternalAction"
                implicitWidth: Theme.dp(65)
                editable: true
                from: 0
                to: 17
                value: 0
            }
            StyledButton {
                objectName: "presetPlayButton"
                text: qsTr("播放")
                implicitWidth: Theme.dp(60)
                onClicked: {
                    console.debug("[MainPage] preset play button clicked, presetGestureId=",
                                  spinInternalAction.value)
                    playbackTab.backend.presetPlayClicked(spinInternalAction.value)
                }
            }
            Item { Layout.fillWidth: true }
        }

        PositionRow {
            objectName: "actionPosRow1"
            Repeater {
                id: actionPosRow1
                model: Math.min(playbackTab.backend.jointCount, 6)
                delegate: PositionEntry { firstJoint: 1 }
            }
        }
        PositionRow {
            objectName: "actionPosRow2"
            visible: playbackTab.backend.jointCount > 6
            Repeater {
                id: actionPosRow2
                model: Math.max(0, Math.min(playbackTab.backend.jointCount, 12) - 6)
                delegate: PositionEntry { firstJoint: 7 }
            }
        }

        Item { Layout.fillHeight: true }
    }
}
