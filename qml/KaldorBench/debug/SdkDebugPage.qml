import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Engineering SDK debug page: its tabs (the motor currents, read by the
// page's own 500 ms update while it is shown, the register browser, the motor
// curves, the test report and the firmware update) and the right-hand column
// with the connection panel and the device information. The register, curve
// and report pages are made with this page, so their models exist at once.
Item {
    id: page

    property ConnectionBackend connectionBackend: null
    readonly property DebugBackend backend: debugBackendObj
    // The debug tabs' models, read back by the engineering window.
    readonly property var debugBackend: debugBackendObj
    readonly property var smcBackend: smcPage.smcBackend
    readonly property var swBackend: swPage.swBackend
    readonly property var cgBackend: cgLoader.item ? cgLoader.item.backend : null
    readonly property var twBackend: twLoader.item ? twLoader.item.backend : null
    readonly property var otaBackend: otaLoader.item ? otaLoader.item.backend : null
    readonly property var pdwBackend: null
    readonly property var fpdwBackend: null
    readonly property bool deviceConnected: connectionBackend !== null && connectionBackend.connected

    DebugBackend {
        id: debugBackendObj
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            TabBar {
                id: tabBar
                objectName: "debugTabBar"
                Layout.fillWidth: true
                TabButton { text: qsTr("单电机数据") }
                TabButton { text: qsTr("设置") }
                TabButton { text: qsTr("曲线图") }
                TabButton { text: qsTr("测试报告") }
                TabButton { text: qsTr("OTA") }
                // The register tab reads its servo again each time it is chosen.
                onCurrentIndexChanged: if (currentIndex === 1)
                                           debugBackendObj.recv_switch_clicked(swPage.swBackend.currentNavIndex + 1)
            }

            StackLayout {
                id: tabStack
                objectName: "debugTabStack"
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: tabBar.currentIndex

                SingleMotorControlPage {
                    id: smcPage
                    objectName: "smcPage"
                }

                SeleteWidgetPage {
                    id: swPage
                    objectName: "swPage"
                }

                Loader {
                    id: cgLoader
                    objectName: "cgLoader"
                    asynchronous: false
                    source: "qrc:/KaldorBench/pages/CurvedGraphPage.qml"
                }

                Loader {
                    id: twLoader
                    objectName: "twLoader"
                    asynchronous: false
                    source: "qrc:/KaldorBench/pages/TableWidgetsPage.qml"
                }

                Rectangle {
                    color: Theme.debugPanelBg

                    // The firmware tab: its page creates the firmware model.
                    Loader {
                        id: otaLoader
                        objectName: "otaLoader"
                        anchors.fill: parent
                        anchors.margins: Theme.dp(8)
                        asynchronous: false
                        source: "qrc:/KaldorBench/ota/OtaPage.qml"
                    }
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
                title: qsTr("电机电流（0.01A）")
                Layout.fillWidth: true

                GridLayout {
                    objectName: "currentGrid"
                    columns: 2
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
                    Item {
                        Layout.fillHeight: true
                    }
                }
            }
        }
    }
}
