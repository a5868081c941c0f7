import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// The top row of a slot card: the slot's number and lamp, how its hand is
// reached (side, link kind and the kind's settings), the mixed control mode,
// connect, start and the log buttons, and the repeat count of a run. Where
// the panel is too narrow for both halves on one line (longer captions, as in
// English), the run controls go on to a second line.
Flow {
    id: controlRow

    property int deviceIndex: 0
    property int productIndex: 0
    property bool connected: false
    property bool running: false
    property int cycles: 0

    // The run options the card sends with its actions.
    property alias mixCtrlMode: devMixCtrlMode.currentIndex
    property alias repeatText: devRepeat.text
    property alias infinite: devInfinite.checked

    // How the slot's hand is reached, as chosen in this row.
    property int cfgHandIndex: 0
    property int cfgConnTypeIndex: 0
    property string cfgPortName: ""
    property int cfgBaudIndex: 0
    property int cfgCanIndex: 0
    property int cfgCanChannel: 0
    property string cfgZlgHost: MultiAgingBackend.defaultZlgCanTcpHost
    property string cfgZlgPort: "4001"
    readonly property int paramsType: MultiAgingBackend.paramsTypeForConnection(productIndex, cfgConnTypeIndex)

    signal startStopClicked()

    // The widest mode's text with the combo's row padding; the count and the
    // font are passed so that a binding follows them.
    function modeWidth(count, font) {
        return devMixCtrlMode.popupContentWidth()
    }

    Layout.fillWidth: true
    spacing: Theme.dp(4)

    RowLayout {
        spacing: controlRow.spacing

        Text {
            text: qsTr("#%1").arg(controlRow.deviceIndex + 1)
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
            color: controlRow.connected ? Theme.statusConnected : "#cccccc"
        }

        ComboBox {
            id: devHand
            objectName: "devHand"
            Layout.preferredWidth: Theme.dp(36)
            Layout.preferredHeight: Theme.dp(22)
            leftPadding: 1
            rightPadding: 1
            font.pixelSize: Theme.sp(9)
            enabled: !controlRow.connected
            model: [qsTr("右"), qsTr("左")]
            onCurrentIndexChanged: controlRow.cfgHandIndex = currentIndex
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
            enabled: !controlRow.connected
            model: MultiAgingBackend.connectionTypeNamesForProduct(controlRow.productIndex)
            onCurrentIndexChanged: controlRow.cfgConnTypeIndex = currentIndex
            indicator: SmallArrow { target: devConnType }
        }

        DarkCombo {
            id: devCanIndex
            objectName: "devCanIndex"
            visible: controlRow.paramsType === 0
            Layout.minimumWidth: Theme.dp(58)
            Layout.preferredHeight: Theme.dp(22)
            leftPadding: 1
            rightPadding: 1
            fontPixelSize: Theme.sp(9)
            enabled: !controlRow.connected
            model: {
                var items = []
                for (var i = 0; i < 16; ++i)
                    items.push("CAN " + i)
                return items
            }
            onCurrentIndexChanged: controlRow.cfgCanIndex = currentIndex
        }

        DarkCombo {
            id: devCanChannel
            objectName: "devCanChannel"
            visible: controlRow.paramsType === 0
            Layout.minimumWidth: Theme.dp(48)
            Layout.preferredHeight: Theme.dp(22)
            leftPadding: 1
            rightPadding: 1
            fontPixelSize: Theme.sp(9)
            enabled: !controlRow.connected
            model: ["CH 0", "CH 1"]
            onCurrentIndexChanged: controlRow.cfgCanChannel = currentIndex
        }

        EditablePortCombo {
            id: devPort
            objectName: "devPort"
            visible: controlRow.paramsType === 1 || controlRow.paramsType === 2
            Layout.preferredWidth: Theme.dp(90)
            Layout.preferredHeight: Theme.dp(22)
            leftPadding: 1
            rightPadding: 1
            font.pixelSize: Theme.sp(9)
            enabled: !controlRow.connected
            model: MultiAgingBackend.usbPortNames
            onEditTextChanged: controlRow.cfgPortName = editText
            onCurrentIndexChanged: controlRow.cfgPortName = editText !== "" ? editText : currentText
            Component.onCompleted: controlRow.cfgPortName = editText !== "" ? editText : (currentText || "")
        }

        DarkCombo {
            id: devBaud
            objectName: "devBaud"
            visible: controlRow.paramsType === 1 || controlRow.paramsType === 2
            Layout.minimumWidth: Theme.dp(65)
            Layout.preferredHeight: Theme.dp(22)
            leftPadding: 1
            rightPadding: 1
            fontPixelSize: Theme.sp(9)
            enabled: !controlRow.connected
            model: ["460800", "115200", "921600"]
            onCurrentIndexChanged: controlRow.cfgBaudIndex = currentIndex
        }

        DarkTextField {
            id: devZlgHost
            objectName: "devZlgHost"
            visible: controlRow.paramsType === 3
            Layout.preferredWidth: Theme.dp(85)
            enabled: !controlRow.connected
            text: MultiAgingBackend.defaultZlgCanTcpHost
            onTextChanged: controlRow.cfgZlgHost = text
        }

        DarkTextField {
            id: devZlgPort
            objectName: "devZlgPort"
            visible: controlRow.paramsType === 3
            Layout.preferredWidth: Theme.dp(40)
            horizontalAlignment: Text.AlignHCenter
            enabled: !controlRow.connected
            text: "4001"
            onTextChanged: controlRow.cfgZlgPort = text
        }

        // ---- run controls ----
        DarkCombo {
            id: devMixCtrlMode
            objectName: "devMixCtrlMode"
            visible: MultiAgingBackend.mixCtrlModeSupportedForProduct(controlRow.productIndex)
            // Wide enough for its longest mode beside its arrow.
            Layout.minimumWidth: Math.max(Theme.dp(110), controlRow.modeWidth(count, font) + indicator.width)
            Layout.preferredHeight: Theme.dp(22)
            leftPadding: 1
            rightPadding: 1
            fontPixelSize: Theme.sp(9)
            enabled: !controlRow.running
            model: MultiAgingBackend.mixCtrlModeOptionsForProduct(controlRow.productIndex)
        }
    }

    RowLayout {
        spacing: controlRow.spacing

        Rectangle { width: 1; height: Theme.dp(18); color: "#cccccc" }

        SlotButton {
            id: connectButton
            objectName: "connectButton"
            Layout.preferredWidth: Theme.dp(48)
            text: controlRow.connected ? qsTr("断开") : qsTr("连接")
            fillColor: controlRow.connected ? (connectButton.pressed ? "#C62828" : "#EF5350")
                                            : (connectButton.pressed ? "#2E7D32" : "#66BB6A")
            onClicked: {
                if (controlRow.connected)
                    MultiAgingBackend.disconnectDevice(controlRow.deviceIndex)
                else
                    MultiAgingBackend.connectDevice(controlRow.deviceIndex, controlRow.productIndex,
                                                    controlRow.cfgHandIndex, controlRow.cfgConnTypeIndex,
                                                    controlRow.cfgPortName, controlRow.cfgBaudIndex,
                                                    controlRow.cfgCanIndex, controlRow.cfgCanChannel)
            }
        }

        SlotButton {
            id: startButton
            objectName: "startButton"
            Layout.preferredWidth: Theme.dp(60)
            enabled: controlRow.connected
            text: controlRow.running ? qsTr("停止") : qsTr("开始测试")
            fillColor: !startButton.enabled ? Theme.disabledBg
                     : controlRow.running ? (startButton.pressed ? "#C62828" : "#EF5350")
                     : (startButton.pressed ? "#1565C0" : "#1E88E5")
            textColor: startButton.enabled ? Theme.white : Theme.disabledText
            onClicked: controlRow.startStopClicked()
        }

        SlotButton {
            id: clearLogButton
            objectName: "clearLogButton"
            Layout.preferredWidth: Theme.dp(48)
            text: qsTr("清日志")
            fillColor: clearLogButton.hovered ? Theme.debugBtnHover : Theme.white
            textColor: "#333"
            framed: true
            onClicked: MultiAgingBackend.clearAgingLog(controlRow.deviceIndex)
        }

        SmallCheck {
            id: comLogCheck
            objectName: "comLogCheck"
            text: "Com"
            tickColor: "#FF9800"
            borderColor: Theme.lightBorder
            enabled: controlRow.connected
            onClicked: MultiAgingBackend.setDeviceComLogEnabled(controlRow.deviceIndex, checked)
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
            enabled: !controlRow.running
            text: "10"
        }

        SmallCheck {
            id: devInfinite
            objectName: "devInfinite"
            tickColor: Theme.buttonBlue
            borderColor: Theme.comboBorder
            enabled: !controlRow.running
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
            visible: controlRow.running || controlRow.cycles > 0
            text: qsTr("循环: %1").arg(controlRow.cycles)
            color: "#1565C0"
            font.pixelSize: Theme.sp(9)
            font.family: "Microsoft YaHei"
        }

    }
}
