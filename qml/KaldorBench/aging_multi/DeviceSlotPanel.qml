import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// The card of one device slot of the multi-device aging page: the slot's link
// and run controls, its actions, the mixed control's torques and speeds, what
// it records and monitors, and its log. The card hears every backend signal
// and keeps those of its own slot; each control change sends the card's whole
// configuration to the slot.
Rectangle {
    id: devicePanel
    objectName: "devicePanel" + deviceIndex

    required property int index
    // The product the page's bar chose for every slot.
    property int globalProductIndex: 0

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
    property int cfgProductIndex: globalProductIndex
    readonly property int mixTorqueMax: MultiAgingBackend.mixCtrlTorqueMaxForProductIndex(cfgProductIndex)
    readonly property int mixTorqueDefault: MultiAgingBackend.mixCtrlTorqueDefaultForProductIndex(cfgProductIndex)
    readonly property int jointCount: MultiAgingBackend.jointCountForProductIndex(globalProductIndex)

    // In whole pixels, so that the panel's layer's texels meet the screen's.
    height: Math.ceil(Math.max(Theme.dp(380), panelColumn.implicitHeight + 8))
    radius: Theme.dp(6)
    color: Theme.white
    border.color: panelConnected ? Theme.statusConnected : Theme.lightBorder
    border.width: panelConnected ? 2 : 1
    // On OpenGL each frame draws the whole window again, and where the
    // processor draws it (no GPU) that is most of what a running page costs.
    // A panel drawn into a texture of its own is drawn again only when
    // something in it changed; the frame takes the other panels as they
    // were. The software scene graph repaints only what changed anyway.
    layer.enabled: drawn && GraphicsInfo.api !== GraphicsInfo.Software

    // Whether any of the panel lies in the page's viewport; the page sets
    // it from where it has scrolled to.
    property bool inView: true
    // A panel wholly out of view is not drawn and its layer not rendered,
    // while its slot, its readings and its texts go on as before: scrolled
    // back it shows what it holds at once. It stays visible for the
    // keyboard (its fields keep their place in the tab order), and one
    // that holds the focus is drawn wherever it is.
    readonly property bool holdsFocus: {
        for (var item = Window.activeFocusItem; item; item = item.parent) {
            if (item === devicePanel)
                return true
        }
        return false
    }
    readonly property bool drawn: inView || holdsFocus
    opacity: drawn ? 1 : 0

    function commitMixCtrlInputs() {
        if (controlRow.mixCtrlMode === 0)
            return
        MultiAgingBackend.applyDeviceMixCtrlInputs(deviceIndex, torqueRow.values(), velocityRow.values())
    }

    function resetMixCtrlToDefaults() {
        torqueRow.resetFields()
        velocityRow.resetFields()
        syncActionsToBackend()
        if (panelRunning)
            commitMixCtrlInputs()
    }

    function repeatValue() {
        var v = AgingNumbers.leadingInt(controlRow.repeatText)
        return isNaN(v) || v === 0 ? 10 : v
    }

    // While the joint rows are being built, a field that is not there yet
    // would send its default over the value the slot holds for it; the last
    // field to arrive sends the whole lists.
    function syncActionsToBackend() {
        if (!panelComplete || !torqueRow.fieldsReady() || !velocityRow.fieldsReady())
            return
        MultiAgingBackend.setDeviceActions(deviceIndex, actionRow.actionTexts(), actionRow.intervalValues(), repeatValue(),
                                           controlRow.infinite, controlRow.mixCtrlMode,
                                           recordingRow.checked, tactileRow.checked,
                                           devCurrentEnabled.checked, devErrorEnabled.checked,
                                           torqueRow.values(), velocityRow.values())
    }

    function startOrStop() {
        syncActionsToBackend()
        commitMixCtrlInputs()
        MultiAgingBackend.startStopAging(deviceIndex, actionRow.actionTexts(), actionRow.intervalValues(), repeatValue(),
                                         controlRow.infinite, controlRow.mixCtrlMode,
                                         recordingRow.checked, tactileRow.checked,
                                         devCurrentEnabled.checked, devErrorEnabled.checked,
                                         torqueRow.values(), velocityRow.values())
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

        SlotControlRow {
            id: controlRow
            deviceIndex: devicePanel.deviceIndex
            productIndex: devicePanel.cfgProductIndex
            connected: devicePanel.panelConnected
            running: devicePanel.panelRunning
            cycles: devicePanel.panelCount
            // The fields a mode does not use go back to their defaults.
            onMixCtrlModeChanged: {
                if (mixCtrlMode === 0)
                    torqueRow.resetFields()
                if (mixCtrlMode !== 2)
                    velocityRow.resetFields()
                devicePanel.syncActionsToBackend()
            }
            onRepeatTextChanged: devicePanel.syncActionsToBackend()
            onInfiniteChanged: devicePanel.syncActionsToBackend()
            onStartStopClicked: devicePanel.startOrStop()
        }

        SlotActionRow {
            id: actionRow
            connected: devicePanel.panelConnected
            serialNumber: devicePanel.panelC2SN
            onEdited: devicePanel.syncActionsToBackend()
        }

        SlotJointRow {
            id: torqueRow
            caption: qsTr("力矩") + "(mA): "
            repeaterName: "torqueRepeater"
            fieldName: "mixTorqueField"
            jointCount: devicePanel.jointCount
            fallback: devicePanel.mixTorqueDefault
            maximum: devicePanel.mixTorqueMax
            maximumLength: 4
            validator: IntValidator { bottom: 0; top: devicePanel.mixTorqueMax }
            active: controlRow.mixCtrlMode === 1 || controlRow.mixCtrlMode === 2
            readOnly: controlRow.mixCtrlMode === 0
            configuredValues: () => MultiAgingBackend.deviceConfiguredTorques(devicePanel.deviceIndex)
            onEdited: devicePanel.syncActionsToBackend()
            onCommitted: devicePanel.commitMixCtrlInputs()
        }

        SlotJointRow {
            id: velocityRow
            caption: qsTr("速度") + "(rpm):"
            repeaterName: "velocityRepeater"
            fieldName: "mixVeloField"
            jointCount: devicePanel.jointCount
            fallback: 8000
            maximum: 32767
            active: controlRow.mixCtrlMode === 2
            readOnly: controlRow.mixCtrlMode !== 2
            configuredValues: () => MultiAgingBackend.deviceConfiguredVelocities(devicePanel.deviceIndex)
            onEdited: devicePanel.syncActionsToBackend()
            onCommitted: devicePanel.commitMixCtrlInputs()
        }

        SlotRecordingRow {
            id: recordingRow
            csvPath: devicePanel.panelCsvPath
            csvFailed: devicePanel.panelCsvFailed
            onCheckedChanged: devicePanel.syncActionsToBackend()
        }

        SlotTactileRow {
            id: tactileRow
            productIndex: devicePanel.cfgProductIndex
            values: devicePanel.tactileValues
            onCheckedChanged: devicePanel.syncActionsToBackend()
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
