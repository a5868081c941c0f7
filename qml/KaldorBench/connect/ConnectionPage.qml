import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// Connection bar of the user role: product, hand side, link kind and its
// parameters, the status text and an on/off slide switch, all in one row over
// one ConnectionBackend. The bar only shows and writes back; the backend
// opens and closes the link.
Item {
    id: root

    property ConnectionBackend backend: ownBackend
    // The backend in use: the bar's own one while none is assigned. Looked up
    // on each read rather than kept in a property, so a host backend destroyed
    // before the bar hands over to the own one without a moment of null.
    function b() { return root.backend ? root.backend : ownBackend }

    readonly property color barBg: Theme.barBg
    readonly property color barBorder: Theme.barBorder
    readonly property color labelColor: Theme.labelColor
    readonly property color comboBg: Theme.comboBg
    readonly property color comboBorder: Theme.comboBorder
    readonly property color comboText: Theme.comboText
    readonly property color statusConnected: Theme.statusConnected
    readonly property color statusDisconnected: Theme.statusDisconnected

    implicitHeight: Theme.dp(56)

    // Inline components do not see this file's ids: they get what they need.
    component BarLabel: Text {
        color: Theme.labelColor
        font.pixelSize: Theme.dp(12)
        font.family: Theme.fontFamily
        verticalAlignment: Text.AlignVCenter
    }

    component PortRow: RowLayout {
        id: portRow
        property ConnectionBackend backend
        property bool rs485: false
        spacing: Theme.dp(8)

        BarLabel { text: qsTr("串口") }
        SerialPortCombo {
            objectName: portRow.rs485 ? "rs485PortCombo" : "usbPortCombo"
            Layout.minimumWidth: Theme.dp(72)
            backend: portRow.backend
            rs485: portRow.rs485
        }
        BarLabel { text: qsTr("波特率") }
        SerialBaudCombo {
            objectName: portRow.rs485 ? "rs485BaudCombo" : "usbBaudCombo"
            Layout.minimumWidth: Theme.dp(64)
            backend: portRow.backend
            rs485: portRow.rs485
        }
        Item { Layout.fillWidth: true }
    }

    Rectangle {
        id: barFrame
        anchors.fill: parent
        color: root.barBg
        border.width: 1
        border.color: root.barBorder
        radius: Theme.dp(6)

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.dp(10)
            anchors.rightMargin: Theme.dp(10)
            anchors.topMargin: Theme.dp(6)
            anchors.bottomMargin: Theme.dp(6)
            spacing: Theme.dp(12)

            DarkCombo {
                id: productCombo
                objectName: "productCombo"
                Layout.alignment: Qt.AlignVCenter
                Layout.minimumWidth: Theme.dp(170)
                enabled: root.b().optionsEnabled
                model: root.b().productNames
                currentIndex: { model; count; return root.b().productIndex }
                onActivated: function(index) {
                    if (index !== root.b().productIndex)
                        root.b().productIndex = index
                }
            }

            Item { Layout.preferredWidth: Theme.dp(8) }

            DarkCombo {
                id: handCombo
                objectName: "handCombo"
                Layout.alignment: Qt.AlignVCenter
                Layout.minimumWidth: Theme.dp(52)
                model: [qsTr("右手"), qsTr("左手")]
                currentIndex: root.b().handTypeIndex
                onActivated: function(index) {
                    if (index !== root.b().handTypeIndex)
                        root.b().handTypeIndex = index
                }
            }

            DarkCombo {
                id: connectionTypeCombo
                objectName: "connectionTypeCombo"
                Layout.alignment: Qt.AlignVCenter
                Layout.minimumWidth: Theme.dp(88)
                enabled: root.b().optionsEnabled
                model: root.b().connectionTypeNames
                // A new model resets the box's index after the list signals: reading
                // model and count here sets it back to the backend's value.
                currentIndex: { model; count; return root.b().connectionTypeIndex }
                onActivated: function(index) {
                    if (index !== root.b().connectionTypeIndex)
                        root.b().connectionTypeIndex = index
                }
            }

            Item { Layout.preferredWidth: Theme.dp(8) }

            // Parameter areas: only the one of the selected kind is shown.
            CanIndexChannelRow {
                id: canArea
                objectName: "canArea"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: Theme.dp(8)
                visible: root.b().visibleParamsType === 0
                enabled: root.b().optionsEnabled
                backend: root.b()
                indexLabel: qsTr("can索引")
                channelLabel: qsTr("can通道")
            }

            PortRow {
                id: usbArea
                objectName: "usbArea"
                backend: root.b()
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                visible: root.b().visibleParamsType === 1
                enabled: root.b().optionsEnabled
            }

            PortRow {
                id: rs485Area
                objectName: "rs485Area"
                backend: root.b()
                rs485: true
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                visible: root.b().visibleParamsType === 2
                enabled: root.b().optionsEnabled
            }

            RowLayout {
                id: tcpArea
                objectName: "tcpArea"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: Theme.dp(8)
                visible: root.b().visibleParamsType === 3
                enabled: root.b().optionsEnabled

                BarLabel { text: "IP" }
                TcpHostField {
                    id: hostField
                    Layout.minimumWidth: Theme.dp(100)
                    backend: root.b()
                    leftPadding: 6
                    font.pixelSize: Theme.dp(12)
                    font.family: Theme.fontFamily
                }
                BarLabel { text: qsTr("端口") }
                TcpPortSpin {
                    id: portSpin
                    Layout.minimumWidth: Theme.dp(70)
                    backend: root.b()
                    font.pixelSize: Theme.dp(12)
                    font.family: Theme.fontFamily
                }
                BarLabel { text: qsTr("通道") }
                DarkCombo {
                    objectName: "tcpChannelCombo"
                    Layout.minimumWidth: Theme.dp(40)
                    model: ["0", "1"]
                    currentIndex: root.b().zlgCanTcpChannel
                    onCurrentIndexChanged: root.b().zlgCanTcpChannel = currentIndex
                }
                Item { Layout.fillWidth: true }
            }

            // Keeps the status and the switch at the right end when no area shows.
            Item {
                Layout.fillWidth: true
                visible: root.b().visibleParamsType < 0 || root.b().visibleParamsType > 3
            }

            Text {
                id: statusLabel
                objectName: "statusLabel"
                Layout.alignment: Qt.AlignVCenter
                Layout.minimumWidth: Theme.dp(52)
                text: root.b().statusText
                color: root.b().connected ? root.statusConnected : root.statusDisconnected
                font.pixelSize: Theme.dp(12)
                font.family: Theme.fontFamily
                verticalAlignment: Text.AlignVCenter
            }

            Item {
                id: sliderContainer
                objectName: "sliderContainer"
                Layout.alignment: Qt.AlignVCenter
                Layout.preferredWidth: Theme.dp(60)
                Layout.preferredHeight: Theme.dp(30)

                property bool dragging: false
                property real dragStartX: 0
                readonly property real travel: width - sliderHandle.width

                Rectangle {
                    id: sliderGroove
                    objectName: "sliderGroove"
                    anchors.fill: parent
                    radius: Theme.dp(15)
                    color: root.b().connected ? Theme.connectedBtnBg : Theme.disconnectedBtnBg
                    border.width: 1
                    border.color: Theme.borderStrong
                    Behavior on color { ColorAnimation { duration: 200 } }
                }

                Rectangle {
                    id: sliderHandle
                    objectName: "sliderHandle"
                    width: Theme.dp(26)
                    height: Theme.dp(26)
                    radius: Theme.dp(13)
                    y: 2
                    x: root.b().sliderValue * sliderContainer.travel
                    color: root.b().connected ? Theme.statusOk : Theme.textSecondary
                    border.width: 1
                    border.color: root.b().connected ? Theme.connectedIndicatorBorder
                                                         : Theme.disconnectedIndicatorBorder
                    Behavior on color { ColorAnimation { duration: 200 } }
                    Behavior on x {
                        enabled: !sliderContainer.dragging
                        NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton
                    hoverEnabled: false

                    onPressed: function(mouse) {
                        if (mouse.x >= sliderHandle.x && mouse.x <= sliderHandle.x + sliderHandle.width) {
                            sliderContainer.dragging = true
                            sliderContainer.dragStartX = mouse.x - sliderHandle.x
                        }
                    }
                    onPositionChanged: function(mouse) {
                        if (!sliderContainer.dragging)
                            return
                        const travel = sliderContainer.travel
                        const x = Math.max(0, Math.min(travel, mouse.x - sliderContainer.dragStartX))
                        root.b().sliderValue = travel > 0 ? x / travel : 0
                    }
                    onReleased: function(mouse) {
                        let wanted
                        if (sliderContainer.dragging) {
                            sliderContainer.dragging = false
                            wanted = root.b().sliderValue > 0.5
                            if (wanted === root.b().connected) {
                                // Not far enough: the knob slides back.
                                root.b().sliderValue = root.b().connected ? 1.0 : 0.0
                                return
                            }
                        } else {
                            wanted = mouse.x > sliderContainer.width / 2
                            if (wanted === root.b().connected)
                                return
                        }
                        // The knob heads for its end before the backend answers.
                        root.b().sliderValue = wanted ? 1.0 : 0.0
                        root.b().sliderConnectionChangedByUser(wanted)
                    }
                }
            }
        }
    }

    // Serves while no host assigns a backend. Declared last, so it is destroyed
    // after the items whose bindings read it.
    ConnectionBackend {
        id: ownBackend
    }
}
