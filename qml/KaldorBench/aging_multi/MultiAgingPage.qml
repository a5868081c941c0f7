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

    // The integer a text begins with (leading blanks and a sign allowed), or
    // NaN when it begins with no digits.
    function leadingInt(text) {
        var m = /^\s*([+-]?\d+)/.exec(String(text))
        return m ? parseInt(m[1], 10) : NaN
    }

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

                    delegate: Rectangle {
                        id: devicePanel
                        objectName: "devicePanel" + deviceIndex

                        required property int index

                        property int deviceIndex: index
                        // Controls announce their first values while the panel is
                        // still being built; only the finished panel sends.
                        property bool panelComplete: false
                        Component.onCompleted: {
                            panelComplete = true
                            syncActionsToBackend()
                        }
                        property bool panelConnected: false
                        property bool panelRunning: false
                        property int panelCount: 0
                        property string panelC2SN: ""
                        property string panelCsvPath: ""
                        property bool panelCsvFailed: false
                        property var tactileValues: null
                        property var temperatureValues: null
                        property var currentValues: null
                        property var errorValues: null
                        property int cfgProductIndex: root.globalProductIndex
                        property int cfgHandIndex: 0
                        property int cfgConnTypeIndex: 0
                        property string cfgPortName: ""
                        property int cfgBaudIndex: 0
                        property int cfgCanIndex: 0
                        property int cfgCanChannel: 0
                        property string cfgZlgHost: MultiAgingBackend.defaultZlgCanTcpHost
                        property string cfgZlgPort: "4001"
                        readonly property int mixTorqueMax: MultiAgingBackend.mixCtrlTorqueMaxForProductIndex(cfgProductIndex)
                        readonly property int mixTorqueDefault: MultiAgingBackend.mixCtrlTorqueDefaultForProductIndex(cfgProductIndex)
                        readonly property int paramsType: MultiAgingBackend.paramsTypeForConnection(cfgProductIndex, cfgConnTypeIndex)
                        readonly property int jointCount: MultiAgingBackend.jointCountForProductIndex(root.globalProductIndex)

                        // Each panel fills its column of the grid.
                        width: (deviceGrid.width - deviceGrid.columnSpacing) / 2
                        height: Math.max(Theme.dp(380), panelColumn.implicitHeight + 8)
                        radius: Theme.dp(6)
                        color: Theme.white
                        border.color: panelConnected ? Theme.statusConnected : Theme.lightBorder
                        border.width: panelConnected ? 2 : 1

                        // ---- panel functions ----

                        // A joint field of a row: the row's second child.
                        function jointField(repeater, i) {
                            var row = repeater.itemAt(i)
                            if (!row || row.children.length < 2)
                                return null
                            return row.children[1]
                        }

                        function collectFrom(repeater, fallback, top) {
                            var out = []
                            for (var i = 0; i < repeater.count; ++i) {
                                var field = jointField(repeater, i)
                                var v = field ? root.leadingInt(field.text) : NaN
                                if (isNaN(v))
                                    v = fallback
                                out.push(Math.max(0, Math.min(top, v)))
                            }
                            return out
                        }

                        function collectTorques() {
                            return collectFrom(torqueRepeater, mixTorqueDefault, mixTorqueMax)
                        }

                        function collectVelocities() {
                            return collectFrom(velocityRepeater, 8000, 32767)
                        }

                        function commitMixCtrlInputs() {
                            if (devMixCtrlMode.currentIndex === 0)
                                return
                            MultiAgingBackend.applyDeviceMixCtrlInputs(deviceIndex, collectTorques(), collectVelocities())
                        }

                        function resetMixCtrlToDefaults() {
                            var i, f
                            for (i = 0; i < torqueRepeater.count; ++i) {
                                f = jointField(torqueRepeater, i)
                                if (f)
                                    f.text = String(mixTorqueDefault)
                            }
                            for (i = 0; i < velocityRepeater.count; ++i) {
                                f = jointField(velocityRepeater, i)
                                if (f)
                                    f.text = "8000"
                            }
                            syncActionsToBackend()
                            if (panelRunning)
                                commitMixCtrlInputs()
                        }

                        // While the joint rows are being built, a field that
                        // is not there yet would send its default over the
                        // value the slot holds for it; the last field to
                        // arrive sends the whole lists.
                        function jointRowsReady() {
                            for (var i = 0; i < torqueRepeater.count; ++i) {
                                var t = jointField(torqueRepeater, i)
                                if (!t || !t.ready)
                                    return false
                            }
                            for (var k = 0; k < velocityRepeater.count; ++k) {
                                var v = jointField(velocityRepeater, k)
                                if (!v || !v.ready)
                                    return false
                            }
                            return true
                        }

                        function intervalValue(field) {
                            var v = root.leadingInt(field.text)
                            return isNaN(v) || v === 0 ? 1000 : v
                        }

                        function actionTexts() {
                            return [devAction0.currentText, devAction1.currentText, devAction2.currentText,
                                    devAction3.currentText]
                        }

                        function intervalValues() {
                            return [intervalValue(devInterval0), intervalValue(devInterval1),
                                    intervalValue(devInterval2), intervalValue(devInterval3)]
                        }

                        function repeatValue() {
                            var v = root.leadingInt(devRepeat.text)
                            return isNaN(v) || v === 0 ? 10 : v
                        }

                        function syncActionsToBackend() {
                            if (!panelComplete || !jointRowsReady())
                                return
                            MultiAgingBackend.setDeviceActions(deviceIndex, actionTexts(), intervalValues(), repeatValue(),
                                                               devInfinite.checked, devMixCtrlMode.currentIndex,
                                                               devCsvLog.checked, devTactile.checked,
                                                               devCurrentEnabled.checked, devErrorEnabled.checked,
                                                               collectTorques(), collectVelocities())
                        }

                        function startOrStop() {
                            syncActionsToBackend()
                            commitMixCtrlInputs()
                            MultiAgingBackend.startStopAging(deviceIndex, actionTexts(), intervalValues(), repeatValue(),
                                                             devInfinite.checked, devMixCtrlMode.currentIndex,
                                                             devCsvLog.checked, devTactile.checked,
                                                             devCurrentEnabled.checked, devErrorEnabled.checked,
                                                             collectTorques(), collectVelocities())
                        }

                        // Largest element of a region's list, 0 when there is none.
                        function tactileMax(key) {
                            var list = tactileValues ? tactileValues[key] : undefined
                            var best = 0
                            if (list) {
                                for (var i = 0; i < list.length; ++i)
                                    if (list[i] > best)
                                        best = list[i]
                            }
                            return best
                        }

                        function tileText(list, i) {
                            return list !== null && list !== undefined && list.length > i ? String(list[i]) : "NaN"
                        }

                        function tactileRegions(productIndex) {
                            if (productIndex === 0)
                                return [{ key: "thumb", title: qsTr("拇") }, { key: "index", title: qsTr("食") },
                                        { key: "middle", title: qsTr("中") }, { key: "ring", title: qsTr("无") },
                                        { key: "little", title: qsTr("小") }, { key: "palm", title: qsTr("掌") },
                                        { key: "dorsum", title: qsTr("背") }]
                            if (productIndex === 2)
                                return [{ key: "thumb", title: qsTr("夹爪面A") }, { key: "index", title: qsTr("夹爪面B") }]
                            return []
                        }

                        Connections {
                            target: MultiAgingBackend
                            function onDeviceStateChanged(index, field) {
                                if (index !== devicePanel.deviceIndex)
                                    return
                                if (field === "connected")
                                    devicePanel.panelConnected = MultiAgingBackend.isDeviceConnected(index)
                                else if (field === "running")
                                    devicePanel.panelRunning = MultiAgingBackend.isAgingRunning(index)
                                else if (field === "count")
                                    devicePanel.panelCount = MultiAgingBackend.agingCount(index)
                                else if (field === "sn")
                                    devicePanel.panelC2SN = MultiAgingBackend.deviceC2SerialNumber(index)
                                else if (field === "csvpath") {
                                    devicePanel.panelCsvPath = MultiAgingBackend.deviceCsvFilePath(index)
                                    devicePanel.panelCsvFailed = MultiAgingBackend.deviceCsvFileFailed(index)
                                }
                            }
                            function onTactileDataUpdated(index, sensorData) {
                                if (index === devicePanel.deviceIndex)
                                    devicePanel.tactileValues = sensorData
                            }
                            function onTemperatureDataUpdated(index, temperatures) {
                                if (index === devicePanel.deviceIndex)
                                    devicePanel.temperatureValues = temperatures
                            }
                            function onCurrentDataUpdated(index, currents) {
                                if (index === devicePanel.deviceIndex)
                                    devicePanel.currentValues = currents
                            }
                            function onErrorDataUpdated(index, errors) {
                                if (index === devicePanel.deviceIndex)
                                    devicePanel.errorValues = errors
                            }
                        }

                        ColumnLayout {
                            id: panelColumn
                            anchors.fill: parent
                            anchors.margins: Theme.dp(4)
                            spacing: Theme.dp(2)

                            // ---- title row ----
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: Theme.dp(4)

                                Text {
                                    text: qsTr("#%1").arg(devicePanel.deviceIndex + 1)
                                    font.bold: true
                                    font.pixelSize: Theme.sp(11)
                                    font.family: "Microsoft YaHei"
                                    color: Theme.panelText
                                }

                                Rectangle {
                                    objectName: "connectionLamp"
                                    width: Theme.dp(8)
                                    height: Theme.dp(8)
                                    radius: Theme.dp(4)
                                    color: devicePanel.panelConnected ? Theme.statusConnected : "#cccccc"
                                }

                                ComboBox {
                                    id: devHand
                                    objectName: "devHand"
                                    Layout.preferredWidth: Theme.dp(36)
                                    Layout.preferredHeight: Theme.dp(22)
                                    leftPadding: 1
                                    rightPadding: 1
                                    font.pixelSize: Theme.sp(9)
                                    enabled: !devicePanel.panelConnected
                                    model: [qsTr("右"), qsTr("左")]
                                    onCurrentIndexChanged: devicePanel.cfgHandIndex = currentIndex
                                    indicator: SmallArrow { target: devHand }
                                }

                                ComboBox {
                                    id: devConnType
                                    objectName: "devConnType"
                                    Layout.preferredWidth: Theme.dp(100)
                                    Layout.preferredHeight: Theme.dp(22)
                                    leftPadding: 1
                                    rightPadding: 1
                                    font.pixelSize: Theme.sp(9)
                                    enabled: !devicePanel.panelConnected
                                    model: MultiAgingBackend.connectionTypeNamesForProduct(devicePanel.cfgProductIndex)
                                    onCurrentIndexChanged: devicePanel.cfgConnTypeIndex = currentIndex
                                    indicator: SmallArrow { target: devConnType }
                                }

                                DarkCombo {
                                    id: devCanIndex
                                    objectName: "devCanIndex"
                                    visible: devicePanel.paramsType === 0
                                    Layout.minimumWidth: Theme.dp(58)
                                    Layout.preferredHeight: Theme.dp(22)
                                    leftPadding: 1
                                    rightPadding: 1
                                    fontPixelSize: Theme.sp(9)
                                    enabled: !devicePanel.panelConnected
                                    model: {
                                        var items = []
                                        for (var i = 0; i < 16; ++i)
                                            items.push("CAN " + i)
                                        return items
                                    }
                                    onCurrentIndexChanged: devicePanel.cfgCanIndex = currentIndex
                                }

                                DarkCombo {
                                    id: devCanChannel
                                    objectName: "devCanChannel"
                                    visible: devicePanel.paramsType === 0
                                    Layout.minimumWidth: Theme.dp(48)
                                    Layout.preferredHeight: Theme.dp(22)
                                    leftPadding: 1
                                    rightPadding: 1
                                    fontPixelSize: Theme.sp(9)
                                    enabled: !devicePanel.panelConnected
                                    model: ["CH 0", "CH 1"]
                                    onCurrentIndexChanged: devicePanel.cfgCanChannel = currentIndex
                                }

                                EditablePortCombo {
                                    id: devPort
                                    objectName: "devPort"
                                    visible: devicePanel.paramsType === 1 || devicePanel.paramsType === 2
                                    Layout.preferredWidth: Theme.dp(90)
                                    Layout.preferredHeight: Theme.dp(22)
                                    leftPadding: 1
                                    rightPadding: 1
                                    font.pixelSize: Theme.sp(9)
                                    enabled: !devicePanel.panelConnected
                                    model: MultiAgingBackend.usbPortNames
                                    onEditTextChanged: devicePanel.cfgPortName = editText
                                    onCurrentIndexChanged: devicePanel.cfgPortName = editText !== "" ? editText : currentText
                                    Component.onCompleted: devicePanel.cfgPortName = editText !== "" ? editText
                                                                                                     : (currentText || "")
                                }

                                DarkCombo {
                                    id: devBaud
                                    objectName: "devBaud"
                                    visible: devicePanel.paramsType === 1 || devicePanel.paramsType === 2
                                    Layout.minimumWidth: Theme.dp(65)
                                    Layout.preferredHeight: Theme.dp(22)
                                    leftPadding: 1
                                    rightPadding: 1
                                    fontPixelSize: Theme.sp(9)
                                    enabled: !devicePanel.panelConnected
                                    model: ["460800", "115200", "921600"]
                                    onCurrentIndexChanged: devicePanel.cfgBaudIndex = currentIndex
                                }

                                DarkTextField {
                                    id: devZlgHost
                                    objectName: "devZlgHost"
                                    visible: devicePanel.paramsType === 3
                                    Layout.preferredWidth: Theme.dp(85)
                                    enabled: !devicePanel.panelConnected
                                    text: MultiAgingBackend.defaultZlgCanTcpHost
                                    onTextChanged: devicePanel.cfgZlgHost = text
                                }

                                DarkTextField {
                                    id: devZlgPort
                                    objectName: "devZlgPort"
                                    visible: devicePanel.paramsType === 3
                                    Layout.preferredWidth: Theme.dp(40)
                                    horizontalAlignment: Text.AlignHCenter
                                    enabled: !devicePanel.panelConnected
                                    text: "4001"
                                    onTextChanged: devicePanel.cfgZlgPort = text
                                }

                                // ---- run controls ----
                                DarkCombo {
                                    id: devMixCtrlMode
                                    objectName: "devMixCtrlMode"
                                    visible: MultiAgingBackend.mixCtrlModeSupportedForProduct(devicePanel.cfgProductIndex)
                                    Layout.minimumWidth: Theme.dp(110)
                                    Layout.preferredHeight: Theme.dp(22)
                                    leftPadding: 1
                                    rightPadding: 1
                                    fontPixelSize: Theme.sp(9)
                                    enabled: !devicePanel.panelRunning
                                    model: MultiAgingBackend.mixCtrlModeOptionsForProduct(devicePanel.cfgProductIndex)
                                    onCurrentIndexChanged: {
                                        var i, f
                                        if (currentIndex === 0) {
                                            for (i = 0; i < torqueRepeater.count; ++i) {
                                                f = devicePanel.jointField(torqueRepeater, i)
                                                if (f)
                                                    f.text = String(devicePanel.mixTorqueDefault)
                                            }
                                        }
                                        if (currentIndex !== 2) {
                                            for (i = 0; i < velocityRepeater.count; ++i) {
                                                f = devicePanel.jointField(velocityRepeater, i)
                                                if (f)
                                                    f.text = "8000"
                                            }
                                        }
                                        devicePanel.syncActionsToBackend()
                                    }
                                }

                                Rectangle { width: 1; height: Theme.dp(18); color: "#cccccc" }

                                Button {
                                    id: connectButton
                                    objectName: "connectButton"
                                    Layout.preferredWidth: Theme.dp(48)
                                    Layout.preferredHeight: Theme.dp(22)
                                    leftPadding: 1
                                    rightPadding: 1
                                    font.pixelSize: Theme.sp(9)
                                    font.family: "Microsoft YaHei"
                                    text: devicePanel.panelConnected ? qsTr("断开") : qsTr("连接")
                                    background: Rectangle {
                                        radius: Theme.dp(3)
                                        color: devicePanel.panelConnected ? (connectButton.pressed ? "#C62828" : "#EF5350")
                                                                          : (connectButton.pressed ? "#2E7D32" : "#66BB6A")
                                    }
                                    contentItem: Text {
                                        text: connectButton.text
                                        font: connectButton.font
                                        color: Theme.white
                                        horizontalAlignment: Text.AlignHCenter
                                        verticalAlignment: Text.AlignVCenter
                                    }
                                    onClicked: {
                                        if (devicePanel.panelConnected)
                                            MultiAgingBackend.disconnectDevice(devicePanel.deviceIndex)
                                        else
                                            MultiAgingBackend.connectDevice(devicePanel.deviceIndex, devicePanel.cfgProductIndex,
                                                                            devicePanel.cfgHandIndex, devicePanel.cfgConnTypeIndex,
                                                                            devicePanel.cfgPortName, devicePanel.cfgBaudIndex,
                                                                            devicePanel.cfgCanIndex, devicePanel.cfgCanChannel)
                                    }
                                }

                                Button {
                                    id: startButton
                                    objectName: "startButton"
                                    Layout.preferredWidth: Theme.dp(60)
                                    Layout.preferredHeight: Theme.dp(22)
                                    leftPadding: 1
                                    rightPadding: 1
                                    font.pixelSize: Theme.sp(9)
                                    font.family: "Microsoft YaHei"
                                    enabled: devicePanel.panelConnected
                                    text: devicePanel.panelRunning ? qsTr("停止") : qsTr("开始测试")
                                    background: Rectangle {
                                        radius: Theme.dp(3)
                                        color: !startButton.enabled ? Theme.disabledBg
                                             : devicePanel.panelRunning ? (startButton.pressed ? "#C62828" : "#EF5350")
                                             : (startButton.pressed ? "#1565C0" : "#1E88E5")
                                    }
                                    contentItem: Text {
                                        text: startButton.text
                                        font: startButton.font
                                        color: startButton.enabled ? Theme.white : Theme.disabledText
                                        horizontalAlignment: Text.AlignHCenter
                                        verticalAlignment: Text.AlignVCenter
                                    }
                                    onClicked: devicePanel.startOrStop()
                                }

                                Button {
                                    id: clearLogButton
                                    objectName: "clearLogButton"
                                    Layout.preferredWidth: Theme.dp(48)
                                    Layout.preferredHeight: Theme.dp(22)
                                    leftPadding: 1
                                    rightPadding: 1
                                    font.pixelSize: Theme.sp(9)
                                    font.family: "Microsoft YaHei"
                                    text: qsTr("清日志")
                                    background: Rectangle {
                                        radius: Theme.dp(3)
                                        color: clearLogButton.hovered ? Theme.debugBtnHover : Theme.white
                                        border.width: 1
                                        border.color: Theme.lightBorder
                                    }
                                    contentItem: Text {
                                        text: clearLogButton.text
                                        font: clearLogButton.font
                                        color: "#333"
                                        horizontalAlignment: Text.AlignHCenter
                                        verticalAlignment: Text.AlignVCenter
                                    }
                                    onClicked: MultiAgingBackend.clearAgingLog(devicePanel.deviceIndex)
                                }

                                SmallCheck {
                                    id: comLogCheck
                                    objectName: "comLogCheck"
                                    text: "Com"
                                    tickColor: "#FF9800"
                                    borderColor: Theme.lightBorder
                                    enabled: devicePanel.panelConnected
                                    onClicked: MultiAgingBackend.setDeviceComLogEnabled(devicePanel.deviceIndex, checked)
                                }

                                Rectangle { width: 1; height: Theme.dp(18); color: "#cccccc" }

                                Text {
                                    text: qsTr("次数")
                                    color: "#000000"
                                    font.pixelSize: Theme.sp(9)
                                    font.family: "Microsoft YaHei"
                                }

                                TextField {
                                    id: devRepeat
                                    objectName: "devRepeat"
                                    Layout.preferredWidth: Theme.dp(32)
                                    Layout.preferredHeight: Theme.dp(22)
                                    leftPadding: 1
                                    rightPadding: 1
                                    font.pixelSize: Theme.sp(9)
                                    horizontalAlignment: Text.AlignHCenter
                                    enabled: !devicePanel.panelRunning
                                    text: "10"
                                    onTextChanged: devicePanel.syncActionsToBackend()
                                }

                                SmallCheck {
                                    id: devInfinite
                                    objectName: "devInfinite"
                                    tickColor: Theme.buttonBlue
                                    borderColor: Theme.comboBorder
                                    enabled: !devicePanel.panelRunning
                                    onCheckedChanged: devicePanel.syncActionsToBackend()
                                }

                                Text {
                                    Layout.leftMargin: Theme.dp(-8)
                                    text: "∞"
                                    color: "#000000"
                                    font.pixelSize: Theme.sp(10)
                                    font.family: "Microsoft YaHei"
                                }

                                Text {
                                    objectName: "cycleLabel"
                                    visible: devicePanel.panelRunning || devicePanel.panelCount > 0
                                    text: qsTr("循环: %1").arg(devicePanel.panelCount)
                                    color: "#1565C0"
                                    font.pixelSize: Theme.sp(9)
                                    font.family: "Microsoft YaHei"
                                }

                                Item { Layout.fillWidth: true }
                            }

                            // ---- action row ----
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: Theme.dp(2)

                                Text {
                                    Layout.leftMargin: 0
                                    text: qsTr("动作") + "1"
                                    color: "#333"
                                    font.bold: true
                                    font.pixelSize: Theme.sp(8)
                                }
                                ActionCombo {
                                    id: devAction0
                                    objectName: "devAction0"
                                    onCurrentIndexChanged: devicePanel.syncActionsToBackend()
                                }
                                IntervalField {
                                    id: devInterval0
                                    objectName: "devInterval0"
                                    onTextChanged: devicePanel.syncActionsToBackend()
                                }
                                Text {
                                    text: "ms"
                                    color: "#666"
                                    font.pixelSize: Theme.sp(8)
                                }
                                Text {
                                    Layout.leftMargin: Theme.dp(4)
                                    text: qsTr("动作") + "2"
                                    color: "#333"
                                    font.bold: true
                                    font.pixelSize: Theme.sp(8)
                                }
                                ActionCombo {
                                    id: devAction1
                                    objectName: "devAction1"
                                    onCurrentIndexChanged: devicePanel.syncActionsToBackend()
                                }
                                IntervalField {
                                    id: devInterval1
                                    objectName: "devInterval1"
                                    onTextChanged: devicePanel.syncActionsToBackend()
                                }
                                Text {
                                    text: "ms"
                                    color: "#666"
                                    font.pixelSize: Theme.sp(8)
                                }
                                Text {
                                    Layout.leftMargin: Theme.dp(4)
                                    text: qsTr("动作") + "3"
                                    color: "#333"
                                    font.bold: true
                                    font.pixelSize: Theme.sp(8)
                                }
                                ActionCombo {
                                    id: devAction2
                                    objectName: "devAction2"
                                    onCurrentIndexChanged: devicePanel.syncActionsToBackend()
                                }
                                IntervalField {
                                    id: devInterval2
                                    objectName: "devInterval2"
                                    onTextChanged: devicePanel.syncActionsToBackend()
                                }
                                Text {
                                    text: "ms"
                                    color: "#666"
                                    font.pixelSize: Theme.sp(8)
                                }
                                Text {
                                    Layout.leftMargin: Theme.dp(4)
                                    text: qsTr("动作") + "4"
                                    color: "#333"
                                    font.bold: true
                                    font.pixelSize: Theme.sp(8)
                                }
                                ActionCombo {
                                    id: devAction3
                                    objectName: "devAction3"
                                    onCurrentIndexChanged: devicePanel.syncActionsToBackend()
                                }
                                IntervalField {
                                    id: devInterval3
                                    objectName: "devInterval3"
                                    onTextChanged: devicePanel.syncActionsToBackend()
                                }
                                Text {
                                    text: "ms"
                                    color: "#666"
                                    font.pixelSize: Theme.sp(8)
                                }
                                Text {
                                    objectName: "serialLabel"
                                    visible: devicePanel.panelConnected && devicePanel.panelC2SN !== ""
                                    leftPadding: Theme.dp(8)
                                    text: "SN:" + devicePanel.panelC2SN
                                    textFormat: Text.PlainText
                                    color: "#2E7D32"
                                    font.pixelSize: Theme.sp(8)
                                }
                                Item { Layout.fillWidth: true }
                            }

                            // ---- torque row ----
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: Theme.dp(2)
                                opacity: devMixCtrlMode.currentIndex === 1 || devMixCtrlMode.currentIndex === 2 ? 1.0 : 0.4
                                Text {
                                    Layout.alignment: Qt.AlignVCenter
                                    text: qsTr("力矩") + "(mA): "
                                    color: "#333"
                                    font.bold: true
                                    font.pixelSize: Theme.sp(9)
                                }
                                Flow {
                                    Layout.fillWidth: true
                                    spacing: Theme.dp(2)
                                    Repeater {
                                        id: torqueRepeater
                                        objectName: "torqueRepeater"
                                        model: devicePanel.jointCount
                                        delegate: Row {
                                            required property int index
                                            spacing: 1
                                            Text {
                                                anchors.verticalCenter: parent.verticalCenter
                                                text: (index + 1) + "#"
                                                color: "#555"
                                                font.pixelSize: Theme.sp(9)
                                            }
                                            TextField {
                                                id: mixTorqueField
                                                objectName: "mixTorqueField"
                                                property int jointIndex: index
                                                property int defaultTorque: devicePanel.mixTorqueDefault
                                                property bool ready: false
                                                width: Theme.dp(40)
                                                height: Theme.dp(22)
                                                leftPadding: 1
                                                rightPadding: 1
                                                font.pixelSize: Theme.sp(9)
                                                horizontalAlignment: Text.AlignHCenter
                                                maximumLength: 4
                                                validator: IntValidator { bottom: 0; top: devicePanel.mixTorqueMax }
                                                enabled: devMixCtrlMode.currentIndex === 1 || devMixCtrlMode.currentIndex === 2
                                                readOnly: devMixCtrlMode.currentIndex === 0

                                                function syncTorqueFromConfigured() {
                                                    var value = defaultTorque
                                                    var list = MultiAgingBackend.deviceConfiguredTorques(devicePanel.deviceIndex)
                                                    if (list && list.length > jointIndex)
                                                        value = list[jointIndex]
                                                    text = String(value)
                                                }
                                                function commitTorque() {
                                                    var v = root.leadingInt(text)
                                                    if (isNaN(v))
                                                        v = defaultTorque
                                                    v = Math.max(0, Math.min(devicePanel.mixTorqueMax, v))
                                                    text = String(v)
                                                    devicePanel.commitMixCtrlInputs()
                                                }
                                                Component.onCompleted: {
                                                    ready = true
                                                    syncTorqueFromConfigured()
                                                }
                                                onTextChanged: devicePanel.syncActionsToBackend()
                                                onAccepted: commitTorque()
                                                onActiveFocusChanged: if (!activeFocus && ready) commitTorque()
                                            }
                                        }
                                    }
                                }
                            }

                            // ---- velocity row ----
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: Theme.dp(2)
                                opacity: devMixCtrlMode.currentIndex === 2 ? 1.0 : 0.4
                                Text {
                                    Layout.alignment: Qt.AlignVCenter
                                    text: qsTr("速度") + "(rpm):"
                                    color: "#333"
                                    font.bold: true
                                    font.pixelSize: Theme.sp(9)
                                }
                                Flow {
                                    Layout.fillWidth: true
                                    spacing: Theme.dp(2)
                                    Repeater {
                                        id: velocityRepeater
                                        objectName: "velocityRepeater"
                                        model: devicePanel.jointCount
                                        delegate: Row {
                                            required property int index
                                            spacing: 1
                                            Text {
                                                anchors.verticalCenter: parent.verticalCenter
                                                text: (index + 1) + "#"
                                                color: "#555"
                                                font.pixelSize: Theme.sp(9)
                                            }
                                            TextField {
                                                id: mixVeloField
                                                objectName: "mixVeloField"
                                                property int jointIndex: index
                                                property int defaultVelocity: 8000
                                                property bool ready: false
                                                width: Theme.dp(40)
                                                height: Theme.dp(22)
                                                leftPadding: 1
                                                rightPadding: 1
                                                font.pixelSize: Theme.sp(9)
                                                horizontalAlignment: Text.AlignHCenter
                                                enabled: devMixCtrlMode.currentIndex === 2
                                                readOnly: devMixCtrlMode.currentIndex !== 2

                                                function syncVelocityFromConfigured() {
                                                    var value = defaultVelocity
                                                    var list = MultiAgingBackend.deviceConfiguredVelocities(devicePanel.deviceIndex)
                                                    if (list && list.length > jointIndex)
                                                        value = list[jointIndex]
                                                    text = String(value)
                                                }
                                                function commitVelocity() {
                                                    var v = root.leadingInt(text)
                                                    if (isNaN(v))
                                                        v = defaultVelocity
                                                    v = Math.max(0, Math.min(32767, v))
                                                    text = String(v)
                                                    devicePanel.commitMixCtrlInputs()
                                                }
                                                Component.onCompleted: {
                                                    ready = true
                                                    syncVelocityFromConfigured()
                                                }
                                                onTextChanged: devicePanel.syncActionsToBackend()
                                                onAccepted: commitVelocity()
                                                onActiveFocusChanged: if (!activeFocus && ready) commitVelocity()
                                            }
                                        }
                                    }
                                }
                            }

                            // ---- recording row ----
                            RowLayout {
                                Layout.fillWidth: true
                                Layout.preferredHeight: Theme.dp(18)
                                spacing: Theme.dp(2)
                                MonitorSwitch {
                                    id: devCsvLog
                                    objectName: "devCsvLog"
                                    label: qsTr("数据记录")
                                    fillColor: Theme.buttonBlue
                                    onCheckedChanged: devicePanel.syncActionsToBackend()
                                }
                                Text {
                                    visible: devCsvLog.checked
                                    text: "Data path: "
                                    color: "#666"
                                    font.pixelSize: Theme.sp(9)
                                    font.family: "Microsoft YaHei"
                                }
                                Text {
                                    objectName: "csvPathLabel"
                                    visible: devCsvLog.checked
                                    Layout.fillWidth: true
                                    text: devicePanel.panelCsvPath !== "" ? devicePanel.panelCsvPath : qsTr("等待测试开始...")
                                    // A file that could not be written is not shown as a good one.
                                    color: devicePanel.panelCsvPath === "" ? "#999"
                                           : (devicePanel.panelCsvFailed ? "#C62828" : "#1565C0")
                                    font.family: "Consolas"
                                    font.pixelSize: Theme.sp(9)
                                    elide: Text.ElideMiddle
                                    textFormat: Text.PlainText
                                }
                                Item { Layout.fillWidth: !devCsvLog.checked }
                            }

                            // ---- tactile row ----
                            RowLayout {
                                Layout.fillWidth: true
                                Layout.preferredHeight: Theme.dp(24)
                                spacing: Theme.dp(2)
                                MonitorSwitch {
                                    id: devTactile
                                    objectName: "devTactile"
                                    label: qsTr("触觉")
                                    fillColor: "#AB47BC"
                                    checked: true
                                    onCheckedChanged: devicePanel.syncActionsToBackend()
                                }
                                Repeater {
                                    objectName: "tactileBlocks"
                                    model: devTactile.checked ? devicePanel.tactileRegions(devicePanel.cfgProductIndex) : []
                                    delegate: Rectangle {
                                        required property var modelData
                                        objectName: "tactileBlock_" + modelData.key
                                        readonly property string valueText: modelData.title + " " + devicePanel.tactileMax(modelData.key)
                                        Layout.fillWidth: true
                                        Layout.preferredWidth: 1
                                        Layout.preferredHeight: Theme.dp(22)
                                        radius: Theme.dp(3)
                                        color: "#2E8CF0"
                                        border.width: 1
                                        border.color: "#44000000"
                                        Text {
                                            anchors.centerIn: parent
                                            text: parent.valueText
                                            color: "white"
                                            font.bold: true
                                            font.pixelSize: Theme.sp(9)
                                        }
                                    }
                                }
                                Item { Layout.fillWidth: true; visible: !devTactile.checked || devicePanel.tactileRegions(devicePanel.cfgProductIndex).length === 0 }
                            }

                            // ---- temperature, current and error rows ----
                            MonitorRow {
                                id: devTempEnabled
                                Layout.fillWidth: true
                                switchId: "devTempEnabled"
                                label: qsTr("温度")
                                fillColor: "#FF9800"
                                alwaysOn: true
                                values: devicePanel.temperatureValues
                                jointCount: devicePanel.jointCount
                            }
                            MonitorRow {
                                id: devCurrentEnabled
                                Layout.fillWidth: true
                                switchId: "devCurrentEnabled"
                                label: qsTr("电流")
                                fillColor: "#4CAF50"
                                values: devicePanel.currentValues
                                jointCount: devicePanel.jointCount
                                onCheckedChanged: devicePanel.syncActionsToBackend()
                            }
                            MonitorRow {
                                id: devErrorEnabled
                                Layout.fillWidth: true
                                switchId: "devErrorEnabled"
                                label: qsTr("错误")
                                fillColor: "#E53935"
                                values: devicePanel.errorValues
                                jointCount: devicePanel.jointCount
                                onCheckedChanged: devicePanel.syncActionsToBackend()
                            }

                            // ---- device log ----
                            // The view follows the newest line
                            // (such as the end of a run) while it shows the
                            // end, and otherwise stays where the operator
                            // scrolled to read.
                            LogLinesView {
                                id: deviceLogView
                                objectName: "deviceLogView"
                                Layout.fillWidth: true
                                Layout.preferredHeight: Theme.dp(160)
                                follow: LogLinesView.Follow.WhileAtEnd
                                model: MultiAgingBackend.deviceLogLines(devicePanel.deviceIndex)
                                padding: Theme.dp(4)
                                color: "#f9f9f9"
                                border.width: 1
                                border.color: Theme.lightBorder
                                radius: Theme.dp(3)
                                font.family: "Consolas"
                                font.pixelSize: Theme.sp(10)
                                textColor: Theme.panelText
                                wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                            }
                        }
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
