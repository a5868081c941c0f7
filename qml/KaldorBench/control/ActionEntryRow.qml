import QtQuick
import QtQuick.Controls.Basic
import KaldorBench

// One row of the configured actions: its number, the action, the interval
// after it, and (from the fifth row on) its remove button. The row shows the
// backend's entry and writes back what the user picks or types.
Row {
    id: group

    required property int index
    required property ControlPanelBackend backend
    // The action panel: its display names, and the focus it takes from its
    // text fields.
    required property Item panel

    objectName: "entryRow" + index
    spacing: Theme.dp(4)
    property bool filling: false

    function entry() {
        const list = group.backend ? group.backend.actionEntries : []
        return index < list.length ? list[index] : null
    }
    function readInterval() {
        const v = parseInt(actInterval.text)
        return (isNaN(v) || v === 0) ? 1000 : v
    }
    function commit(name) {
        if (filling || !group.backend || index >= group.backend.actionEntries.length)
            return
        group.backend.setActionEntry(index, name, readInterval())
    }
    function syncFromBackend() {
        if (!group.backend || !entry())
            return
        filling = true
        const names = group.backend.actionNames
        const name = entry().name || ""
        let pos = names.indexOf(name === "" || name === "None" ? "None" : name)
        if (pos < 0)
            pos = names.indexOf("None")
        if (pos < 0 && names.length > 0)
            pos = 0
        if (pos >= 0)
            actCombo.currentIndex = pos
        if (!actInterval.activeFocus)
            actInterval.text = String(entry().interval !== undefined ? entry().interval : 1000)
        filling = false
    }
    Component.onCompleted: syncFromBackend()
    onIndexChanged: syncFromBackend()
    Connections {
        target: group.backend
        function onActionEntriesChanged() { group.syncFromBackend() }
        function onActionNamesChanged() { Qt.callLater(group.syncFromBackend) }
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: "#" + (group.index + 1)
        color: Theme.textSecondary
        font.pixelSize: Theme.dp(10)
        font.family: Theme.fontFamily
    }
    DarkCombo {
        id: actCombo
        objectName: "actCombo"
        width: Theme.dp(78)
        height: Theme.dp(20)
        implicitHeight: Theme.dp(20)
        topPadding: 0
        bottomPadding: 0
        font.pixelSize: Theme.dp(10)
        model: group.backend ? group.backend.actionNames : []
        allZeroDisplayName: group.panel.actionDisplayName("AllZero")
        minimumPopupWidth: Theme.dp(64)
        expandPopupToContent: true
        onActivated: index => group.commit(textAt(index))
    }
    TextField {
        id: actInterval
        objectName: "actInterval"
        width: Theme.dp(52)
        height: Theme.dp(20)
        topPadding: 0
        bottomPadding: 0
        horizontalAlignment: TextInput.AlignHCenter
        verticalAlignment: TextInput.AlignVCenter
        font.pixelSize: Theme.dp(10)
        font.family: Theme.fontFamily
        color: Theme.textPrimary
        maximumLength: 6
        background: Rectangle {
            color: Theme.elevated
            radius: Theme.dp(4)
            border.width: 1
            border.color: actInterval.activeFocus ? Theme.accentHover : Theme.border
        }
        onAccepted: group.commit(actCombo.currentText)
        onEditingFinished: group.commit(actCombo.currentText)
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: "ms"
        color: Theme.textSecondary
        font.pixelSize: Theme.dp(10)
        font.family: Theme.fontFamily
    }
    Rectangle {
        objectName: "removeDot"
        visible: group.index >= 4
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.dp(16)
        height: Theme.dp(16)
        radius: Theme.dp(8)
        color: removeArea.containsMouse ? Theme.statusError : Theme.elevated
        Text {
            anchors.centerIn: parent
            text: "\u00D7"
            color: Theme.white
            font.pixelSize: Theme.dp(9)
            font.weight: Theme.weightMedium
        }
        MouseArea {
            id: removeArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                group.panel.clearTextInputFocus()
                if (group.backend)
                    group.backend.removeActionEntry(group.index)
            }
        }
    }
}
