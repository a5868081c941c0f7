import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// The joint detail tab of the engineering main page: the detail joint's six
// live values, the switch to another joint, its live curve, and the refresh
// settings.
Item {
    id: detailTab
    required property MainPageBackend backend

    RowLayout {
        anchors.fill: parent
        anchors.margins: Theme.dp(6)
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: Theme.dp(3)
            spacing: Theme.dp(6)

            RowLayout {
                spacing: Theme.dp(6)
                Label {
                    text: qsTr("当前关节：")
                    color: Theme.panelText
                    font.pixelSize: Theme.dp(12)
                }
                TabSpinBox {
                    id: spinDetailJoint
                    framed: false
                    objectName: "spinDetailJoint"
                    implicitWidth: Theme.dp(70)
                    editable: true
                    from: 1
                    to: detailTab.backend.jointCount
                    value: detailTab.backend.currentDetailJoint
                }
                StyledButton {
                    objectName: "switchDetailButton"
                    text: qsTr("切换")
                    implicitWidth: Theme.dp(60)
                    onClicked: detailTab.backend.switchDetailJoint(spinDetailJoint.value)
                }
                StyledButton {
                    objectName: "realtimePlotButton"
                    text: qsTr("实时曲线")
                    implicitWidth: Theme.dp(80)
                    onClicked: detailTab.backend.realtimePlotClicked()
                }
            }

            GridLayout {
                Layout.fillWidth: true
                columns: 6
                rowSpacing: Theme.dp(4)
                columnSpacing: Theme.dp(8)
                Repeater {
                    model: [
                        [qsTr("位置量程:"), "detailPosRange", "°"],
                        [qsTr("实时电流:"), "detailCurrent", "0.01A"],
                        [qsTr("角度换算:"), "detailAngle", "°"],
                        [qsTr("实时速度:"), "detailVelocity", "m/s"],
                        [qsTr("电机温度:"), "detailMotorTemp", "℃"],
                        [qsTr("负载信息:"), "detailLoad", "0.1%"]
                    ]
                    delegate: RowLayout {
                        id: cell
                        required property var modelData
                        Layout.columnSpan: 3
                        spacing: Theme.dp(8)
                        Label {
                            text: cell.modelData[0]
                            color: Theme.panelText
                            font.pixelSize: Theme.dp(12)
                        }
                        Label {
                            objectName: cell.modelData[1]
                            Layout.preferredWidth: Theme.dp(60)
                            horizontalAlignment: Text.AlignRight
                            text: detailTab.backend[cell.modelData[1]]
                            color: Theme.panelText
                            font.pixelSize: Theme.dp(12)
                        }
                        Label {
                            text: cell.modelData[2]
                            color: Theme.panelText
                            font.pixelSize: Theme.dp(12)
                        }
                    }
                }
            }
            Item { Layout.fillHeight: true }
        }

        Rectangle {
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            Layout.topMargin: Theme.dp(4)
            Layout.bottomMargin: Theme.dp(4)
            Layout.leftMargin: Theme.dp(8)
            Layout.rightMargin: Theme.dp(8)
            color: Theme.lightBorder
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: Theme.dp(2)
            spacing: Theme.dp(8)
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: Theme.dp(4)
                Label {
                    text: qsTr("实时数据刷新")
                    color: Theme.panelText
                    font.pixelSize: Theme.dp(12)
                }
                TabCheckBox {
                    id: checkRealtimeRefresh
                    objectName: "checkRealtimeRefresh"
                    checked: true
                }
            }
            RowLayout {
                spacing: Theme.dp(4)
                Label {
                    text: qsTr("实时数据刷新间隔：")
                    color: Theme.panelText
                    font.pixelSize: Theme.dp(12)
                }
                StyledTextField {
                    id: leRefreshInterval
                    Layout.preferredWidth: Theme.dp(50)
                    text: "10"
                    horizontalAlignment: TextInput.AlignRight
                    font.pixelSize: Theme.dp(12)
                }
                Label {
                    text: qsTr("毫秒")
                    color: Theme.panelText
                    font.pixelSize: Theme.dp(12)
                }
            }
            Item { Layout.fillHeight: true }
        }
    }
}
