import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Engineering calibration page: twenty joint tiles in three columns, as many
// shown as the product has joints, and the right-hand column with the
// connection panel, power and the device status.
Item {
    id: page

    property ConnectionBackend connectionBackend: null
    readonly property CalibrationBackend backend: calibrationBackend
    readonly property CalibrationBackend panelBackend: calibrationBackend
    // The tiles' models, in creation order; read by the engineering window.
    property var axisBackends: []
    readonly property bool deviceConnected: connectionBackend !== null && connectionBackend.connected

    CalibrationBackend {
        id: calibrationBackend
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            GridLayout {
                objectName: "tileGrid"
                width: parent ? parent.width : implicitWidth
                columns: 3
                columnSpacing: 0
                rowSpacing: 0

                Repeater {
                    model: 20
                    delegate: AxisActual {
                        required property int index
                        objectName: "calibrationTile" + index
                        axisIndex: index + 1
                        showDetailsButton: false
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.minimumWidth: Math.round(300 * Theme.scaleFactor)
                        Layout.minimumHeight: Math.round(170 * Theme.scaleFactor)
                        visible: index < calibrationBackend.jointMax
                        Component.onCompleted: {
                            const list = page.axisBackends
                            list.push(backend)
                            page.axisBackends = list
                        }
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
                        RowLayout {
                            spacing: Theme.dp(6)
                            StyledButton {
                                objectName: "calibrationEnableButton"
                                text: qsTr("使能")
                                highlight: calibrationBackend.enableHighlighted
                                onClicked: calibrationBackend.requestPower(true)
                            }
                            StyledButton {
                                objectName: "calibrationDisableButton"
                                text: qsTr("失能")
                                onClicked: calibrationBackend.requestPower(false)
                            }
                            StyledButton {
                                objectName: "limitFileButton"
                                text: qsTr("限位文件")
                                onClicked: calibrationBackend.openLimitFile()
                            }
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
