import QtQuick
import KaldorBench

// A tile of the presets tab: the preset's icon and name; a click selects the
// preset and applies it.
Rectangle {
    id: tile

    required property int index
    required property var modelData
    required property ControlPanelBackend backend
    // The action panel: takes the focus from its text fields.
    required property Item panel

    objectName: "presetTile" + index
    readonly property bool selected: tile.backend !== null && tile.backend.selectedBuiltinPresetIndex === index
    width: Theme.dp(72)
    height: Theme.dp(72)
    radius: Theme.dp(8)
    color: selected ? Theme.accent : Theme.elevated
    border.color: selected || tileArea.containsMouse ? Theme.accentHover : Theme.border
    border.width: selected ? 2 : 1

    Column {
        anchors.centerIn: parent
        width: tile.width - Theme.dp(8)
        spacing: Theme.dp(2)
        Text {
            objectName: "presetIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            text: tile.modelData && tile.modelData.icon ? tile.modelData.icon : ""
            visible: text !== ""
            font.pixelSize: Theme.dp(10)
            color: tile.selected ? Theme.textOnAccent : Theme.textPrimary
        }
        // A longer name (an English one) takes a second line.
        Text {
            objectName: "presetName"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: tile.modelData && tile.modelData.name ? tile.modelData.name : ""
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: Theme.dp(10)
            font.weight: Theme.weightMedium
            font.family: Theme.fontFamily
            color: tile.selected ? Theme.textOnAccent : Theme.textPrimary
        }
    }
    MouseArea {
        id: tileArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            tile.panel.clearTextInputFocus()
            if (!tile.backend)
                return
            tile.backend.selectedBuiltinPresetIndex = tile.index
            tile.backend.applyBuiltinPreset(tile.index)
        }
    }
}
