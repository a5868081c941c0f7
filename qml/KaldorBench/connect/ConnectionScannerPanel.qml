import QtQuick
import QtQuick.Layouts
import KaldorBench

// Connect area of the user main page: scanned devices with a refresh button,
// product and hand side, and one button for quick connect / disconnect.
Item {
    id: root

    required property ConnectionBackend backend

    readonly property bool backendConnected: root.backend !== null && root.backend.connected

    implicitHeight: panel.implicitHeight

    Component.onCompleted: {
        if (root.backend && !root.backend.connected)
            root.backend.refreshQuickConnectDevices()
    }

    Rectangle {
        id: panel
        objectName: "scannerPanel"
        anchors.fill: parent
        implicitHeight: content.implicitHeight + Theme.dp(16)
        color: Theme.surface
        radius: 0
        clip: true

        ColumnLayout {
            id: content
            anchors.fill: parent
            anchors.margins: Theme.dp(6)
            spacing: Theme.dp(6)

            RowLayout {
                id: deviceRow
                objectName: "deviceRow"
                Layout.fillWidth: true
                spacing: Theme.dp(6)
                enabled: !root.backendConnected

                DarkCombo {
                    id: deviceCombo
                    objectName: "deviceCombo"
                    Layout.fillWidth: true
                    Layout.preferredHeight: Theme.dp(16)
                    fontPixelSize: Theme.dp(9)
                    model: root.backend ? root.backend.quickConnectDevices : []
                    enabled: count > 0
                    currentIndex: { model; return root.backend && count > 0 ? root.backend.quickConnectDeviceIndex : -1 }
                    readonly property bool scanning: root.backend !== null && root.backend.scanning
                    displayText: count > 0 ? currentText : scanning ? qsTr("正在扫描设备…") : qsTr("未发现设备")
                    onActivated: function(index) {
                        if (root.backend)
                            root.backend.quickConnectDeviceIndex = index
                    }
                }

                // Greyed while a scan runs: a click then would do nothing.
                Rectangle {
                    id: refreshButton
                    objectName: "refreshButton"
                    Layout.preferredWidth: Theme.dp(18)
                    Layout.preferredHeight: Theme.dp(18)
                    radius: Theme.dp(4)
                    color: Theme.elevated
                    border.width: 1
                    border.color: Theme.border
                    opacity: deviceCombo.scanning ? 0.5 : 1.0

                    Text {
                        anchors.centerIn: parent
                        text: "\u27F3"
                        color: Theme.textPrimary
                        font.pixelSize: Theme.dp(12)
                        font.weight: Theme.weightMedium
                    }

                    MouseArea {
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            if (root.backend)
                                root.backend.refreshQuickConnectDevices()
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.dp(6)

                DarkCombo {
                    id: productCombo
                    objectName: "productCombo"
                    Layout.fillWidth: true
                    Layout.preferredHeight: Theme.dp(16)
                    fontPixelSize: Theme.dp(10)
                    enabled: !root.backendConnected
                    model: root.backend ? root.backend.productNames : []
                    currentIndex: { model; count; return root.backend ? root.backend.productIndex : 0 }
                    onActivated: function(index) {
                        if (root.backend)
                            root.backend.productIndex = index
                    }
                }

                DarkCombo {
                    id: handCombo
                    objectName: "handCombo"
                    Layout.preferredWidth: Theme.dp(60)
                    Layout.preferredHeight: Theme.dp(16)
                    fontPixelSize: Theme.dp(10)
                    model: [qsTr("右手"), qsTr("左手")]
                    currentIndex: root.backend ? root.backend.handTypeIndex : 0
                    onActivated: function(index) {
                        if (root.backend)
                            root.backend.handTypeIndex = index
                    }
                }

                Rectangle {
                    id: connectButton
                    objectName: "connectButton"
                    Layout.preferredWidth: Theme.dp(60)
                    Layout.preferredHeight: Theme.dp(16)
                    radius: Theme.dp(6)
                    color: root.backendConnected ? Theme.statusError : Theme.statusOk

                    Text {
                        id: connectLabel
                        objectName: "connectLabel"
                        anchors.centerIn: parent
                        text: root.backendConnected ? qsTr("断开") : qsTr("连接")
                        color: "white"
                        font.pixelSize: Theme.dp(10)
                        font.weight: Theme.weightMedium
                        font.family: Theme.fontFamily
                    }

                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            if (!root.backend)
                                return
                            if (root.backend.connected)
                                root.backend.quickDisconnect()
                            else
                                root.backend.quickConnect()
                        }
                    }
                }
            }
        }
    }
}
