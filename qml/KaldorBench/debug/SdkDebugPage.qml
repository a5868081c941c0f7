import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Engineering SDK debug page: the motor currents, read by the page's own
// 500 ms update while it is shown, and the right-hand column with the
// connection panel and the device information.
Item {
    id: page

    property ConnectionBackend connectionBackend: null
    readonly property DebugBackend backend: debugBackendObj
    // The debug tabs' models, read back by the engineering window.
    readonly property var debugBackend: debugBackendObj
    readonly property var smcBackend: smcBackendObj
    readonly property var swBackend: swBackendObj
    readonly property var cgBackend: cgBackendObj
    readonly property var twBackend: twBackendObj
    readonly property var otaBackend: otaLoader.item ? otaLoader.item.backend : null
    readonly property var pdwBackend: null
    readonly property var fpdwBackend: null
    readonly property bool deviceConnected: connectionBackend !== null && connectionBackend.connected

    DebugBackend {
        id: debugBackendObj
    }
    SingleMotorControlBackend {
        id: smcBackendObj
    }
    SeleteWidgetBackend {
        id: swBackendObj
    }
    CurvedGraphBackend {
        id: cgBackendObj
    }
    TableWidgetsBackend {
        id: twBackendObj
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Theme.debugPanelBg

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: Theme.dp(8)
                spacing: Theme.dp(4)

                StyledGroupBox {
                    title: qsTr("电机电流（0.01A）")
                    Layout.fillWidth: true

                    GridLayout {
                        objectName: "currentGrid"
                        columns: 5
                        columnSpacing: Theme.dp(16)
                        rowSpacing: Theme.dp(6)

                        Repeater {
                            model: debugBackendObj.currentValues
                            delegate: Text {
                                required property var modelData
                                required property int index
                                text: qsTr("电机%1: %2").arg(index + 1).arg(modelData)
                                color: Theme.panelText
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontBody()
                            }
                        }
                    }
                }

                // The firmware tab: its page creates the firmware model.
                Loader {
                    id: otaLoader
                    objectName: "otaLoader"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    asynchronous: false
                    source: "qrc:/KaldorBench/ota/OtaPage.qml"
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: false
            Layout.preferredWidth: Math.round(270 * Theme.scaleFactor)
            Layout.minimumWidth: Math.round(270 * Theme.scaleFactor)
            Layout.fillHeight: true
            spacing: Math.round(4 * Theme.scaleFactor)

            ConnectionPanel {
                Layout.fillWidth: true
                backend: page.connectionBackend
            }

            StyledGroupBox {
                title: qsTr("设备信息")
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
                        text: debugBackendObj.pollingActive ? qsTr("刷新中（500 ms）") : qsTr("未刷新")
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
