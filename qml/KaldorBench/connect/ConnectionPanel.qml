import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Device connection panel of the engineering pages: fields one below another,
// a push button to connect and disconnect, the status line. It shows and
// writes back the properties of one ConnectionBackend; every binding allows
// for a missing backend.
Item {
    id: root

    property ConnectionBackend backend: null

    readonly property color panelBorder: Theme.panelBorder
    readonly property color panelText: Theme.panelText
    readonly property color comboBg: Theme.comboBg
    readonly property color comboBorder: Theme.comboBorder
    readonly property color comboText: Theme.comboText
    readonly property color connectBtnColor: root.backend && root.backend.connected ? Theme.statusConnected
                                                                                    : Theme.buttonBlue

    readonly property bool isConnected: root.backend !== null && root.backend.connected
    readonly property bool optionsEnabled: root.backend ? root.backend.optionsEnabled : true
    readonly property int paramsType: root.backend ? root.backend.visibleParamsType : -1

    implicitHeight: content.implicitHeight + Theme.dp(16)

    // Inline components do not see this file's ids: they get what they need.
    component PanelLabel: Text {
        color: Theme.panelText
        font.pixelSize: Theme.dp(11)
        verticalAlignment: Text.AlignVCenter
    }

    component PortArea: ColumnLayout {
        id: area
        property ConnectionBackend backend
        property bool rs485: false
        property bool optionsEnabled: true
        spacing: Theme.dp(3)

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.dp(4)
            PanelLabel { text: qsTr("串口:") }
            SerialPortCombo {
                objectName: area.rs485 ? "rs485PortCombo" : "usbPortCombo"
                Layout.fillWidth: true
                Layout.minimumWidth: Theme.dp(72)
                enabled: area.optionsEnabled
                backend: area.backend
                rs485: area.rs485
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.dp(4)
            PanelLabel { text: qsTr("波特率:") }
            SerialBaudCombo {
                objectName: area.rs485 ? "rs485BaudCombo" : "usbBaudCombo"
                Layout.minimumWidth: Theme.dp(64)
                enabled: area.optionsEnabled
                backend: area.backend
                rs485: area.rs485
            }
            Item { Layout.fillWidth: true }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: root.panelBorder
        border.width: 1
        border.color: Theme.lightBorder
        radius: Theme.dp(4)

        ColumnLayout {
            id: content
            anchors.fill: parent
            anchors.margins: Theme.dp(6)
            spacing: Theme.dp(4)

            Text {
                objectName: "titleLabel"
                text: qsTr("设备连接")
                color: root.panelText
                font.pixelSize: Theme.dp(13)
                font.bold: true
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.dp(4)
                PanelLabel { text: qsTr("产品:") }
                DarkCombo {
                    id: productCombo
                    objectName: "productCombo"
                    Layout.fillWidth: true
                    Layout.minimumWidth: Theme.dp(80)
                    enabled: root.optionsEnabled
                    model: root.backend ? root.backend.productNames : []
                    currentIndex: { model; count; return root.backend ? root.backend.productIndex : 0 }
                    onActivated: function(index) {
                        if (root.backend && index !== root.backend.productIndex)
                            root.backend.productIndex = index
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.dp(4)
                PanelLabel { text: qsTr("左右手:") }
                DarkCombo {
                    id: handCombo
                    objectName: "handCombo"
                    Layout.fillWidth: true
                    Layout.minimumWidth: Theme.dp(52)
                    model: [qsTr("右手"), qsTr("左手")]
                    currentIndex: root.backend ? root.backend.handTypeIndex : 0
                    onActivated: function(index) {
                        if (root.backend && index !== root.backend.handTypeIndex)
                            root.backend.handTypeIndex = index
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.dp(4)
                PanelLabel { text: qsTr("连接方式:") }
                DarkCombo {
                    id: connectionTypeCombo
                    objectName: "connectionTypeCombo"
                    Layout.fillWidth: true
                    Layout.minimumWidth: Theme.dp(80)
                    enabled: root.optionsEnabled
                    model: root.backend ? root.backend.connectionTypeNames : []
                    // A new model resets the box's index after the list signals: reading
                    // model and count here sets it back to the backend's value.
                    currentIndex: { model; count; return root.backend ? root.backend.connectionTypeIndex : 0 }
                    onActivated: function(index) {
                        if (root.backend && index !== root.backend.connectionTypeIndex)
                            root.backend.connectionTypeIndex = index
                    }
                }
            }

            // Parameter areas: only the one of the selected kind is shown.
            ColumnLayout {
                id: canArea
                objectName: "canArea"
                Layout.fillWidth: true
                spacing: Theme.dp(3)
                visible: root.paramsType === 0

                CanIndexChannelRow {
                    Layout.fillWidth: true
                    spacing: Theme.dp(4)
                    enabled: root.optionsEnabled
                    backend: root.backend
                    indexLabel: qsTr("CAN索引:")
                    channelLabel: qsTr("通道:")
                    labelColor: Theme.panelText
                    labelPixelSize: Theme.dp(11)
                    labelFamily: ""
                }
            }

            PortArea {
                objectName: "usbArea"
                Layout.fillWidth: true
                visible: root.paramsType === 1
                backend: root.backend
                optionsEnabled: root.optionsEnabled
            }

            PortArea {
                objectName: "rs485Area"
                Layout.fillWidth: true
                visible: root.paramsType === 2
                backend: root.backend
                rs485: true
                optionsEnabled: root.optionsEnabled
            }

            ColumnLayout {
                id: tcpArea
                objectName: "tcpArea"
                Layout.fillWidth: true
                spacing: Theme.dp(3)
                visible: root.paramsType === 3

                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.dp(4)
                    PanelLabel { text: qsTr("IP:") }
                    TcpHostField {
                        id: hostField
                        Layout.fillWidth: true
                        Layout.minimumWidth: Theme.dp(80)
                        boxHeight: Theme.dp(22)
                        boxRadius: Theme.dp(3)
                        enabled: root.optionsEnabled
                        backend: root.backend
                        leftPadding: 4
                        font.pixelSize: Theme.dp(11)
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.dp(4)
                    PanelLabel { text: qsTr("端口:") }
                    TcpPortSpin {
                        id: portSpin
                        Layout.minimumWidth: Theme.dp(60)
                        boxHeight: Theme.dp(22)
                        boxRadius: Theme.dp(3)
                        enabled: root.optionsEnabled
                        backend: root.backend
                        font.pixelSize: Theme.dp(11)
                    }
                    PanelLabel { text: qsTr("通道:") }
                    DarkCombo {
                        objectName: "tcpChannelCombo"
                        Layout.minimumWidth: Theme.dp(40)
                        enabled: root.optionsEnabled
                        model: ["0", "1"]
                        currentIndex: root.backend ? root.backend.zlgCanTcpChannel : 0
                        onCurrentIndexChanged: {
                            if (root.backend)
                                root.backend.zlgCanTcpChannel = currentIndex
                        }
                    }
                    Item { Layout.fillWidth: true }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.dp(6)

                Text {
                    id: statusLabel
                    objectName: "statusLabel"
                    Layout.fillWidth: true
                    text: root.backend ? root.backend.statusText : qsTr("未连接")
                    color: root.isConnected ? root.connectBtnColor : root.panelText
                    font.pixelSize: Theme.dp(12)
                    verticalAlignment: Text.AlignVCenter
                }

                Rectangle {
                    id: connectButton
                    objectName: "connectButton"
                    Layout.preferredWidth: Theme.dp(70)
                    Layout.preferredHeight: Theme.dp(28)
                    radius: Theme.dp(4)
                    border.width: 1
                    color: !root.backend ? Theme.disabledBg
                                         : (root.isConnected ? Theme.redBtnNormal : root.connectBtnColor)
                    border.color: !root.backend ? Theme.disabledBg
                                                : (root.isConnected ? Theme.redBtnHover : root.connectBtnColor)

                    Text {
                        objectName: "connectLabel"
                        anchors.centerIn: parent
                        text: root.isConnected ? qsTr("断开") : qsTr("连接")
                        color: Theme.white
                        font.pixelSize: Theme.dp(12)
                        font.weight: Theme.weightMedium
                    }

                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            if (root.backend)
                                root.backend.sliderConnectionChangedByUser(!root.backend.connected)
                        }
                    }
                }
            }
        }
    }
}
