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

        // Model area: one bar per joint, the share of its travel. The bars and
        // their gaps share the area's width, however many joints there are.
        Rectangle {
            objectName: "modelArea"
            visible: root.handModel3dVisible
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Theme.surface
            radius: Theme.dp(6)
            clip: true

            Text {
                id: status
                x: Theme.dp(8)
                y: Theme.dp(6)
                width: parent.width - 2 * Theme.dp(8)
                elide: Text.ElideRight
                text: !root.hmBackend || !root.hmBackend.connected ? qsTr("未连接")
                      : (root.hmBackend.deviceResponded ? qsTr("设备已响应") : qsTr("等待设备响应"))
                color: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.dp(11)
            }

            Row {
                id: bars
                readonly property int count: root.hmBackend ? root.hmBackend.jointCount : 0
                readonly property real barWidth: count > 0 ? (width - spacing * (count - 1)) / count : 0
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: status.bottom
                anchors.bottom: parent.bottom
                anchors.margins: Theme.dp(10)
                spacing: count > 1 ? Math.min(Theme.dp(6), width * 0.4 / (count - 1)) : 0

                Repeater {
                    model: bars.count
                    Item {
                        objectName: "jointBar"
                        required property int index
                        readonly property real share: {
                            const list = root.hmBackend.jointPositions
                            const max = Math.max(1, root.hmBackend.positionMax)
                            return list.length > index ? Math.max(0, Math.min(1, list[index] / max)) : 0
                        }
                        width: bars.barWidth
                        height: parent.height

                        Rectangle {
                            anchors.bottom: jointLabel.top
                            anchors.bottomMargin: Theme.dp(4)
                            width: parent.width
                            height: parent.height - jointLabel.height - Theme.dp(4)
                            radius: Math.min(Theme.dp(3), width / 2)
                            color: Theme.userSliderTrack
                            Rectangle {
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: parent.height * share
                                radius: parent.radius
                                color: Theme.accent
                            }
                        }
                        Text {
                            id: jointLabel
                            anchors.bottom: parent.bottom
                            anchors.horizontalCenter: parent.horizontalCenter
                            // A number shrinks rather than run into its neighbour's.
                            width: bars.barWidth + bars.spacing
                            horizontalAlignment: Text.AlignHCenter
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 5
                            text: index + 1
                            color: Theme.textSecondary
                            font.pixelSize: Theme.dp(10)
                        }
                    }
                }
            }
        }

        // Tactile area: one row of cells per region, brighter for higher values.
        // A region's cells share the width beside its name, so even the palm's
        // many points stay inside the frame.
        Rectangle {
            objectName: "tactileArea"
            visible: root.tactileAreaShown && root.rawPressureBackend !== null
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.dp(150)
            color: Theme.surface
            radius: Theme.dp(6)
            clip: true

            Column {
                id: tactileRows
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
                        id: regionRow
                        required property var modelData
                        width: tactileRows.width
                        spacing: Theme.dp(4)
                        Text {
                            id: regionName
                            width: Math.min(Theme.dp(44), regionRow.width / 3)
                            text: regionRow.modelData.name
                            elide: Text.ElideRight
                            color: Theme.textSecondary
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.dp(10)
                        }
                        Row {
                            id: cells
                            objectName: "tactileCells"
                            readonly property int count: regionRow.modelData.values.length
                            readonly property real room: regionRow.width - regionName.width - regionRow.spacing
                            // One-pixel gaps while the cells stay wide enough to tell apart.
                            readonly property int gap: count > 1 && (room - (count - 1)) / count >= 3 ? 1 : 0
                            readonly property real cellWidth: count > 0
                                ? Math.min(Theme.dp(6), (room - gap * (count - 1)) / count) : 0
                            spacing: gap
                            Repeater {
                                model: regionRow.modelData.values
                                Rectangle {
                                    objectName: "tactileCell"
                                    required property var modelData
                                    width: cells.cellWidth
                                    height: Theme.dp(14)
                                    color: Qt.rgba(0.37, 0.61, 0.88, Math.min(1, 0.12 + modelData / 255))
                                }
                            }
                        }
                    }
                }
            }
        }

        // 3D fingertip forces: the entries wrap when the column is narrow.
        Rectangle {
            objectName: "tactile3DArea"
            visible: root.tactile3DAreaShown
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(Theme.dp(80), forces.implicitHeight + 2 * Theme.dp(8))
            color: Theme.surface
            radius: Theme.dp(6)
            clip: true

            Flow {
                id: forces
                anchors.fill: parent
                anchors.margins: Theme.dp(8)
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
