import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// The dialog that adds a step to the sequence: an action or preset the
// backend offers, and the delay after it.
UserDialog {
    id: dialog

    required property ControlPanelBackend backend
    // The action panel: its display names.
    required property Item panel

    objectName: "addStepDialog"
    title: qsTr("添加步骤")
    width: Theme.dp(320)
    property var sourceList: []
    readonly property int minDelay: dialog.backend ? dialog.backend.seqStepMinDelayMs : 0

    // The delay sent with a new step: held to the offered range; an empty
    // field gives the usual 500 ms rather than no pause at all.
    function delayValue() {
        const v = parseInt(addStepDelayField.text)
        if (isNaN(v))
            return 500
        return Math.max(minDelay, Math.min(v, 60000))
    }
    onAboutToShow: {
        if (dialog.backend)
            sourceList = dialog.backend.seqGetAvailableSources()
        addStepSourceCombo.currentIndex = 0
    }
    ColumnLayout {
        width: dialog.availableWidth
        spacing: Theme.dp(10)
        Text {
            text: qsTr("选择动作来源:")
            color: Theme.textPrimary
            font.pixelSize: Theme.fontBody()
            font.family: Theme.fontFamily
        }
        DarkCombo {
            id: addStepSourceCombo
            objectName: "addStepSourceCombo"
            Layout.fillWidth: true
            expandPopupToContent: true
            model: dialog.sourceList.map(e => e.source === "action"
                                         ? qsTr("[动作] %1").arg(dialog.panel.actionDisplayName(e.name)) : e.label)
        }
        RowLayout {
            spacing: Theme.dp(8)
            Text {
                text: qsTr("间隔时间(ms):")
                color: Theme.textPrimary
                font.pixelSize: Theme.fontBody()
                font.family: Theme.fontFamily
            }
            TextField {
                id: addStepDelayField
                objectName: "addStepDelayField"
                Layout.preferredWidth: Theme.dp(80)
                text: "500"
                font.pixelSize: Theme.fontBody()
                font.family: Theme.fontFamily
                color: Theme.textPrimary
                horizontalAlignment: TextInput.AlignHCenter
                validator: IntValidator { bottom: dialog.minDelay; top: 60000 }
                background: Rectangle {
                    color: Theme.elevated
                    radius: Theme.dp(6)
                    border.width: 1
                    border.color: addStepDelayField.activeFocus ? Theme.accent : Theme.border
                }
            }
        }
    }
    onAccepted: {
        const i = addStepSourceCombo.currentIndex
        if (!dialog.backend || i < 0 || i >= sourceList.length)
            return
        dialog.backend.seqAddStep(sourceList[i].source, sourceList[i].name, delayValue())
    }
}
