import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Engineering calibration page: the joints' actual positions, read by the
// page's own 500 ms update while it is shown, and the right-hand column with
// the connection panel and the device status.
Item {
    id: page

    property ConnectionBackend connectionBackend: null
    readonly property CalibrationBackend backend: calibrationBackend
    readonly property bool deviceConnected: connectionBackend !== null && connectionBackend.connected

    CalibrationBackend {
        id: calibrationBackend
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Theme.white

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: Theme.dp(8)
                spacing: Theme.dp(4)

                Text {
                    text: qsTr("关节实际位置")
                    color: Theme.panelText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSubtitle()
                    font.weight: Theme.weightBold
                }

                GridLayout {
                    objectName: "positionGrid"
                    columns: 5
                    columnSpacing: Theme.dp(8)
                    rowSpacing: Theme.dp(6)

                    Repeater {
                        model: calibrationBackend.actualPositions
                        delegate: Rectangle {
                            required property var modelData
                            required property int index
                            implicitWidth: Theme.dp(120)
                            implicitHeight: Theme.dp(48)
                            color: Theme.lightCardBg
                            border.width: 1
                            border.color: Theme.lightCardBorder
                            radius: Theme.radiusS()

                            Column {
                                anchors.centerIn: parent
                                Text {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: qsTr("关节 %1").arg(index + 1)
                                    color: Theme.lightCardText
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontCaption()
                                }
                                Text {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: String(modelData)
                                    color: Theme.panelText
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontSubtitle()
                                }
                            }
                        }
                    }
                }

                Text {
                    visible: calibrationBackend.actualPositions.length === 0
                    text: qsTr("暂无数据，请先连接设备")
                    color: Theme.disabledText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody()
                }

                Item {
                    Layout.fillHeight: true
                }
            }
        }

        Rectangle {
            color: Theme.panelBorder
            Layout.preferredWidth: Math.round(270 * Theme.scaleFactor)
            Layout.minimumWidth: Math.round(270 * Theme.scaleFactor)
            Layout.maximumWidth: Math.round(270 * Theme.scaleFactor)
            Layout.fillHeight: true

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: Math.round(4 * Theme.scaleFactor)
                spacing: Math.round(4 * Theme.scaleFactor)

                ConnectionPanel {
                    Layout.fillWidth: true
                    backend: page.connectionBackend
                }

                StyledGroupBox {
                    title: qsTr("状态")
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    ColumnLayout {
                        anchors.fill: parent
                        spacing: Theme.dp(6)

                        Text {
                            text: page.deviceConnected ? qsTr("设备在线") : qsTr("设备离线")
                            color: page.deviceConnected ? Theme.statusConnected : Theme.panelText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontBody()
                        }
                        Text {
                            text: calibrationBackend.pollingActive ? qsTr("刷新中（500 ms）") : qsTr("未刷新")
                            color: Theme.panelText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontBody()
                        }
                        Item {
                            Layout.fillHeight: true
                        }
                    }
                }
            }
        }
    }
}
