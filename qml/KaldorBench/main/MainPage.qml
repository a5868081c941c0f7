import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Engineering main page: the live joint table fed by the poll manager, and
// the right-hand column with the connection panel and the device status.
Item {
    id: page

    property ConnectionBackend connectionBackend: null
    readonly property MainPageBackend backend: mainBackend
    readonly property bool deviceConnected: connectionBackend !== null && connectionBackend.connected

    MainPageBackend {
        id: mainBackend
    }

    function cellText(value) {
        return (value === undefined || value === null) ? "-" : String(value)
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
                    text: qsTr("关节状态")
                    color: Theme.panelText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSubtitle()
                    font.weight: Theme.weightBold
                }

                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: Theme.dp(28)
                    color: Theme.tableHeaderBg
                    border.width: 1
                    border.color: Theme.tableGrid

                    Row {
                        anchors.fill: parent
                        Repeater {
                            model: [qsTr("关节"), qsTr("位置"), qsTr("温度"), qsTr("电流"), qsTr("速度"), qsTr("负载")]
                            delegate: Text {
                                required property string modelData
                                width: parent.width / 6
                                height: parent.height
                                text: modelData
                                color: Theme.tableHeaderText
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontBody()
                                font.weight: Theme.weightBold
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                        }
                    }
                }

                ListView {
                    id: jointList
                    objectName: "jointList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    model: mainBackend.jointRows
                    delegate: Rectangle {
                        id: row
                        required property var modelData
                        required property int index
                        width: jointList.width
                        height: Theme.dp(26)
                        color: index % 2 === 0 ? Theme.tableDefaultRow : Theme.lightTableAltRow
                        border.width: 1
                        border.color: Theme.lightTableSeparator

                        Row {
                            anchors.fill: parent
                            Repeater {
                                model: [row.modelData.joint, row.modelData.position, row.modelData.temperature,
                                        row.modelData.current, row.modelData.velocity, row.modelData.load]
                                delegate: Text {
                                    required property var modelData
                                    width: row.width / 6
                                    height: row.height
                                    text: page.cellText(modelData)
                                    color: Theme.panelText
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontBody()
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                }
                            }
                        }
                    }

                    Text {
                        anchors.centerIn: parent
                        visible: jointList.count === 0
                        text: qsTr("暂无数据，请先连接设备")
                        color: Theme.disabledText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontBody()
                    }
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
                            objectName: "connectState"
                            text: page.deviceConnected ? qsTr("设备在线") : qsTr("设备离线")
                            color: page.deviceConnected ? Theme.statusConnected : Theme.panelText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontBody()
                        }
                        Text {
                            text: qsTr("关节数：%1").arg(mainBackend.jointCount)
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
