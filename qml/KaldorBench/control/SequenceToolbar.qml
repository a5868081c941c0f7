import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// The sequence tab's toolbar: the repeat count or endless loop, the player's
// play and stop, and the import, export and clearing of the sequence (the
// panel holds their dialogs). It scrolls sideways where the panel is
// narrower than it, under a bar that stays in sight.
Flickable {
    id: toolbar

    required property ControlPanelBackend backend
    // The action panel: the focus it takes from its text fields.
    required property Item panel

    // The buttons whose dialogs the panel holds were pressed.
    signal importRequested()
    signal exportRequested()
    signal clearRequested()

    objectName: "seqToolbarFlick"
    clip: true
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    contentWidth: seqControlsRow.width
    contentHeight: height
    readonly property bool overflowing: seqControlsRow.implicitWidth > width + 0.5
    ScrollBar.horizontal: ScrollBar {
        id: seqToolbarBar
        policy: toolbar.overflowing ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }

    RowLayout {
        id: seqControlsRow
        objectName: "seqControlsRow"
        width: Math.max(toolbar.width, implicitWidth)
        height: toolbar.height - (toolbar.overflowing ? seqToolbarBar.height : 0)
        spacing: Theme.dp(6)
        Text {
            text: qsTr("次数:")
            color: Theme.textPrimary
            font.pixelSize: Theme.dp(10)
            font.family: Theme.fontFamily
        }
        TextField {
            id: seqRepeatField
            objectName: "seqRepeatField"
            Layout.preferredWidth: Theme.dp(40)
            Layout.preferredHeight: Theme.dp(22)
            text: "1"
            font.pixelSize: Theme.dp(10)
            font.family: Theme.fontFamily
            horizontalAlignment: TextInput.AlignHCenter
            verticalAlignment: TextInput.AlignVCenter
            validator: IntValidator { bottom: 1; top: 9999 }
            enabled: !seqLoopCheck.checked
            color: enabled ? Theme.textPrimary : Theme.textDisabled
            background: Rectangle {
                color: Theme.elevated
                radius: Theme.dp(3)
                border.width: 1
                border.color: seqRepeatField.activeFocus ? Theme.accentHover : Theme.border
            }
        }
        CheckBox {
            id: seqLoopCheck
            objectName: "seqLoopCheck"
            implicitWidth: Theme.dp(18)
            implicitHeight: Theme.dp(18)
            padding: 0
            indicator: Rectangle {
                width: Theme.dp(16)
                height: Theme.dp(16)
                x: (seqLoopCheck.width - width) / 2
                y: (seqLoopCheck.height - height) / 2
                radius: Theme.dp(3)
                color: seqLoopCheck.checked ? Theme.accent : Theme.elevated
                border.width: 1
                border.color: seqLoopCheck.checked ? Theme.accentHover : Theme.border
                Text {
                    anchors.centerIn: parent
                    visible: seqLoopCheck.checked
                    text: "\u2713"
                    color: Theme.textOnAccent
                    font.pixelSize: Theme.dp(11)
                    font.bold: true
                }
            }
            contentItem: Item {}
        }
        Text {
            text: qsTr("∞")
            color: Theme.textPrimary
            font.pixelSize: Theme.dp(10)
            font.family: Theme.fontFamily
        }
        UserButton {
            objectName: "seqPlayButton"
            readonly property bool running: toolbar.backend !== null && toolbar.backend.seqPlayerRunning
            // While the start waits for the hand's gesture positions the
            // button is busy: a second press would be lost.
            readonly property bool starting: toolbar.backend !== null && toolbar.backend.seqPlayerStarting
            enabled: !starting
            text: running ? qsTr("停止") : starting ? qsTr("播放") + "\u2026" : qsTr("播放")
            variant: running ? "danger" : "success"
            onClicked: {
                toolbar.panel.clearTextInputFocus()
                if (!toolbar.backend)
                    return
                const count = parseInt(seqRepeatField.text) || 1
                toolbar.backend.seqTogglePlay(count, seqLoopCheck.checked)
            }
        }
        UserButton {
            objectName: "seqImportButton"
            text: qsTr("导入")
            onClicked: toolbar.importRequested()
        }
        UserButton {
            objectName: "seqExportButton"
            text: qsTr("导出")
            onClicked: toolbar.exportRequested()
        }
        UserButton {
            objectName: "seqClearButton"
            text: qsTr("清空")
            variant: "danger"
            onClicked: toolbar.clearRequested()
        }
        Item { Layout.fillWidth: true }
    }
}
