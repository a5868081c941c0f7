import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// The preview block of the main page: the hand's joints as it follows the
// poll, and the tactile areas while tactile acquisition runs.
Rectangle {
    id: root

    property var hmBackend: null
    property var rawPressureBackend: null
    property bool handModel3dVisible: true

    readonly property bool tactileAreaShown: UserMainWindow.tactilePollEnabled
        && (UserMainWindow.pressureRawTactileCapable || UserMainWindow.pressureDownsampledTactileCapable)
        && !UserMainWindow.pressure3DInControlCapable
    readonly property bool tactile3DAreaShown: UserMainWindow.tactilePollEnabled
        && UserMainWindow.pressure3DInControlSupported

    color: Theme.bg
    radius: Theme.dp(6)

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.dp(8)
        spacing: Theme.dp(8)

        // Model area: one bar per joint, the share of its travel.
        Rectangle {
            objectName: "modelArea"
            visible: root.handModel3dVisible
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Theme.surface
            radius: Theme.dp(6)

            Text {
                id: status
                x: Theme.dp(8)
                y: Theme.dp(6)
                text: !root.hmBackend || !root.hmBackend.connected ? qsTr("未连接")
                      : (root.hmBackend.deviceResponded ? qsTr("设备已响应") : qsTr("等待设备响应"))
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.dp(11)
            }

            Row {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: status.bottom
                anchors.bottom: parent.bottom
                anchors.margins: Theme.dp(10)
                spacing: Theme.dp(6)

                Repeater {
                    model: root.hmBackend ? root.hmBackend.jointCount : 0
                    Item {
                        required property int index
                        readonly property real share: {
                            const list = root.hmBackend.jointPositions
                            const max = Math.max(1, root.hmBackend.positionMax)
                            return list.length > index ? Math.max(0, Math.min(1, list[index] / max)) : 0
                        }
                        width: Math.max(4, (parent.width - parent.spacing * (root.hmBackend.jointCount - 1))
                                           / Math.max(1, root.hmBackend.jointCount))
                        height: parent.height

                        Rectangle {
                            anchors.bottom: jointLabel.top
                            anchors.bottomMargin: Theme.dp(4)
                            width: parent.width
                            height: parent.height - jointLabel.height - Theme.dp(4)
                            radius: Theme.dp(3)
                            color: Theme.userSliderTrack
                            Rectangle {
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: parent.height * share
                                radius: Theme.dp(3)
                                color: Theme.accent
                            }
                        }
                        Text {
                            id: jointLabel
                            anchors.bottom: parent.bottom
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: index + 1
                            color: Theme.textSecondary
                            font.pixelSize: Theme.dp(10)
                        }
                    }
                }
            }
        }

        // Tactile area: one row of cells per region, brighter for higher values.
        Rectangle {
            objectName: "tactileArea"
            visible: root.tactileAreaShown && root.rawPressureBackend !== null
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.dp(150)
            color: Theme.surface
            radius: Theme.dp(6)

            Column {
                anchors.fill: parent
                anchors.margins: Theme.dp(8)
                spacing: Theme.dp(4)

                Repeater {
                    model: root.rawPressureBackend ? [
                        { name: qsTr("拇指"), values: root.rawPressureBackend.thumbData },
                        { name: qsTr("食指"), values: root.rawPressureBackend.indexFingerData },
                        { name: qsTr("中指"), values: root.rawPressureBackend.middleFingerData },
                        { name: qsTr("无名指"), values: root.rawPressureBackend.ringFingerData },
                        { name: qsTr("小指"), values: root.rawPressureBackend.pinkyFingerData },
                        { name: qsTr("手掌"), values: root.rawPressureBackend.palmData }
                    ] : []
                    Row {
                        required property var modelData
                        spacing: 1
                        Text {
                            width: Theme.dp(44)
                            text: modelData.name
                            color: Theme.textSecondary
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.dp(10)
                        }
                        Repeater {
                            model: modelData.values
                            Rectangle {
                                required property var modelData
                                width: Theme.dp(6)
                                height: Theme.dp(14)
                                color: Qt.rgba(0.37, 0.61, 0.88, Math.min(1, 0.12 + modelData / 255))
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            objectName: "tactile3DArea"
            visible: root.tactile3DAreaShown
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.dp(80)
            color: Theme.surface
            radius: Theme.dp(6)

            Row {
                anchors.centerIn: parent
                spacing: Theme.dp(12)
                Repeater {
                    model: UserMainWindow.pressure3DBackend ? UserMainWindow.pressure3DBackend.fingerData : []
                    Column {
                        required property var modelData
                        Text {
                            text: modelData.name
                            color: Theme.textSecondary
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.dp(10)
                        }
                        Text {
                            text: Number(modelData.normalForce).toFixed(1) + " N"
                            color: modelData.onlineState ? Theme.textPrimary : Theme.textDisabled
                            font.family: "Courier New"
                            font.pixelSize: Theme.dp(11)
                        }
                    }
                }
            }
        }
    }
}
