import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import KaldorBench

// Page 3 of the engineering window: the multi-device aging test. One panel
// per device slot of the MultiAgingBackend singleton; every panel hears every
// backend signal and keeps those of its own slot. Each control change sends
// the panel's whole configuration to its slot, so "全部开始" starts every
// device with what its panel shows.
Item {
    id: root
    objectName: "multiAgingPage"

    property int globalProductIndex: 0

    function commitAllDeviceMixCtrlInputs() {
        for (var i = 0; i < deviceRepeater.count; ++i) {
            var panel = deviceRepeater.itemAt(i)
            if (panel)
                panel.commitMixCtrlInputs()
        }
    }

    function resetAllDeviceMixCtrlToDefaults() {
        for (var i = 0; i < deviceRepeater.count; ++i) {
            var panel = deviceRepeater.itemAt(i)
            if (panel)
                panel.resetMixCtrlToDefaults()
        }
    }

    function changeProduct(index) {
        if (index === root.globalProductIndex)
            return
        root.globalProductIndex = index
        MultiAgingBackend.loadActionConfigForProduct(index)
        root.resetAllDeviceMixCtrlToDefaults()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.dp(4)

        // ---- global bar ----
        Rectangle {
            id: globalBar
            objectName: "globalBar"
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.dp(48)
            Layout.maximumHeight: Theme.dp(48)
            color: Theme.barBg
            border.color: Theme.barBorder
            border.width: 1
            radius: Theme.dp(4)

            RowLayout {
                anchors.fill: parent
                anchors.margins: Theme.dp(8)
                spacing: Theme.dp(10)

                ComboBox {
                    id: globalProduct
                    objectName: "globalProduct"
                    Layout.preferredWidth: Theme.dp(160)
                    Layout.preferredHeight: Theme.dp(32)
                    font.pixelSize: Theme.sp(12)
                    font.family: "Microsoft YaHei"
                    model: MultiAgingBackend.agingProductNames
                    currentIndex: root.globalProductIndex
                    onCurrentIndexChanged: root.changeProduct(currentIndex)
                    indicator: Canvas {
                        x: globalProduct.width - width - Theme.dp(4)
                        y: globalProduct.topPadding + (globalProduct.availableHeight - height) / 2
                        width: Theme.dp(8)
                        height: Theme.dp(5)
                        onWidthChanged: requestPaint()
                        onHeightChanged: requestPaint()
                        onPaint: {
                            var ctx = getContext("2d")
                            ctx.reset()
                            ctx.moveTo(0, 0)
                            ctx.lineTo(width, 0)
                            ctx.lineTo(width / 2, height)
                            ctx.closePath()
                            ctx.fillStyle = "#333333"
                            ctx.fill()
                        }
                    }
                }

                Button {
                    id: loadActionButton
                    objectName: "loadActionButton"
                    text: qsTr("加载动作")
                    Layout.preferredWidth: Theme.dp(80)
                    Layout.preferredHeight: Theme.dp(32)
                    font.pixelSize: Theme.sp(12)
                    font.family: "Microsoft YaHei"
                    background: Rectangle {
                        radius: Theme.dp(4)
                        color: loadActionButton.pressed ? "#1565C0" : "#1E88E5"
                    }
                    contentItem: Text {
                        text: loadActionButton.text
                        font: loadActionButton.font
                        color: Theme.white
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: actionFileDialog.open()
                }

                Item { Layout.preferredWidth: Theme.dp(10) }

                Button {
                    id: startAllButton
                    objectName: "startAllButton"
                    readonly property bool stopping: MultiAgingBackend.anyRunning
                    text: stopping ? qsTr("全部停止") : qsTr("全部开始")
                    Layout.preferredWidth: Theme.dp(80)
                    Layout.preferredHeight: Theme.dp(32)
                    font.pixelSize: Theme.sp(12)
                    font.family: "Microsoft YaHei"
                    background: Rectangle {
                        radius: Theme.dp(4)
                        color: startAllButton.stopping ? (startAllButton.pressed ? "#C62828" : "#F44336")
                                                       : (startAllButton.pressed ? "#2E7D32" : "#4CAF50")
                    }
                    contentItem: Text {
                        text: startAllButton.text
                        font: startAllButton.font
                        color: Theme.white
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: {
                        if (MultiAgingBackend.anyRunning) {
                            MultiAgingBackend.stopAll()
                        } else {
                            root.commitAllDeviceMixCtrlInputs()
                            MultiAgingBackend.startAll()
                        }
                    }
                }

                Item { Layout.preferredWidth: Theme.dp(10) }

                Text {
                    text: qsTr("设备数:")
                    color: Theme.labelColor
                    font.pixelSize: Theme.sp(12)
                    font.family: "Microsoft YaHei"
                }

                TextField {
                    id: deviceCountField
                    objectName: "deviceCountField"
                    Layout.preferredWidth: Theme.dp(40)
                    Layout.preferredHeight: Theme.dp(28)
                    font.pixelSize: Theme.sp(11)
                    horizontalAlignment: Text.AlignHCenter
                    text: String(MultiAgingBackend.deviceCount)
                    validator: IntValidator { bottom: 1; top: MultiAgingBackend.maxDeviceCount }
                    enabled: MultiAgingBackend.connectedCount === 0
                    onEditingFinished: {
                        if (acceptableInput) {
                            var n = parseInt(text, 10)
                            MultiAgingBackend.setDeviceCount(isNaN(n) || n === 0 ? 1 : n)
                        }
                        // The field shows the backend's count again.
                        text = String(MultiAgingBackend.deviceCount)
                    }
                    Connections {
                        target: MultiAgingBackend
                        function onDeviceCountChanged() {
                            deviceCountField.text = String(MultiAgingBackend.deviceCount)
                        }
                    }
                }

                Text {
                    objectName: "connectedLabel"
                    text: qsTr("连接: %1/%2").arg(MultiAgingBackend.connectedCount).arg(MultiAgingBackend.maxDeviceCount)
                    color: Theme.labelColor
                    font.pixelSize: Theme.sp(12)
                    font.family: "Microsoft YaHei"
                }

                Item { Layout.fillWidth: true }
            }
        }

        // ---- device grid ----
        Flickable {
            id: deviceFlickable
            objectName: "deviceFlickable"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: deviceGrid.height
            boundsBehavior: Flickable.StopAtBounds

            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AlwaysOn
                width: Theme.dp(16)
                contentItem: Rectangle {
                    implicitWidth: Theme.dp(16)
                    radius: Theme.dp(4)
                    color: parent.pressed ? "#888888" : "#aaaaaa"
                }
            }

            // A positioner rather than a layout: its panels come and go with
            // the device count, and it follows each panel's height at once.
            Grid {
                id: deviceGrid
                objectName: "deviceGrid"
                width: deviceFlickable.width - Theme.dp(20)
                columns: 2
                columnSpacing: Theme.dp(6)
                rowSpacing: Theme.dp(6)

                Repeater {
                    id: deviceRepeater
                    objectName: "deviceRepeater"
                    model: MultiAgingBackend.deviceCount

                    delegate: DeviceSlotPanel {
                        // Each panel fills its column of the grid, in whole
                        // pixels, so its layer's texels meet the screen's.
                        width: Math.floor((deviceGrid.width - deviceGrid.columnSpacing) / 2)
                        globalProductIndex: root.globalProductIndex
                        // Follows the scrolling only: a panel's place
                        // changes with the device count, not per sample.
                        inView: y + height > deviceFlickable.contentY
                                && y < deviceFlickable.contentY + deviceFlickable.height
                    }
                }
            }
        }
    }

    FileDialog {
        id: actionFileDialog
        objectName: "actionFileDialog"
        title: qsTr("选择动作配置文件")
        fileMode: FileDialog.OpenFile
        nameFilters: ["JSON 文件 (*.json)"]
        currentFolder: MultiAgingBackend.actionConfigDir(root.globalProductIndex)
        onAccepted: MultiAgingBackend.loadActionConfigFromFile(FileDialogPaths.toLocalPath(selectedFile))
    }

    ToastBar {
        id: toastBar
        objectName: "multiAgingToastBar"
    }

    Connections {
        target: MultiAgingBackend
        function onErrorOccurred(source, message) {
            toastBar.show("[" + source + "] " + message)
        }
        function onInfoOccurred(title, message) {
            toastBar.show(message)
        }
    }
}
