import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// The actions a slot's run steps through, each with its wait, and the serial
// number of the hand once it is connected.
RowLayout {
    id: actionRow
    property bool connected: false
    property string serialNumber: ""

    // An action or a wait was changed.
    signal edited()

    function actionTexts() {
        return [step1.actionText, step2.actionText, step3.actionText, step4.actionText]
    }

    // The waits in ms; a wait that reads no number, or 0, is 1000.
    function intervalValues() {
        return [step1.intervalText, step2.intervalText, step3.intervalText, step4.intervalText].map(text => {
            var v = AgingNumbers.leadingInt(text)
            return isNaN(v) || v === 0 ? 1000 : v
        })
    }

    Layout.fillWidth: true
    spacing: Theme.dp(2)

    // The steps keep their width; the serial number takes what is left.
    RowLayout {
        spacing: actionRow.spacing
        ActionStep { id: step1; number: 1; onEdited: actionRow.edited() }
        ActionStep { id: step2; number: 2; Layout.leftMargin: Theme.dp(4); onEdited: actionRow.edited() }
        ActionStep { id: step3; number: 3; Layout.leftMargin: Theme.dp(4); onEdited: actionRow.edited() }
        ActionStep { id: step4; number: 4; Layout.leftMargin: Theme.dp(4); onEdited: actionRow.edited() }
    }
    Text {
        id: serialLabel
        objectName: "serialLabel"
        visible: actionRow.connected && actionRow.serialNumber !== ""
        // Where the row is short of room the number gives way in its middle,
        // keeping its start and its distinguishing end; hovering shows it whole.
        Layout.fillWidth: true
        Layout.minimumWidth: Theme.dp(48)
        elide: Text.ElideMiddle
        leftPadding: Theme.dp(8)
        text: "SN:" + actionRow.serialNumber
        textFormat: Text.PlainText
        color: "#2E7D32"
        font.pixelSize: Theme.sp(8)
        HoverHandler { id: serialHover }
        ToolTip.visible: serialHover.hovered && serialLabel.truncated
        ToolTip.text: serialLabel.text
    }
    Item { Layout.fillWidth: true; visible: !serialLabel.visible }
}
