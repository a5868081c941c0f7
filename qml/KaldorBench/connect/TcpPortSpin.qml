import QtQuick
import QtQuick.Controls.Basic
import KaldorBench

// Port box of a ConnectionBackend's ZLGCAN link over TCP, 1 to 65535, typed
// or set; every change is written back. Shared by the connection bar and the
// connection panel.
SpinBox {
    id: spin

    property ConnectionBackend backend: null
    property int boxHeight: Theme.dp(24)
    property int boxRadius: Theme.dp(4)

    objectName: "portSpin"
    implicitHeight: spin.boxHeight
    from: 1
    to: 65535
    editable: true
    value: spin.backend ? spin.backend.zlgCanTcpPort : 8000
    onValueChanged: {
        if (spin.backend)
            spin.backend.zlgCanTcpPort = value
    }
    contentItem: TextInput {
        text: spin.textFromValue(spin.value, spin.locale)
        font: spin.font
        color: Theme.comboText
        horizontalAlignment: Qt.AlignHCenter
        verticalAlignment: Qt.AlignVCenter
        readOnly: !spin.editable
        validator: spin.validator
        inputMethodHints: Qt.ImhFormattedNumbersOnly
    }
    up.indicator: Rectangle { implicitWidth: 0; implicitHeight: 0 }
    down.indicator: Rectangle { implicitWidth: 0; implicitHeight: 0 }
    background: Rectangle {
        implicitHeight: spin.boxHeight
        color: Theme.comboBg
        border.width: 1
        border.color: Theme.comboBorder
        radius: spin.boxRadius
    }
}
