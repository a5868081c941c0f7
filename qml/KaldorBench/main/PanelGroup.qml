import QtQuick
import QtQuick.Controls.Basic
import KaldorBench

// A group box of the engineering main page's side panel: a light frame under
// a plain title.
GroupBox {
    id: group
    padding: 8
    topPadding: 28
    background: Rectangle {
        y: group.topPadding - group.bottomPadding
        width: group.width
        height: group.height - 20
        color: Theme.panelBorder
        border.width: 1
        border.color: Theme.lightBorder
        radius: Theme.dp(4)
    }
    label: Label {
        x: 8
        text: group.title
        color: Theme.panelText
        font.pixelSize: Theme.dp(13)
    }
}
