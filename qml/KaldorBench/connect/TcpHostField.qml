import QtQuick
import QtQuick.Controls.Basic
import KaldorBench

// Host field of a ConnectionBackend's ZLGCAN link over TCP: shows the host,
// the default host as placeholder, and writes every change back. The
// connection bar and the connection panel both use it; they set only size,
// font and padding.
TextField {
    id: field

    property ConnectionBackend backend: null
    property int boxHeight: Theme.dp(24)
    property int boxRadius: Theme.dp(4)

    objectName: "hostField"
    implicitHeight: field.boxHeight
    verticalAlignment: TextInput.AlignVCenter
    color: Theme.comboText
    placeholderText: field.backend ? field.backend.defaultZlgCanTcpHost : ""
    text: field.backend ? field.backend.zlgCanTcpHost : ""
    onTextChanged: {
        if (field.backend)
            field.backend.zlgCanTcpHost = text
    }
    background: Rectangle {
        implicitHeight: field.boxHeight
        color: Theme.comboBg
        border.width: 1
        border.color: Theme.comboBorder
        radius: field.boxRadius
    }
}
