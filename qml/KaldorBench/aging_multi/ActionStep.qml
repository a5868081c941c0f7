import QtQuick
import QtQuick.Layouts
import KaldorBench

// One step of a slot's action sequence: "动作N", the action and the wait
// after it in ms.
RowLayout {
    id: step
    property int number: 1
    readonly property alias actionText: stepAction.currentText
    readonly property alias intervalText: stepInterval.text

    // The action or the wait was changed.
    signal edited()

    spacing: Theme.dp(2)

    Text {
        text: qsTr("动作") + step.number
        color: "#333"
        font.bold: true
        font.pixelSize: Theme.sp(8)
    }
    ActionCombo {
        id: stepAction
        objectName: "devAction" + (step.number - 1)
        onCurrentIndexChanged: step.edited()
    }
    IntervalField {
        id: stepInterval
        objectName: "devInterval" + (step.number - 1)
        onTextChanged: step.edited()
    }
    Text {
        text: "ms"
        color: "#666"
        font.pixelSize: Theme.sp(8)
    }
}
