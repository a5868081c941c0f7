import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import KaldorBench

// A step of the sequence: its number, its buttons that move it up or down or
// remove it, its name and its delay; lit while the player is on it.
Rectangle {
    id: card

    required property int index
    required property var modelData
    required property ControlPanelBackend backend
    // The action panel: its display names.
    required property Item panel

    objectName: "stepCard" + index
    readonly property bool isPlaying: card.backend !== null && card.backend.seqPlayerRunning
                                      && card.backend.seqPlayerCurrentStep === index
    readonly property int lastIndex: card.backend ? card.backend.sequenceSteps.length - 1 : -1
    width: Theme.dp(72)
    height: Theme.dp(72)
    radius: Theme.dp(6)
    color: isPlaying ? Theme.accent : Theme.elevated
    border.color: isPlaying ? Theme.accentHover : Theme.border
    border.width: isPlaying ? 2 : 1

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.dp(6)
        spacing: Theme.dp(2)
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.dp(3)
            Text {
                text: "#" + (card.index + 1)
                font.bold: true
                font.pixelSize: Theme.dp(9)
                font.family: Theme.fontFamily
                color: card.isPlaying ? Theme.textOnAccent : Theme.accentHover
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "stepUp"
                text: "\u2B06"
                font.pixelSize: Theme.dp(10)
                color: card.index > 0 ? Theme.textSecondary : Theme.darkDisabledIcon
                MouseArea {
                    anchors.fill: parent
                    cursorShape: card.index > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: if (card.backend && card.index > 0) card.backend.seqMoveStepUp(card.index)
                }
            }
            Text {
                objectName: "stepDown"
                text: "\u2B07"
                font.pixelSize: Theme.dp(10)
                color: card.index < card.lastIndex ? Theme.textSecondary : Theme.darkDisabledIcon
                MouseArea {
                    anchors.fill: parent
                    cursorShape: card.index < card.lastIndex ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: {
                        if (card.backend && card.index < card.backend.sequenceSteps.length - 1)
                            card.backend.seqMoveStepDown(card.index)
                    }
                }
            }
            Text {
                objectName: "stepRemove"
                text: "\uD83D\uDDD1"
                font.pixelSize: Theme.dp(10)
                color: Theme.textSecondary
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: if (card.backend) card.backend.seqRemoveStep(card.index)
                }
            }
        }
        Text {
            objectName: "stepName"
            Layout.fillWidth: true
            text: card.modelData.source === "action" ? card.panel.actionDisplayName(card.modelData.name)
                                                     : card.modelData.name
            font.bold: true
            font.pixelSize: Theme.dp(10)
            font.family: Theme.fontFamily
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            color: card.isPlaying ? Theme.textOnAccent : Theme.textPrimary
        }
        Text {
            objectName: "stepDelay"
            Layout.fillWidth: true
            text: card.modelData.delay + "ms"
            font.pixelSize: Theme.dp(9)
            font.family: Theme.fontFamily
            horizontalAlignment: Text.AlignHCenter
            color: card.isPlaying ? Theme.textOnAccent : Theme.textSecondary
        }
    }
}
