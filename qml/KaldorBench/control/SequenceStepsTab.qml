import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// The sequence tab: the steps of the sequence as cards in a row that scrolls
// sideways, and the card that adds a step.
ColumnLayout {
    id: steps

    required property ControlPanelBackend backend
    // The action panel: its display names, which the cards show.
    required property Item panel

    // The add card was pressed.
    signal addStepRequested()

    spacing: Theme.dp(6)

    Flickable {
        objectName: "seqStepArea"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.margins: Theme.dp(8)
        clip: true
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: seqStepRow.implicitWidth
        contentHeight: seqStepRow.implicitHeight

        Row {
            id: seqStepRow
            objectName: "seqStepRow"
            spacing: Theme.dp(8)
            Repeater {
                model: steps.backend ? steps.backend.sequenceSteps : []
                delegate: SequenceStepCard {
                    backend: steps.backend
                    panel: steps.panel
                }
            }
            Rectangle {
                objectName: "addStepCard"
                width: Theme.dp(72)
                height: Theme.dp(72)
                radius: Theme.dp(6)
                color: Theme.elevated
                border.width: 1
                border.color: Theme.border
                Column {
                    anchors.centerIn: parent
                    spacing: Theme.dp(2)
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "+"
                        color: Theme.textSecondary
                        font.pixelSize: Theme.dp(10)
                        font.weight: Theme.weightMedium
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: qsTr("添加")
                        color: Theme.textSecondary
                        font.pixelSize: Theme.dp(9)
                        font.weight: Theme.weightMedium
                        font.family: Theme.fontFamily
                    }
                }
                MouseArea {
                    objectName: "addStepMa"
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: steps.addStepRequested()
                }
            }
        }
    }
}
